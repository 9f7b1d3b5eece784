#include "shell/w_chpwd.h"

namespace shell {

w_chpwd::w_chpwd() : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("更改用户及密码"), QSize(1600, 900)) {}

}  // namespace shell
