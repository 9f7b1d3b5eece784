#pragma once
// The window "导出保存的oracle表结构信息". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace sql_library {

class w_dcbase : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_dcbase();
  static QString windowClassName() { return QStringLiteral("w_dcbase"); }
};

}  // namespace sql_library
