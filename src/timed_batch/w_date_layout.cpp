// The day picker's controls, their places and wiring; the script is in w_date.cpp.

#include <QCheckBox>
#include <QPushButton>

#include "platform/layout.h"
#include "timed_batch/w_date.h"

namespace timed_batch {

w_date::w_date()
    : platform::ResponseWindow<QString>(windowClassName(), QStringLiteral("选择日期"),
                                        QSize(3378, 1408)) {
  // A title bar with its close box, and no other frame buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());
  // Four rows of eight in day order; the last row holds the 25th to the 31st.
  static const int kX[] = {146, 512, 878, 1243, 1646, 2011, 2377, 2743};
  static const int kY[] = {192, 420, 640, 864};
  for (size_t i = 0; i < cbx.size(); ++i) {
    const QByteArray name = "cbx_" + QByteArray::number(qulonglong(i + 1));
    cbx[i] =
        platform::makeControl<QCheckBox>(this, name.constData(), QStringLiteral("%1日").arg(i + 1));
    platform::place(cbx[i], kX[i % 8], kY[i / 8], 329, 64);
    platform::setDesignFont(cbx[i], QStringLiteral("宋体"), 9);
  }
  cb_1 = platform::makeControl<QPushButton>(this, "cb_1", QStringLiteral("确定"));
  platform::place(cb_1, 2706, 1088, 457, 128);
  platform::setDesignFont(cb_1, QStringLiteral("宋体"), 10);

  // Made in day order, so Tab goes from the 1st to the 31st and on to "确定".
  for (size_t i = 0; i + 1 < cbx.size(); ++i) QWidget::setTabOrder(cbx[i], cbx[i + 1]);
  QWidget::setTabOrder(cbx.back(), cb_1);
  connect(cb_1, &QPushButton::clicked, this, &w_date::cb_1_clicked);
}

}  // namespace timed_batch
