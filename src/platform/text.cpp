#include "platform/text.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/save_target.h"

namespace platform {

namespace {
constexpr QChar kBlank(u' ');
}

QString LeftTrim(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == kBlank) ++i;
  return s.mid(i);
}

QString RightTrim(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == kBlank) --n;
  return s.left(n);
}

QString Trim(const QString& s) { return LeftTrim(RightTrim(s)); }

namespace {

bool pairAt(QStringView s, qsizetype i) {
  return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
}

bool hasPairs(QStringView s) {
  for (QChar c : s)
    if (c.isSurrogate()) return true;
  return false;
}

// The UTF-16 index of the character at 0-based position `chars` (the text's end when the
// text is shorter): a character beyond the basic plane takes two units and is never cut.
qsizetype unitOf(QStringView s, qsizetype chars) {
  if (!hasPairs(s)) return std::min(chars, s.size());
  qsizetype i = 0;
  for (qsizetype c = 0; c < chars && i < s.size(); ++c) i += pairAt(s, i) ? 2 : 1;
  return i;
}

// The character position (0-based) of UTF-16 index `unit`.
qsizetype charOf(QStringView s, qsizetype unit) { return Len(s.left(unit)); }

}  // namespace

qsizetype Len(QStringView s) {
  if (!hasPairs(s)) return s.size();
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i, ++n)
    if (pairAt(s, i)) ++i;
  return n;
}

QString Mid(const QString& s, qsizetype start) {
  if (start < 1 || start > Len(s)) return {};
  return s.mid(unitOf(s, start - 1));
}

QString Mid(const QString& s, qsizetype start, qsizetype length) {
  if (start < 1 || start > Len(s) || length <= 0) return {};
  const qsizetype from = unitOf(s, start - 1);
  const qsizetype to = from + unitOf(QStringView(s).mid(from), length);
  return s.mid(from, to - from);
}

QString Left(const QString& s, qsizetype n) {
  if (n <= 0) return {};
  return s.left(unitOf(s, n));
}

QString Right(const QString& s, qsizetype n) {
  if (n <= 0) return {};
  const qsizetype len = Len(s);
  if (n >= len) return s;
  return s.mid(unitOf(s, len - n));
}

qsizetype Pos(const QString& s, const QString& search, qsizetype start) {
  if (search.isEmpty() || start < 1 || start > Len(s)) return 0;
  const qsizetype i = s.indexOf(search, unitOf(s, start - 1));
  return i < 0 ? 0 : charOf(s, i) + 1;
}

qsizetype LastPos(const QString& s, const QString& search, qsizetype searchLength) {
  if (search.isEmpty()) return 0;
  const QString scope = searchLength < 0 ? s : Left(s, searchLength);
  const qsizetype i = scope.lastIndexOf(search);
  return i < 0 ? 0 : charOf(s, i) + 1;
}

qint64 Long(const QString& s) {
  bool ok = false;
  const qint64 v = Trim(s).toLongLong(&ok);
  return ok ? v : 0;
}

int Integer(const QString& s) {
  bool ok = false;
  const int v = Trim(s).toInt(&ok);
  return ok ? v : 0;
}

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = dec.decode(bytes);
  return !dec.hasError();
}

QString decodeText(const QByteArray& bytes) {
  // The mark is taken off here and the decoders are told to keep any U+FEFF that follows:
  // a first cell that begins with that character is text, not a second mark.
  // The text is made here: what decode() returns refers to the decoder, which ends with
  // the call.
  const auto decode = [](QStringDecoder::Encoding e, QByteArrayView b) -> QString {
    QStringDecoder dec(e, QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(b);
  };
  const QByteArrayView all(bytes);
  if (all.startsWith("\xFF\xFE")) return decode(QStringDecoder::Utf16LE, all.sliced(2));
  if (all.startsWith("\xFE\xFF")) return decode(QStringDecoder::Utf16BE, all.sliced(2));
  const QByteArrayView b = all.startsWith("\xEF\xBB\xBF") ? all.sliced(3) : all;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(b);
  if (!utf8.hasError()) return text;
  QStringDecoder gb("GB18030", QStringDecoder::Flag::ConvertInitialBom);
  return gb.decode(b);
}

QStringList splitLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool readTextFile(const QString& path, QString* text) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return false;
  *text = decodeText(bytes);
  return true;
}

bool readTextLines(const QString& path, QStringList* lines) {
  QString text;
  if (!readTextFile(path, &text)) return false;
  *lines = splitLines(text);
  return true;
}

bool writeTextFile(const QString& path, const QString& text) {
  QSaveFile f(path);
  if (!openSaveFile(f)) return false;
  const QByteArray bytes = text.toUtf8();
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace platform
