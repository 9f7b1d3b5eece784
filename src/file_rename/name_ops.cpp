/*
 * Turns a basis name into a target name by one of nine text operations and applies the chosen one
 * to a list of rows. The drop-down item gives a NameOp, applyNameOp hands the shared parameters to
 * the matching function, and previewNames supplies the rows' names. Nothing here touches the disk
 * or keeps state between calls. Only the numbering depends on row order, through a counter and a
 * row count that previewNames carries along.
 */
#include "file_rename/name_ops.h"

#include "platform/text.h"

namespace file_rename {

namespace {

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// An empty or untyped start field gives 0; a name has no position before its first.
qsizetype clampStart(qsizetype start) { return start < 1 ? 1 : start; }

}  // namespace

NameOp nameOpFromItem(const QString& itemText) {
  if (itemText.isEmpty()) return NameOp::None;
  const char16_t c = itemText.front().unicode();
  // The enum values equal the item numbers, so an item starting with "3" gives 3, Replace;
  // renumbering one side alone breaks the choice.
  if (c >= u'1' && c <= u'9') return static_cast<NameOp>(c - u'0');
  return NameOp::None;
}

qsizetype effectiveCount(const QString& t, qsizetype start, qsizetype count) {
  const qsizetype len = platform::Len(t);
  // Past the end this gives the whole length, not the rest: with 6 characters, start 5 and count 3
  // only 2 remain, and 6 comes back. The cuts leave it to Mid to stop at the end; replaceAt needs
  // the exact figure and limits it itself.
  if (count <= 0 || len - start + 1 < count) return len;
  return count;
}

QString cutByPosition(const QString& t, qsizetype start, qsizetype count) {
  start = clampStart(start);
  return platform::Mid(t, start, effectiveCount(t, start, count));
}

QString cutAfterMarker(const QString& t, const QString& marker, qsizetype count) {
  const qsizetype p = platform::Pos(t, marker);  // 0 when absent or empty
  // For "--" in "ab--cd" p is 3 and start 3 + 2 = 5, the "c"; without a hit start is 0 + 1.
  const qsizetype start = p + (p > 0 ? platform::Len(marker) : 1);
  // The marker may be longer than one character: what follows it is what follows its
  // last character.
  return platform::Mid(t, start, effectiveCount(t, start, count));
}

QString replaceAt(const QString& t, qsizetype start, qsizetype count, const QString& replacement) {
  start = clampStart(start);
  const qsizetype len = platform::Len(t);
  if (start > len) return t + replacement;
  // start <= len holds here, so n is at least 1. "abcdef" with start 2, count 3 and "X" gives n =
  // 3 and "a" + "X" + "ef".
  const qsizetype n = std::min(effectiveCount(t, start, count), len - start + 1);
  return platform::Left(t, start - 1) + replacement + platform::Mid(t, start + n);
}

QString asciiLower(const QString& t) {
  QString out = t;
  for (QChar& c : out)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

QString asciiUpper(const QString& t) {
  QString out = t;
  for (QChar& c : out)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

QString lettersBeforeDot(const QString& t) {
  qsizetype run = 0;
  for (QChar c : t) {
    if (c == u'.') break;
    // Any other character restarts the run, so only letters touching the dot count: "x1ab.txt"
    // ends with run 2 and the dot at 5, and the cut from 3 gives "ab.txt".
    run = isAsciiLetter(c) ? run + 1 : 0;
  }
  const qsizetype q = platform::Pos(t, QStringLiteral("."));
  if (q > 0) return platform::Mid(t, q - run);
  return platform::Right(t, run);
}

QString changeExtension(const QString& t, const QString& extension) {
  const qsizetype p = platform::Pos(t, QStringLiteral("."));
  if (p > 0) return platform::Mid(t, 1, p) + extension;
  return t + QLatin1Char('.') + extension;
}

int counterWidth(qint64 rows, qint64 step) { return int(QString::number(rows * step).size()); }

QString numberedName(const QString& t, qint64 counter, int width) {
  qsizetype d = 0;
  while (d < t.size() && isAsciiDigit(t.at(d))) ++d;
  const QString number = QString::number(counter);
  // A number wider than the field gets no fill and is written in full. "007abc" with counter 3 and
  // width 2 becomes "03abc".
  const qsizetype fill = std::max<qsizetype>(0, width - number.size());
  return QString(fill, u'0') + number + t.mid(d);
}

QString applyNameOp(NameOp op, const QString& basis, const NameOpParams& p, qint64 counter,
                    int width) {
  switch (op) {
    case NameOp::ByPosition:
      return cutByPosition(basis, p.start, p.count);
    case NameOp::AfterMarker:
      return cutAfterMarker(basis, p.text, p.count);
    case NameOp::Replace:
      return replaceAt(basis, p.start, p.count, p.text);
    case NameOp::ToLower:
      return asciiLower(basis);
    case NameOp::ToUpper:
      return asciiUpper(basis);
    case NameOp::LettersBeforeDot:
      return lettersBeforeDot(basis);
    case NameOp::ChangeExtension:
      return changeExtension(basis, p.text);
    case NameOp::KeepSourceName:
      return basis;
    case NameOp::Numbered:
      return numberedName(basis, counter, width);
    case NameOp::None:
      break;
  }
  return basis;
}

std::vector<std::optional<QString>> previewNames(const std::vector<PreviewRow>& rows, NameOp op,
                                                 const NameOpParams& p, bool fromSource) {
  std::vector<std::optional<QString>> out(rows.size());
  qint64 remaining = qint64(rows.size());  // the grid's row count as the pass goes
  qint64 counter = 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& tested = fromSource ? rows[i].filey : rows[i].filen;
    if (!tested || tested->isEmpty()) {
      --remaining;  // dropped: it takes no counter value
      continue;
    }
    if (op == NameOp::KeepSourceName && rows[i].sourceAsItStands) {
      out[i] = rows[i].filey.value_or(QString());
      continue;
    }
    const bool source = fromSource || op == NameOp::KeepSourceName;
    const QString basis = platform::Trim(source ? rows[i].filey.value_or(QString())
                                                : rows[i].filen.value_or(QString()));
    if (op == NameOp::Numbered) {
      // The width follows the rows still in the grid at this point: 10 rows with step 5 give "50",
      // two digits.
      out[i] = numberedName(basis, counter, counterWidth(remaining, p.start));
      counter += p.start;
    } else {
      out[i] = applyNameOp(op, basis, p);
    }
  }
  return out;
}

}  // namespace file_rename
