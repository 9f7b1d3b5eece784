#pragma once
// The window "从excel文件中导入oracle表信息". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace sql_library {

class w_drbase : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_drbase();
  static QString windowClassName() { return QStringLiteral("w_drbase"); }
};

}  // namespace sql_library
