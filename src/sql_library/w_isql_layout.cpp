// The entry window's controls, their places and wiring, and the design the three
// single-statement windows share; the scripts are in w_isql.cpp.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/layout.h"
#include "sql_library/w_isql.h"

namespace sql_library {

// Places and styles controls that the caller has already made; tab order and connections stay with
// the caller, since they differ between the windows.
void layOutStatementWindow(QLabel* st_3, QPlainTextEdit* mle_1, QLabel* st_1, QPlainTextEdit* mle_2,
                           std::initializer_list<QPushButton*> buttons) {
  using platform::place;
  place(st_3, 60, 40, 600, 90);
  place(mle_1, 60, 140, 2580, 1080);
  place(st_1, 60, 1250, 600, 90);
  place(mle_2, 60, 1350, 2580, 260);
  // The row ends at the right edge of the edits.
  int x = 2640 - int(buttons.size()) * 520 + 80;
  const QString font = QStringLiteral("宋体");
  // Each step of 520 is a 440 wide button and a gap of 80. Two buttons start at 2640 - 1040 + 80 =
  // 1680 and 2200, four at 640, and the last one ends at 2640 either way. A fifth would start at
  // 120.
  for (QPushButton* b : buttons) {
    place(b, x, 1700, 440, 120);
    x += 520;
    b->setAutoDefault(false);
    if (!qobject_cast<platform::uo_close*>(b)) platform::setDesignFont(b, font, 10);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{st_3, st_1, mle_1, mle_2}) platform::setDesignFont(w, font, 10);
  // Only the purpose is limited; the statement edit gets no limit here.
  platform::limitText(mle_2, kPurposeLimit);
}

w_isql::w_isql() : platform::PopupWindow(windowClassName(), QStringLiteral("录入SQL语句"), QSize(2700, 1960)) {
  using platform::makeControl;
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("SQL语句:"));
  mle_1 = makeStatementEdit(this, "mle_1", false);
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("用途:"));
  mle_2 = makeStatementEdit(this, "mle_2", true);
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("保存(&S)"));
  cb_2 = makeControl<platform::uo_close>(this, "cb_2");
  // The list gives the screen order from left to right, so the close button ends up at the right
  // edge.
  layOutStatementWindow(st_3, mle_1, st_1, mle_2, {cb_1, cb_2});
  platform::setTabOrder({mle_1, mle_2, cb_1, cb_2});

  connect(cb_1, &QPushButton::clicked, this, &w_isql::cb_1_clicked);
}

}  // namespace sql_library
