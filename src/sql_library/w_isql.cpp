/*
 * Builds the multi-line edits for the statement windows and stores what a pair of them holds as a
 * new statement. A click in the entry window first turns away empty text, then saveNewStatement
 * reads both edits again, trims them and passes them to insertStatement. Its outcome alone decides
 * whether the edits are emptied for the next entry or left as typed.
 */
#include "sql_library/w_isql.h"

#include <QPlainTextEdit>

#include "platform/services.h"
#include "platform/text.h"
#include "platform/window.h"
#include "sql_library/sql_store.h"

namespace sql_library {

QPlainTextEdit* makeStatementEdit(QWidget* parent, const char* name, bool wrap) {
  auto* edit = platform::makeControl<QPlainTextEdit>(parent, name);
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return edit;
}

bool saveNewStatement(QPlainTextEdit* mle_1, QPlainTextEdit* mle_2) {
  const StatementOutcome r =
      insertStatement(platform::Trim(mle_1->toPlainText()), platform::Trim(mle_2->toPlainText()));
  auto& dialogs = platform::Services::dialogs();
  if (!r.ok) {
    // What was typed stays, to be saved again once the database takes it.
    dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + r.error);
    return false;
  }
  dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
  mle_1->clear();
  mle_2->clear();
  return true;
}

void w_isql::cb_1_clicked() {
  const QString ls_sql = platform::Trim(mle_1->toPlainText());
  const QString ls_purpose = platform::Trim(mle_2->toPlainText());
  auto& dialogs = platform::Services::dialogs();
  // Tested after trimming, so a text of blanks alone is refused too. The check sits here and not
  // in saveNewStatement, which w_ssql calls without it.
  if (ls_sql.isEmpty() || ls_purpose.isEmpty()) {
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("内容不能为空"));
    return;
  }
  saveNewStatement(mle_1, mle_2);
}

}  // namespace sql_library
