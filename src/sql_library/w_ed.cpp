#include "sql_library/w_ed.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/globals.h"
#include "platform/services.h"
#include "platform/text.h"
#include "sql_library/sql_store.h"

namespace sql_library {

void w_ed::onOpen() {
  st_1->setText(tableName_);
  mle_1->setPlainText(platform::globals().l_tablen);
  cb_1->setFocus();
}

void w_ed::cb_1_clicked() {
  // The UPDATE's own result decides: a name that is not described is a failure.
  const DictionaryResult r =
      updateTablePurpose(platform::Trim(st_1->text()), platform::Trim(mle_1->toPlainText()));
  auto& dialogs = platform::Services::dialogs();
  if (r.ok)
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
  else
    dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + r.error);
}

}  // namespace sql_library
