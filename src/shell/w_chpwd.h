#pragma once
// Replaces the user name and password of the program's one account.

#include <QLineEdit>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/window.h"
#include "shell/password_store.h"

namespace shell {

class w_chpwd : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  w_chpwd();
  static QString windowClassName() { return QStringLiteral("w_chpwd"); }
  void cb_ok_clicked();

  QLineEdit* sle_1;
  QLineEdit* sle_2;
  QLineEdit* sle_newpw;
  QLineEdit* sle_newpwag;
  QPushButton* cb_ok;
  platform::uo_close* cb_close;

 private:
  // The second user name was changed and left: it must repeat the first.
  void sle_2_modified();
};

}  // namespace shell
