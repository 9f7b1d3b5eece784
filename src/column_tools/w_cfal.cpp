#include "column_tools/w_cfal.h"

namespace column_tools {

w_cfal::w_cfal() : platform::PopupWindow(windowClassName(), QStringLiteral("A列复合字段转单一字段"), QSize(3200, 2000)) {}

}  // namespace column_tools
