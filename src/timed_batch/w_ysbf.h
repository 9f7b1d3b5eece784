#pragma once
// The window "定时批量处理". Its lists and plans are not built yet: it opens empty, reads
// its settings, and in automatic mode puts the program into the notification area.

#include "platform/window.h"

namespace timed_batch {

class w_ysbf : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_ysbf();
  static QString windowClassName() { return QStringLiteral("w_ysbf"); }
  void onOpen() override;

  // The settings as the window read them when it opened.
  QString pfile, gxmc, yspf, gxyf, gjsj;
};

}  // namespace timed_batch
