// The weekday picker's controls, their places and wiring; the script is in w_week.cpp.

#include <QCheckBox>
#include <QPushButton>

#include "platform/layout.h"
#include "timed_batch/w_week.h"

namespace timed_batch {

w_week::w_week()
    : platform::ResponseWindow<QString>(windowClassName(), QStringLiteral("选择星期"),
                                        QSize(1371, 1224)) {
  // A title bar with its close box, and no other frame buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());
  static const char* const kNames[] = {"cbx_1", "cbx_2", "cbx_3", "cbx_4",
                                       "cbx_5", "cbx_6", "cbx_7"};
  static const char16_t* const kDays[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                          u"星期五", u"星期六", u"星期日"};
  // Monday to Thursday down the left column, Friday to Sunday down the right one.
  static const int kX[] = {73, 73, 73, 73, 695, 695, 695};
  static const int kY[] = {128, 316, 504, 692, 176, 364, 552};
  for (size_t i = 0; i < cbx.size(); ++i) {
    cbx[i] = platform::makeControl<QCheckBox>(this, kNames[i], QString::fromUtf16(kDays[i]));
    platform::place(cbx[i], kX[i], kY[i], 457, 92);
    platform::setDesignFont(cbx[i], QStringLiteral("宋体"), 10);
  }
  cb_1 = platform::makeControl<QPushButton>(this, "cb_1", QStringLiteral("确定"));
  platform::place(cb_1, 841, 864, 457, 128);
  platform::setDesignFont(cb_1, QStringLiteral("宋体"), 10);

  platform::setTabOrder({cbx[0], cbx[1], cbx[2], cbx[3], cbx[4], cbx[5], cbx[6], cb_1});
  connect(cb_1, &QPushButton::clicked, this, &w_week::cb_1_clicked);
}

}  // namespace timed_batch
