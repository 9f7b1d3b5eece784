#include "sql_library/w_dcbase.h"

namespace sql_library {

w_dcbase::w_dcbase() : platform::SheetWindow(windowClassName(), QStringLiteral("导出保存的oracle表结构信息"), QSize(5719, 2660), false) {}

}  // namespace sql_library
