#pragma once
// The rows of a grid without any window: typed, nullable columns declared by a layout; a
// primary buffer of shown rows and a set of rows hidden by the filter; stable multi-key
// sort; row selection flags and the current row; import and export of text. DataWindow
// shows one of these; anything that only computes on rows can use one alone. Rows and
// columns are 1-based in every call, as the windows count them; 0 means "none" (or "all"
// where a call says so).
//
// Filling the grid from elsewhere (a file, a query) builds whole columns apart and adds
// them with appendColumns, so the rows change in one step, or not at all.

#include <QString>
#include <optional>
#include <vector>

#include "platform/datawindow_filter.h"
#include "platform/datawindow_storage.h"
#include "platform/datawindow_values.h"

QT_FORWARD_DECLARE_CLASS(QFile)

namespace platform {

struct TextMark;

struct SortKey {
  QString column;
  bool ascending = true;
};

enum class SaveAsType { Text, CSV, Excel, Clipboard };

// Why the last import changed nothing.
struct ImportError {
  enum Kind { None, NoText, CannotRead, TooLong, StartBeyondEnd, NotNumber } kind = None;
  qsizetype line = 0;    // 1-based line of the text
  int column = 0;        // 1-based grid column
  QString path;          // file of ImportFile
  QString describe() const;
};

// One column of a grid read in bulk, by storage row (GridData::shownStorageRows gives the
// shown rows' storage rows in order). A text is a view of the grid's own characters, good
// while that column is unchanged; no text is copied.
class ColumnCells {
 public:
  ColumnCells() = default;
  explicit ColumnCells(const grid_detail::Column* c) : c_(c) {}
  // False for a reader of no column (a name the layout does not have).
  bool valid() const { return c_ != nullptr; }
  ColumnType type() const { return c_->type; }
  // True for a null cell and for a reader of no column.
  bool isNull(qsizetype id) const { return !c_ || c_->null[size_t(id)] != 0; }
  // The text of a cell of a text column (a null view for a null cell).
  QStringView text(qsizetype id) const { return c_->text[id]; }
  // The cell as text whatever the column's type, as GetItemString gives it.
  QString textAt(qsizetype id) const { return c_->textAt(id); }

 private:
  const grid_detail::Column* c_ = nullptr;
};

// Rows built apart, a whole column at a time, in a grid's layout; GridData::appendRows (or
// DataWindow::appendRows) adds them in one step. The way a scan or a split fills a grid
// without a row object per row.
class NewRows {
 public:
  NewRows() = default;
  explicit NewRows(std::vector<grid_detail::Column> cols) : cols_(std::move(cols)) {}
  NewRows(NewRows&&) noexcept = default;
  NewRows& operator=(NewRows&&) noexcept = default;

  int columnCount() const { return int(cols_.size()); }
  bool isNumber(int column) const { return cols_[size_t(column - 1)].isNumber(); }
  void reserve(qsizetype rows) {
    for (auto& c : cols_) c.reserveMore(rows);
  }
  // Appends a field to 1-based `column` as an import takes it (nullopt: null; "" is null
  // outside a text column); a text that is no number leaves a number cell null.
  void append(int column, std::optional<QStringView> f) {
    grid_detail::Column& c = cols_[size_t(column - 1)];
    if (!c.appendField(f)) c.appendNull();
  }
  void appendNull(int column) { cols_[size_t(column - 1)].appendNull(); }
  // Appends a number to a number column.
  void appendNumber(int column, qint64 v) {
    grid_detail::Column& c = cols_[size_t(column - 1)];
    c.appendNull();
    c.store(c.size() - 1, CellValue(v), 0);
  }
  // Rows appended so far (those of column 1).
  qsizetype rows() const { return cols_.empty() ? 0 : cols_.front().size(); }

 private:
  friend class GridData;
  std::vector<grid_detail::Column> cols_;
};

class GridData {
 public:
  // Told of every change to the order or number of shown rows, before and after it, so
  // that a view can follow. A change of cells is not told: who changes them knows.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    virtual void beginInsert(qsizetype row) = 0;  // the new row's number
    virtual void endInsert() = 0;
    virtual void beginRemove(qsizetype row) = 0;
    virtual void endRemove() = 0;
  };

  GridData() = default;
  GridData(const GridData&) = delete;
  GridData& operator=(const GridData&) = delete;

  void setListener(Listener* listener) { listener_ = listener; }

  // The layout. Empties the grid and forgets the filter and the sort keys.
  void setColumns(std::vector<ColumnDef> columns);
  const std::vector<ColumnDef>& columns() const { return defs_; }
  int columnCount() const { return static_cast<int>(defs_.size()); }
  const ColumnDef& columnDef(int column) const { return defs_[column - 1]; }
  // 1-based column number by name, 0 when the layout has no such column.
  int columnNumber(const QString& name) const;

  // --- rows ---
  qsizetype RowCount() const { return rows_.shownCount(); }  // shown rows
  qsizetype FilteredCount() const;                           // rows hidden by the filter
  // Inserts an empty row before shown row `before`; 0 appends. Returns the new row's
  // number, -1 when `before` is beyond the rows.
  qsizetype InsertRow(qsizetype before);
  // Removes shown row `row` (0: the current row). 1, or -1 when there is no such row.
  int DeleteRow(qsizetype row);
  // Removes every row, shown and hidden. Returns 1.
  int Reset();
  // Storage index of shown row `row`, -1 if none.
  qsizetype storageRow(qsizetype row) const { return rows_.idAt(row); }
  // Storage indexes of every shown row in order (shown row r at r - 1), for reading a
  // column's cells in bulk through cells().
  const std::vector<qsizetype>& shownStorageRows() const {
    rows_.settle();
    return rows_.view();
  }

  // --- cells; results 1, or -1 on a bad row, column, or a value that does not suit ---
  int SetItem(qsizetype row, int column, const CellValue& value);
  int SetItem(qsizetype row, int column, const QString& value);
  std::optional<QString> GetItemString(qsizetype row, int column) const;
  std::optional<double> GetItemNumber(qsizetype row, int column) const;
  std::optional<QDateTime> GetItemDateTime(qsizetype row, int column) const;
  CellValue GetItem(qsizetype row, int column) const;
  // One column of every shown row at once, as a SetItem per row would leave it, without a
  // call per row. 1, or -1 (nothing changed) for a column out of range or of another kind.
  // A text column's texts lose the blanks (code 32) around them; null stays null.
  int TrimShown(int column);
  // Shown row r gets the number r (a number column).
  int NumberShown(int column);
  // Every shown row gets `text` (a text column; -1 too when it is longer than the column
  // takes).
  int FillShown(int column, const QString& text);
  // A cell by storage index (for custom filters); null when out of range.
  CellValue valueAt(qsizetype storageRow, int column) const;
  // The cell as shown: "" for null or out of range.
  QString displayText(qsizetype row, int column) const;
  // True for a null cell and for a row or column out of range.
  bool isNull(qsizetype row, int column) const;
  // The cells of every column, by storage index (0-based column).
  const std::vector<grid_detail::Column>& cells() const { return cols_; }
  // One column (1-based) read in bulk; a reader of no column for a number out of range.
  ColumnCells column(int column) const {
    return column >= 1 && column <= columnCount() ? ColumnCells(&cols_[size_t(column - 1)])
                                                  : ColumnCells();
  }

  // --- filter, find, sort (see DataWindow) ---
  int SetFilter(const RowFilter& filter);
  int Filter();
  qsizetype Find(const RowFilter& filter, qsizetype start, qsizetype end) const;
  int SetSort(std::vector<SortKey> keys);
  int SetSort(const QString& spec);
  int Sort();

  // --- selection and current row ---
  int SelectRow(qsizetype row, bool select);
  bool IsSelected(qsizetype row) const;
  qsizetype GetSelectedRow(qsizetype after) const;
  qsizetype GetRow() const;
  int SetRow(qsizetype row);
  qsizetype currentStorageRow() const { return rows_.currentId; }
  void setCurrentStorageRow(qsizetype id) { rows_.currentId = id; }

  // --- import (see DataWindow) ---
  qsizetype ImportString(const QString& text, qsizetype startLine = 1, bool replace = false);
  qsizetype ImportFile(const QString& path, qsizetype startLine = 1, bool replace = false);
  // Rows put together by a window cell by cell: a text that is no number leaves a number
  // cell null, as a refused SetItem leaves it, instead of refusing the rows.
  qsizetype ImportRows(std::vector<std::vector<std::optional<QString>>>&& rows,
                       bool replace = false);
  const ImportError& lastImportError() const { return importError_; }
  // Adds `rows` rows, after the rows there are or, with `replace`, instead of them. Their
  // cells come in pieces of consecutive rows, each piece a column set of the layout's
  // types (as emptyColumns gives).
  void appendColumns(std::vector<std::vector<grid_detail::Column>>&& pieces, qsizetype rows,
                     bool replace);
  // Empty columns of the layout's types, to be filled and handed to appendColumns.
  std::vector<grid_detail::Column> emptyColumns() const;
  // Empty rows of the layout, to be filled and handed to appendRows.
  NewRows newRows() const { return NewRows(emptyColumns()); }
  // Adds the rows built in `rows` (newRows of this layout), after the rows there are or,
  // with `replace`, instead of them.
  void appendRows(NewRows&& rows, bool replace) {
    const qsizetype n = rows.rows();
    std::vector<std::vector<grid_detail::Column>> pieces;
    pieces.push_back(std::move(rows.cols_));
    appendColumns(std::move(pieces), n, replace);
  }

  // --- export ---
  // The shown rows as tab-separated lines, each ending in "\n".
  QString exportText(bool headings) const;
  // Writes the shown rows as Text (tab-separated, UTF-8), CSV or Excel; false on failure,
  // which leaves a file there before as it was. An Excel file cannot keep U+0000 (the
  // writer would cut the text there): a cell holding it refuses the save, and `refusal`
  // gets "文本含有不能保存的字符". `kept` names the file a failed save kept the rows in
  // (SaveFile::keptPath).
  bool writeFile(const QString& file, SaveAsType type, bool headings,
                 QString* refusal = nullptr, QByteArray* kept = nullptr) const;

 private:
  // Tells the listener of a change to the whole order of rows for as long as it lives.
  class Reshape {
   public:
    explicit Reshape(const GridData& g) : l_(g.listener_) {
      if (l_) l_->beginReset();
    }
    ~Reshape() {
      if (l_) l_->endReset();
    }
    Reshape(const Reshape&) = delete;
    Reshape& operator=(const Reshape&) = delete;

   private:
    Listener* l_;
  };

  // The column of a cell, with the storage row in `id`; null when there is no such cell.
  const grid_detail::Column* cellAt(qsizetype row, int column, qsizetype* id) const;
  qsizetype importViews(const std::vector<QStringView>& parts, qsizetype skipped, bool replace);
  // A large text file after its byte order mark, read in rounds; nullopt when it holds a
  // double quote and has to be read whole.
  std::optional<qsizetype> importLargeFile(QFile& f, const QString& path, const TextMark& mark,
                                           bool replace);
  qsizetype importFields(std::vector<std::vector<std::optional<QString>>>&& rows, bool replace,
                         bool strictNumbers);
  QString exportCsv(bool headings) const;
  bool writeXlsx(const QString& file, bool headings, QString* refusal, QByteArray* kept) const;

  std::vector<ColumnDef> defs_;
  std::vector<grid_detail::Column> cols_;
  mutable grid_detail::Rows rows_;  // settling pending removals is not a change
  RowFilter filter_;
  std::vector<SortKey> sort_;
  ImportError importError_;
  Listener* listener_ = nullptr;
};

}  // namespace platform
