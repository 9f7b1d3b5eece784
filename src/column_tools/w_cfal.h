#pragma once
// The window "A列复合字段转单一字段": "2、转    换" cuts every compound A of grid one at the
// separator into one row per part in grid two. The radio buttons choose which grid the
// toolbar's "重复过滤", "取消过滤", "另存为" and "复制" act on; the imports and "清空" always
// act on grid one.

#include "column_tools/column_window.h"

class QGroupBox;
class QRadioButton;

namespace column_tools {

class w_cfal : public ColumnToolWindow {
  Q_OBJECT
 public:
  w_cfal();
  static QString windowClassName() { return QStringLiteral("w_cfal"); }

  QRadioButton* rb_2 = nullptr;
  QRadioButton* rb_1 = nullptr;
  QLabel* st_2 = nullptr;
  QLabel* st_1 = nullptr;
  platform::DataWindow* dw_2 = nullptr;
  QGroupBox* gb_1 = nullptr;

  // dw_1 while "数据窗口一" is selected, else dw_2.
  platform::DataWindow* chosenGrid() override;
  void cb_11_clicked();  // "2、转    换"

 private:
  // Layout (w_cfal_layout.cpp).
  void placeControls();
  void setNaturalTabOrder();
};

}  // namespace column_tools
