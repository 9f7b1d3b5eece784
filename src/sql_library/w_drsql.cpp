#include "sql_library/w_drsql.h"

namespace sql_library {

w_drsql::w_drsql() : platform::PopupWindow(windowClassName(), QStringLiteral("导入SQL语句"), QSize(3200, 2000)) {}

}  // namespace sql_library
