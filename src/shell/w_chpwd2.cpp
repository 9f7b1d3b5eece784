#include "shell/w_chpwd2.h"

#include "platform/globals.h"
#include "platform/services.h"
#include "shell/w_chpwd1.h"

namespace shell {

w_chpwd2::w_chpwd2()
    : platform::ResponseWindow<QString>(windowClassName(), QStringLiteral("输入已设置的从托盘返回时的密码"),
                                        QSize(1500, 640)) {
  QWidget* slot = nullptr;
  buildPasswordPair(this, QStringLiteral("新密码"), QStringLiteral("再次输入新密码"), &sle_newpw,
                    &sle_newpwag, &cb_ok, &slot);
  connect(cb_ok, &QPushButton::clicked, this, &w_chpwd2::cb_ok_clicked);
}

void w_chpwd2::cb_ok_clicked() {
  if (sle_newpw->text() == platform::globals().g_fhmm) {
    closeWithReturn(QStringLiteral("1"));
    return;
  }
  ++js1;
  platform::Services::dialogs().MessageBox(QStringLiteral("提示"), QStringLiteral("密码输入错误，请重新输入。"));
  if (js1 == 3) closeWithReturn(QStringLiteral("0"));
}

}  // namespace shell
