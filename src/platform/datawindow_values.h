#pragma once
// The grid's cells: the types a column may have, a column's layout, a value handed to or
// read from a cell, and the one way each type is read from text and written as text.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "platform/text.h"

namespace platform {

enum class ColumnType { String, Long, Number, DateTime };

struct ColumnDef {
  QString name;    // e.g. "filey"; its header object is name + "_t"
  ColumnType type = ColumnType::String;
  QString header;  // header text
  int width = 300; // layout units
  int limit = 0;   // most characters a String cell takes (0: no limit)
  bool editable = false;
  // The values that must show whole, for a column whose values come from a fixed set or
  // are numbers below a bound: it is never narrower than the widest of them in the
  // grid's font, whatever its width in units.
  QStringList fits = {};
  // A number column exactly as wide as the widest number its shown rows hold, or as its
  // header where that is wider, whatever its width in units: row and sequence numbers
  // show whole however many digits they take, and no room is kept for digits no row has.
  bool fitsNumbers = false;
  // A text column that gives up width, when the columns do not fit in the grid's visible
  // width, so that the columns after it end inside: the numbers of a narrow grid stay in
  // view without scrolling.
  bool givesWay = false;
};

// A value handed to SetItem or to a predicate. monostate is null.
using CellValue = std::variant<std::monostate, QString, qint64, double, QDateTime>;

// Cell text by the grid's rules (also used by the workbook export and the reader).
QString numberText(double v);

// The whole second nearest to `seconds`, a half rounding up: every time of day the program
// shows, in the grid and from a workbook, rounds by this one rule, carrying into the day.
qint64 nearestSecond(double seconds);

namespace grid_detail {

// Seconds rounded to the nearest (nearestSecond).
QString dateTimeText(const QDateTime& t);
// A whole number; a decimal text that is whole ("12.0", "1e3") counts as one.
std::optional<qint64> parseLong(QStringView s);
std::optional<double> parseNumber(QStringView s);
std::optional<QDateTime> parseDateTime(const QString& s);
// The text a value takes in a text cell.
QString cellText(const CellValue& v);

}  // namespace grid_detail

// True when `s` holds more characters than a column of `limit` takes (0: no limit). A
// character beyond the basic plane counts once. Counting characters costs a pass; a text
// with no more UTF-16 units than the limit cannot exceed it.
inline bool overLimit(QStringView s, int limit) {
  return limit > 0 && s.size() > limit && Len(s) > limit;
}
}  // namespace platform
