#pragma once
// The window "合并B列（A列相同时）". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace column_tools {

class w_hbbl : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_hbbl();
  static QString windowClassName() { return QStringLiteral("w_hbbl"); }
};

}  // namespace column_tools
