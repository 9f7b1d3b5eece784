// What a number format makes of a number, and the text of a date serial: the same for
// every format a workbook comes in.

#include <QDate>
#include <QRegularExpression>
#include <cmath>

#include "platform/datawindow_values.h"
#include "platform/workbook_internal.h"

namespace platform {

NumberShape builtinFormatShape(int id) {
  switch (id) {
    case 14: case 15: case 16: case 17:  // m/d/yyyy, d-mmm-yy, d-mmm, mmm-yy
    case 27: case 28: case 29: case 30: case 31: case 36:  // yyyy"年"m"月" ... m-d-yy
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
      return NumberShape::Date;
    case 18: case 19: case 20: case 21:  // h:mm AM/PM ... h:mm:ss
    case 32: case 33: case 34: case 35:  // h"时"mm"分" ... 上午/下午h"时"mm"分"ss"秒"
    case 45: case 46: case 47:           // mm:ss, [h]:mm:ss, mmss.0
    case 55: case 56:
      return NumberShape::Time;
    case 22:  // m/d/yyyy h:mm
      return NumberShape::DateTime;
    default: return NumberShape::Plain;
  }
}

namespace {

bool isLetter(QChar c, char lower) { return c.toLower() == QLatin1Char(lower); }

bool startsWithAt(QStringView code, qsizetype i, QLatin1StringView word) {
  return code.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

NumberShape customFormatShape(QStringView code) {
  bool date = false, time = false;
  // The last date or time letter seen, to tell the minute "m" from the month: an "m" after
  // an hour, or one followed by a second, is the minute.
  char last = 0;
  bool pendingM = false;  // an "m" run not yet known to be month or minute
  const auto settleM = [&](bool minute) {
    if (!pendingM) return;
    (minute ? time : date) = true;
    pendingM = false;
  };
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (ch == QLatin1Char('"')) {
      const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
      if (end < 0) break;
      i = end;
    } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
      ++i;  // an escaped character, a space as wide as one, a fill character
    } else if (ch == QLatin1Char('[')) {
      const qsizetype end = code.indexOf(QLatin1Char(']'), i);
      if (end < 0) break;
      const QStringView inner = code.mid(i + 1, end - i - 1);
      // Nothing in brackets makes a date or time: colours, conditions, locale tags, and the
      // elapsed [h], [mm], [ss], which alone show a count of hours, minutes or seconds. Next
      // to them "m" is still the minute ("[h]:mm").
      if (!inner.isEmpty()) {
        const QChar first = inner[0].toLower();
        bool same = first == QLatin1Char('h') || first == QLatin1Char('s');
        for (QChar c : inner) same = same && c.toLower() == first;
        if (same) {
          settleM(first == QLatin1Char('s'));
          last = char(first.unicode());
        }
      }
      i = end;
    } else if (startsWithAt(code, i, QLatin1StringView("general"))) {
      i += 6;
    } else if (startsWithAt(code, i, QLatin1StringView("am/pm"))) {
      settleM(false);
      time = true;
      i += 4;
    } else if (startsWithAt(code, i, QLatin1StringView("a/p"))) {
      settleM(false);
      time = true;
      i += 2;
    } else if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && i + 1 < code.size() &&
               (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-'))) {
      ++i;  // the exponent of a scientific number
    } else if (isLetter(ch, 'h')) {
      settleM(false);
      time = true;
      last = 'h';
    } else if (isLetter(ch, 's')) {
      settleM(true);
      time = true;
      last = 's';
    } else if (isLetter(ch, 'm')) {
      while (i + 1 < code.size() && isLetter(code[i + 1], 'm')) ++i;
      settleM(false);
      if (last == 'h') time = true;
      else pendingM = true;
      last = 'm';
    } else if (isLetter(ch, 'y') || isLetter(ch, 'd') || isLetter(ch, 'e') || isLetter(ch, 'g') ||
               isLetter(ch, 'b') || isLetter(ch, 'a')) {
      // Years, days, eras, Buddhist years, and "aaa" weekday names.
      settleM(false);
      date = true;
      last = 'd';
    }
  }
  settleM(false);
  if (date && time) return NumberShape::DateTime;
  if (date) return NumberShape::Date;
  if (time) return NumberShape::Time;
  return NumberShape::Plain;
}

namespace {

const qint64 kBase1900 = QDate(1899, 12, 30).toJulianDay();
const qint64 kBase1904 = QDate(1904, 1, 1).toJulianDay();

}  // namespace

double julianDayToSerial1900(qint64 julianDay) {
  const qint64 days = julianDay - kBase1900;
  // Before the 1st of March 1900 the count has no 29th of February to skip.
  return double(days < 61 ? days - 1 : days);
}

bool isoDateSerial(QStringView text, double* serial, NumberShape* shape) {
  static const QRegularExpression iso(QStringLiteral(
      "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?(?:(?:^|[T ])(\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
      "(?:Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
  const QRegularExpressionMatch m = iso.match(text.trimmed().toString());
  if (!m.hasMatch()) return false;
  const bool hasDate = m.hasCaptured(1), hasTime = m.hasCaptured(4);
  if (!hasDate && !hasTime) return false;
  double days = 0;
  if (hasDate) {
    const QDate d(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!d.isValid()) return false;
    days = julianDayToSerial1900(d.toJulianDay());
  }
  double seconds = 0;
  if (hasTime) {
    const int h = m.capturedView(4).toInt(), min = m.capturedView(5).toInt(),
              sec = m.capturedView(6).toInt();
    if (h > 24 || min > 59 || sec > 60) return false;
    seconds = h * 3600 + min * 60 + sec;
    if (m.hasCaptured(7)) seconds += (QStringLiteral("0.") + m.captured(7)).toDouble();
  }
  *serial = days + seconds / 86400.0;
  *shape = hasDate && hasTime ? NumberShape::DateTime : hasDate ? NumberShape::Date : NumberShape::Time;
  return true;
}

namespace {

// Splits a count of `perDay` units a day from day 0 into whole days and the units of the day.
void splitCount(qint64 count, qint64 perDay, qint64* days, qint64* rest) {
  *days = count / perDay;
  *rest = count % perDay;
  if (*rest < 0) {
    *rest += perDay;
    --*days;
  }
}

// The serial as `shape` shows it: whole days from day 0 and the seconds of that day. A time
// shows the nearest second, carried into the day, so 23:59:59.5 is the next day's
// midnight. A date alone shows the day the instant falls in, so 23:59:59.999 is still its
// own day; the instant is counted to the millisecond, the finest a time in the grid holds,
// so that a midnight a sum of fractions misses by a hair is still midnight.
void splitSerial(double serial, NumberShape shape, qint64* days, qint64* rest) {
  if (shape == NumberShape::Date) {
    splitCount(qint64(std::floor(serial * 86400000.0 + 0.5)), 86400000, days, rest);
    *rest /= 1000;
  } else {
    splitCount(nearestSecond(serial * 86400.0), 86400, days, rest);
  }
}

}  // namespace

bool serialInCalendar(double serial, NumberShape shape, bool date1904) {
  // The spreadsheet's calendar ends with 9999-12-31; the lower bound only keeps the counts
  // far from where they overflow.
  static const qint64 kLast = QDate(9999, 12, 31).toJulianDay();
  if (!(serial > -2e6 && serial < 1e7)) return false;
  qint64 days = 0, rest = 0;
  splitSerial(serial, shape, &days, &rest);
  return days <= kLast - (date1904 ? kBase1904 : kBase1900);
}

QString serialText(double serial, NumberShape shape, bool date1904) {
  if (!serialInCalendar(serial, shape, date1904)) return QString();
  qint64 days = 0, rest = 0;
  splitSerial(serial, shape, &days, &rest);
  QString dateText;
  if (date1904) {
    dateText = QDate::fromJulianDay(kBase1904 + days).toString(QStringLiteral("yyyy-MM-dd"));
  } else if (days == 60) {
    dateText = QStringLiteral("1900-02-29");
  } else {
    dateText = QDate::fromJulianDay(kBase1900 + (days < 60 ? days + 1 : days))
                   .toString(QStringLiteral("yyyy-MM-dd"));
  }
  const QString timeText = QStringLiteral("%1:%2:%3")
                               .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                               .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(rest % 60, 2, 10, QLatin1Char('0'));
  switch (shape) {
    case NumberShape::Date: return dateText;
    case NumberShape::Time: return timeText;
    case NumberShape::DateTime: return dateText + QLatin1Char(' ') + timeText;
    case NumberShape::Plain: break;
  }
  return QString();
}

}  // namespace platform
