/*
 * Stores cells in typed columns by storage id and keeps the order of rows apart from them: `all`
 * lists the ids in order, and `shown` lists those passing the filter, in use only while anyHidden
 * is set. A call turns its 1-based shown row into an id and reads or writes the columns there, so
 * inserting or filtering moves ids, not cells. Deleted rows are queued as pending, and methods
 * such as Find() and InsertRow() call settle() before they index the lists.
 */
#include "platform/datawindow_core.h"
#include "platform/memory.h"

#include <algorithm>

namespace platform {

using grid_detail::Column;

void GridData::setColumns(std::vector<ColumnDef> columns) {
  Reshape reshape(*this);
  defs_ = std::move(columns);
  cols_ = emptyColumns();
  rows_ = grid_detail::Rows();
  // The filter and sort keys refer to the former columns; Reset() keeps both, as the layout stays.
  filter_ = RowFilter();
  sort_.clear();
}

std::vector<Column> GridData::emptyColumns() const {
  std::vector<Column> cols;
  cols.reserve(defs_.size());
  for (const ColumnDef& c : defs_) cols.emplace_back(c.type);
  return cols;
}

int GridData::columnNumber(const QString& name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (defs_[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

// --- rows ---

qsizetype GridData::FilteredCount() const {
  rows_.settle();
  // `shown` is not kept up while nothing is hidden: with 10 rows and an empty `shown` the
  // subtraction would give 10.
  if (!rows_.anyHidden) return 0;
  return static_cast<qsizetype>(rows_.all.size() - rows_.shown.size());
}

qsizetype GridData::InsertRow(qsizetype before) {
  rows_.settle();
  grid_detail::Rows& d = rows_;
  const qsizetype n = RowCount();
  if (before < 0 || before > n) return -1;
  // Each column grows by one null cell along with the flags, so the new id, last in storage, is
  // valid in all of them.
  for (Column& c : cols_) c.appendNull();
  d.flags.push_back(0);
  const qsizetype id = d.storageRows() - 1;
  const qsizetype row = before == 0 ? n + 1 : before;
  if (listener_) listener_->beginInsert(row);
  if (before == 0) {
    d.all.push_back(id);
    if (d.anyHidden) d.shown.push_back(id);
  } else if (d.anyHidden) {
    // Read before the insert shifts `shown`. With all = 0 1 2, shown = 0 2 and before = 2, nextId
    // is 2; shown becomes 0 3 2 and all 0 1 3 2, so the new row comes after the hidden one.
    const qsizetype nextId = d.shown[before - 1];
    d.shown.insert(d.shown.begin() + (before - 1), id);
    d.all.insert(std::find(d.all.begin(), d.all.end(), nextId), id);
  } else {
    d.all.insert(d.all.begin() + (before - 1), id);
  }
  if (listener_) listener_->endInsert();
  return row;
}

int GridData::DeleteRow(qsizetype row) {
  if (row == 0) row = GetRow();
  const qsizetype id = rows_.idAt(row);
  if (id < 0) return -1;
  grid_detail::Rows& d = rows_;
  if (listener_) listener_->beginRemove(row);
  // The storage slot stays, marked dead, so the ids of other rows remain valid.
  d.flags[id] = grid_detail::kDead;
  for (Column& c : cols_)
    if (c.type == ColumnType::String) c.text.set(id, QStringView());  // frees the text now
  if (d.currentId == id) d.currentId = -1;
  // A position, not an id, counted as the rows stand at this call: deleting row 3 twice pushes 2
  // both times.
  d.pending.push_back(row - 1);
  if (listener_) listener_->endRemove();
  return 1;
}

int GridData::Reset() {
  Reshape reshape(*this);
  cols_ = emptyColumns();
  rows_ = grid_detail::Rows();
  return 1;
}

void GridData::appendColumns(std::vector<std::vector<Column>>&& pieces, qsizetype rows,
                             bool replace) {
  Reshape reshape(*this);
  if (replace) {
    // The rows there go first: their memory then serves the new ones.
    cols_ = emptyColumns();
    rows_ = grid_detail::Rows();
  } else {
    rows_.settle();
  }
  // Column by column, each piece given back as soon as its cells are over: the rows are
  // held about once while they go in, not twice.
  for (size_t c = 0; c < cols_.size(); ++c) {
    Column& col = cols_[c];
    size_t k = 0;
    // An empty column takes the first piece over whole; k then stands at 1 and the loops below
    // deal with the rest.
    if (col.size() == 0 && !pieces.empty()) col = std::move(pieces[k++][c]);
    qsizetype more = 0;
    for (size_t j = k; j < pieces.size(); ++j) more += pieces[j][c].size();
    if (more == 0) continue;
    col.reserveMore(more);
    for (; k < pieces.size(); ++k) {
      col.appendFrom(std::move(pieces[k][c]));
      pieces[k][c] = Column(col.type);
    }
    // Pieces made on other threads lie in heaps of their own: their freed blocks serve no
    // later column unless given back.
    if (pieces.size() > 1) giveBackFreeMemory();
  }
  rows_.appendNew(rows);
}

// --- cells ---

int GridData::SetItem(qsizetype row, int column, const CellValue& value) {
  if (column < 1 || column > columnCount()) return -1;
  const qsizetype id = rows_.idAt(row);
  if (id < 0) return -1;
  return cols_[column - 1].store(id, value, defs_[column - 1].limit) ? 1 : -1;
}

int GridData::SetItem(qsizetype row, int column, const QString& value) {
  if (column < 1 || column > columnCount()) return -1;
  Column& c = cols_[column - 1];
  if (c.type != ColumnType::String) return SetItem(row, column, CellValue(value));
  const qsizetype id = rows_.idAt(row);
  if (id < 0) return -1;
  if (overLimit(value, defs_[column - 1].limit)) return -1;
  c.text.set(id, value);
  // An empty text is a value of its own, so the cell stops being null even for "".
  c.null[id] = 0;
  return 1;
}

int GridData::TrimShown(int column) {
  if (column < 1 || column > columnCount()) return -1;
  Column& c = cols_[column - 1];
  if (c.type != ColumnType::String) return -1;
  for (qsizetype id : shownStorageRows()) {
    if (c.null[id]) continue;
    const QStringView t = c.text[id];
    // The ends close in on the text: " ab " gives from 1 and to 3. Only the plain space counts, a
    // cell of spaces becomes "", and a cell with nothing to trim is not written.
    qsizetype from = 0, to = t.size();
    while (from < to && t[from] == u' ') ++from;
    while (to > from && t[to - 1] == u' ') --to;
    if (from > 0 || to < t.size()) c.text.set(id, t.sliced(from, to - from));
  }
  return 1;
}

int GridData::NumberShown(int column) {
  if (column < 1 || column > columnCount() || !cols_[column - 1].isNumber()) return -1;
  Column& c = cols_[column - 1];
  const std::vector<qsizetype>& ids = shownStorageRows();
  // Numbers follow the shown order from 1; hidden rows keep what they hold.
  for (size_t p = 0; p < ids.size(); ++p) c.store(ids[p], CellValue(qint64(p) + 1), 0);
  return 1;
}

int GridData::FillShown(int column, const QString& text) {
  if (column < 1 || column > columnCount()) return -1;
  Column& c = cols_[column - 1];
  // The limit is tested once before the loop, so a text too long changes no row.
  if (c.type != ColumnType::String || overLimit(text, defs_[column - 1].limit)) return -1;
  for (qsizetype id : shownStorageRows()) {
    c.text.set(id, text);
    c.null[id] = 0;
  }
  return 1;
}

// Shared lookup of the getters. `*id` is set only when the column exists, so callers must test the
// pointer before they use it.
const Column* GridData::cellAt(qsizetype row, int column, qsizetype* id) const {
  if (column < 1 || column > columnCount()) return nullptr;
  *id = rows_.idAt(row);
  return *id < 0 ? nullptr : &cols_[column - 1];
}

std::optional<QString> GridData::GetItemString(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  if (!c || c->null[id]) return std::nullopt;
  return c->textAt(id);
}

std::optional<double> GridData::GetItemNumber(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  if (!c || c->null[id]) return std::nullopt;
  switch (c->type) {
    case ColumnType::Long: return static_cast<double>(c->lng[id]);
    case ColumnType::Number: return c->num[id];
    case ColumnType::String: return grid_detail::parseNumber(c->text[id]);
    case ColumnType::DateTime: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QDateTime> GridData::GetItemDateTime(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  if (!c || c->null[id]) return std::nullopt;
  if (c->type == ColumnType::DateTime) return c->dt[id];
  if (c->type == ColumnType::String) return grid_detail::parseDateTime(c->text.toString(id));
  return std::nullopt;
}

CellValue GridData::GetItem(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  return c ? c->valueAt(id) : CellValue();
}

CellValue GridData::valueAt(qsizetype storageRow, int column) const {
  if (column < 1 || column > columnCount() || storageRow < 0 || storageRow >= rows_.storageRows())
    return CellValue();
  return cols_[column - 1].valueAt(storageRow);
}

QString GridData::displayText(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  return c ? c->textAt(id) : QString();
}

// A row or column out of range counts as null, which makes countNotNull() return 0 for a bad
// column.
bool GridData::isNull(qsizetype row, int column) const {
  qsizetype id;
  const Column* c = cellAt(row, column, &id);
  return !c || c->null[size_t(id)];
}

// --- filter and find ---

int GridData::SetFilter(const RowFilter& filter) {
  if (!grid_detail::namesKnownColumns(filter, *this)) return -1;
  filter_ = filter;
  return 1;
}

int GridData::Filter() {
  rows_.settle();
  grid_detail::Rows& d = rows_;
  const grid_detail::RowTest pass = grid_detail::compile(filter_, *this);
  Reshape reshape(*this);
  // No test means no condition: every row is shown again, and the memory of `shown` is given up,
  // since `all` serves alone.
  if (!pass) {
    for (qsizetype id : d.all) d.flags[id] &= ~grid_detail::kHidden;
    d.shown.clear();
    d.shown.shrink_to_fit();
    d.anyHidden = false;
    return 1;
  }
  std::vector<qsizetype> shown;
  shown.reserve(d.all.size());
  // Holds the id of the row before in `all`, hidden or not, and -1 for the first; Find() passes
  // the shown row before instead.
  qsizetype prev = -1;
  for (qsizetype id : d.all) {
    if (pass(id, prev)) {
      d.flags[id] &= ~grid_detail::kHidden;
      shown.push_back(id);
    } else {
      d.flags[id] |= grid_detail::kHidden;
    }
    prev = id;
  }
  d.anyHidden = shown.size() != d.all.size();
  if (d.anyHidden)
    d.shown = std::move(shown);
  else
    d.shown.clear();
  return 1;
}

qsizetype GridData::Find(const RowFilter& filter, qsizetype start, qsizetype end) const {
  if (!grid_detail::namesKnownColumns(filter, *this)) return -1;
  rows_.settle();
  const auto& v = rows_.view();
  const qsizetype n = static_cast<qsizetype>(v.size());
  if (n == 0) return 0;
  const grid_detail::RowTest pass = grid_detail::compile(filter, *this);
  // Both ends are brought into the rows, so with 5 rows a search from 4 to 99 tests 4 and 5, and
  // one from 5 to 1 runs backwards.
  start = std::clamp<qsizetype>(start, 1, n);
  end = std::clamp<qsizetype>(end, 1, n);
  const qsizetype step = start <= end ? 1 : -1;
  for (qsizetype r = start;; r += step) {
    const qsizetype id = v[r - 1];
    const qsizetype prev = r >= 2 ? v[r - 2] : -1;
    if (!pass || pass(id, prev)) return r;
    if (r == end) break;
  }
  return 0;
}

// --- selection and current row ---

int GridData::SelectRow(qsizetype row, bool select) {
  const auto mark = [this, select](qsizetype id) {
    if (select)
      rows_.flags[id] |= grid_detail::kSelected;
    else
      rows_.flags[id] &= ~grid_detail::kSelected;
  };
  if (row == 0) {
    rows_.settle();
    // Goes over `all`, so rows hidden by the filter change their flag too.
    for (qsizetype id : rows_.all) mark(id);
    return 1;
  }
  const qsizetype id = rows_.idAt(row);
  if (id < 0) return -1;
  mark(id);
  return 1;
}

bool GridData::IsSelected(qsizetype row) const {
  const qsizetype id = rows_.idAt(row);
  return id >= 0 && (rows_.flags[id] & grid_detail::kSelected);
}

qsizetype GridData::GetSelectedRow(qsizetype after) const {
  rows_.settle();
  const auto& v = rows_.view();
  // The 1-based `after` is the 0-based index of the next row: after 2 starts at v[2], which is row
  // 3.
  for (qsizetype r = std::max<qsizetype>(after, 0); r < static_cast<qsizetype>(v.size()); ++r)
    if (rows_.flags[v[r]] & grid_detail::kSelected) return r + 1;
  return 0;
}

qsizetype GridData::GetRow() const {
  if (rows_.currentId < 0) return 0;
  rows_.settle();
  const auto& v = rows_.view();
  auto it = std::find(v.begin(), v.end(), rows_.currentId);
  // A current row that the filter hides gives 0, but its id is kept and counts again once the row
  // is shown.
  return it == v.end() ? 0 : (it - v.begin()) + 1;
}

int GridData::SetRow(qsizetype row) {
  const qsizetype id = rows_.idAt(row);
  if (id < 0) return -1;
  rows_.currentId = id;
  return 1;
}

}  // namespace platform
