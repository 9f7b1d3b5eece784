#pragma once
// "输入SQL语句": a generated statement arrives, the user adds its purpose, and it is stored
// under the next free number; the window stays open for the next one.

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace sql_library {

class w_ssql : public platform::PopupWindow {
  Q_OBJECT
 public:
  explicit w_ssql(const QString& statement = QString());
  static QString windowClassName() { return QStringLiteral("w_ssql"); }

  // Opens the window with `statement`; when it is open already, its statement text is
  // replaced (the purpose stays) and it comes to the front.
  static w_ssql* showStatement(const QString& statement);

  platform::uo_close* cb_2;
  QPlainTextEdit* mle_2;
  QLabel* st_1;
  QPlainTextEdit* mle_1;
  QPushButton* cb_1;
  QLabel* st_3;

  void cb_1_clicked();  // "保存(&S)"
};

}  // namespace sql_library
