#include "sql_library/w_drbase.h"

namespace sql_library {

w_drbase::w_drbase() : platform::PopupWindow(windowClassName(), QStringLiteral("从excel文件中导入oracle表信息"), QSize(3200, 2000)) {}

}  // namespace sql_library
