#pragma once
// "查询保存的SQL语句": finds stored statements by a part of their text and of their
// purpose, sorts the list by a header click, saves it to a file, and opens the statement
// of the current row in the maintenance dialog on a double click.

#include "platform/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class DataWindow;
class uo_close;
}  // namespace platform

namespace sql_library {

class w_cxsql : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_cxsql();
  static QString windowClassName() { return QStringLiteral("w_cxsql"); }

  bool ib_flag = false;  // the next header sort is ascending

  QPushButton* cb_3;
  platform::uo_close* cb_2;
  QPushButton* cb_1;
  QLineEdit* sle_2;
  QLineEdit* sle_1;
  QLabel* st_2;
  QLabel* st_1;
  platform::DataWindow* dw_1;

  void cb_1_clicked();  // "查询"
  void cb_3_clicked();  // "另存为"
  void sle_1_getfocus();
  void dw_1_doubleclicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  qsizetype anchor_ = 0;  // the shared sort routine's Shift anchor; this list selects nothing
};

}  // namespace sql_library
