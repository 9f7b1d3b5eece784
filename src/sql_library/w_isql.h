#pragma once
// "录入SQL语句": a new statement and its purpose typed and stored under the next free
// number; the window stays open for the next entry.

#include <initializer_list>

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace sql_library {

// The purpose edits of the library take at most as many characters as sqlt.purpose.
inline constexpr int kPurposeLimit = 60;
// A statement or purpose edit as the library's windows use it: Tab leaves it, Enter
// starts a new line, `wrap` off gives a horizontal scroll bar.
QPlainTextEdit* makeStatementEdit(QWidget* parent, const char* name, bool wrap);
// The one design of the single-statement windows: the statement over the purpose, each
// under its label, and the buttons in a row at the bottom right, in the order given. The
// purpose edit keeps to kPurposeLimit; Enter in an edit never presses a button.
void layOutStatementWindow(QLabel* st_3, QPlainTextEdit* mle_1, QLabel* st_1, QPlainTextEdit* mle_2,
                           std::initializer_list<QPushButton*> buttons);
// Stores the trimmed statement and purpose of the two edits as a new statement and says
// how it went; the edits are emptied only once it is stored.
bool saveNewStatement(QPlainTextEdit* mle_1, QPlainTextEdit* mle_2);

class w_isql : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_isql();
  static QString windowClassName() { return QStringLiteral("w_isql"); }

  QLabel* st_3;
  QPushButton* cb_1;
  QPlainTextEdit* mle_1;
  QLabel* st_1;
  QPlainTextEdit* mle_2;
  platform::uo_close* cb_2;

  void cb_1_clicked();  // "保存(&S)"
};

}  // namespace sql_library
