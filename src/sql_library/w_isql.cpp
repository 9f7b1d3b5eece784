#include "sql_library/w_isql.h"

namespace sql_library {

w_isql::w_isql() : platform::PopupWindow(windowClassName(), QStringLiteral("录入SQL语句"), QSize(3200, 2000)) {}

}  // namespace sql_library
