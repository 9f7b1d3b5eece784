#pragma once

#include "platform/window.h"

namespace shell {

class w_config : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_config();
  static QString windowClassName() { return QStringLiteral("w_config"); }
};

}  // namespace shell
