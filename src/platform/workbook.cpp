/*
 * Turns a list file into sheets of cells sorted by row and column, and answers lookups on them.
 * Workbook::open picks a loader by extension and first bytes; the text loader here splits the file
 * into fields and hands them to a SheetBuilder. The builder checks each address and appends a
 * small cell, while the characters go to a TextPool and the cell keeps only their index.
 * SheetBuilder::finish must run after the last cell, because it sorts the cells and builds the row
 * index and extents that Worksheet::find searches by. Failure travels up as false, or as an
 * exception caught in open, and leaves the workbook without sheets.
 */
#include "platform/workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

#include "platform/csv.h"
#include "platform/datawindow.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "platform/workbook_internal.h"

namespace platform {

QString valueText(const WorkbookValue& v) {
  switch (v.kind) {
    case WorkbookValue::Text: return v.text;
    case WorkbookValue::Number: return numberText(v.number);
    case WorkbookValue::Boolean: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case WorkbookValue::Date: return serialText(v.number, v.shape, v.date1904);
    case WorkbookValue::Error: return v.text;
  }
  return QString();
}

// --- the text pool and the sheet builder ---

bool TextPool::add(QStringView s, quint32* index) {
  // Offsets into `chars` are kept in 32 bits, so the pool refuses a text that would carry its
  // total length past UINT_MAX.
  if (ends.size() >= UINT_MAX || quint64(chars.size()) + quint64(s.size()) > UINT_MAX)
    return false;
  chars.append(s);
  *index = quint32(ends.size());
  // Only the end is stored; a text starts where the one before it ended. Adding "ab" and then
  // "cde" to an empty pool records the ends 2 and 5.
  ends.push_back(quint32(chars.size()));
  return true;
}

// Decodes straight into the pool's own buffer, which spares a temporary string for each text.
bool TextPool::addUtf8(QByteArrayView utf8, quint32* index) {
  const qsizetype at = chars.size();
  const qsizetype most = at + utf8.size();  // UTF-8 never gives more UTF-16 units than bytes
  if (ends.size() >= UINT_MAX || quint64(most) > UINT_MAX) return false;
  // Capacity at least doubles when it runs out, so a long series of short texts does not
  // reallocate for each one.
  if (most > chars.capacity()) chars.reserve(std::max(most, chars.capacity() * 2));
  chars.resize(most);
  // A text that begins with U+FEFF keeps it: a byte order mark is only ever a file's start.
  QStringDecoder dec(QStringDecoder::Utf8,
                     QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QChar* end = dec.appendToBuffer(chars.data() + at, utf8);
  // Gives back what the worst-case size did not use: a three-byte character decodes to one unit,
  // so two of its three places go. This must come before the end is recorded from chars.size().
  chars.resize(end - chars.constData());
  if (dec.hasError()) return false;
  *index = quint32(ends.size());
  ends.push_back(quint32(chars.size()));
  return true;
}

SheetBuilder::SheetBuilder(Worksheet& sheet, TextPool& pool, qint64 maxRows, qint64 maxColumns)
    : sheet_(sheet), pool_(pool), maxRows_(maxRows), maxColumns_(maxColumns) {}

// The other methods add their cells through here, so limits and order are checked in one place.
bool SheetBuilder::put(const Worksheet::Cell& c) {
  if (c.row < 1 || c.column < 1 || c.row > maxRows_ || c.column > maxColumns_) return false;
  // The row fills the upper 32 bits, so comparing keys compares rows first and columns second: row
  // 2, column 3 gives 8589934595, above any key of row 1.
  const quint64 key = (quint64(c.row) << 32) | quint64(c.column);
  // An equal key counts as out of order too, so that a repeated address is merged by compact().
  if (key <= lastKey_) ordered_ = false;
  lastKey_ = key;
  auto& cells = sheet_.cells_;
  // Cells out of order may repeat one address any number of times: each time the store
  // has doubled since it was last put in order, the repeats go, so memory follows the
  // cells that exist.
  if (!ordered_ && cells.size() >= 2 * compactedAt_ + 4096) compact();
  // The row index stores positions in this vector as quint32, which bounds the number of cells.
  if (cells.size() >= UINT_MAX) return false;
  cells.push_back(c);
  return true;
}

// A cell at an address the sheet may hold; zero elsewhere, which the builder refuses.
Worksheet::Cell SheetBuilder::cellAt(qint64 row, qint64 column, WorkbookValue::Kind kind) {
  Worksheet::Cell c{};
  // The range is tested before narrowing: row 4294967297 would otherwise wrap to 1 and pass the
  // check in put().
  if (row >= 1 && column >= 1 && row <= UINT_MAX && column <= UINT_MAX) {
    c.row = quint32(row);
    c.column = quint32(column);
  }
  c.kind = quint8(kind);
  return c;
}

bool SheetBuilder::text(qint64 row, qint64 column, QStringView s) {
  quint32 index = 0;
  return pool_.add(s, &index) && textIndex(row, column, index);
}

// For a text already in the pool, so many cells can share one copy. The index must come from this
// sheet's pool; it is not checked here.
bool SheetBuilder::textIndex(qint64 row, qint64 column, quint32 index) {
  Worksheet::Cell c = cellAt(row, column, WorkbookValue::Text);
  c.integer = index;
  return put(c);
}

bool SheetBuilder::error(qint64 row, qint64 column, QStringView errorText) {
  quint32 index = 0;
  if (!pool_.add(errorText, &index)) return false;
  Worksheet::Cell c = cellAt(row, column, WorkbookValue::Error);
  c.integer = index;
  return put(c);
}

bool SheetBuilder::number(qint64 row, qint64 column, double d) {
  Worksheet::Cell c = cellAt(row, column, WorkbookValue::Number);
  c.number = d;
  return put(c);
}

// A 1900-system date serial of 2958465 is 9999-12-31 and becomes a Date cell; 2958466 is stored as
// a Number. A Date cell therefore has a text in serialText.
bool SheetBuilder::serial(qint64 row, qint64 column, double serial, NumberShape shape,
                          bool date1904) {
  // A serial no calendar holds shows as the number it is.
  if (shape == NumberShape::Plain || !serialInCalendar(serial, shape, date1904))
    return number(row, column, serial);
  Worksheet::Cell c = cellAt(row, column, WorkbookValue::Date);
  c.number = serial;
  c.shape = quint8(shape);
  c.date1904 = date1904;
  return put(c);
}

bool SheetBuilder::boolean(qint64 row, qint64 column, bool b) {
  Worksheet::Cell c = cellAt(row, column, WorkbookValue::Boolean);
  c.integer = b ? 1 : 0;
  return put(c);
}

// Only a hint, and ignored once the sheet has cells. A count too large to allocate throws.
void SheetBuilder::reserve(qint64 cells) {
  if (cells > 0 && sheet_.cells_.empty()) sheet_.cells_.reserve(size_t(cells));
}

// Sorts by address and drops repeats in place. The sort has to be stable: only then is the last of
// several equal keys also the last one given. Cells (1,1)=1, (1,2)=2, (1,1)=3 sort to 1, 3, 2 and
// end as (1,1)=3, (1,2)=2.
void SheetBuilder::compact() {
  auto& cells = sheet_.cells_;
  const auto key = [](const Worksheet::Cell& c) { return (quint64(c.row) << 32) | c.column; };
  std::stable_sort(cells.begin(), cells.end(),
                   [&](const Worksheet::Cell& a, const Worksheet::Cell& b) { return key(a) < key(b); });
  // Of cells with one address the last one given stands.
  size_t out = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && key(cells[i + 1]) == key(cells[i])) continue;
    cells[out++] = cells[i];
  }
  cells.resize(out);
  compactedAt_ = out;
  // The next put() is compared with the highest address kept, so cells that follow on from it
  // count as in order again.
  lastKey_ = cells.empty() ? 0 : key(cells.back());
  ordered_ = true;
}

// Sorting comes first, since the row index and the row count below are read off the order of the
// cells.
void SheetBuilder::finish() {
  if (!ordered_) compact();
  auto& cells = sheet_.cells_;
  // Spare room of up to a quarter is left alone to avoid a copy: 1000 cells in a capacity of 1250
  // stay, in 1251 they are moved.
  if (cells.capacity() > cells.size() + cells.size() / 4) cells.shrink_to_fit();
  sheet_.rowIndex_.clear();
  sheet_.rows_ = 0;
  sheet_.columns_ = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Worksheet::Cell& c = cells[i];
    // A row gets one entry, at its first cell: cells (2,1), (2,4), (5,1) give the entries {2,0}
    // and {5,2}.
    if (sheet_.rowIndex_.empty() || sheet_.rowIndex_.back().row != c.row)
      sheet_.rowIndex_.push_back({c.row, quint32(i)});
    sheet_.columns_ = std::max(sheet_.columns_, int(c.column));
  }
  sheet_.rowIndex_.shrink_to_fit();
  // The last cell has the highest row, but the widest column can be in any row, hence the maximum
  // taken in the loop.
  if (!cells.empty()) sheet_.rows_ = int(cells.back().row);
}

// --- Worksheet ---

Worksheet::Worksheet() = default;
Worksheet::~Worksheet() = default;

const Worksheet::Cell* Worksheet::find(int row, int column) const {
  // Also covers an empty sheet, whose extents are 0, and keeps the subtractions below from going
  // negative.
  if (row < 1 || column < 1 || row > rows_ || column > columns_) return nullptr;
  // Rows and cells are usually dense, so the direct place is tried before a search.
  size_t r = size_t(row) - 1;
  // With values in rows 1, 2 and 3, row 3 is entry 2 at once. If row 1 is empty, entry 2 is a
  // later row and the search takes over.
  if (r >= rowIndex_.size() || rowIndex_[r].row != quint32(row)) {
    const auto it = std::lower_bound(rowIndex_.begin(), rowIndex_.end(), quint32(row),
                                     [](const RowStart& s, quint32 v) { return s.row < v; });
    if (it == rowIndex_.end() || it->row != quint32(row)) return nullptr;
    r = size_t(it - rowIndex_.begin());
  }
  const size_t first = rowIndex_[r].first;
  // A row's cells end where the next entry's begin; the last row runs to the end of the store.
  const size_t last = r + 1 < rowIndex_.size() ? rowIndex_[r + 1].first : cells_.size();
  const size_t direct = first + size_t(column) - 1;
  // The bound is tested first, because the direct place can lie in a later row or past the end
  // when this row has gaps.
  if (direct < last && cells_[direct].column == quint32(column)) return &cells_[direct];
  const auto it = std::lower_bound(cells_.begin() + qsizetype(first), cells_.begin() + qsizetype(last),
                                   quint32(column),
                                   [](const Cell& c, quint32 v) { return c.column < v; });
  if (it == cells_.begin() + qsizetype(last) || it->column != quint32(column)) return nullptr;
  return &*it;
}

WorkbookValue Worksheet::valueOf(const Cell& c) const {
  WorkbookValue v;
  switch (c.kind) {
    // The kind needs no setting here: a fresh WorkbookValue is already Text.
    case WorkbookValue::Text: v.text = texts_->view(quint32(c.integer)).toString(); break;
    case WorkbookValue::Number:
      v.kind = WorkbookValue::Number;
      v.number = c.number;
      break;
    case WorkbookValue::Boolean:
      v.kind = WorkbookValue::Boolean;
      v.boolean = c.integer != 0;
      break;
    case WorkbookValue::Date:
      v.kind = WorkbookValue::Date;
      v.number = c.number;
      v.shape = NumberShape(c.shape);
      v.date1904 = c.date1904;
      break;
    case WorkbookValue::Error:
      v.kind = WorkbookValue::Error;
      v.text = texts_->view(quint32(c.integer)).toString();
      break;
  }
  return v;
}

// Gives the same text as valueText(valueOf(c)), but the common kinds skip building a
// WorkbookValue.
QString Worksheet::textOf(const Cell& c) const {
  if (c.kind == WorkbookValue::Text || c.kind == WorkbookValue::Error)
    return texts_->view(quint32(c.integer)).toString();
  if (c.kind == WorkbookValue::Number) return numberText(c.number);
  return valueText(valueOf(c));
}

std::optional<WorkbookValue> Worksheet::value(int row, int column) const {
  const Cell* c = find(row, column);
  if (!c) return std::nullopt;
  return valueOf(*c);
}

std::optional<QString> Worksheet::text(int row, int column) const {
  const Cell* c = find(row, column);
  if (!c) return std::nullopt;
  return textOf(*c);
}

std::vector<std::vector<std::optional<QString>>> Worksheet::rowsAsText(int firstColumn,
                                                                     int lastColumn) const {
  if (lastColumn <= 0) lastColumn = columns_;
  // Columns 2 to 4 give a width of 3, with column 3 in slot 1. A first column beyond the last
  // gives rows of width 0.
  const qint64 width = std::max<qint64>(0, qint64(lastColumn) - firstColumn + 1);
  std::vector<std::vector<std::optional<QString>>> out(static_cast<size_t>(rows_));
  for (auto& row : out) row.resize(size_t(width));
  // Only rows with an index entry are visited; the others keep the nulls they were sized with.
  for (size_t r = 0; r < rowIndex_.size(); ++r) {
    const size_t first = rowIndex_[r].first;
    const size_t last = r + 1 < rowIndex_.size() ? rowIndex_[r + 1].first : cells_.size();
    auto& row = out[rowIndex_[r].row - 1];
    for (size_t i = first; i < last; ++i) {
      const int c = int(cells_[i].column);
      if (c >= firstColumn && c <= lastColumn) row[size_t(c - firstColumn)] = textOf(cells_[i]);
    }
  }
  return out;
}

// --- text files ---

bool WorkbookLoader::loadText(Workbook& wb, QFile& file, const QString& path, QChar separator) {
  const QByteArray bytes = file.readAll();
  // readAll() returns an empty array on failure as well as for an empty file, so the error state
  // has to tell them apart.
  if (file.error() != QFileDevice::NoError) return false;
  const QString text = decodeText(bytes);
  auto pool = std::make_shared<TextPool>();
  Worksheet& sheet = addSheet(wb, QFileInfo(path).completeBaseName(), pool);
  SheetBuilder build(sheet, *pool, INT_MAX, INT_MAX);
  CsvReader reader(text, separator,
                   separator == QLatin1Char(',') ? CsvReader::Quotes::Csv : CsvReader::Quotes::WellFormed);
  while (reader.next()) {
    const auto& fields = reader.fields();
    for (size_t c = 0; c < fields.size(); ++c) {
      // The column still counts: "a,,b" fills columns 1 and 3.
      if (fields[c].isEmpty()) continue;  // an empty field has no value
      if (!build.text(reader.record(), qint64(c) + 1, fields[c])) return false;
    }
  }
  build.finish();
  setActive(wb, 0);
  return true;
}

// --- Workbook ---

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

// What was open before is dropped first, so a failed open does not leave the earlier file's
// sheets. The path is kept either way.
bool Workbook::open(const QString& path) {
  quit();
  path_ = path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  // The file is opened once, here, and every reader reads that open file: only a regular
  // file is opened (the open of a FIFO would wait for a writer for good), and the file whose
  // head chose the reader is the one it reads.
  QFile file;
  bool ok = false;
  // Whatever a damaged file makes the reader ask for, failing to get it fails the file,
  // not the program.
  try {
    if (openRegularFile(QFile::encodeName(path), file)) {
      // Peeking leaves the read position at the start, so the chosen loader sees the whole file.
      const QByteArray head = file.peek(8);
      // The extensions xlsx, xlsm and xls decide by themselves; for others the head comes before
      // the name. A .csv that begins with PK\x03\x04 goes to loadXlsx, while an .xls with that
      // head goes to loadXls.
      if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") ||
          (suffix != QLatin1String("xls") && head.startsWith("PK\x03\x04"))) {
        ok = WorkbookLoader::loadXlsx(*this, file);
      } else if (suffix == QLatin1String("xls") ||
                 head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        ok = WorkbookLoader::loadXls(*this, file, path);
      } else if (suffix == QLatin1String("csv")) {
        ok = WorkbookLoader::loadText(*this, file, path, QLatin1Char(','));
      } else {
        // Any other extension, or none, is read as tab-separated text.
        ok = WorkbookLoader::loadText(*this, file, path, QLatin1Char('\t'));
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  } catch (const std::length_error&) {
    // A vector asked for more than its max_size throws this instead of bad_alloc.
    ok = false;
  }
  // A loader can fail after adding a sheet, as loadText does when a cell is refused, so partly
  // filled sheets are cleared here.
  if (!ok) {
    sheets_.clear();
    active_ = 0;
    error_ = QStringLiteral("文件不能打开：") + path;
    return false;
  }
  error_.clear();
  return true;
}

const Worksheet* Workbook::sheet(int index) const {
  if (index < 1 || index > sheetCount()) return nullptr;
  return sheets_[index - 1].get();
}

// active_ counts from 0, unlike the index of sheet(), and must stay within sheets_; the places
// that clear the sheets here reset it to 0.
const Worksheet* Workbook::activeSheet() const {
  if (sheets_.empty()) return nullptr;
  return sheets_[active_].get();
}

std::optional<WorkbookValue> Workbook::value(int row, int column) const {
  const Worksheet* s = activeSheet();
  return s ? s->value(row, column) : std::nullopt;
}

std::optional<QString> Workbook::text(int row, int column) const {
  const Worksheet* s = activeSheet();
  return s ? s->text(row, column) : std::nullopt;
}

// Pointers obtained from sheet() or activeSheet() dangle after this. The path and the error text
// stay as they were.
void Workbook::quit() {
  sheets_.clear();
  active_ = 0;
}

}  // namespace platform
