/*
 * Matches text against one pattern, then range-checks the captured numbers; the yes/no test just
 * asks whether that parse succeeded.
 */
#include "platform/time_of_day.h"

#include <QRegularExpression>

namespace platform {

QTime timeOfDay(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return QTime();
  const int h = m.captured(1).toInt();
  const int mi = m.captured(2).toInt();
  // Without seconds the third group captures empty text, so "7:05" becomes 07:05:00.
  const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  // The pattern alone lets 24:00 and 12:60 through.
  if (h > 23 || mi > 59 || s > 59) return QTime();
  return QTime(h, mi, s);
}

bool isTimeOfDay(const QString& text) { return timeOfDay(text).isValid(); }

}  // namespace platform
