#include "column_tools/w_hbbl.h"

namespace column_tools {

w_hbbl::w_hbbl() : platform::PopupWindow(windowClassName(), QStringLiteral("合并B列（A列相同时）"), QSize(3200, 2000)) {}

}  // namespace column_tools
