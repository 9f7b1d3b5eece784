#pragma once
// The window "单列表与单列表之间核对". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace list_check {

class w_htmd : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_htmd();
  static QString windowClassName() { return QStringLiteral("w_htmd"); }
};

}  // namespace list_check
