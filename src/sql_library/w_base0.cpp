#include "sql_library/w_base0.h"

namespace sql_library {

w_base0::w_base0() : platform::SheetWindow(windowClassName(), QStringLiteral("oracle表查询（可生成SQL语句）"), QSize(5719, 2660), true) {}

}  // namespace sql_library
