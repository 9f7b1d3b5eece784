#pragma once
// "导出保存的oracle表结构信息": the stored table descriptions, one described column per row
// with its table's name and purpose, listed by four filters, sorted by a header click and
// saved to a file.

#include "platform/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class DataWindow;
class uo_close;
}  // namespace platform

namespace sql_library {

class w_dcbase : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_dcbase();
  static QString windowClassName() { return QStringLiteral("w_dcbase"); }

  bool ib_flag = false;  // the next header sort is ascending

  // Controls.
  QPushButton* cb_3;
  platform::uo_close* cb_11;
  QPushButton* cb_1;
  QLineEdit* sle_4;
  QLabel* st_3;
  QLineEdit* sle_3;
  QLabel* st_2;
  QLineEdit* sle_2;
  QLabel* st_1;
  QLineEdit* sle_1;
  QLabel* st_5;
  platform::DataWindow* dw_1;

  void cb_1_clicked();  // "查询"
  void cb_3_clicked();  // "另存为"

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Layout (w_dcbase_layout.cpp).
  void createControls();
  void placeControls();
  void wireScripts();
  // The open event's placing: the frame's whole client area less a strip at the bottom.
  void fillWorkspace();
  bool placed_ = false;
};

}  // namespace sql_library
