#pragma once
// "从excel文件中导入oracle表信息": table and column descriptions brought into a grid from a
// workbook or the clipboard, then stored in the table dictionary, all rows or none.

#include "platform/window.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace sql_library {

class w_drbase : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_drbase();
  static QString windowClassName() { return QStringLiteral("w_drbase"); }

  platform::DataWindow* dw_1;
  QPushButton* cb_1;
  QPushButton* cb_2;
  platform::uo_close* cb_3;
  platform::uo_button* cb_17;
  QLabel* st_1;
  QProgressBar* hpb_1;

  void cb_17_clicked();  // "粘贴导入"
  void cb_1_clicked();   // "文件导入"
  void cb_2_clicked();   // "保存"

 private:
  // Layout (w_drbase_layout.cpp).
  void createControls();
  void placeControls();
  void wireScripts();
  // Scripts (w_drbase.cpp).
  void setBar(qsizetype done, qsizetype total);
  void showBusy(bool busy);
};

}  // namespace sql_library
