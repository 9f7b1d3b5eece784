#pragma once
// The login window: decides at start how the program runs (automatic, without database,
// with the database), connects the database and asks for the user when it must.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/buttons.h"
#include "platform/window.h"
#include "shell/password_store.h"

namespace shell {

// Where start-up looks for tavo.ini: the current folder, then the program's folder.
struct StartFolders {
  QString current;
  QString exe;
  static StartFolders real();
};

class w_login : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  // `openMain` opens the main window; the login window closes itself after it.
  explicit w_login(std::function<void()> openMain, StartFolders folders = StartFolders::real());
  static QString windowClassName() { return QStringLiteral("w_login"); }

  void onOpen() override;
  void cb_ok_clicked();
  void cb_reg_clicked();
  void cb_cancel_clicked();  // "取消(&Q)" ends the program
  // Closing the window by its title bar ends the program as "取消(&Q)" does.
  void reject() override;

  int tries() const { return ii_time; }

  QLabel* st_1;
  QLineEdit* sle_name;
  QLabel* st_2;
  QLineEdit* sle_pw;
  QPushButton* cb_reg;
  platform::uo_ok* cb_ok;
  platform::uo_close* cb_cancel;

 private:
  // Scripts (w_login.cpp); the controls and their wiring are in w_login_layout.cpp.
  void enterMain();
  void loginState();
  void sle_pw_modified(bool enter);
  void sle_name_modified();

  std::function<void()> openMain_;
  StartFolders folders_;
  int ii_time = 1;
  QString ls_database;
  QString dns_name;
  QString ls_uid;
  QString ls_pwd;
};

}  // namespace shell
