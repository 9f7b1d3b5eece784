// The statement import window's controls, their places and wiring; the scripts are in
// w_drsql.cpp.

#include <QPushButton>

#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_drsql.h"

namespace sql_library {

// Every member pointer is unset until its makeControl call, so creation comes before setupLoadsql,
// place and connect, which use the controls.
w_drsql::w_drsql() : platform::PopupWindow(windowClassName(), QStringLiteral("导入SQL语句"), QSize(3400, 2000)) {
  using platform::makeControl;
  // Made in the design's tab order: the grid first.
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("文件导入"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("保存"));
  cb_3 = makeControl<platform::uo_close>(this, "cb_3");
  cb_17 = makeControl<platform::uo_button>(this, "cb_17");
  cb_17->setText(QStringLiteral("粘贴导入"));
  cb_17->setTag(QStringLiteral("粘贴的内容与顺序与数据窗口列名要一致"));
  // Saving starts disabled because the new grid holds no gathered statement yet; nothing in this
  // constructor enables it again.
  cb_2->setEnabled(false);
  setupLoadsql(*dw_1);

  using platform::place;
  place(dw_1, 40, 40, 3320, 1480);
  place(cb_1, 120, 1580, 500, 120);
  place(cb_17, 120, 1760, 500, 120);
  place(cb_2, 1450, 1660, 500, 120);
  place(cb_3, 2780, 1660, 500, 120);
  const QString font = QStringLiteral("宋体");
  // cb_3 is left out, just as layOutStatementWindow skips the font for a uo_close.
  for (QWidget* w : std::initializer_list<QWidget*>{cb_1, cb_2, cb_17}) platform::setDesignFont(w, font, 10);

  // cb_17 comes last although it stands directly under cb_1, so the order follows creation and not
  // position; keep the two lists in step.
  platform::setTabOrder({dw_1, cb_1, cb_2, cb_3, cb_17});

  connect(cb_17, &QPushButton::clicked, this, &w_drsql::cb_17_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_drsql::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_drsql::cb_2_clicked);
}

}  // namespace sql_library
