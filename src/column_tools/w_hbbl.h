#pragma once
// The window "合并B列（A列相同时）": a list of A and B; "2、合    并" gives every row of a
// run of equal A the B values of the whole run, and "重复过滤" then keeps one row per A.

#include "column_tools/column_window.h"

namespace column_tools {

class w_hbbl : public ColumnToolWindow {
  Q_OBJECT
 public:
  w_hbbl();
  static QString windowClassName() { return QStringLiteral("w_hbbl"); }

  void cb_11_clicked();  // "2、合    并"

 private:
  // Layout (w_hbbl_layout.cpp).
  void placeControls();
  void setNaturalTabOrder();
};

}  // namespace column_tools
