#pragma once
// Windows whose own folders do not have them yet: each opens as its final window will
// (title, kind, state), empty, so that the menu reaches it.

#include "platform/window.h"

namespace shell {

class w_frn : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_frn()
      : platform::SheetWindow(windowClassName(), QStringLiteral("文件批量改名"), QSize(5719, 2660),
                              true) {}
  static QString windowClassName() { return QStringLiteral("w_frn"); }
};

}  // namespace shell
