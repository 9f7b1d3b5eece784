#include "common/w_cjwjj.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/window.h"

namespace common {

namespace {
constexpr int kNameLimit = 50;
}

NewFolder createFolder(const QString& parent, const QString& name) {
  const QString typed = platform::Trim(name);
  const QString path = typed.isEmpty() ? parent : platform::joinPath(parent, typed);
  if (QFileInfo(path).isDir()) return NewFolder::Exists;
  for (QChar c : typed)
    if (c.category() == QChar::Other_Control) return NewFolder::Failed;
  return QDir().mkdir(path) ? NewFolder::Created : NewFolder::Failed;
}

w_cjwjj::w_cjwjj(const QString& parentFolder)
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("创建新文件夹"),
                                     QSize(1870, 860)) {
  using platform::makeControl;
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  mle_1 = makeControl<QPlainTextEdit>(this, "mle_1");
  mle_1->setTabChangesFocus(true);
  mle_1->setLineWrapMode(QPlainTextEdit::NoWrap);
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("创建"));
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("文件夹名:"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("路径:"));
  st_1 = makeControl<QLabel>(this, "st_1", parentFolder);
  st_1->setWordWrap(true);
  st_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Enter starts a new line of the name; only a click or Space presses a button.
  cb_1->setAutoDefault(false);
  cb_2->setAutoDefault(false);

  using platform::place;
  place(st_2, 60, 60, 260, 80);
  place(st_1, 340, 60, 1390, 192);
  place(st_3, 60, 340, 260, 80);
  place(mle_1, 340, 320, 1000, 180);
  place(cb_1, 1380, 320, 350, 110);
  place(cb_2, 1380, 560, 350, 110);
  const QString font = QStringLiteral("宋体");
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3, mle_1, cb_1})
    platform::setDesignFont(w, font, 10);

  setTabOrder(cb_1, mle_1);
  setTabOrder(mle_1, cb_2);

  connect(cb_1, &QPushButton::clicked, this, &w_cjwjj::cb_1_clicked);
  connect(mle_1, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = mle_1->toPlainText();
    if (platform::Len(text) <= kNameLimit) return;
    QSignalBlocker block(mle_1);
    mle_1->setPlainText(platform::Left(text, kNameLimit));
    mle_1->moveCursor(QTextCursor::End);
  });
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
