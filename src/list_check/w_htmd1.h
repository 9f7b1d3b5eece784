#pragma once
// The window "二列表与二列表之间核对". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace list_check {

class w_htmd1 : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_htmd1();
  static QString windowClassName() { return QStringLiteral("w_htmd1"); }
};

}  // namespace list_check
