#pragma once
// Writing .xlsx files with libxlsxwriter. The library zips through the system minizip,
// whose function names QuaZip (the reader's zip library) exports as well, with other
// meanings; in one process the first one loaded would serve both. So libxlsxwriter is
// loaded on first use with its own symbols bound first, never linked into the program.

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class XlsxWriter {
 public:
  // Starts a workbook for `path`, written beside the file there and put in its place by
  // close() once whole; `constantMemory` streams rows (written in order) and stores text
  // inline instead of in a shared table.
  XlsxWriter(const QString& path, bool constantMemory);
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // False when the library or the workbook could not be set up, or a write failed.
  bool ok() const;
  // True when a text to be written held U+0000: the library takes C strings and would
  // keep only what comes before it, so such a text is refused and the workbook fails.
  bool refusedText() const;
  // Where a close() that failed kept the workbook (FileBeside::keptPath); else empty.
  const QByteArray& keptPath() const;
  // Adds a sheet and makes it the one the calls below write to; returns its index from 0.
  int addSheet(const QString& name = QString());
  // The number written at (row, col) of a sheet (by writeNumber, or as a formula's
  // result), or nullopt for a cell written otherwise.
  using Numbers = std::function<std::optional<double>(int row, int col)>;
  // Where the current sheet's numbers can be found again when the file is finished, set
  // before its cells are written, each of which is then written once, and lasting until
  // close(): the writer keeps nothing per cell to give every number all its digits. A
  // sheet without it takes only numbers that the library's 16 digits keep: another fails
  // the workbook.
  void setNumbers(Numbers numbers);
  // A number format to use in writeNumber/writeDateTime/writeBlank; 0 is the default.
  int addNumberFormat(const QString& code);
  // Any text but one holding U+0000 reads back as given, whatever units it holds; one of
  // more than 32,767 characters (a surrogate pair counting as one) fails the workbook.
  void writeString(int row, int col, const QString& text);
  void writeNumber(int row, int col, double value, int format = 0);
  void writeBoolean(int row, int col, bool value);
  void writeDateTime(int row, int col, const QDateTime& value, int format);
  void writeFormula(int row, int col, const QString& formula, double cachedValue);
  void writeBlank(int row, int col, int format);
  void setColumnWidth(int firstCol, int lastCol, double width);
  // Makes the current sheet the one shown when the file opens.
  void activate();
  // Writes the file; false on any error. Every number reads back as the double written:
  // where the library's 16 significant digits would not give it, the library writes 0 and
  // the finished package is rewritten once, streaming, with the shortest digits that do.
  // A rewrite that does not find each such number fails.
  bool close();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
