#pragma once
// Reads list files "like a workbook": .xlsx (zip of XML parts), .xls (BIFF), and text files, .txt tab-separated and .csv comma-separated. It never uses
// the clipboard. Rows and columns count from 1.
//
// Damaged or hostile files fail to open rather than end the program: coordinates are
// held to the sheet limits of the format, a zip member may unpack to a bounded size, and
// memory grows with the cells that hold a value, never with the highest address.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// How a number's format shows it: as a plain number, or as a date, a time of day, or both.
enum class NumberShape : quint8 { Plain, Date, Time, DateTime };

struct WorkbookValue {
  enum Kind { Text, Number, Boolean, Date, Error } kind = Text;
  QString text;       // Text, and the error text of Error ("#N/A", "#DIV/0!", ...)
  double number = 0;  // Number, and the serial day number of Date
  bool boolean = false;
  // Date: what the format shows of the serial, and the date system it counts in. The
  // serial itself is kept, since the 1900 system has a day no calendar has (serial 60).
  NumberShape shape = NumberShape::Plain;
  bool date1904 = false;
};

// A value as text: integral numbers without ".0", other numbers in shortest round-trip
// form, dates "yyyy-mm-dd", times "hh:mm:ss", both "yyyy-mm-dd hh:mm:ss", booleans
// "true"/"false", text and error texts as they are.
QString valueText(const WorkbookValue& v);

// The text of a serial day number as a date (shape) shows it, counting days as the
// spreadsheet program does: in the 1900 system serial 1 is 1900-01-01 and serial 60 the
// 29th of February 1900 that never was. Where a time shows, seconds are rounded to the
// nearest, carrying into the day; a date alone is the day the instant falls in. Empty for
// a serial the calendar does not hold (past 9999-12-31 as shown).
QString serialText(double serial, NumberShape shape, bool date1904);

// What one file may cost before it counts as unreadable. The defaults hold every real
// sheet the formats allow to be filled; tests use smaller ones.
struct WorkbookLimits {
  qint64 memberBytes = qint64(768) << 20;  // one unpacked part of an .xlsx
  qint64 totalBytes = qint64(1536) << 20;  // all parts of one .xlsx together
  // Beyond this much, a part may unpack to at most maxRatio times its packed size: deflated
  // XML of real sheets stays far below, a zip bomb far above.
  qint64 ratioFreeBytes = qint64(32) << 20;
  qint64 maxRatio = 256;
};

struct TextPool;
struct WorkbookLoader;
class SheetBuilder;

class Worksheet {
 public:
  Worksheet();
  ~Worksheet();
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  QString name() const { return name_; }
  // The last row and column that hold a value (0 when the sheet is empty).
  int rowCount() const { return rows_; }
  int columnCount() const { return columns_; }
  // The cell's value; empty when the cell has no value or lies outside the sheet.
  std::optional<WorkbookValue> value(int row, int column) const;
  std::optional<QString> text(int row, int column) const;
  // Every row from 1 to the last, each cell as text (null when it has no value).
  std::vector<std::vector<std::optional<QString>>> rowsAsText(int firstColumn = 1,
                                                              int lastColumn = 0) const;
  // Calls f(row, column, value) for every cell that holds a value, by row, then column.
  template <typename F>
  void forEachCell(F&& f) const {
    for (const Cell& c : cells_) f(int(c.row), int(c.column), valueOf(c));
  }

 private:
  friend struct WorkbookLoader;
  friend class SheetBuilder;
  // One cell that holds a value: texts live in the shared pool.
  struct Cell {
    quint32 row;
    quint32 column;
    quint8 kind;   // a WorkbookValue::Kind
    quint8 shape;  // Date: a NumberShape
    bool date1904; // Date
    union {
      double number;   // Number, and the serial of Date
      qint64 integer;  // Text and Error: the index into the pool; Boolean: 0 or 1
    };
  };
  // Where a row's cells begin; only rows that hold a value have one.
  struct RowStart {
    quint32 row;
    quint32 first;
  };
  const Cell* find(int row, int column) const;
  WorkbookValue valueOf(const Cell& c) const;
  QString textOf(const Cell& c) const;

  QString name_;
  std::vector<Cell> cells_;  // by row, then column
  std::vector<RowStart> rowIndex_;
  std::shared_ptr<const TextPool> texts_;
  int rows_ = 0;
  int columns_ = 0;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Opens and reads the file; false when it cannot be read (errorText() then says so in
  // the program's words, and the workbook holds nothing).
  bool open(const QString& path);
  bool isOpen() const { return !sheets_.empty(); }
  QString path() const { return path_; }
  QString errorText() const { return error_; }
  void setLimits(const WorkbookLimits& limits) { limits_ = limits; }

  int sheetCount() const { return static_cast<int>(sheets_.size()); }
  // 1-based; null outside.
  const Worksheet* sheet(int index) const;
  // The sheet shown when the file was last saved (an .xls gives its first sheet, a text
  // file its one sheet); null when nothing is open.
  const Worksheet* activeSheet() const;
  const Worksheet* firstSheet() const { return sheet(1); }

  // Shorthands on the active sheet.
  std::optional<WorkbookValue> value(int row, int column) const;
  std::optional<QString> text(int row, int column) const;

  // Lets go of everything read.
  void quit();

 private:
  friend struct WorkbookLoader;
  QString path_;
  QString error_;
  WorkbookLimits limits_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  int active_ = 0;  // 0-based
};

}  // namespace platform
