#pragma once
// The grid every list window shows: typed, nullable columns declared by the window's
// layout; a primary buffer of shown rows and a set of rows hidden by the filter; stable
// multi-key sort; row selection flags apart from the current row; import and export of
// tab-separated text. Rows and columns are 1-based in every call, as the windows count
// them; 0 means "none" (or "all" where a call says so).
//
// Filters and finds are typed predicates built in code (RowFilter), never parsed from
// text: whatever the user typed is compared as it stands, quotes and tildes included.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/resize.h"

class QTableView;

namespace platform {

class DataWindow;
class DataWindowModel;
class GridView;

enum class ColumnType { String, Long, Number, DateTime };

struct ColumnDef {
  QString name;    // e.g. "filey"; its header object is name + "_t"
  ColumnType type = ColumnType::String;
  QString header;  // header text
  int width = 300; // layout units
  int limit = 0;   // most characters a String cell takes (0: no limit)
  bool editable = false;
};

// A value handed to SetItem or to a predicate. monostate is null.
using CellValue = std::variant<std::monostate, QString, qint64, double, QDateTime>;

// A condition on a row, for Filter and Find. Built from the factories below and combined
// with &&, || and !. Column names are checked when the filter is set or the find runs.
class RowFilter {
 public:
  // Every row passes (the empty filter).
  RowFilter();
  // The column's value equals `value` exactly (text: case and blanks count). A null cell
  // equals only a null value. Text against a number column compares as a number.
  static RowFilter equals(const QString& column, const CellValue& value);
  static RowFilter notEquals(const QString& column, const CellValue& value);
  // The cell's text matches `pattern`: "%" any run of characters, "_" one character;
  // every other character, quotes and tildes included, stands for itself. Case counts.
  // A null cell never matches.
  static RowFilter like(const QString& column, const QString& pattern);
  // The row is the first of the filtered order, or its value differs from the value of
  // the row just before it in that order (the rows in their present order, hidden ones
  // included): one row per run of equal values.
  static RowFilter firstOfRun(const QString& column);
  // Any other rule. It reads the row through the grid's storage index with
  // DataWindow::valueAt.
  static RowFilter custom(std::function<bool(const DataWindow&, qsizetype storageRow)> fn);

  bool isEmpty() const { return !node_; }

  friend RowFilter operator&&(const RowFilter& a, const RowFilter& b);
  friend RowFilter operator||(const RowFilter& a, const RowFilter& b);
  friend RowFilter operator!(const RowFilter& a);

  struct Node;

 private:
  explicit RowFilter(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
  std::shared_ptr<const Node> node_;
  friend class DataWindow;
};

struct SortKey {
  QString column;
  bool ascending = true;
};

enum class SaveAsType { Text, CSV, Excel, Clipboard };

// Why the last import changed nothing.
struct ImportError {
  enum Kind { None, NoText, CannotRead, TooLong, StartBeyondEnd } kind = None;
  qsizetype line = 0;    // 1-based line of the text
  int column = 0;        // 1-based grid column
  QString path;          // file of ImportFile
  QString describe() const;
};

// A header text of the grid ("<column>_t"); it reports clicks on its column's header.
class HeaderObject : public QObject {
  Q_OBJECT
 public:
  HeaderObject(const QString& column, QObject* parent);
  QString column() const { return column_; }
 signals:
  void clicked();

 private:
  QString column_;
};

class DataWindow : public QWidget, public Zoomable {
  Q_OBJECT
 public:
  explicit DataWindow(QWidget* parent = nullptr);
  ~DataWindow() override;

  // The layout: its name (e.g. "frn1") and columns in order. Empties the grid.
  void setDataObject(const QString& dataObject, std::vector<ColumnDef> columns);
  QString dataObject() const { return dataObject_; }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  const ColumnDef& columnDef(int column) const { return columns_[column - 1]; }
  // 1-based column number by name, 0 when the layout has no such column.
  int columnNumber(const QString& name) const;
  HeaderObject* headerObject(const QString& name) const;  // "xh_t"

  // --- rows ---
  qsizetype RowCount() const;       // shown rows
  qsizetype FilteredCount() const;  // rows hidden by the filter
  // Inserts an empty row before shown row `before`; 0 appends. Returns the new row's
  // number, -1 when `before` is beyond the rows.
  qsizetype InsertRow(qsizetype before);
  // Removes shown row `row` (0: the current row). 1, or -1 when there is no such row.
  int DeleteRow(qsizetype row);
  // Removes every row, shown and hidden. Returns 1.
  int Reset();

  // --- cells ---; `column` by name or by 1-based number. Results: 1, or -1 on a bad row,
  // column or a value that does not suit the column's type.
  int SetItem(qsizetype row, const QString& column, const CellValue& value);
  int SetItem(qsizetype row, int column, const CellValue& value);
  int SetItem(qsizetype row, int column, const QString& value);
  int SetItem(qsizetype row, const QString& column, const QString& value) {
    return SetItem(row, columnNumber(column), value);
  }
  int SetItem(qsizetype row, const QString& column, const char* value) {
    return SetItem(row, column, CellValue(QString::fromUtf8(value)));
  }
  int SetItem(qsizetype row, const QString& column, qint64 value) {
    return SetItem(row, column, CellValue(value));
  }
  int SetItem(qsizetype row, const QString& column, int value) {
    return SetItem(row, column, CellValue(qint64(value)));
  }
  int SetItem(qsizetype row, const QString& column, double value) {
    return SetItem(row, column, CellValue(value));
  }
  int SetItemNull(qsizetype row, const QString& column) {
    return SetItem(row, column, CellValue());
  }
  // The cell as text (numbers in their shortest decimal form, dates "yyyy-MM-dd hh:mm:ss"),
  // empty when null or out of range.
  std::optional<QString> GetItemString(qsizetype row, const QString& column) const;
  std::optional<QString> GetItemString(qsizetype row, int column) const;
  // The cell as a number: numbers as they are, text that reads as a number converted;
  // empty when null, not a number, or out of range.
  std::optional<double> GetItemNumber(qsizetype row, const QString& column) const;
  std::optional<double> GetItemNumber(qsizetype row, int column) const;
  std::optional<QDateTime> GetItemDateTime(qsizetype row, const QString& column) const;
  CellValue GetItem(qsizetype row, int column) const;
  // A cell by storage index (for custom filters); null when out of range.
  CellValue valueAt(qsizetype storageRow, int column) const;

  // --- filter, find, sort ---
  // Stores the filter; it acts only when Filter() applies it. 1, or -1 when the filter
  // names a column the layout does not have (the stored filter is then unchanged).
  int SetFilter(const RowFilter& filter);
  // Applies the stored filter to every row, shown and hidden; hidden rows that pass come
  // back in their place. Returns 1.
  int Filter();
  // The first shown row from `start` to `end` (either direction; end beyond the rows
  // means the last row) that passes; 0 when none, -1 when the filter names an unknown
  // column.
  qsizetype Find(const RowFilter& filter, qsizetype start, qsizetype end) const;
  int SetSort(std::vector<SortKey> keys);
  // "col A, col2 D" (A ascending, the default; D descending). -1 on an unknown column.
  int SetSort(const QString& spec);
  // Sorts all rows stably by the stored keys: text by the Chinese collation with the code
  // point order breaking ties, null below every value. Returns 1 (-1 without keys).
  int Sort();

  // --- selection and current row ---
  // Sets or clears the selection flag of shown row `row`; 0 means every row. 1 or -1.
  int SelectRow(qsizetype row, bool select);
  bool IsSelected(qsizetype row) const;
  // The first selected shown row after `after`; 0 when none.
  qsizetype GetSelectedRow(qsizetype after) const;
  qsizetype GetRow() const;  // the current row, 0 when none
  int SetRow(qsizetype row);

  // --- drawing ---
  int SetRedraw(bool redraw);
  bool redraw() const { return redraw_; }
  void setZoom(int percent) override;
  int zoom() const override { return zoom_; }
  // Colour of the current row, apart from the selection highlight; invalid: none.
  void setCurrentRowColor(const QColor& c);

  // --- import and export ---
  // Appends one row per line of tab-separated text (from line `startLine`); with
  // `replace`, the rows present are removed first. Everything is read and checked before
  // the grid changes: on any error nothing changes, the result is negative and
  // lastImportError() tells why. Otherwise the number of rows added.
  qsizetype ImportString(const QString& text, qsizetype startLine = 1, bool replace = false);
  // A text file (UTF-8, else GB18030); ".csv" files are comma-separated with quotes.
  qsizetype ImportFile(const QString& path, qsizetype startLine = 1, bool replace = false);
  qsizetype ImportClipboard(qsizetype startLine = 1, bool replace = false);
  // Rows given as fields (e.g. read from a workbook), with the same rules and checks.
  qsizetype ImportRows(const std::vector<std::vector<std::optional<QString>>>& rows,
                       bool replace = false);
  qsizetype ImportRows(std::vector<std::vector<std::optional<QString>>>&& rows,
                       bool replace = false);
  const ImportError& lastImportError() const { return importError_; }

  // Asks for a file with the save dialog (Text, CSV or Excel by its extension) and writes
  // the shown rows with a header line. 1 written, 0 cancelled, -1 failed.
  int SaveAs();
  // Writes the shown rows; an empty file name asks with the dialog. Clipboard: the shown
  // rows, tab-separated, one line each.
  int SaveAs(const QString& file, SaveAsType type, bool headings);
  // The shown rows as tab-separated lines, each ending in "\n".
  QString exportText(bool headings) const;

  // Ends an edit in progress, storing its text. 1, or -1 when the text does not suit the
  // column (the edit then stays open).
  int AcceptText();

  QTableView* view() const;

  struct Column;  // storage of one column (opaque)

  // --- for the model ---
  QString displayText(qsizetype row, int column) const;  // "" for null

 signals:
  // A click: `row` is the shown row (0 on a header or empty space); `dwo` the name of the
  // object under the pointer: the column's name on a cell, "<column>_t" on a header,
  // "" elsewhere. `mods` are the keys held at the click.
  void clicked(qsizetype row, const QString& dwo, Qt::KeyboardModifiers mods);
  void doubleClicked(qsizetype row, const QString& dwo);
  void mouseMoved();
  void rowFocusChanged(qsizetype row);
  void focusLost();
  void itemChanged(qsizetype row, const QString& column, const QString& text);

 private:
  friend class DataWindowModel;
  friend class GridView;
  struct Impl;

  // Applies removals of rows that are still pending; every call that is not a plain
  // access below the lowest pending removal runs it first.
  void settle() const;
  qsizetype idAt(qsizetype row) const;  // storage index of shown row, -1 if none
  int resolveColumn(const QString& name) const;
  bool checkFilter(const RowFilter& f) const;
  qsizetype appendStorageRow();
  bool storeValue(qsizetype id, int col0, const CellValue& v);
  void structureChanged();
  void cellChanged(qsizetype row, int col0);
  void deliverClick(qsizetype row, int col0, bool onHeader, Qt::KeyboardModifiers mods);
  static std::vector<QStringView> cutAtLineEnds(QStringView text);
  // Parses the pieces (whole lines each) and appends them when every value fits.
  qsizetype importViews(const std::vector<QStringView>& parts, qsizetype skipped, bool replace);
  qsizetype importParsed(std::vector<std::vector<std::optional<QString>>>&& rows,
                         bool replace);
  void applyZoom();

  QString dataObject_;
  std::vector<ColumnDef> columns_;
  std::unique_ptr<Impl> d_;
  DataWindowModel* model_ = nullptr;
  GridView* view_ = nullptr;
  std::vector<HeaderObject*> headers_;
  RowFilter filter_;
  std::vector<SortKey> sort_;
  ImportError importError_;
  bool redraw_ = true;
  bool dirty_ = false;
  int zoom_ = 100;
};

// Cell text by the grid's rules (also used by the workbook export and the reader).
QString numberText(double v);

}  // namespace platform
