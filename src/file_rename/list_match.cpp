#include "file_rename/list_match.h"

#include <QHash>
#include <cmath>

#include "common/list_import.h"
#include "platform/datawindow.h"
#include "platform/text.h"
#include "platform/workbook.h"

namespace file_rename {

namespace {

const QString kFound = QStringLiteral("找到");

// The first row of every name, for looking a million names up in a million rows. The
// names are views of the grid's own cells, so building the index copies no text. File
// names of a folder often share their length and most of their characters, so every slot
// keeps its name's hash and names are compared only when the hashes agree.
class FirstRowIndex {
 public:
  // How many lookups ahead a slot is fetched.
  static constexpr size_t kAhead = 16;

  explicit FirstRowIndex(std::vector<QStringView>&& names) : names_(std::move(names)) {
    size_t capacity = 16;
    while (capacity < names_.size() * 2) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    std::vector<size_t> hashes(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) hashes[i] = hash(names_[i]);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (i + kAhead < names_.size()) prefetch(hashes[i + kAhead]);
      if (names_[i].isNull()) continue;
      const size_t h = hashes[i];
      for (size_t at = h & mask_;; at = (at + 1) & mask_) {
        Slot& s = slots_[at];
        if (s.row == 0) {
          s = {static_cast<quint32>(h), static_cast<quint32>(i + 1)};
          break;
        }
        // Of rows sharing a name the upper one stays.
        if (s.hash == static_cast<quint32>(h) && names_[s.row - 1] == names_[i]) break;
      }
    }
  }

  static size_t hash(QStringView key) { return qHash(key, 0); }
  // Asks for the slot of a key looked up soon: a million lookups at random places of the
  // table would otherwise each wait for memory.
  void prefetch(size_t h) const { __builtin_prefetch(&slots_[h & mask_]); }
  // The first row named `key` (whose hash is `h`), 0 when none.
  qsizetype find(QStringView key, size_t h) const {
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Slot& s = slots_[at];
      if (s.row == 0) return 0;
      if (s.hash == static_cast<quint32>(h) && names_[s.row - 1] == key) return s.row;
    }
  }

 private:
  struct Slot {
    quint32 hash = 0;
    quint32 row = 0;  // 0: empty
  };
  std::vector<QStringView> names_;  // a null view: the row has no name
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// lineName without a copy.
QStringView lineNameView(QStringView line) {
  qsizetype from = 0, to = line.size();
  while (from < to && line[from] == u' ') ++from;
  while (to > from && line[to - 1] == u' ') --to;
  const QStringView name = line.sliced(from, to - from);
  const qsizetype tab = name.indexOf(u'\t');
  return tab < 0 ? name : name.first(tab);
}

// The names of a text list read whole: every line of `text`, its "\r" before the "\n"
// dropped, as namesFromLines takes it. The names stand on the characters of `storage`, which
// must outlive them.
std::vector<QString> namesFromText(const QString& storage) {
  const QStringView text(storage);
  std::vector<QString> names;
  names.reserve(static_cast<size_t>(text.count(u'\n')) + 1);
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype end = text.indexOf(u'\n', at);
    if (end < 0) end = text.size();
    QStringView line = text.sliced(at, end - at);
    if (line.endsWith(u'\r')) line.chop(1);
    const QStringView name = lineNameView(line);
    if (!name.isEmpty()) names.push_back(QString::fromRawData(name.data(), name.size()));
    at = end + 1;
  }
  return names;
}

}  // namespace

QString lineName(const QString& line) { return lineNameView(line).toString(); }

QString matchKey(const QString& name, const QString& suffix) {
  if (name.contains(QLatin1Char('.')) || suffix.isEmpty()) return name;
  return name + QLatin1Char('.') + suffix;
}

std::optional<NameList> readNameList(const QString& path) {
  NameList list;
  if (common::isWorkbookFile(path)) {
    platform::Workbook book;
    if (!book.open(path) || !book.firstSheet()) return std::nullopt;
    const platform::Worksheet& sheet = *book.firstSheet();
    list.fromWorkbook = true;
    list.names.reserve(static_cast<size_t>(sheet.rowCount()));
    for (int row = 1;; ++row) {
      std::optional<QString> text = sheet.text(row, 1);
      if (!text) break;
      list.names.push_back(std::move(*text));
    }
    return list;
  }
  // Decoded once and cut into names in place: a million lines are not split into a
  // list of lines first.
  if (!platform::readTextFile(path, &list.storage)) return std::nullopt;
  list.names = namesFromText(list.storage);
  return list;
}

platform::RowFilter foundRows() { return platform::RowFilter::equals(QStringLiteral("jg"), kFound); }

MatchOutcome markListedRows(platform::DataWindow& dw, const NameList& list,
                            const QString& suffix, const MatchCallbacks& callbacks) {
  MatchOutcome out;
  const qsizetype n = dw.RowCount();
  const int filey = dw.columnNumber(QStringLiteral("filey"));
  const int xh = dw.columnNumber(QStringLiteral("xh"));
  const int jg = dw.columnNumber(QStringLiteral("jg"));

  // One pass over the grid instead of one search per listed name; of rows sharing a name
  // the upper one is found, as a search from the top would. The names are the grid's own
  // texts, read in place.
  const platform::GridData& grid = dw.grid();
  const std::vector<qsizetype>& ids = grid.shownStorageRows();
  std::vector<QStringView> names(static_cast<size_t>(n));
  std::vector<QString> converted;  // a column of another type shows its values as text
  if (filey > 0) {
    const platform::ColumnCells col = grid.column(filey);
    if (col.type() != platform::ColumnType::String) converted.resize(static_cast<size_t>(n));
    for (qsizetype r = 0; r < n; ++r) {
      const qsizetype id = ids[static_cast<size_t>(r)];
      if (col.isNull(id)) continue;
      if (col.type() == platform::ColumnType::String) {
        names[r] = col.text(id);
        // An empty text is still a name; only a null cell has none.
        if (names[r].isNull()) names[r] = QStringView(u"", 0);
      } else {
        converted[r] = col.textAt(id);
        names[r] = converted[r];
      }
    }
  }
  const FirstRowIndex firstRow(std::move(names));

  // The keys and their hashes first, so that each lookup can fetch its slot ahead.
  const size_t count = list.names.size();
  std::vector<QString> suffixed;  // the keys that are no listed name as it stands
  if (!suffix.isEmpty()) suffixed.reserve(count);  // views of them must stay good
  std::vector<QStringView> keys(count);
  std::vector<size_t> hashes(count);
  for (size_t i = 0; i < count; ++i) {
    const QString& name = list.names[i];
    if (suffix.isEmpty() || name.contains(QLatin1Char('.'))) {
      keys[i] = name;
    } else {
      suffixed.push_back(matchKey(name, suffix));
      keys[i] = suffixed.back();
    }
    hashes[i] = FirstRowIndex::hash(keys[i]);
  }

  const platform::RedrawPause quiet(dw);
  constexpr size_t kAhead = FirstRowIndex::kAhead;
  for (size_t i = 0; i < std::min(kAhead, count); ++i) firstRow.prefetch(hashes[i]);
  for (size_t i = 0; i < count; ++i) {
    if (callbacks.stop && callbacks.stop()) {
      out.stopped = true;
      break;
    }
    if (i + kAhead < count) firstRow.prefetch(hashes[i + kAhead]);
    const auto listRow = static_cast<qint64>(i + 1);
    if (const qsizetype row = firstRow.find(keys[i], hashes[i])) {
      ++out.hits;
      dw.SetItem(row, xh, platform::CellValue(out.hits));
      dw.SetItem(row, jg, kFound);
    }
    if (callbacks.progress) callbacks.progress(list.fromWorkbook ? listRow : out.hits);
  }
  return out;
}

void keepFoundRows(platform::DataWindow& dw) {
  const platform::RedrawPause quiet(dw);
  const int jg = dw.columnNumber(QStringLiteral("jg"));
  // From the last row up, so that a removal never moves a row still to be visited.
  for (qsizetype r = dw.RowCount(); r >= 1; --r) {
    const std::optional<QString> mark = dw.GetItemString(r, jg);
    if (!mark || platform::Trim(*mark) != kFound) dw.DeleteRow(r);
  }
  dw.SetSort(QStringLiteral("xh A"));
  dw.Sort();
}

std::vector<QString> namesFromLines(const QStringList& lines, qsizetype rows) {
  std::vector<QString> names;
  names.reserve(static_cast<size_t>(std::min(rows, lines.size())));
  for (const QString& line : lines) {
    if (static_cast<qsizetype>(names.size()) >= rows) break;
    const QStringView name = lineNameView(line);
    if (!name.isEmpty()) names.push_back(name.toString());
  }
  return names;
}

std::optional<common::GridFields> rowFromSheet(const platform::Worksheet& sheet, int k) {
  std::optional<QString> ypath = sheet.text(k, 2);
  if (!ypath || ypath->isEmpty()) return std::nullopt;
  common::GridFields row(7);
  // A fraction is rounded to the nearest whole number; a text is read by the grid, which
  // leaves the cell empty when it is no number.
  if (const auto v = sheet.value(k, 1)) {
    row[0] = v->kind == platform::WorkbookValue::Number && std::isfinite(v->number)
                 ? QString::number(std::llround(v->number))
                 : platform::valueText(*v);
  }
  row[1] = std::move(ypath);
  for (int c = 3; c <= 7; ++c) row[c - 1] = sheet.text(k, c);
  return row;
}

std::optional<common::GridFields> pathRowFromSheet(const platform::Worksheet& sheet, int k) {
  const std::optional<QString> cell = sheet.text(k, 1);
  const QString p = cell ? platform::Trim(*cell) : QString();
  if (p.isEmpty()) return std::nullopt;
  common::GridFields row(7);
  row[0] = QString::number(k);
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  if (slash == p.size() - 1) {
    row[1] = p;
  } else if (slash >= 0) {
    row[1] = p.left(slash + 1);
    row[2] = p.mid(slash + 1);
  } else {
    row[2] = p;
  }
  return row;
}

QString joinedCells(const platform::Worksheet& sheet, int row, int columns) {
  QString name;
  for (int c = 1; c <= columns; ++c)
    if (std::optional<QString> text = sheet.text(row, c)) name += platform::Trim(*text);
  return name;
}

}  // namespace file_rename
