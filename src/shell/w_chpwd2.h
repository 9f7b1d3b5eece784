#pragma once
// Asks for the return password before the frame comes back from the notification area.
// Hands back "1" for the right password, "0" after the third wrong one, and nothing
// when it is closed otherwise.

#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

namespace shell {

class w_chpwd2 : public platform::ResponseWindow<QString> {
  Q_OBJECT
 public:
  w_chpwd2();
  static QString windowClassName() { return QStringLiteral("w_chpwd2"); }
  void cb_ok_clicked();

  QLineEdit* sle_newpw;
  QLineEdit* sle_newpwag;
  QPushButton* cb_ok;

 private:
  int js1 = 0;
};

}  // namespace shell
