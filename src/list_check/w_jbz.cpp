#include "list_check/w_jbz.h"

#include <QPlainTextEdit>

#include "list_check/htt1_store.h"
#include "platform/services.h"
#include "platform/text.h"

namespace list_check {

void w_jbz::cb_1_clicked() {
  // The statement's own result decides, not the COMMIT after it.
  const StoreResult r = updateNote(lsbh, platform::Trim(mle_1->toPlainText()));
  auto& dialogs = platform::Services::dialogs();
  if (r.ok)
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
  else
    dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + r.error);
}

}  // namespace list_check
