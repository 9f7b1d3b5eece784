/*
 * Shows one stored statement and lets the user copy, change or delete it. onOpen fills both edits
 * from the row numbered ls_bh, and updating and deleting use that same number, so each acts on the
 * statement first shown. Copying takes only the edit's text and never touches the database.
 */
#include "sql_library/w_upsql.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "platform/services.h"
#include "platform/text.h"
#include "sql_library/sql_store.h"

namespace sql_library {

using platform::Services;

void w_upsql::onOpen() {
  const StatementRead r = readStatement(ls_bh);
  // The message doesn't end the opening: after a failed read the dialog still comes up, with
  // whatever values are missing shown as empty text.
  if (r.code == -1) Services::dialogs().MessageBox(QStringLiteral("失败"), QStringLiteral("查询失败!"));
  // As stored, not trimmed; a statement that is gone shows empty edits.
  mle_1->setPlainText(r.sql.value_or(QString()));
  mle_2->setPlainText(r.purpose.value_or(QString()));
}

void w_upsql::cb_4_clicked() {
  // What the edit holds now, unsaved changes and blanks included.
  QGuiApplication::clipboard()->setText(mle_1->toPlainText());
}

void w_upsql::cb_3_clicked() {
  auto& dialogs = Services::dialogs();
  const int li_net = dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("真的要删除数据吗？"),
                                        platform::Icon::Exclamation, platform::Buttons::OKCancel, 2);
  // Only answer 1 goes on to the delete.
  if (li_net != 1) return;
  // The edits keep their text after a delete, so the statement can still be copied from the
  // dialog.
  const StatementOutcome r = deleteStatement(ls_bh);
  if (r.ok)
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("删除数据成功!"));
  else
    dialogs.MessageBox(QStringLiteral("删除失败"), QStringLiteral("出错信息:") + r.error);
}

// Empty text is passed on as it is, without the check w_isql makes. The edits aren't rewritten
// with the trimmed text that was sent.
void w_upsql::cb_1_clicked() {
  const StatementOutcome r =
      updateStatement(ls_bh, platform::Trim(mle_1->toPlainText()), platform::Trim(mle_2->toPlainText()));
  auto& dialogs = Services::dialogs();
  if (r.ok)
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
  else
    dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + r.error);
}

}  // namespace sql_library
