/*
 * Strings the numbers of the ticked boxes together: ticking 1, 3 and 5 makes choose return "135".
 */
#include "timed_batch/w_week.h"

#include <QCheckBox>

namespace timed_batch {

QString w_week::choose() { return platform::openResponse<w_week>().value_or(QString()); }

void w_week::cb_1_clicked() {
  QString answer;
  for (size_t n = 1; n <= cbx.size(); ++n)
    if (cbx[n - 1]->isChecked()) answer += QString::number(n);
  closeWithReturn(answer);
}

}  // namespace timed_batch
