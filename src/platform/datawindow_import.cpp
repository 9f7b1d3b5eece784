// Rows into the grid from text: tab-separated lines (a string, the clipboard, a text file)
// and comma-separated files with quotes. Everything is parsed and checked before the grid
// changes; large texts are parsed in pieces side by side.

#include <QFile>
#include <algorithm>
#include <thread>

#include "platform/csv.h"
#include "platform/datawindow_core.h"
#include "platform/file_ops.h"
#include "platform/text.h"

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

// A text (or a file's bytes) cut after line ends into at most `n` pieces of about equal
// size. A line feed byte never occurs inside a character in UTF-8 or GB18030, so bytes cut
// there decode piece by piece as they would whole.
template <class View, class Char>
std::vector<View> cutAtLineEnds(View rest, size_t n, Char lineFeed) {
  std::vector<View> parts;
  const qsizetype target = rest.size() / qsizetype(n) + 1;
  while (!rest.isEmpty()) {
    const qsizetype cut =
        parts.size() + 1 == n || rest.size() <= target ? -1 : rest.indexOf(lineFeed, target);
    if (cut < 0) {
      parts.push_back(rest);
      break;
    }
    parts.push_back(rest.first(cut + 1));
    rest = rest.sliced(cut + 1);
  }
  return parts;
}

size_t threadCount() { return std::min<size_t>(16, std::max(1u, std::thread::hardware_concurrency())); }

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

// Parses `text`, whole lines of an import, into `ch`. A piece of several (`alone` false)
// that finds a double quote is left unparsed and marked: a quoted field may hold line
// breaks, so its text has to be read again as one.
void parsePiece(const GridData& g, QStringView text, bool alone, ParsedChunk& ch) {
  const int ncol = g.columnCount();
  const std::vector<ColumnDef>& defs = g.columns();
  ch.cols = g.emptyColumns();
  // One field into its column; false (the chunk's error set) when it does not fit.
  const auto put = [&](int c, QStringView field, qsizetype line) {
    if (overLimit(field, defs[size_t(c)].limit))
      ch.error = ImportError::TooLong;
    else if (!ch.cols[size_t(c)].appendField(field))
      ch.error = ImportError::NotNumber;
    if (ch.error == ImportError::None) return true;
    ch.errorLine = line;
    ch.errorColumn = c + 1;
    return false;
  };
  if (text.contains(QLatin1Char('"'))) {
    if (!alone) {
      ch.quoted = true;
      return;
    }
    for (Column& c : ch.cols) c.reserveMore(text.size() / 64);
    // One record a line, except where a quoted field holds a line break.
    CsvReader reader(text, QLatin1Char('\t'), CsvReader::Quotes::WellFormed);
    while (reader.next()) {
      ++ch.lines;
      const std::vector<QStringView>& fields = reader.fields();
      for (int c = 0; c < ncol; ++c) {
        if (size_t(c) >= fields.size())
          ch.cols[size_t(c)].appendNull();
        else if (!put(c, fields[size_t(c)], reader.line()))
          return;
      }
      ++ch.rows;
    }
    return;
  }
  // Exactly as many cells as lines: the columns never grow by doubling.
  const qsizetype n = text.size();
  const qsizetype lines = text.count(QLatin1Char('\n')) + (n > 0 && text[n - 1] != QLatin1Char('\n'));
  for (Column& c : ch.cols) c.reserveMore(lines);
  // Without a quote the reader's records are the lines and its fields the tab-separated
  // parts: found here with the text's own searches, which at a million rows take a
  // third less time than the reader's character loop.
  qsizetype start = 0;
  while (start < n) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = n;
    const QStringView line = text.mid(start, end - start - (end > start && text[end - 1] == QLatin1Char('\r')));
    start = end + 1;
    ++ch.lines;
    qsizetype pos = 0;
    for (int c = 0; c < ncol; ++c) {
      if (pos > line.size()) {
        ch.cols[size_t(c)].appendNull();
        continue;
      }
      qsizetype tab = line.indexOf(QLatin1Char('\t'), pos);
      if (tab < 0) tab = line.size();
      if (!put(c, line.mid(pos, tab - pos), ch.lines)) return;
      pos = tab + 1;
    }
    ++ch.rows;
  }
}

// The rows of the chunks into the grid, in order, or (nothing changed) the first chunk's
// error with its line counted from the text's start.
qsizetype settle(GridData& g, std::vector<ParsedChunk>& chunks, qsizetype skipped, bool replace,
                 ImportError* error) {
  qsizetype before = skipped, rows = 0;
  for (const ParsedChunk& ch : chunks) {
    if (ch.error != ImportError::None) {
      *error = {ch.error, before + ch.errorLine, ch.errorColumn, QString()};
      return -4;
    }
    before += ch.lines;
    rows += ch.rows;
  }
  // Everything fitted: only now does the grid change.
  std::vector<std::vector<Column>> pieces;
  pieces.reserve(chunks.size());
  for (ParsedChunk& ch : chunks) pieces.push_back(std::move(ch.cols));
  chunks.clear();
  g.appendColumns(std::move(pieces), rows, replace);
  return rows;
}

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
  // Large texts are parsed in pieces side by side.
  const qsizetype kPiece = 1 << 20;
  const size_t pieces = rest.size() < 2 * kPiece ? 1 : threadCount();
  return importViews(cutAtLineEnds(rest, pieces, QLatin1Char('\n')), skipped, replace);
}

qsizetype GridData::importViews(const std::vector<QStringView>& parts, qsizetype skipped,
                                bool replace) {
  std::vector<ParsedChunk> chunks(parts.size());
  if (chunks.size() == 1) {
    parsePiece(*this, parts[0], true, chunks[0]);
  } else {
    std::vector<std::thread> pool;
    for (size_t k = 0; k < chunks.size(); ++k)
      pool.emplace_back([&, k] { parsePiece(*this, parts[k], false, chunks[k]); });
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
  return settle(*this, chunks, skipped, replace, &importError_);
}

std::optional<qsizetype> GridData::importLargeFile(QFile& f, const QString& path, const TextMark& mark,
                                                   bool replace) {
  // The file goes through in rounds of a few megabytes, each cut into pieces decoded and
  // parsed side by side; a piece's text is given back as soon as its cells are in its
  // columns, so neither the file's bytes nor its whole text are ever held. Each pass reads
  // the file in one of the encodings its mark allows, as decodeText would try them: a file
  // that proves not to be valid in one anywhere is read again in the next.
  // Small rounds keep the pieces' columns small too: what they leave behind once moved
  // into the grid goes back to the system page by page (see appendColumns).
  constexpr qint64 kRound = 2 << 20;
  const size_t n = threadCount();
  const std::vector<TextEncoding> tries = mark.encodings();
  for (const TextEncoding encoding : tries) {
    // In the last encoding tried, bytes that do not fit are decoded as best they can be.
    const bool last = encoding == tries.back();
    if (!f.seek(mark.size)) break;
    std::vector<ParsedChunk> chunks;
    QByteArray block;
    bool failed = false, invalid = false, end = false;
    // Whether every byte so far was ASCII: a file that is, up to a last UTF-8 character cut
    // short that reads as GB18030, is GB18030 (endsInGb18030LikeCutUtf8). Asked only of
    // UTF-8 while GB18030 is still to be tried.
    bool ascii = encoding == TextEncoding::Utf8 && !last;
    while (!end && !invalid && !(last && failed)) {
      QByteArray more = f.read(kRound);
      if (f.error() != QFileDevice::NoError) break;
      end = more.isEmpty() || f.atEnd();
      block += more;
      more = QByteArray();
      const qsizetype whole = end ? block.size() : block.lastIndexOf('\n') + 1;
      if (whole == 0) continue;  // a line longer than a round: read on
      const std::vector<QByteArrayView> parts =
          cutAtLineEnds(QByteArrayView(block).first(whole), n, '\n');
      // After an error only the encoding is still in question: the pieces are decoded, no
      // more.
      const size_t base = chunks.size();
      if (!failed) chunks.resize(base + parts.size());
      std::vector<char> bad(parts.size(), 0);
      // By piece: all its bytes ASCII; for the file's last piece, all but such an end.
      std::vector<char> plain(parts.size(), 0);
      std::vector<std::thread> pool;
      for (size_t k = 0; k < parts.size(); ++k)
        pool.emplace_back([&, k] {
          // A piece that begins with U+FEFF begins with a cell's own character: the
          // file's mark, if any, was passed over before the first round. The file's last
          // piece may end in a character cut short, as decodeText allows.
          bool wrong = false;
          const bool fileEnd = end && k + 1 == parts.size();
          const QString text = fileEnd ? decodeFileEndAs(encoding, parts[k], &wrong)
                                       : decodeAs(encoding, parts[k], &wrong);
          bad[k] = wrong && !last;
          // Valid UTF-8 is all ASCII exactly when each byte gave a unit of its own: no
          // second look at the bytes but at the file's end, and there only while all the
          // bytes before were ASCII.
          if (ascii && !wrong)
            plain[k] = fileEnd ? endsInGb18030LikeCutUtf8(parts[k]) : text.size() == parts[k].size();
          if (!failed && !bad[k]) parsePiece(*this, text, false, chunks[base + k]);
        });
      for (auto& t : pool) t.join();
      block = block.sliced(whole);
      invalid = std::find(bad.begin(), bad.end(), 1) != bad.end();
      if (ascii) {
        ascii = std::find(plain.begin(), plain.end(), 0) == plain.end();
        // UTF-8 cut short only in the look of a GB18030 character: the file is GB18030.
        if (end && ascii) invalid = true;
      }
      if (invalid || failed) continue;
      const auto first = chunks.begin() + qsizetype(base);
      if (std::any_of(first, chunks.end(), [](const ParsedChunk& ch) { return ch.quoted; }))
        return std::nullopt;
      failed = std::any_of(first, chunks.end(),
                           [](const ParsedChunk& ch) { return ch.error != ImportError::None; });
    }
    if (f.error() != QFileDevice::NoError) break;
    if (invalid) continue;
    if (chunks.empty()) {
      importError_ = {ImportError::NoText, 0, 0, path};
      return -1;
    }
    return settle(*this, chunks, 0, replace, &importError_);
  }
  importError_ = {ImportError::CannotRead, 0, 0, path};
  return -8;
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
    // Only a regular file is read: the open of a FIFO would wait for a writer for good.
    QFile f;
    if (!openRegularFile(QFile::encodeName(path), f)) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    const TextMark mark = textMark(f.peek(4));
    // UTF-16 and UTF-32 have line feed bytes inside characters, so their text is read whole.
    const bool wide = mark.encoding != TextEncoding::Utf8;
    if (!csv && !wide && startLine <= 1 && f.size() - mark.size >= (4 << 20)) {
      importError_ = ImportError();
      if (const std::optional<qsizetype> r = importLargeFile(f, path, mark, replace)) return *r;
      // A double quote somewhere: the text is read whole.
      if (!f.seek(0)) {
        importError_ = {ImportError::CannotRead, 0, 0, path};
        return -8;
      }
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    text = decodeText(bytes);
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
