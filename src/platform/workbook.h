#pragma once
// Reads list files "like a workbook": .xlsx (zip of XML parts), .xls (BIFF, through
// FreeXL), and text files, .txt tab-separated and .csv comma-separated. It never uses
// the clipboard. Rows and columns count from 1.

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct WorkbookValue {
  enum Kind { Text, Number, Boolean, Date } kind = Text;
  QString text;       // Text
  double number = 0;  // Number
  bool boolean = false;
  QDateTime date;     // Date
  bool hasTime = false;
};

// A value as text: integral numbers without ".0", other numbers in shortest round-trip
// form, dates "yyyy-MM-dd" (with " hh:mm:ss" when there is a time), booleans
// "true"/"false", text as it is.
QString valueText(const WorkbookValue& v);

class Worksheet {
 public:
  QString name() const { return name_; }
  // The last row and column that hold a value (0 when the sheet is empty).
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int columnCount() const { return columns_; }
  // The cell's value; empty when the cell has no value or lies outside the sheet.
  std::optional<WorkbookValue> value(int row, int column) const;
  std::optional<QString> text(int row, int column) const;
  // Every row from 1 to the last, each cell as text (null when it has no value).
  std::vector<std::vector<std::optional<QString>>> rowsAsText(int firstColumn = 1,
                                                              int lastColumn = 0) const;

 private:
  friend class Workbook;
  friend struct WorkbookLoader;
  void set(int row, int column, WorkbookValue v);
  QString name_;
  std::vector<std::vector<std::optional<WorkbookValue>>> rows_;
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
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  int active_ = 0;  // 0-based
};

}  // namespace platform
