#pragma once

#include "platform/window.h"

namespace shell {

class w_chpwd1 : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  w_chpwd1();
  static QString windowClassName() { return QStringLiteral("w_chpwd1"); }
};

}  // namespace shell
