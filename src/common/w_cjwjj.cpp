#include "common/w_cjwjj.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text.h"

namespace common {

NewFolder createFolder(const QString& parent, const QString& name) {
  const QString typed = platform::Trim(name);
  const QString path = typed.isEmpty() ? parent : platform::joinPath(parent, typed);
  if (QFileInfo(path).isDir()) return NewFolder::Exists;
  for (QChar c : typed)
    if (c.category() == QChar::Other_Control) return NewFolder::Failed;
  return QDir().mkdir(path) ? NewFolder::Created : NewFolder::Failed;
}

void w_cjwjj::cb_1_clicked() {
  QString said;
  switch (createFolder(st_1->text(), mle_1->toPlainText())) {
    case NewFolder::Created: said = QStringLiteral("创建成功"); break;
    case NewFolder::Exists: said = QStringLiteral("文件夹已存在"); break;
    case NewFolder::Failed: said = QStringLiteral("创建失败"); break;
  }
  platform::Services::dialogs().MessageBox(QStringLiteral("提示"), said);
}

}  // namespace common
