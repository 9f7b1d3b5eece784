// The create-folder window's controls, their places and wiring; the scripts are in
// w_cjwjj.cpp.

#include "common/w_cjwjj.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"

namespace common {

w_cjwjj::w_cjwjj(const QString& parentFolder)
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("创建新文件夹"),
                                     QSize(1870, 860)) {
  using platform::makeControl;
  // Made in reading order: Tab starts at the first control made, the name box.
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("路径:"));
  st_1 = makeControl<QLabel>(this, "st_1", parentFolder);
  st_1->setWordWrap(true);
  st_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("文件夹名:"));
  mle_1 = makeControl<QPlainTextEdit>(this, "mle_1");
  mle_1->setTabChangesFocus(true);
  mle_1->setLineWrapMode(QPlainTextEdit::NoWrap);
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("创建"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");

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

  platform::setTabOrder({mle_1, cb_1, cb_2});

  connect(cb_1, &QPushButton::clicked, this, &w_cjwjj::cb_1_clicked);
  platform::limitText(mle_1, 50);  // a folder name of at most 50 characters
}

}  // namespace common
