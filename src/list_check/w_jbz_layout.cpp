// The note editor's controls, their places and wiring; the scripts are in w_jbz.cpp.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "list_check/w_jbz.h"
#include "platform/buttons.h"
#include "platform/layout.h"

namespace list_check {

w_jbz::w_jbz(qint64 recordNumber)
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("添加备注"), QSize(1900, 820)),
      lsbh(recordNumber) {
  using platform::makeControl;
  // Made in reading order: Tab starts at the note.
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("编号:"));
  st_1 = makeControl<QLabel>(this, "st_1", QString::number(lsbh));
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("备注信息"));
  mle_1 = makeControl<QPlainTextEdit>(this, "mle_1");
  mle_1->setTabChangesFocus(true);
  mle_1->setLineWrapMode(QPlainTextEdit::NoWrap);
  mle_1->setFrameShadow(QFrame::Sunken);
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("保存(&S)"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  // Enter starts a new line of the note; only a click, Space or Alt+S saves.
  cb_1->setAutoDefault(false);
  cb_2->setAutoDefault(false);

  using platform::place;
  place(st_2, 60, 60, 300, 80);
  place(st_1, 380, 60, 900, 80);
  place(st_3, 60, 200, 300, 80);
  place(mle_1, 380, 180, 1000, 520);
  place(cb_1, 1460, 180, 360, 110);
  place(cb_2, 1460, 340, 360, 110);
  st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QString font = QStringLiteral("宋体");
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3, mle_1, cb_1})
    platform::setDesignFont(w, font, 10);

  platform::setTabOrder({mle_1, cb_1, cb_2});

  connect(cb_1, &QPushButton::clicked, this, &w_jbz::cb_1_clicked);
  platform::limitText(mle_1, kNoteLimit);
}

}  // namespace list_check
