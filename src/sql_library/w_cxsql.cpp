#include "sql_library/w_cxsql.h"

#include <QEvent>
#include <QLineEdit>

#include "platform/datawindow.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/transaction.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_upsql.h"

namespace sql_library {

namespace {
// A filter's text as a pattern that finds it anywhere; "%" and "_" typed stay wildcards.
QString anywhere(const QLineEdit* filter) {
  return QStringLiteral("%") + platform::Trim(filter->text()) + QStringLiteral("%");
}
}  // namespace

void w_cxsql::cb_1_clicked() {
  if (retrieveSsql(*dw_1, anywhere(sle_1), anywhere(sle_2)) < 0)
    platform::Services::dialogs().MessageBox(QStringLiteral("失败"), QStringLiteral("查询失败!\n出错信息:") +
                                                                      platform::sqlca().SQLErrText);
}

void w_cxsql::cb_3_clicked() { dw_1->SaveAs(); }

void w_cxsql::sle_1_getfocus() { platform::SetMicroHelp(QStringLiteral("Logon   successful")); }

void w_cxsql::dw_1_doubleclicked() {
  // The current row decides, not the row under the pointer; an empty list has none.
  const qsizetype row = dw_1->GetRow();
  if (row < 1) return;
  const std::optional<double> bh = dw_1->GetItemNumber(row, QStringLiteral("bh"));
  if (!bh) return;
  platform::openResponse<w_upsql>(static_cast<qint64>(*bh));
}

bool w_cxsql::eventFilter(QObject* watched, QEvent* e) {
  if (watched == sle_1 && e->type() == QEvent::FocusIn) sle_1_getfocus();
  return platform::SheetWindow::eventFilter(watched, e);
}

}  // namespace sql_library
