#include "shell/w_about.h"

namespace shell {

w_about::w_about() : platform::PopupWindow(windowClassName(), QStringLiteral("关于"), QSize(2002, 1292)) {}

}  // namespace shell
