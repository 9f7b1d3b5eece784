#pragma once
// The window "二列表与二列表之间核对": two lists of name pairs (a name and an address, or a
// file path and its size) checked against each other on both keys, then on the name alone.

#include "list_check/list_scripts.h"
#include "platform/window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace list_check {

class w_htmd1 : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_htmd1();
  static QString windowClassName() { return QStringLiteral("w_htmd1"); }
  void onOpen() override;

  // Instance variables of the window.
  bool ib_flag = false;         // the next header sort is ascending
  QString ls_path1;             // the folder last chosen by the folder import
  qsizetype i_lng_lastrow = 0;  // unused by the sort-only header click; kept for it

  // Controls, in the order of the window's control list.
  platform::uo_button* cb_6;
  QLineEdit* em_4;
  QLabel* st_7;
  QPushButton* cb_11;
  QPushButton* cb_10;
  QLabel* st_6;
  QLabel* st_5;
  QSpinBox* em_3;
  QSpinBox* em_2;
  QLabel* st_4;
  QLabel* st_3;
  platform::uo_close* cb_9;
  QPushButton* cb_8;
  QPushButton* cb_7;
  QLabel* st_2;
  QPushButton* cb_5;
  QComboBox* ddlb_1;
  platform::DataWindow* dw_4;
  platform::DataWindow* dw_3;
  QPushButton* cb_4;
  QListWidget* lb_1;
  QRadioButton* rb_2;
  QPushButton* cb_2;
  QPushButton* cb_1;
  platform::DataWindow* dw_2;
  platform::DataWindow* dw_1;
  QRadioButton* rb_1;
  QGroupBox* gb_1;
  QGroupBox* gb_2;

  // The scripts behind the controls.
  void cb_1_clicked();   // "导入文件"
  void cb_10_clicked();  // "粘贴导入"
  void cb_6_clicked();   // "选择文件夹"
  void cb_4_clicked();   // "核对名单"
  void cb_11_clicked();  // "名单字符截取"
  void ddlb_1_modified();
  void cb_5_clicked();   // "另存为" of the chosen list
  void cb_7_clicked();   // "另存为" of the repeats of list 1
  void cb_8_clicked();   // "另存为" of the repeats of list 2
  void cb_2_clicked();   // "清空"

  CheckLists lists() const;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  // Layout (w_htmd1_layout.cpp).
  void createControls();
  void placeControls();
  void wireScripts();
};

}  // namespace list_check
