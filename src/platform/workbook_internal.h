#pragma once
// What the workbook readers of each format share: the text pool, the sheet builder and
// the limits of the formats. Not for use outside the readers.

#include <QFile>
#include <QString>
#include <QStringView>
#include <vector>

#include "platform/workbook.h"

namespace platform {

// The largest sheet of an .xlsx.
constexpr qint64 kXlsxMaxRows = 1048576;
constexpr qint64 kXlsxMaxColumns = 16384;

// Every text of a workbook, back to back in one buffer: a cell keeps an index, not a
// string object of its own.
struct TextPool {
  QString chars;
  std::vector<quint32> ends;  // where text i ends; it starts where text i - 1 ends

  // False when the pool would outgrow its 32-bit indexes.
  bool add(QStringView s, quint32* index);
  // The same from UTF-8, decoded in place; false also on bytes that are not UTF-8.
  bool addUtf8(QByteArrayView utf8, quint32* index);
  qsizetype count() const { return qsizetype(ends.size()); }
  QStringView view(quint32 i) const {
    const quint32 start = i == 0 ? 0 : ends[i - 1];
    return QStringView(chars.constData() + start, qsizetype(ends[i] - start));
  }
};

// Fills one sheet, cell by cell in any order; a later value for a cell replaces the
// earlier one. Coordinates are checked against the limits given, never trusted.
class SheetBuilder {
 public:
  SheetBuilder(Worksheet& sheet, TextPool& pool, qint64 maxRows, qint64 maxColumns);

  // Each is false when the cell lies outside the limits or a limit of memory is reached.
  bool text(qint64 row, qint64 column, QStringView s);
  bool textIndex(qint64 row, qint64 column, quint32 index);
  bool number(qint64 row, qint64 column, double d);
  bool boolean(qint64 row, qint64 column, bool b);
  // A number as its format shows it: a date, time or both when the shape says so and the
  // serial lies within the calendar, else a plain number.
  bool serial(qint64 row, qint64 column, double serial, NumberShape shape, bool date1904);
  // An error cell, by its text ("#N/A", "#DIV/0!", ...).
  bool error(qint64 row, qint64 column, QStringView errorText);
  // Room for `cells` cells ahead, as the part announces them.
  void reserve(qint64 cells);
  // Orders the cells and builds the row index; the sheet is then ready to read.
  void finish();

 private:
  static Worksheet::Cell cellAt(qint64 row, qint64 column, WorkbookValue::Kind kind);
  bool put(const Worksheet::Cell& c);
  void compact();

  Worksheet& sheet_;
  TextPool& pool_;
  qint64 maxRows_, maxColumns_;
  quint64 lastKey_ = 0;
  bool ordered_ = true;
  size_t compactedAt_ = 0;
};

// What a number format shows. The built-in formats by their id (the dates and times of
// every locale, the CJK ones as the Chinese locale defines them); custom ones by their
// date and time letters outside quoted text, escapes and brackets ([Red], [$-409],
// [>100], [h]), where "m" is the minute next to an hour or a second, else the month.
NumberShape builtinFormatShape(int id);
NumberShape customFormatShape(QStringView code);

// Whether a serial, as `shape` shows it (rounded to the second where a time shows), lies
// within the calendar a sheet shows: not past 9999-12-31 in its date system, and far from
// where 64-bit day and second counts overflow. serialText is empty for any other.
bool serialInCalendar(double serial, NumberShape shape, bool date1904);

// The serial of a calendar day (the Julian day) in the 1900 system, counted as the
// spreadsheet program counts: the days before March 1900 one less than a plain count.
double julianDayToSerial1900(qint64 julianDay);

// An ISO 8601 date, time of day or both ("2024-03-05", "13:04:00", "2024-03-05T13:04:00Z",
// with fractions of a second and a zone, which is left as written) as a serial in the
// 1900 system, and which of date and time it gives; false for any other text.
bool isoDateSerial(QStringView text, double* serial, NumberShape* shape);

// Each loader reads the regular file `file`, open at its start, that the workbook opened at
// `path` (which names the sheet of a single-sheet format).
struct WorkbookLoader {
  static bool loadXlsx(Workbook& wb, QFile& file);
  static bool loadXls(Workbook& wb, QFile& file, const QString& path);
  static bool loadText(Workbook& wb, QFile& file, const QString& path, QChar separator);

  static Worksheet& addSheet(Workbook& wb, const QString& name,
                             std::shared_ptr<const TextPool> pool) {
    wb.sheets_.push_back(std::make_unique<Worksheet>());
    Worksheet& s = *wb.sheets_.back();
    s.name_ = name;
    s.texts_ = std::move(pool);
    return s;
  }
  static void setActive(Workbook& wb, int index) { wb.active_ = index; }
  static const WorkbookLimits& limits(const Workbook& wb) { return wb.limits_; }
};

}  // namespace platform
