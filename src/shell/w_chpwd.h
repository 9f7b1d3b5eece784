#pragma once

#include "platform/window.h"

namespace shell {

class w_chpwd : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  w_chpwd();
  static QString windowClassName() { return QStringLiteral("w_chpwd"); }
};

}  // namespace shell
