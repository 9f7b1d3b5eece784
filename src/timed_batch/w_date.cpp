/*
 * Joins the numbers of the ticked boxes, each ended by "#": ticking 1 and 15 makes choose return
 * "1#15#".
 */
#include "timed_batch/w_date.h"

#include <QCheckBox>

namespace timed_batch {

QString w_date::choose() { return platform::openResponse<w_date>().value_or(QString()); }

void w_date::cb_1_clicked() {
  QString answer;
  for (size_t n = 1; n <= cbx.size(); ++n)
    if (cbx[n - 1]->isChecked()) answer += QString::number(n) + u'#';
  closeWithReturn(answer);
}

}  // namespace timed_batch
