#include "list_check/w_htmtww.h"

namespace list_check {

w_htmtww::w_htmtww() : platform::SheetWindow(windowClassName(), QStringLiteral("名单查询、修改、删除"), QSize(5719, 2660), true) {}

}  // namespace list_check
