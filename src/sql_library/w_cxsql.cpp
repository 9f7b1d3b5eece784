#include "sql_library/w_cxsql.h"

namespace sql_library {

w_cxsql::w_cxsql() : platform::SheetWindow(windowClassName(), QStringLiteral("查询保存的SQL语句"), QSize(5719, 2660), false) {}

}  // namespace sql_library
