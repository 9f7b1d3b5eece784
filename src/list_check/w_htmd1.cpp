#include "list_check/w_htmd1.h"

namespace list_check {

w_htmd1::w_htmd1() : platform::SheetWindow(windowClassName(), QStringLiteral("二列表与二列表之间核对"), QSize(5719, 2660), true) {}

}  // namespace list_check
