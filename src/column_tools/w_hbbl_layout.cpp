// The merge window's controls and their places: the grid on the left, the steps and the
// separator on the right, the toolbar along the bottom.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "column_tools/w_hbbl.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace column_tools {

w_hbbl::w_hbbl()
    : ColumnToolWindow(windowClassName(), QStringLiteral("合并B列（A列相同时）"), QSize(3200, 2000)) {
  createToolbar(QStringLiteral("2、合    并"), QStringLiteral("；"));
  createGrid();
  placeControls();
  finishLayout();
  wireToolbar();
  connect(cb_11, &QPushButton::clicked, this, &w_hbbl::cb_11_clicked);
  setNaturalTabOrder();
}

void w_hbbl::placeControls() {
  platform::place(dw_1, 40, 40, 2240, 1720);
  placeSteps(2360, 40, 800);
  placeToolbar(1820);
}

void w_hbbl::setNaturalTabOrder() {
  // Down the steps first, then the grid and the toolbar under it, left to right.
  startTabAt(cb_1);
  platform::setTabOrder({cb_1, cb_17, cb_11, sle_1, dw_1, cb_8, cb_3, cb_4, cb_2, cb_6, cb_7});
}

}  // namespace column_tools
