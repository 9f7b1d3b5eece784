#pragma once
// The window "A列复合字段转单一字段". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace column_tools {

class w_cfal : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_cfal();
  static QString windowClassName() { return QStringLiteral("w_cfal"); }
};

}  // namespace column_tools
