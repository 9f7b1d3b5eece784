// Rows into the grid from text: tab-separated lines (a string, the clipboard, a text file)
// and comma-separated files with quotes. Everything is parsed and checked before the grid
// changes; large texts are parsed in pieces side by side.

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <thread>

#include "platform/csv.h"
#include "platform/datawindow_core.h"

namespace platform {

using grid_detail::Column;

QString ImportError::describe() const {
  switch (kind) {
    case None: return QString();
    case NoText: return QStringLiteral("没有可导入的内容");
    case CannotRead: return QStringLiteral("文件不能打开：") + path;
    case TooLong:
      return QStringLiteral("第%1行第%2列的内容超出列宽，未导入任何行").arg(line).arg(column);
    case StartBeyondEnd: return QStringLiteral("起始行超出内容的行数");
    case NotNumber:
      return QStringLiteral("第%1行第%2列不是数字，未导入任何行").arg(line).arg(column);
  }
  return QString();
}

namespace {

// Large texts are cut at line ends into pieces parsed side by side (a piece that finds a
// double quote in it has the text read again whole: see importViews).
std::vector<QStringView> cutAtLineEnds(QStringView rest) {
  const qsizetype kPiece = 1 << 20;
  const size_t hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t pieces = rest.size() < 2 * kPiece ? 1 : std::min<size_t>(hw, 16);
  std::vector<QStringView> parts;
  QStringView r = rest;
  const qsizetype target = rest.size() / qsizetype(pieces) + 1;
  while (!r.isEmpty()) {
    if (parts.size() + 1 == pieces || r.size() <= target) {
      parts.push_back(r);
      break;
    }
    qsizetype cut = r.indexOf(QLatin1Char('\n'), target);
    if (cut < 0) {
      parts.push_back(r);
      break;
    }
    parts.push_back(r.left(cut + 1));
    r = r.mid(cut + 1);
  }
  return parts;
}

// A file's bytes as text: UTF-8 when they are valid UTF-8, else GB18030. A line feed
// byte never occurs inside a character in either, so a large file is cut at line feeds
// and the pieces decoded side by side.
std::vector<QString> decodeInPieces(const QByteArray& bytes) {
  const size_t n = std::min<size_t>(16, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<QByteArrayView> pieces;
  QByteArrayView r(bytes);
  const qsizetype target = r.size() / qsizetype(n) + 1;
  while (!r.isEmpty()) {
    const qsizetype cut =
        pieces.size() + 1 == n || r.size() <= target ? -1 : r.indexOf('\n', target);
    if (cut < 0) {
      pieces.push_back(r);
      break;
    }
    pieces.push_back(r.first(cut + 1));
    r = r.sliced(cut + 1);
  }
  std::vector<QString> decoded(pieces.size());
  std::vector<char> bad(pieces.size(), 0);
  std::vector<std::thread> pool;
  for (size_t k = 0; k < pieces.size(); ++k)
    pool.emplace_back([&, k] {
      QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      decoded[k] = dec.decode(pieces[k]);
      bad[k] = dec.hasError();
    });
  for (auto& t : pool) t.join();
  if (std::find(bad.begin(), bad.end(), 1) != bad.end()) {
    pool.clear();
    for (size_t k = 0; k < pieces.size(); ++k)
      pool.emplace_back([&, k] {
        QStringDecoder dec("GB18030");
        decoded[k] = dec.decode(pieces[k]);
      });
    for (auto& t : pool) t.join();
  }
  return decoded;
}

// One piece of an import's text, parsed on its own thread.
struct ParsedChunk {
  std::vector<Column> cols;
  qsizetype rows = 0;
  qsizetype lines = 0;
  ImportError::Kind error = ImportError::None;
  qsizetype errorLine = 0;  // 1-based within the chunk
  int errorColumn = 0;
  bool quoted = false;  // one of several pieces holds a double quote: not parsed
};

}  // namespace

qsizetype GridData::ImportString(const QString& text, qsizetype startLine, bool replace) {
  importError_ = ImportError();
  if (text.isEmpty()) {
    importError_.kind = ImportError::NoText;
    return -1;
  }
  // Lines before the first one to import.
  QStringView rest(text);
  qsizetype skipped = 0;
  while (skipped < startLine - 1 && !rest.isEmpty()) {
    const qsizetype nl = rest.indexOf(QLatin1Char('\n'));
    rest = nl < 0 ? QStringView() : rest.mid(nl + 1);
    ++skipped;
  }
  if (skipped < startLine - 1 || rest.isEmpty()) {
    importError_.kind = ImportError::StartBeyondEnd;
    return -1;
  }
  return importViews(cutAtLineEnds(rest), skipped, replace);
}

qsizetype GridData::importViews(const std::vector<QStringView>& parts, qsizetype skipped,
                                bool replace) {
  const int ncol = columnCount();
  std::vector<ParsedChunk> chunks(parts.size());
  // One field into its column; false (the chunk's error set) when it does not fit.
  const auto put = [&](ParsedChunk& ch, int c, QStringView field, qsizetype line) {
    if (overLimit(field, defs_[c].limit))
      ch.error = ImportError::TooLong;
    else if (!ch.cols[c].appendField(field))
      ch.error = ImportError::NotNumber;
    if (ch.error == ImportError::None) return true;
    ch.errorLine = line;
    ch.errorColumn = c + 1;
    return false;
  };
  auto parse = [&](size_t k) {
    ParsedChunk& ch = chunks[k];
    ch.cols = emptyColumns();
    for (Column& c : ch.cols) c.reserveMore(parts[k].size() / 64);
    const QStringView text = parts[k];
    if (text.contains(QLatin1Char('"'))) {
      // A quoted field may hold line breaks, so a line end is no safe cut: the text is
      // read again as one piece.
      if (parts.size() > 1) {
        ch.quoted = true;
        return;
      }
      // One record a line, except where a quoted field holds a line break.
      CsvReader reader(text, QLatin1Char('\t'), CsvReader::Quotes::WellFormed);
      while (reader.next()) {
        ++ch.lines;
        const std::vector<QStringView>& fields = reader.fields();
        for (int c = 0; c < ncol; ++c) {
          if (size_t(c) >= fields.size())
            ch.cols[c].appendNull();
          else if (!put(ch, c, fields[size_t(c)], reader.line()))
            return;
        }
        ++ch.rows;
      }
      return;
    }
    // Without a quote the reader's records are the lines and its fields the tab-separated
    // parts: found here with the text's own searches, which at a million rows take a
    // third less time than the reader's character loop.
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
      qsizetype end = text.indexOf(QLatin1Char('\n'), start);
      if (end < 0) end = n;
      const QStringView line = text.mid(start, end - start - (end > start && text[end - 1] == QLatin1Char('\r')));
      start = end + 1;
      ++ch.lines;
      qsizetype pos = 0;
      for (int c = 0; c < ncol; ++c) {
        if (pos > line.size()) {
          ch.cols[c].appendNull();
          continue;
        }
        qsizetype tab = line.indexOf(QLatin1Char('\t'), pos);
        if (tab < 0) tab = line.size();
        if (!put(ch, c, line.mid(pos, tab - pos), ch.lines)) return;
        pos = tab + 1;
      }
      ++ch.rows;
    }
  };
  if (chunks.size() == 1) {
    parse(0);
  } else {
    std::vector<std::thread> pool;
    for (size_t k = 0; k < chunks.size(); ++k) pool.emplace_back(parse, k);
    for (auto& t : pool) t.join();
  }
  if (std::any_of(chunks.begin(), chunks.end(), [](const ParsedChunk& ch) { return ch.quoted; })) {
    chunks.clear();
    QString whole;
    qsizetype size = 0;
    for (QStringView p : parts) size += p.size();
    whole.reserve(size);
    for (QStringView p : parts) whole += p;
    return importViews({QStringView(whole)}, skipped, replace);
  }
  qsizetype before = skipped, rows = 0;
  for (const ParsedChunk& ch : chunks) {
    if (ch.error != ImportError::None) {
      importError_ = {ch.error, before + ch.errorLine, ch.errorColumn, QString()};
      return -4;
    }
    before += ch.lines;
    rows += ch.rows;
  }

  // Everything fitted: only now does the grid change.
  std::vector<std::vector<Column>> pieces;
  pieces.reserve(chunks.size());
  for (ParsedChunk& ch : chunks) pieces.push_back(std::move(ch.cols));
  appendColumns(std::move(pieces), rows, replace);
  return rows;
}

qsizetype GridData::importFields(std::vector<std::vector<std::optional<QString>>>&& rows,
                                 bool replace, bool strictNumbers) {
  importError_ = ImportError();
  const int ncol = columnCount();
  std::vector<Column> cols = emptyColumns();
  for (Column& c : cols) c.reserveMore(static_cast<qsizetype>(rows.size()));
  const std::optional<QString> missing;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& fields = rows[r];
    for (int c = 0; c < ncol; ++c) {
      const std::optional<QString>& f = c < static_cast<int>(fields.size()) ? fields[c] : missing;
      ImportError::Kind error = ImportError::None;
      if (f && overLimit(*f, defs_[c].limit)) {
        error = ImportError::TooLong;
      } else if (!cols[c].appendField(f)) {
        // A window's rows are put in as SetItem puts a cell: a text that is no number
        // leaves the cell null.
        if (strictNumbers)
          error = ImportError::NotNumber;
        else
          cols[c].appendNull();
      }
      if (error != ImportError::None) {
        importError_ = {error, static_cast<qsizetype>(r + 1), c + 1, QString()};
        return -4;
      }
    }
  }
  const qsizetype n = static_cast<qsizetype>(rows.size());
  rows.clear();
  std::vector<std::vector<Column>> pieces;
  pieces.push_back(std::move(cols));
  appendColumns(std::move(pieces), n, replace);
  return n;
}

qsizetype GridData::ImportRows(std::vector<std::vector<std::optional<QString>>>&& rows,
                               bool replace) {
  return importFields(std::move(rows), replace, false);
}

qsizetype GridData::ImportFile(const QString& path, qsizetype startLine, bool replace) {
  QString text;
  const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    if (!csv && startLine <= 1 && bytes.size() >= (4 << 20)) {
      const std::vector<QString> decoded = decodeInPieces(bytes);
      bytes = QByteArray();
      importError_ = ImportError();
      std::vector<QStringView> views;
      for (const QString& d : decoded)
        if (!d.isEmpty()) views.push_back(d);
      if (views.empty()) {
        importError_ = {ImportError::NoText, 0, 0, path};
        return -1;
      }
      return importViews(views, 0, replace);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (utf8.hasError()) text = decodeText(bytes);
  }
  if (!csv) return ImportString(text, startLine, replace);
  if (text.isEmpty()) {
    importError_ = {ImportError::NoText, 0, 0, path};
    return -1;
  }
  // Records, not lines: a quoted field may hold line breaks. The start counts records.
  std::vector<std::vector<std::optional<QString>>> rows;
  std::vector<qsizetype> firstLines;
  CsvReader reader(text);
  while (reader.next()) {
    if (reader.record() < startLine) continue;
    std::vector<std::optional<QString>>& row = rows.emplace_back();
    for (QStringView f : reader.fields()) row.emplace_back(f.toString());
    firstLines.push_back(reader.line());
  }
  if (reader.record() < startLine) {
    importError_ = {ImportError::StartBeyondEnd, 0, 0, path};
    return -1;
  }
  const qsizetype r = importFields(std::move(rows), replace, true);
  if (r < 0) importError_.line = firstLines[importError_.line - 1];
  return r;
}

}  // namespace platform
