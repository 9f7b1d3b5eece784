// The export list's controls, their places and texts, and what each one is wired to; the
// scripts are in w_dcbase.cpp.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/f_dw_sort_select.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_dcbase.h"

namespace sql_library {

w_dcbase::w_dcbase()
    : platform::SheetWindow(windowClassName(), QStringLiteral("导出保存的oracle表结构信息"), QSize(5719, 2660),
                            false) {
  createControls();
  placeControls();
  wireScripts();
}

void w_dcbase::createControls() {
  using platform::makeControl;
  // Made in tab order: Tab starts at the first filter.
  st_5 = makeControl<QLabel>(this, "st_5", QStringLiteral("表名左匹配："));
  sle_1 = makeControl<QLineEdit>(this, "sle_1");
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("表名全匹配："));
  sle_2 = makeControl<QLineEdit>(this, "sle_2");
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("表中字段名："));
  sle_3 = makeControl<QLineEdit>(this, "sle_3");
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("表用途："));
  sle_4 = makeControl<QLineEdit>(this, "sle_4");
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("查询"));
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("另存为"));
  cb_11 = makeControl<platform::uo_close>(this, "cb_11");

  for (QLabel* l : {st_5, st_1, st_2, st_3}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setupDcbaseGrid(*dw_1);
  dw_1->setFooter([](const platform::DataWindow& dw) {
    return QStringLiteral("总数:") + QString::number(dw.countNotNull(1));
  });
}

void w_dcbase::placeControls() {
  using platform::place;
  const QString song = QStringLiteral("宋体");
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    platform::setDesignFont(w, song, 10);

  // Two rows of filters, each edit with its label on its left; the buttons at the right.
  place(st_5, 30, 28, 480, 72);
  place(sle_1, 520, 20, 1000, 88);
  place(st_1, 1580, 28, 480, 72);
  place(sle_2, 2070, 20, 1000, 88);
  place(st_2, 30, 148, 480, 72);
  place(sle_3, 520, 140, 1000, 88);
  place(st_3, 1580, 148, 480, 72);
  place(sle_4, 2070, 140, 1000, 88);
  place(cb_1, 4700, 14, 420, 100);
  place(cb_11, 4700, 134, 420, 100);
  // The list under the filters; "另存为" below it near its right end.
  place(dw_1, 30, 270, 5100, 2000);
  place(cb_3, 4700, 2310, 420, 108);
}

void w_dcbase::wireScripts() {
  connect(cb_1, &QPushButton::clicked, this, &w_dcbase::cb_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_dcbase::cb_3_clicked);
  common::attachSortSelect(dw_1, &ib_flag, nullptr, common::SortSelectMode::SortOnly);
  // Along the two rows of filters, the query, the list, then its save and the close.
  platform::setTabOrder({sle_1, sle_2, sle_3, sle_4, cb_1, dw_1, cb_3, cb_11});
}

}  // namespace sql_library
