#include "shell/w_config.h"

namespace shell {

w_config::w_config() : platform::PopupWindow(windowClassName(), QStringLiteral("软件设置"), QSize(2002, 1292)) {}

}  // namespace shell
