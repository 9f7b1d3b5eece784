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
}

QString lineName(const QString& line) {
  const QString name = platform::Trim(line);
  const qsizetype tab = name.indexOf(QLatin1Char('\t'));
  return tab < 0 ? name : name.left(tab);
}

QString matchKey(const QString& name, const QString& suffix) {
  if (name.contains(QLatin1Char('.')) || suffix.isEmpty()) return name;
  return name + QLatin1Char('.') + suffix;
}

std::optional<NameList> readNameList(const QString& path, QString* errorText) {
  NameList list;
  const QString cannotOpen = QStringLiteral("文件不能打开：") + path;
  if (common::isWorkbookFile(path)) {
    platform::Workbook book;
    if (!book.open(path) || !book.firstSheet()) {
      if (errorText) *errorText = cannotOpen;
      return std::nullopt;
    }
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
  if (!platform::readTextLines(path, &lines)) {
    if (errorText) *errorText = cannotOpen;
    return std::nullopt;
  }
  list.names.reserve(static_cast<size_t>(lines.size()));
  for (const QString& line : lines) {
    QString name = lineName(line);
    if (!name.isEmpty()) list.names.push_back(std::move(name));
  }
  return list;
}

MatchOutcome markListedRows(platform::DataWindow& dw, const NameList& list,
                            const QString& suffix, const MatchCallbacks& callbacks) {
  MatchOutcome out;
  const qsizetype n = dw.RowCount();
  const int filey = dw.columnNumber(QStringLiteral("filey"));
  const int xh = dw.columnNumber(QStringLiteral("xh"));
  const int jg = dw.columnNumber(QStringLiteral("jg"));

  // One pass over the grid instead of one search per listed name. Of rows sharing a name
  // the upper one is found, as a search from the top would: walking up, it is stored last.
  QHash<QString, qsizetype> firstRow;
  firstRow.reserve(n);
  for (qsizetype r = n; r >= 1; --r)
    if (std::optional<QString> name = dw.GetItemString(r, filey)) firstRow.insert(*name, r);

  const bool wasDrawing = dw.redraw();
  dw.SetRedraw(false);
  qint64 listRow = 0;
  for (const QString& name : list.names) {
    if (callbacks.stop && callbacks.stop()) {
      out.stopped = true;
      break;
    }
    ++listRow;
    const auto it = firstRow.constFind(matchKey(name, suffix));
    if (it != firstRow.cend()) {
      ++out.hits;
      dw.SetItem(it.value(), xh, platform::CellValue(out.hits));
      dw.SetItem(it.value(), jg, kFound);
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
