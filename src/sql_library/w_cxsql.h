#pragma once
// The window "查询保存的SQL语句". Its controls are not built yet: it opens empty, with its
// title, kind and state, so that the menu reaches it.

#include "platform/window.h"

namespace sql_library {

class w_cxsql : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_cxsql();
  static QString windowClassName() { return QStringLiteral("w_cxsql"); }
};

}  // namespace sql_library
