// The statement query window's controls, their places and wiring; the scripts are in
// w_cxsql.cpp.

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/f_dw_sort_select.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_cxsql.h"

namespace sql_library {

w_cxsql::w_cxsql()
    : platform::SheetWindow(windowClassName(), QStringLiteral("查询保存的SQL语句"), QSize(3600, 2200), false) {
  using platform::makeControl;
  // Made in reading order, so that Tab starts at the statement filter.
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("Sql语句:"));
  sle_1 = makeControl<QLineEdit>(this, "sle_1");
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("用途:"));
  sle_2 = makeControl<QLineEdit>(this, "sle_2");
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("查询"));
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("另存为"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");

  setupSsql(*dw_1);
  // The number is read by the double click, never shown.
  dw_1->view()->setColumnHidden(2, true);
  dw_1->view()->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  using platform::place;
  place(st_1, 60, 60, 380, 90);
  place(sle_1, 460, 50, 2300, 100);
  place(st_2, 60, 190, 380, 90);
  place(sle_2, 460, 180, 2300, 100);
  place(cb_1, 2980, 60, 460, 120);
  place(dw_1, 60, 330, 3480, 1580);
  place(cb_3, 2440, 1990, 460, 120);
  place(cb_2, 2980, 1990, 460, 120);
  for (QLabel* l : {st_1, st_2}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QString font = QStringLiteral("宋体");
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, sle_1, sle_2, cb_1, cb_3})
    platform::setDesignFont(w, font, 10);

  platform::setTabOrder({sle_1, sle_2, cb_1, dw_1, cb_3, cb_2});

  sle_1->installEventFilter(this);
  connect(cb_1, &QPushButton::clicked, this, &w_cxsql::cb_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_cxsql::cb_3_clicked);
  connect(dw_1, &platform::DataWindow::doubleClicked, this, [this](qsizetype, const QString&) { dw_1_doubleclicked(); });
  // A header click sorts whatever keys are held; no row is ever selected.
  common::attachSortSelect(dw_1, &ib_flag, &anchor_, common::SortSelectMode::SortOnly);
}

}  // namespace sql_library
