// The purpose editor's controls, their places and wiring; the scripts are in w_ed.cpp.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"
#include "sql_library/w_ed.h"

namespace sql_library {

w_ed::w_ed(const QString& tableName)
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("oracle表用途修改"), QSize(2000, 760)),
      tableName_(tableName) {
  using platform::makeControl;
  // Made so that the dialog opens with the focus on "保存(&S)".
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("保存(&S)"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  mle_1 = makeControl<QPlainTextEdit>(this, "mle_1");
  mle_1->setTabChangesFocus(true);
  mle_1->setLineWrapMode(QPlainTextEdit::NoWrap);
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("表用途:"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("表名:"));
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("none"));
  st_1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Enter starts a new line of the purpose; only a click, Space or Alt+S saves.
  cb_1->setAutoDefault(false);
  cb_2->setAutoDefault(false);

  using platform::place;
  place(st_2, 40, 60, 320, 80);
  place(st_1, 380, 60, 1100, 80);
  place(st_3, 40, 200, 320, 80);
  place(mle_1, 380, 180, 1100, 480);
  place(cb_1, 1560, 180, 380, 110);
  place(cb_2, 1560, 340, 380, 110);
  st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QString font = QStringLiteral("宋体");
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3, mle_1, cb_1, cb_2})
    platform::setDesignFont(w, font, 10);

  platform::setTabOrder({cb_1, mle_1, cb_2});

  connect(cb_1, &QPushButton::clicked, this, &w_ed::cb_1_clicked);
  platform::limitText(mle_1, kPurposeLimit);
}

}  // namespace sql_library
