#pragma once
// The window "名单查询、修改、删除". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace list_check {

class w_htmtww : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_htmtww();
  static QString windowClassName() { return QStringLiteral("w_htmtww"); }
};

}  // namespace list_check
