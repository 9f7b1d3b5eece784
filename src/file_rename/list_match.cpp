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

// The first row of every name, for looking a million names up in a million rows. File
// names of a folder often share their length and most of their characters, so every
// slot keeps its name's hash and names are compared only when the hashes agree.
class FirstRowIndex {
 public:
  explicit FirstRowIndex(std::vector<std::optional<QString>>&& names) : names_(std::move(names)) {
    size_t capacity = 16;
    while (capacity < names_.size() * 2) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!names_[i]) continue;
      const size_t h = qHash(*names_[i], 0);
      size_t at = h & mask_;
      while (true) {
        Slot& s = slots_[at];
        if (s.row == 0) {
          s = {h, static_cast<qsizetype>(i) + 1};
          break;
        }
        if (s.hash == h && *names_[s.row - 1] == *names_[i]) break;  // the upper row stays
        at = (at + 1) & mask_;
      }
    }
  }

  // The first row named `key`, 0 when none.
  qsizetype find(const QString& key) const {
    const size_t h = qHash(key, 0);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Slot& s = slots_[at];
      if (s.row == 0) return 0;
      if (s.hash == h && *names_[s.row - 1] == key) return s.row;
    }
  }

 private:
  struct Slot {
    size_t hash = 0;
    qsizetype row = 0;  // 0: empty
  };
  std::vector<std::optional<QString>> names_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

QString lineName(const QString& line) {
  const QString name = platform::Trim(line);
  const qsizetype tab = name.indexOf(QLatin1Char('\t'));
  return tab < 0 ? name : name.left(tab);
}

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
  QStringList lines;
  if (!platform::readTextLines(path, &lines)) return std::nullopt;
  list.names = namesFromLines(lines, lines.size());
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
  // the upper one is found, as a search from the top would.
  std::vector<std::optional<QString>> names;
  names.reserve(static_cast<size_t>(n));
  for (qsizetype r = 1; r <= n; ++r) names.push_back(dw.GetItemString(r, filey));
  const FirstRowIndex firstRow(std::move(names));

  const bool wasDrawing = dw.redraw();
  dw.SetRedraw(false);
  qint64 listRow = 0;
  for (const QString& name : list.names) {
    if (callbacks.stop && callbacks.stop()) {
      out.stopped = true;
      break;
    }
    ++listRow;
    if (const qsizetype row = firstRow.find(matchKey(name, suffix))) {
      ++out.hits;
      dw.SetItem(row, xh, platform::CellValue(out.hits));
      dw.SetItem(row, jg, kFound);
    }
    if (callbacks.progress) callbacks.progress(list.fromWorkbook ? listRow : out.hits);
  }
  dw.SetRedraw(wasDrawing);
  return out;
}

void keepFoundRows(platform::DataWindow& dw) {
  const bool wasDrawing = dw.redraw();
  dw.SetRedraw(false);
  const int jg = dw.columnNumber(QStringLiteral("jg"));
  // From the last row up, so that a removal never moves a row still to be visited.
  for (qsizetype r = dw.RowCount(); r >= 1; --r) {
    const std::optional<QString> mark = dw.GetItemString(r, jg);
    if (!mark || platform::Trim(*mark) != kFound) dw.DeleteRow(r);
  }
  dw.SetSort(QStringLiteral("xh A"));
  dw.Sort();
  dw.SetRedraw(wasDrawing);
}

std::vector<QString> namesFromLines(const QStringList& lines, qsizetype rows) {
  std::vector<QString> names;
  names.reserve(static_cast<size_t>(std::min(rows, lines.size())));
  for (const QString& line : lines) {
    if (static_cast<qsizetype>(names.size()) >= rows) break;
    QString name = lineName(line);
    if (!name.isEmpty()) names.push_back(std::move(name));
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
