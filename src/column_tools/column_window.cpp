/*
 * Builds the controls both column-tool windows share and routes their clicks to the grid
 * functions. A derived window creates the toolbar and grid, places them, calls `finishLayout` and
 * only then wires the buttons, since placing, fonts and connections need controls that exist.
 * Import, paste and clear go straight to `dw_1`; the other grid buttons ask `chosenGrid` at each
 * click, so a derived window can redirect them without rewiring.
 */
#include "column_tools/column_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "column_tools/column_grid.h"
#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace column_tools {

ColumnToolWindow::ColumnToolWindow(const QString& name, const QString& title, QSize designUnits)
    : platform::PopupWindow(name, title, designUnits) {
  // The explicit list replaces the default window flags; the maximize button is absent because its
  // hint is left out.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

// The creation order is kept apart from the visible order, which comes from the place functions
// and the tab order from `startTabAt` and the windows.
void ColumnToolWindow::createToolbar(const QString& stepCaption, const QString& separator) {
  using platform::makeControl;
  cb_4 = makeControl<QPushButton>(this, "cb_4", QStringLiteral("取消过滤"));
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("重复过滤"));
  cb_8 = makeControl<QPushButton>(this, "cb_8", QStringLiteral("清空"));
  cb_7 = makeControl<platform::uo_close>(this, "cb_7");
  cb_17 = makeControl<platform::uo_button>(this, "cb_17");
  cb_17->setText(QStringLiteral("1、粘贴导入"));
  cb_17->setTag(QStringLiteral("粘贴的内容与顺序与数据窗口列名要一致"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("另存为"));
  cb_6 = makeControl<QPushButton>(this, "cb_6", QStringLiteral("复制"));
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("1、导入文件"));
  sle_1 = makeControl<QLineEdit>(this, "sle_1", separator);
  st_7 = makeControl<QLabel>(this, "st_7", QStringLiteral("分隔符："));
  st_7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cb_11 = makeControl<QPushButton>(this, "cb_11", stepCaption);
}

void ColumnToolWindow::createGrid() {
  dw_1 = platform::makeControl<platform::DataWindow>(this, "dw_1");
  setUpHmal(*dw_1);
}

// Rows follow at steps of 180, and 200 before the separator. With x 3700 and width 840 the label
// spans 3700 to 4080 and the edit starts at 4100, a gap of 20.
void ColumnToolWindow::placeSteps(int x, int y, int width) {
  using platform::place;
  place(cb_1, x, y, width, 128);
  place(cb_17, x, y + 180, width, 128);
  place(cb_11, x, y + 360, width, 128);
  // The label takes what the edit, 440 wide, leaves.
  place(st_7, x, y + 560, width - 460, 96);
  place(sle_1, x + width - 440, y + 560, 440, 96);
}

void ColumnToolWindow::placeToolbar(int y) {
  int x = 40;
  // This list sets the order from left to right. Buttons 420 wide at steps of 460 leave gaps of
  // 40, so the sixth runs from 2340 to 2760 and the window must be wider than that.
  for (QWidget* b : std::initializer_list<QWidget*>{cb_8, cb_3, cb_4, cb_2, cb_6, cb_7}) {
    platform::place(b, x, y, 420, 128);
    x += 460;
  }
}

void ColumnToolWindow::finishLayout() {
  // Takes direct children only, so a control made after this call keeps its own font.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    platform::setDesignFont(w, QStringLiteral("宋体"), 10);
  // Fixes the size the window has now, so any resizing must come before.
  setFixedSize(size());
}

void ColumnToolWindow::startTabAt(QWidget* first) {
  // Qt orders only widgets that take the focus; for this one move the window takes it.
  const Qt::FocusPolicy policy = focusPolicy();
  setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(this, first);
  // Putting the old policy back keeps the window itself from staying a tab stop.
  setFocusPolicy(policy);
}

// `cb_11` is left out because its action differs; each derived window connects it to its own
// `cb_11_clicked`.
void ColumnToolWindow::wireToolbar() {
  connect(cb_1, &QPushButton::clicked, this, &ColumnToolWindow::cb_1_clicked);
  connect(cb_17, &QPushButton::clicked, this, &ColumnToolWindow::cb_17_clicked);
  connect(cb_8, &QPushButton::clicked, this, &ColumnToolWindow::cb_8_clicked);
  connect(cb_3, &QPushButton::clicked, this, &ColumnToolWindow::cb_3_clicked);
  connect(cb_4, &QPushButton::clicked, this, &ColumnToolWindow::cb_4_clicked);
  connect(cb_2, &QPushButton::clicked, this, &ColumnToolWindow::cb_2_clicked);
  connect(cb_6, &QPushButton::clicked, this, &ColumnToolWindow::cb_6_clicked);
}

// The count returned is dropped, since the import has already told the user how it ended.
void ColumnToolWindow::cb_1_clicked() { f_import_sheet(*dw_1); }

// Never empties the grid first: pasted rows go after the rows there.
void ColumnToolWindow::cb_17_clicked() { common::f_paste_import(*dw_1, true); }

void ColumnToolWindow::cb_8_clicked() { common::f_clear_grid(*dw_1); }

void ColumnToolWindow::cb_3_clicked() { f_dup_filter(*chosenGrid()); }

void ColumnToolWindow::cb_4_clicked() { f_unfilter(*chosenGrid()); }

void ColumnToolWindow::cb_2_clicked() { common::f_saveas_dialog(*chosenGrid()); }

void ColumnToolWindow::cb_6_clicked() { common::f_copy_clipboard(*chosenGrid()); }

}  // namespace column_tools
