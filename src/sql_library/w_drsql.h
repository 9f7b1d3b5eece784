#pragma once
// The window "导入SQL语句". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace sql_library {

class w_drsql : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_drsql();
  static QString windowClassName() { return QStringLiteral("w_drsql"); }
};

}  // namespace sql_library
