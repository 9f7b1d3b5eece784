#pragma once
// "导入SQL语句": statements with their purposes gathered from the clipboard or a workbook,
// then stored together, numbered after the largest stored number, and the library swept
// of repeated statements.

#include "platform/window.h"

class QPushButton;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace sql_library {

class w_drsql : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_drsql();
  static QString windowClassName() { return QStringLiteral("w_drsql"); }

  platform::uo_button* cb_17;
  platform::uo_close* cb_3;
  QPushButton* cb_2;
  QPushButton* cb_1;
  platform::DataWindow* dw_1;

  void cb_17_clicked();  // "粘贴导入"
  void cb_1_clicked();   // "文件导入"
  void cb_2_clicked();   // "保存"
};

}  // namespace sql_library
