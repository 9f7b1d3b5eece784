#pragma once
// The file renaming window "文件批量改名": source files are gathered into the grid, given
// target names by a string operation, and copied or moved to a target folder.

#include <QPointer>

#include "common/list_import.h"
#include "platform/window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace file_rename {

class w_frn : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_frn();
  static QString windowClassName() { return QStringLiteral("w_frn"); }
  void onOpen() override;

  // Instance variables of the window.
  QString ls_path1;  // source folder
  QString ls_path2;  // target folder
  int oldy1 = 0;     // place of st_3 and em_3 on their own row, after scaling
  int oldy2 = 0;
  bool ib_flag = false;          // the next header sort is ascending
  bool xhjs = true;              // no import is running: the window may close
  bool running = false;          // a copy, move or rename run is under way
  qsizetype i_lng_lastrow = 0;   // anchor of Shift selection

  // Controls, in the order of the window's control list.
  platform::uo_button* cb_15;
  QPushButton* cb_6;
  platform::uo_button* cb_17;
  platform::uo_button* cb_16;
  QPushButton* cb_14;
  QPushButton* cb_13;
  QPushButton* cb_12;
  QCheckBox* cbx_4;
  QPushButton* cb_11;
  QPushButton* cb_10;
  QRadioButton* rb_8;
  QRadioButton* rb_7;
  QProgressBar* vpb_1;
  QPushButton* cb_9;
  QRadioButton* rb_4;
  QRadioButton* rb_3;
  QLineEdit* sle_1;
  QLabel* st_5;
  QSpinBox* em_4;
  QLabel* st_4;
  platform::uo_close* cb_7;
  QCheckBox* cbx_3;
  QPushButton* pb_1;
  QPushButton* cb_3;
  QRadioButton* rb_6;
  QRadioButton* rb_5;
  QCheckBox* cbx_2;
  QCheckBox* cbx_1;
  QPushButton* cb_8;
  QPushButton* cb_5;
  QLabel* st_3;
  QLabel* st_2;
  QLabel* st_1;
  QLineEdit* em_3;
  QLineEdit* em_2;
  QLineEdit* em_1;
  QComboBox* ddlb_1;
  QRadioButton* rb_2;
  QRadioButton* rb_1;
  QPushButton* cb_4;
  QPushButton* cb_2;
  platform::DataWindow* dw_1;
  QListWidget* lb_1;
  QPushButton* cb_1;
  QGroupBox* gb_1;
  QGroupBox* gb_2;
  QGroupBox* gb_3;
  QGroupBox* gb_4;
  QGroupBox* gb_5;

  // The scripts behind the controls.
  void cb_1_clicked();   // "1、选择源文件夹"
  void cb_2_clicked();   // "导出源文件名"
  void cb_8_clicked();   // "清空"
  void cb_5_clicked();   // "预览"
  void ddlb_1_modified();
  void pb_1_clicked();   // "3、选择目标文件夹"
  void cb_3_clicked();   // "4、执行"
  void dw_1_doubleclicked(qsizetype row);
  void cb_15_clicked();  // "1、导入文件": whole rows from a list
  void cb_16_clicked();  // "1、导入文件": a list of file paths
  void cb_17_clicked();  // "1、粘贴导入"
  void cb_6_clicked();   // "复制"
  void cb_11_clicked();  // "另存为"
  void cb_10_clicked();  // "导入名单筛选源文件"
  void cb_4_clicked();   // "导入新文件名"
  void cb_14_clicked();  // "删除选中行"
  void cb_13_clicked();  // "删除选中文件"
  void cb_12_clicked();  // "打开资源管理器"
  void cb_9_clicked();   // "创建文件夹"
  void rb_4_clicked();   // "过滤"
  void rb_3_clicked();   // "不过滤"

 protected:
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Layout (w_frn_layout.cpp): the controls, their places and hints, their wiring.
  void createControls();
  void placeControls();
  void wireScripts();
  void setNaturalTabOrder();
  // Tab through the operation's fields in the order they now stand on the window.
  void orderParameterFields();
  QButtonGroup* pair(QRadioButton* a, QRadioButton* b);
  // The property that holds the status-line text a control shows while it has the focus.
  static constexpr char kFocusHint[] = "focusHint";

  // Scripts (w_frn.cpp).
  void setBar(qint64 position);
  void importList(common::SheetRowReader readRow);
};

}  // namespace file_rename
