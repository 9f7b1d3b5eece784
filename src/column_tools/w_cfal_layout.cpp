// The split window's controls and their places: grid one and grid two side by side under
// their captions, the steps and the separator on the right, the toolbar along the bottom
// and the choice of grid under it.

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "column_tools/column_grid.h"
#include "column_tools/w_cfal.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace column_tools {

w_cfal::w_cfal()
    : ColumnToolWindow(windowClassName(), QStringLiteral("A列复合字段转单一字段"), QSize(4600, 2300)) {
  using platform::makeControl;
  rb_2 = makeControl<QRadioButton>(this, "rb_2", QStringLiteral("数据窗口二"));
  rb_1 = makeControl<QRadioButton>(this, "rb_1", QStringLiteral("数据窗口一"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("数据窗口二"));
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("数据窗口一"));
  dw_2 = makeControl<platform::DataWindow>(this, "dw_2");
  setUpHmal(*dw_2);
  createToolbar(QStringLiteral("2、转    换"), QStringLiteral(","));
  createGrid();
  gb_1 = makeControl<QGroupBox>(this, "gb_1", QStringLiteral("选择"));
  auto* choice = new QButtonGroup(this);
  choice->addButton(rb_1);
  choice->addButton(rb_2);
  rb_2->setChecked(true);

  placeControls();
  finishLayout();
  wireToolbar();
  connect(cb_11, &QPushButton::clicked, this, &w_cfal::cb_11_clicked);
  setNaturalTabOrder();
}

void w_cfal::placeControls() {
  using platform::place;
  place(st_1, 40, 30, 1000, 80);
  place(dw_1, 40, 120, 1760, 1640);
  place(st_2, 1860, 30, 1000, 80);
  place(dw_2, 1860, 120, 1760, 1640);

  placeSteps(3700, 120, 840);
  placeToolbar(1820);

  place(gb_1, 40, 1990, 1200, 260);
  place(rb_1, 100, 2110, 500, 96);
  place(rb_2, 660, 2110, 500, 96);
  gb_1->lower();  // frames its buttons from behind
}

void w_cfal::setNaturalTabOrder() {
  // Down the steps first, then the grids left to right, the toolbar under them and the
  // choice of grid at the bottom.
  startTabAt(cb_1);
  platform::setTabOrder(
      {cb_1, cb_17, cb_11, sle_1, dw_1, dw_2, cb_8, cb_3, cb_4, cb_2, cb_6, cb_7, rb_1, rb_2});
}

}  // namespace column_tools
