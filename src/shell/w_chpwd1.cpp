#include "shell/w_chpwd1.h"

namespace shell {

w_chpwd1::w_chpwd1() : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("设置从托盘返回时的密码"), QSize(1600, 900)) {}

}  // namespace shell
