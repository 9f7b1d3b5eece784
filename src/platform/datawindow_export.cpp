// Rows out of the grid: tab-separated text (the clipboard and text files), CSV, and
// Excel workbooks. Only shown rows go out, in their order.

#include <algorithm>
#include <optional>

#include "platform/datawindow_core.h"
#include "platform/text.h"
#include "platform/xlsx_writer.h"

namespace platform {

using grid_detail::Column;

namespace {

// A text whose first character is U+FEFF would be read back as starting with a byte
// order mark and lose it; in quotes it is a cell's own character.
bool startsWithFeff(QStringView s) { return !s.isEmpty() && s.front() == QChar(0xFEFF); }

QString csvField(const QString& s) {
  if (!startsWithFeff(s) && !s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
      !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString GridData::exportText(bool headings) const {
  rows_.settle();
  QString out;
  const int ncol = columnCount();
  const auto& rows = rows_.view();
  // One pass to size the text, so that a million rows are not copied again as it grows.
  qsizetype size = 0;
  for (int c = 0; c < ncol; ++c) {
    const Column& col = cols_[c];
    if (col.type != ColumnType::String) {
      size += qsizetype(rows.size()) * 12;
      continue;
    }
    for (qsizetype id : rows) size += col.text[id].size();
  }
  out.reserve(size + qsizetype(rows.size()) * ncol + 1024);
  // A tab or line break inside a value would start another field or row, a leading
  // quote would be taken for quoting and a leading U+FEFF for a byte order mark: such a
  // value goes in quotes, its quotes doubled, as spreadsheet programs write it and every
  // text import reads it back.
  const auto put = [&out](QStringView v) {
    bool quote = !v.isEmpty() && (v.front() == QLatin1Char('"') || startsWithFeff(v));
    for (qsizetype i = 0; i < v.size() && !quote; ++i) {
      const char16_t ch = v[i].unicode();
      quote = ch < 0x20 && (ch == u'\t' || ch == u'\n' || ch == u'\r');
    }
    if (!quote) {
      out += v;
      return;
    }
    out += QLatin1Char('"');
    for (QChar ch : v) {
      if (ch == QLatin1Char('"')) out += QLatin1Char('"');
      out += ch;
    }
    out += QLatin1Char('"');
  };
  if (headings) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char('\t');
      put(defs_[c].header);
    }
    out += QLatin1Char('\n');
  }
  for (qsizetype id : rows) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char('\t');
      const Column& col = cols_[c];
      if (col.null[id]) continue;
      if (col.type == ColumnType::String)
        put(col.text[id]);
      else
        put(col.textAt(id));
    }
    out += QLatin1Char('\n');
  }
  return out;
}

QString GridData::exportCsv(bool headings) const {
  rows_.settle();
  const int ncol = columnCount();
  QString out;
  if (headings) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char(',');
      out += csvField(defs_[c].header);
    }
    out += QLatin1String("\r\n");
  }
  for (qsizetype id : rows_.view()) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char(',');
      out += csvField(cols_[c].textAt(id));
    }
    out += QLatin1String("\r\n");
  }
  return out;
}

bool GridData::writeFile(const QString& file, SaveAsType type, bool headings,
                         QString* refusal, QByteArray* kept) const {
  switch (type) {
    case SaveAsType::Text: return writeTextFile(file, exportText(headings), kept);
    case SaveAsType::CSV: return writeTextFile(file, exportCsv(headings), kept);
    case SaveAsType::Excel: return writeXlsx(file, headings, refusal, kept);
    case SaveAsType::Clipboard: break;
  }
  return false;
}

bool GridData::writeXlsx(const QString& file, bool headings, QString* refusal, QByteArray* kept) const {
  rows_.settle();
  const int ncol = columnCount();
  const auto& rows = rows_.view();
  if (static_cast<qsizetype>(rows.size()) + (headings ? 1 : 0) > 1048576) return false;
  XlsxWriter xw(file, true);
  xw.addSheet();
  // The grid holds its numbers already: the writer finds them here again instead of
  // keeping a copy of each.
  const int firstRow = headings ? 1 : 0;
  xw.setNumbers([&](int r, int c) -> std::optional<double> {
    if (r < firstRow || r - firstRow >= static_cast<qsizetype>(rows.size()) || c < 0 || c >= ncol)
      return std::nullopt;
    const Column& col = cols_[c];
    const qsizetype id = rows[r - firstRow];
    if (col.null[id]) return std::nullopt;
    if (col.type == ColumnType::Number) return col.num[id];
    if (col.type == ColumnType::Long) return static_cast<double>(col.lng[id]);
    return std::nullopt;
  });
  const int dateFmt = xw.addNumberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
  for (int c = 0; c < ncol; ++c) xw.setColumnWidth(c, c, std::max(4.0, defs_[c].width / 36.0));
  int r = 0;
  if (headings) {
    for (int c = 0; c < ncol; ++c) xw.writeString(r, c, defs_[c].header);
    ++r;
  }
  for (qsizetype id : rows) {
    for (int c = 0; c < ncol; ++c) {
      const Column& col = cols_[c];
      if (col.null[id]) continue;
      switch (col.type) {
        case ColumnType::String: xw.writeString(r, c, col.text.toString(id)); break;
        case ColumnType::Long: xw.writeNumber(r, c, static_cast<double>(col.lng[id])); break;
        case ColumnType::Number: xw.writeNumber(r, c, col.num[id]); break;
        case ColumnType::DateTime: xw.writeDateTime(r, c, col.dt[id], dateFmt); break;
      }
    }
    if (!xw.ok()) break;  // the file is failed already: the rest would be written for nothing
    ++r;
  }
  if (xw.refusedText() && refusal) *refusal = QStringLiteral("文本含有不能保存的字符");
  const bool saved = xw.ok() && xw.close();
  if (kept) *kept = xw.keptPath();
  return saved;
}

}  // namespace platform
