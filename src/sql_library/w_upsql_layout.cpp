// The maintenance dialog's controls, their places and wiring; the scripts are in
// w_upsql.cpp.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"
#include "sql_library/w_isql.h"
#include "sql_library/w_upsql.h"

namespace sql_library {

// Only the number is taken here; the edits start empty and onOpen reads the statement by ls_bh,
// which is therefore set before the body runs.
w_upsql::w_upsql(qint64 number)
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("SQL语句维护与应用"), QSize(2700, 1960)),
      ls_bh(number) {
  using platform::makeControl;
  // Made in reading order: Tab starts at the statement.
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("SQL语句:"));
  // Long statement lines stay whole and scroll sideways, while the purpose below wraps.
  mle_1 = makeStatementEdit(this, "mle_1", false);
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("用途:"));
  mle_2 = makeStatementEdit(this, "mle_2", true);
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("删除"));
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("修改"));
  cb_4 = makeControl<QPushButton>(this, "cb_4", QStringLiteral("复制SQL"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  // Four buttons start at 640, 1160, 1680 and 2200. Their order on screen is delete, change, copy,
  // close, which the names don't follow; the tab order repeats it after the two edits.
  layOutStatementWindow(st_3, mle_1, st_1, mle_2, {cb_3, cb_1, cb_4, cb_2});
  platform::setTabOrder({mle_1, mle_2, cb_3, cb_1, cb_4, cb_2});

  connect(cb_4, &QPushButton::clicked, this, &w_upsql::cb_4_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_upsql::cb_3_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_upsql::cb_1_clicked);
}

}  // namespace sql_library
