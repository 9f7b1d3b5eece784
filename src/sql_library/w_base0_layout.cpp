// The browser's controls, their places and texts, and what each one is wired to; the
// scripts are in w_base0.cpp.

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "sql_library/select_gen.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_base0.h"

namespace sql_library {

namespace {

// Tab moves on to the next control instead of typing a tab character, so mle_2 and mle_1 don't
// trap the Tab order that wireScripts sets.
QPlainTextEdit* makeTextEdit(QWidget* parent, const char* name) {
  auto* e = platform::makeControl<QPlainTextEdit>(parent, name);
  e->setTabChangesFocus(true);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return e;
}

// The grid to count is passed in, so one footer function serves both lists. Only non-null values
// of column 1 count: three rows with one null there show 2.
QString totalOf(const platform::DataWindow& dw) {
  return QStringLiteral("总数:") + QString::number(dw.countNotNull(1));
}

}  // namespace

// The three steps depend on their order: the control pointers have no value until createControls
// assigns them, and the other two steps use them.
w_base0::w_base0()
    : platform::SheetWindow(windowClassName(), QStringLiteral("oracle表查询（可生成SQL语句）"), QSize(5719, 2660),
                            true) {
  createControls();
  placeControls();
  wireScripts();
}

void w_base0::createControls() {
  using platform::makeControl;
  // Made in tab order: Tab starts at the first filter.
  st_5 = makeControl<QLabel>(this, "st_5", QStringLiteral("表名左匹配："));
  sle_1 = makeControl<QLineEdit>(this, "sle_1");
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("表名全匹配："));
  sle_2 = makeControl<QLineEdit>(this, "sle_2");
  // Creation order is only the starting Tab order; wireScripts later moves this button behind
  // cb_9.
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("查询"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("表中字段名："));
  sle_3 = makeControl<QLineEdit>(this, "sle_3");
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("表用途："));
  sle_4 = makeControl<QLineEdit>(this, "sle_4");
  cb_11 = makeControl<platform::uo_close>(this, "cb_11");
  st_4 = makeControl<QLabel>(this, "st_4", QStringLiteral("选择表"));
  dw_2 = makeControl<platform::DataWindow>(this, "dw_2");
  st_6 = makeControl<QLabel>(this, "st_6", QStringLiteral("选择字段"));
  dw_3 = makeControl<platform::DataWindow>(this, "dw_3");
  st_7 = makeControl<QLabel>(this, "st_7", QStringLiteral("输入条件"));
  mle_2 = makeTextEdit(this, "mle_2");
  // Addresses of the members, so that the loop can assign them. Position i ties a member to its
  // object name and its kOperatorButtons entry: 0 is cb_3, 5 is cb_8. wireScripts relies on the
  // same positions for the texts, so the lists must keep one order.
  QPushButton** ops[] = {&cb_3, &cb_4, &cb_5, &cb_6, &cb_7, &cb_8};
  const char* opNames[] = {"cb_3", "cb_4", "cb_5", "cb_6", "cb_7", "cb_8"};
  for (int i = 0; i < 6; ++i)
    *ops[i] = makeControl<QPushButton>(this, opNames[i], QString::fromUtf8(kOperatorButtons[i].caption));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("生成SQL"));
  st_8 = makeControl<QLabel>(this, "st_8", QStringLiteral("表的用途"));
  mle_1 = makeTextEdit(this, "mle_1");
  cb_10 = makeControl<QPushButton>(this, "cb_10", QStringLiteral("保存SQL"));
  cb_9 = makeControl<platform::uo_close>(this, "cb_9");

  for (QLabel* l : {st_5, st_1, st_2, st_3}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setupBase0Grid(*dw_2);
  setupBase2Grid(*dw_3);
  dw_2->setFooter(totalOf);
  dw_3->setFooter(totalOf);
}

void w_base0::placeControls() {
  using platform::place;
  const QString song = QStringLiteral("宋体");
  // Finds the controls as direct children of the window, so createControls must have run. Widgets
  // nested inside the grids and edits are not visited.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    platform::setDesignFont(w, song, 10);
  // Has to follow the general loop, which would otherwise replace this setting on the two buttons.
  for (QPushButton* b : {cb_7, cb_8}) platform::setDesignFont(b, song, 10, true);

  // Two rows of filters with the query and close buttons at their end.
  place(st_5, 30, 28, 480, 72);
  // Heights differ, but the row shares one centre line: label 28 + 36, edit 20 + 44 and button 14
  // + 50 all give 64. The second row repeats this 120 lower.
  place(sle_1, 520, 20, 900, 88);
  place(st_1, 1480, 28, 480, 72);
  place(sle_2, 1970, 20, 900, 88);
  place(cb_1, 2960, 14, 420, 100);
  place(st_2, 30, 148, 480, 72);
  place(sle_3, 520, 140, 900, 88);
  place(st_3, 1480, 148, 480, 72);
  place(sle_4, 1970, 140, 900, 88);
  place(cb_11, 2960, 134, 420, 100);

  // The two lists side by side, the operators in a column right of them, the condition last.
  place(st_4, 30, 268, 600, 72);
  place(dw_2, 30, 340, 2300, 1320);
  place(st_6, 2380, 268, 600, 72);
  place(dw_3, 2380, 340, 1640, 1320);
  QPushButton* ops[] = {cb_3, cb_4, cb_5, cb_6, cb_7, cb_8};
  // Steps of 140 with a height of 108 leave 32 between buttons; cb_3 starts at 340, level with the
  // lists, and cb_8 at 1040.
  for (int i = 0; i < 6; ++i) place(ops[i], 4080, 340 + i * 140, 300, 108);
  place(st_7, 4440, 268, 600, 72);
  place(mle_2, 4440, 340, 1230, 1000);
  place(cb_2, 4440, 1380, 500, 108);

  // The focused table's purpose under the lists; the statement and its buttons at the bottom.
  place(st_8, 30, 1700, 5640, 72);
  place(mle_1, 30, 1800, 4900, 800);
  place(cb_10, 5000, 1800, 560, 108);
  place(cb_9, 5000, 1960, 560, 108);
}

void w_base0::wireScripts() {
  connect(cb_1, &QPushButton::clicked, this, &w_base0::cb_1_clicked);
  connect(dw_2, &platform::DataWindow::rowFocusChanged, this, &w_base0::dw_2_rowfocuschanged);
  connect(dw_2, &platform::DataWindow::doubleClicked, this,
          [this](qsizetype, const QString&) { dw_2_doubleclicked(); });
  connect(dw_3, &platform::DataWindow::clicked, this,
          [this](qsizetype row, const QString&, Qt::KeyboardModifiers mods) { dw_3_clicked(row, mods); });
  // Qt delivers an item view's mouse events to its viewport, so a filter on the view itself would
  // miss them. They arrive in eventFilter of this window.
  dw_3->view()->viewport()->installEventFilter(this);
  QPushButton* ops[] = {cb_3, cb_4, cb_5, cb_6, cb_7, cb_8};
  for (int i = 0; i < 6; ++i) {
    // Captured by value below, because each click comes after this local is gone. It is the
    // entry's text, not the caption shown on the button.
    const QString text = QString::fromUtf8(kOperatorButtons[i].text);
    connect(ops[i], &QPushButton::clicked, this, [this, text] { operator_clicked(text); });
  }
  connect(cb_2, &QPushButton::clicked, this, &w_base0::cb_2_clicked);
  connect(cb_10, &QPushButton::clicked, this, &w_base0::cb_10_clicked);

  // The filters first, then the two lists; then the generator from its operators to the
  // statement, and the query and close buttons last.
  platform::setTabOrder({sle_1, sle_2, sle_3, sle_4, dw_2, dw_3, cb_3, cb_4, cb_5, cb_6, cb_7, cb_8, mle_2,
                         cb_2, mle_1, cb_10, cb_9, cb_1, cb_11});
}

}  // namespace sql_library
