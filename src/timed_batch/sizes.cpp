/*
 * Adds up the sizes of the listed files and turns a byte total into message text. measureRows
 * gives the total, and sizeMessage calls sizeFigure twice on the same bytes, with power 3 for GB
 * and 2 for MB.
 */
#include "timed_batch/sizes.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/datawindow.h"
#include "platform/file_ops.h"
#include "platform/text.h"

namespace timed_batch {

ListTotal measureRows(const platform::DataWindow& dw, const QString& column) {
  ListTotal total;
  const int c = dw.columnNumber(column);
  const qsizetype rows = dw.RowCount();
  for (qsizetype r = 1; r <= rows; ++r) {
    const std::optional<qint64> size =
        platform::fileSize(platform::Trim(dw.GetItemString(r, c).value_or(QString())));
    // A file without a readable size is counted and the loop goes on.
    if (size)
      total.bytes += *size;
    else
      ++total.unmeasured;
    if (r % 2048 == 0) platform::yieldEvents();
  }
  return total;
}

QString sizeFigure(double bytes, int powerOf1024) {
  double v = bytes;
  for (int i = 0; i < powerOf1024; ++i) v *= 0.0009765625;
  // std::round takes halves away from zero; the figure is then written as a decimal.
  v = std::round(v * 100.0) / 100.0;
  QString text = QString::number(v, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  // The two decimals guarantee a point, so 100.00 shrinks to "100." and then 100, never to 1.
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

QString sizeMessage(const QString& prefix, double bytes, qint64 unmeasured) {
  QString text = prefix + sizeFigure(bytes, 3) + QStringLiteral("GB(") + sizeFigure(bytes, 2) +
                 QStringLiteral("MB)");
  if (unmeasured > 0)
    text += QStringLiteral("，其中") + QString::number(unmeasured) + QStringLiteral("个文件无法读取大小");
  return text;
}

}  // namespace timed_batch
