// The generated statement's save window: controls, places and wiring; the scripts are in
// w_ssql.cpp.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"
#include "sql_library/w_isql.h"
#include "sql_library/w_ssql.h"

namespace sql_library {

w_ssql::w_ssql(const QString& statement)
    : platform::PopupWindow(windowClassName(), QStringLiteral("输入SQL语句"), QSize(2700, 1960)) {
  using platform::makeControl;
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("SQL语句:"));
  mle_1 = makeStatementEdit(this, "mle_1", false);
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("保存(&S)"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("用途:"));
  mle_2 = makeStatementEdit(this, "mle_2", true);
  mle_1->setPlainText(statement);
  layOutStatementWindow(st_3, mle_1, st_1, mle_2, {cb_1, cb_2});
  // The purpose comes last, as the design has it.
  platform::setTabOrder({mle_1, cb_1, cb_2, mle_2});

  connect(cb_1, &QPushButton::clicked, this, &w_ssql::cb_1_clicked);
}

}  // namespace sql_library
