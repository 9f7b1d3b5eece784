#include "list_check/w_htmd.h"

namespace list_check {

w_htmd::w_htmd() : platform::SheetWindow(windowClassName(), QStringLiteral("单列表与单列表之间核对"), QSize(5719, 2660), true) {}

}  // namespace list_check
