#include "timed_batch/w_ysbf.h"

#include "platform/globals.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "platform/time_of_day.h"

namespace timed_batch {

w_ysbf::w_ysbf()
    : platform::SheetWindow(windowClassName(), QStringLiteral("定时批量处理"), QSize(6244, 2660),
                            true) {}

void w_ysbf::onOpen() {
  auto& g = platform::globals();
  const QString other = QStringLiteral("other");
  pfile = platform::ProfileString(g.profile, other, QStringLiteral("Pfile"), QString());
  gxmc = platform::ProfileString(g.profile, other, QStringLiteral("gxmc"), QString());
  yspf = platform::ProfileString(g.profile, other, QStringLiteral("yspf"), QString());
  gxyf = platform::ProfileString(g.profile, other, QStringLiteral("gxyf"), QString());
  gjsj = platform::ProfileString(g.profile, other, QStringLiteral("gjsj"), QString());

  // Automatic mode, once per run: with a shutdown time the program goes into the
  // notification area. (Arming the shutdown itself comes with the plans.)
  if (g.g_zdqd && g.g_scdk && platform::isTimeOfDay(gjsj)) {
    g.g_scdk = false;
    platform::Frame* f = platform::Services::frame();
    if (f && f->addtotray()) f->setFrameVisible(false);
  }
}

}  // namespace timed_batch
