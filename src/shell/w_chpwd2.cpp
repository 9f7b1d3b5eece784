#include "shell/w_chpwd2.h"

namespace shell {

w_chpwd2::w_chpwd2() : platform::ResponseWindow<QString>(windowClassName(), QStringLiteral("输入已设置的从托盘返回时的密码"), QSize(1600, 900)) {}

}  // namespace shell
