/*
 * Writes cell values as text and reads them back, a failed read giving nullopt. cellText picks the
 * writer by the type the variant holds; times go through dateTimeText, which takes its rounding
 * from nearestSecond.
 */
#include "platform/datawindow_values.h"

#include <cmath>

namespace platform {

QString numberText(double v) {
  // Whole values print as integers, so 1000000 does not come out as "1e+06"; the bound keeps the
  // cast inside qint64.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
    return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

qint64 nearestSecond(double seconds) {
  // Flooring first rounds halves up below zero too: -1.5 floors to -2, the remainder is 0.5, the
  // result -1.
  const double whole = std::floor(seconds);
  return qint64(whole) + (seconds - whole >= 0.5 ? 1 : 0);
}

namespace grid_detail {

QString dateTimeText(const QDateTime& t) {
  // By the fields, not by adding to the instant: a step across a change of the clocks
  // would move the hour.
  QDate day = t.date();
  qint64 seconds = nearestSecond(t.time().msecsSinceStartOfDay() / 1000.0);
  // 23:59:59.500 rounds to 86400, which is no time of day: it becomes 00:00:00 of the next day.
  if (seconds == 86400) {
    day = day.addDays(1);
    seconds = 0;
  }
  return day.toString(QStringLiteral("yyyy-MM-dd ")) +
         QTime::fromMSecsSinceStartOfDay(int(seconds) * 1000).toString(QStringLiteral("hh:mm:ss"));
}

std::optional<qint64> parseLong(QStringView s) {
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  if (ok) return v;
  const double d = s.toDouble(&ok);
  // The bound stays below 2^63, beyond which the cast is undefined.
  if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
    return static_cast<qint64>(d);
  return std::nullopt;
}

std::optional<double> parseNumber(QStringView s) {
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (ok && std::isfinite(d)) return d;
  return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& s) {
  for (const QString& f : {QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                           QStringLiteral("yyyy-MM-dd hh:mm")}) {
    const QDateTime t = QDateTime::fromString(s, f);
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

QString cellText(const CellValue& v) {
  if (auto* t = std::get_if<QString>(&v)) return *t;
  if (auto* l = std::get_if<qint64>(&v)) return QString::number(*l);
  if (auto* n = std::get_if<double>(&v)) return numberText(*n);
  if (auto* t = std::get_if<QDateTime>(&v)) return dateTimeText(*t);
  return QString();
}

}  // namespace grid_detail
}  // namespace platform
