#pragma once
// The window "oracle表查询（可生成SQL语句）". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace sql_library {

class w_base0 : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_base0();
  static QString windowClassName() { return QStringLiteral("w_base0"); }
};

}  // namespace sql_library
