#pragma once
// The grid every list window shows: the rows of a GridData (typed, nullable columns
// declared by the window's layout; a primary buffer of shown rows and a set of rows hidden
// by the filter; stable multi-key sort; row selection flags apart from the current row;
// import and export of tab-separated text) in a table view, with the runtime's calls and
// events. Rows and columns are 1-based in every call, as the windows count them; 0 means
// "none" (or "all" where a call says so).
//
// Filters and finds are typed predicates built in code (RowFilter), never parsed from
// text: whatever the user typed is compared as it stands, quotes and tildes included.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/datawindow_core.h"
#include "platform/resize.h"

class QFontMetricsF;
class QLabel;
class QTableView;

namespace platform {

class DataWindowModel;
class Transaction;
class GridHeader;
class GridView;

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
  int columnCount() const { return grid_.columnCount(); }
  const ColumnDef& columnDef(int column) const { return grid_.columnDef(column); }
  // 1-based column number by name, 0 when the layout has no such column.
  int columnNumber(const QString& name) const { return grid_.columnNumber(name); }
  HeaderObject* headerObject(const QString& name) const;  // "xh_t"
  // The rows themselves, e.g. for a custom filter.
  const GridData& grid() const { return grid_; }

  // --- rows ---
  qsizetype RowCount() const { return grid_.RowCount(); }  // shown rows
  qsizetype FilteredCount() const { return grid_.FilteredCount(); }  // rows hidden by the filter
  // Inserts an empty row before shown row `before`; 0 appends. Returns the new row's
  // number, -1 when `before` is beyond the rows.
  qsizetype InsertRow(qsizetype before) { return grid_.InsertRow(before); }
  // Removes shown row `row` (0: the current row). 1, or -1 when there is no such row.
  int DeleteRow(qsizetype row) { return grid_.DeleteRow(row); }
  // Removes every row, shown and hidden. Returns 1.
  int Reset() { return grid_.Reset(); }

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
  std::optional<QString> GetItemString(qsizetype row, const QString& column) const {
    return grid_.GetItemString(row, columnNumber(column));
  }
  std::optional<QString> GetItemString(qsizetype row, int column) const {
    return grid_.GetItemString(row, column);
  }
  // The cell as a number: numbers as they are, text that reads as a number converted;
  // empty when null, not a number, or out of range.
  std::optional<double> GetItemNumber(qsizetype row, const QString& column) const {
    return grid_.GetItemNumber(row, columnNumber(column));
  }
  std::optional<double> GetItemNumber(qsizetype row, int column) const {
    return grid_.GetItemNumber(row, column);
  }
  std::optional<QDateTime> GetItemDateTime(qsizetype row, const QString& column) const {
    return grid_.GetItemDateTime(row, columnNumber(column));
  }
  CellValue GetItem(qsizetype row, int column) const { return grid_.GetItem(row, column); }
  // A cell by storage index (for custom filters); null when out of range.
  CellValue valueAt(qsizetype storageRow, int column) const {
    return grid_.valueAt(storageRow, column);
  }

  // --- filter, find, sort ---
  // Stores the filter; it acts only when Filter() applies it. 1, or -1 when the filter
  // names a column the layout does not have (the stored filter is then unchanged).
  int SetFilter(const RowFilter& filter) { return grid_.SetFilter(filter); }
  // Applies the stored filter to every row, shown and hidden; hidden rows that pass come
  // back in their place. Returns 1.
  int Filter() { return grid_.Filter(); }
  // The first shown row from `start` to `end` (either direction; end beyond the rows
  // means the last row) that passes; 0 when none, -1 when the filter names an unknown
  // column.
  qsizetype Find(const RowFilter& filter, qsizetype start, qsizetype end) const {
    return grid_.Find(filter, start, end);
  }
  int SetSort(std::vector<SortKey> keys) { return grid_.SetSort(std::move(keys)); }
  // "col A, col2 D" (A ascending, the default; D descending). -1 on an unknown column.
  int SetSort(const QString& spec) { return grid_.SetSort(spec); }
  // Sorts all rows stably by the stored keys: text by the Chinese collation with the code
  // point order breaking ties, null below every value. Returns 1 (-1 without keys).
  int Sort() { return grid_.Sort(); }

  // --- selection and current row ---
  // Sets or clears the selection flag of shown row `row`; 0 means every row. 1 or -1.
  int SelectRow(qsizetype row, bool select);
  bool IsSelected(qsizetype row) const { return grid_.IsSelected(row); }
  // The first selected shown row after `after`; 0 when none.
  qsizetype GetSelectedRow(qsizetype after) const { return grid_.GetSelectedRow(after); }
  qsizetype GetRow() const { return grid_.GetRow(); }  // the current row, 0 when none
  int SetRow(qsizetype row);
  // Scrolls shown row `row` into view. 1, or -1 when there is no such row.
  int ScrollToRow(qsizetype row);

  // One column of every shown row at once (see GridData); the grid redraws once.
  int TrimShown(int column);
  int NumberShown(int column);
  int FillShown(int column, const QString& text);

  // --- drawing ---
  int SetRedraw(bool redraw);
  bool redraw() const { return redraw_; }
  void setZoom(int percent) override;
  int zoom() const override { return zoom_; }
  // Colour of the current row, apart from the selection highlight; invalid: none.
  void setCurrentRowColor(const QColor& c);
  QColor currentRowColor() const { return currentColor_; }
  // A footer line under the rows, e.g. a count; `text` is asked again after the rows
  // change, once per burst of changes and never while redraw is off.
  void setFooter(std::function<QString(const DataWindow&)> text);
  QString footerText() const;
  // Shown rows whose cell in `column` is not null.
  qsizetype countNotNull(int column) const;

  // --- import and export ---
  // Appends one row per line of tab-separated text (from line `startLine`); with
  // `replace`, the rows present are removed first. An empty field is "" in a text column
  // and null in any other. Everything is read and checked before the grid changes: on any
  // error (a field longer than its column, a text that is no number in a number column)
  // nothing changes, the result is negative and lastImportError() tells why. Otherwise
  // the number of rows added.
  qsizetype ImportString(const QString& text, qsizetype startLine = 1, bool replace = false) {
    return grid_.ImportString(text, startLine, replace);
  }
  // A text file, decoded by decodeText (UTF-32 or UTF-16 by its mark, UTF-8, else
  // GB18030). A ".csv" file is comma-separated records whose quoted fields may hold commas,
  // quotes and line breaks; its start counts records.
  qsizetype ImportFile(const QString& path, qsizetype startLine = 1, bool replace = false) {
    return grid_.ImportFile(path, startLine, replace);
  }
  qsizetype ImportClipboard(qsizetype startLine = 1, bool replace = false);
  // Rows given as fields (e.g. read from a workbook) as a window puts them in cell by
  // cell: a field longer than its column refuses them all; a text that is no number
  // leaves a number cell null.
  qsizetype ImportRows(const std::vector<std::vector<std::optional<QString>>>& rows,
                       bool replace = false) {
    auto copy = rows;
    return grid_.ImportRows(std::move(copy), replace);
  }
  // Rows built apart as whole columns (GridData::emptyColumns filled in pieces), added in
  // one step: the way a scan or a query fills the grid without a row object per row.
  void appendColumns(std::vector<std::vector<grid_detail::Column>>&& pieces, qsizetype rows,
                     bool replace) {
    grid_.appendColumns(std::move(pieces), rows, replace);
  }
  // Rows built with grid().newRows(), added in one step.
  void appendRows(NewRows&& rows, bool replace) { grid_.appendRows(std::move(rows), replace); }
  qsizetype ImportRows(std::vector<std::vector<std::optional<QString>>>&& rows,
                       bool replace = false) {
    return grid_.ImportRows(std::move(rows), replace);
  }
  const ImportError& lastImportError() const { return grid_.lastImportError(); }

  // Asks for a file with the save dialog and writes the shown rows with a header line as
  // the type chosen there (Text, CSV or Excel; the extension typed when the dialog does not
  // tell), adding the type's extension to a name typed without one. 1 written, 0
  // cancelled, -1 failed ("错误" / saveFailedText(path, kept) shown; for a text that cannot be
  // saved "保存失败" / "出错信息:文本含有不能保存的字符", as every other write says it).
  int SaveAs();
  // Writes the shown rows; an empty file name asks with the dialog, and a failure is then
  // shown as by SaveAs() (a caller that names the file tells of it). Clipboard: the shown
  // rows, tab-separated, one line each. An Excel file takes the place of one there in a
  // single rename.
  int SaveAs(const QString& file, SaveAsType type, bool headings);
  // The shown rows as tab-separated lines, each ending in "\n".
  QString exportText(bool headings) const { return grid_.exportText(headings); }

  // Ends an edit in progress, storing its text. 1, or -1 when the text does not suit the
  // column (the edit then stays open).
  int AcceptText();

  QTableView* view() const;

  // The cell as the grid shows it: "" for null or out of range.
  QString displayText(qsizetype row, int column) const { return grid_.displayText(row, column); }

  // --- filled by a query ---
  // The transaction the grid's query runs through (the runtime's SetTransObject).
  void SetTransObject(Transaction& t) { trans_ = &t; }
  // The grid's SELECT: its result columns fill the layout's columns in order; each `?`
  // takes one retrieval argument.
  void setSelect(const QString& sql) { select_ = sql; }
  const QString& select() const { return select_; }
  // Runs the SELECT with `args` bound in order (never pasted into the SQL; a date as
  // dbDateTime text) and shows its rows in place of those there, in one update, the first
  // row current. The number of rows; -1 when there is no transaction or the query fails,
  // with SQLCode -1 and the error in SQLErrText, and the rows there stay as they were.
  qint64 Retrieve(const QVariantList& args = {});
  // A date and time as the database keeps it: 'YYYY-MM-DD HH:MM:SS' text, so that a
  // range that ends on a day at 00:00:00 includes what was saved on that day.
  static QString dbDateTime(const QDateTime& t);

 private:
  Transaction* trans_ = nullptr;
  QString select_;

 public:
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
  friend class GridHeader;
  friend class GridView;

  void deliverClick(qsizetype row, int col0, bool onHeader, Qt::KeyboardModifiers mods);
  void applyZoom();
  void footerDue();
  // Sets the columns' widths: their layout widths at the zoom, widened for the values they
  // must show whole and the numbers they hold, and narrowed where a column gives way to
  // the viewport's width as it stands. A width the user set stays (scaled with the zoom),
  // widened only for numbers that would not show whole; the columns that give way make
  // room for it. Only a width that comes out other than last time is set.
  void fitColumns(bool all);
  // Fits the columns once the changes of one script are over (as the footer).
  void fitDue();
  // The view's viewport changed its width: the grid's, or a scroll bar came or went.
  void viewportWidthChanged();
  // A column's section changed its width: the user's when the header is held and the
  // grid is not fitting its columns.
  void sectionResized(int column0, int width);
  // The user let go of the header: what was dragged there takes its place among the rest.
  void headerReleased();
  // The widest text of the shown numbers of 1-based `column` in `metrics`, in whole
  // pixels; 0 when none.
  int widestNumber(int column, const QFontMetricsF& metrics) const;

  QString dataObject_;
  GridData grid_;
  DataWindowModel* model_ = nullptr;
  GridView* view_ = nullptr;
  std::vector<HeaderObject*> headers_;
  QColor currentColor_;
  int baseFontPoints_ = 0;
  bool redraw_ = true;
  int zoom_ = 100;
  std::function<QString(const DataWindow&)> footer_;
  QLabel* footerLabel_ = nullptr;
  bool footerPending_ = false;
  bool fitPending_ = false;
  std::vector<int> fitted_;  // the widths fitColumns set last
  bool fitting_ = false;     // fitColumns is setting widths: none of them is the user's
  // The width the user last gave each column, at the zoom then; none: 0.
  struct UserWidth {
    int px = 0;
    int zoom = 100;
  };
  std::vector<UserWidth> userWidths_;
  bool userResized_ = false;  // the user resized a column since the header was pressed
};

// Pauses a grid's drawing for the life of the object and gives it back as it was before,
// however the scope ends: a burst of changes inside a caller that paused drawing itself
// leaves it paused.
class RedrawPause {
 public:
  explicit RedrawPause(DataWindow& dw) : dw_(dw), was_(dw.redraw()) { dw_.SetRedraw(false); }
  ~RedrawPause() { dw_.SetRedraw(was_); }
  RedrawPause(const RedrawPause&) = delete;
  RedrawPause& operator=(const RedrawPause&) = delete;

 private:
  DataWindow& dw_;
  bool was_;
};

}  // namespace platform
