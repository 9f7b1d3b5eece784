#include "platform/text.h"

#include <QFile>
#include <algorithm>
#include <QStringDecoder>
#include <QtEndian>

#include "platform/file_ops.h"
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
  bool invalid = false;
  decodeAs(TextEncoding::Utf8, bytes, &invalid);
  return !invalid;
}

std::vector<TextEncoding> TextMark::encodings() const {
  if (size > 0) return {encoding};
  return {TextEncoding::Utf8, TextEncoding::Gb18030};
}

TextMark textMark(QByteArrayView head) {
  // UTF-32 LE's mark begins with UTF-16 LE's, so it is asked for first. (Sizes given: the
  // marks hold zero bytes.)
  if (head.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4))) return {TextEncoding::Utf32LE, 4};
  if (head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) return {TextEncoding::Utf32BE, 4};
  if (head.startsWith("\xFF\xFE")) return {TextEncoding::Utf16LE, 2};
  if (head.startsWith("\xFE\xFF")) return {TextEncoding::Utf16BE, 2};
  if (head.startsWith("\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
  return {};
}

namespace {

QString decodeUtf32(QByteArrayView bytes, bool bigEndian, bool* invalid) {
  QString text(bytes.size() / 2 + 1, Qt::Uninitialized);  // at most two units a character
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const char16_t* const begin = out;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  bool bad = false;
  for (; end - p >= 4; p += 4) {
    const char32_t c = bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    if (c > 0x10FFFF || QChar::isSurrogate(c)) {
      *out++ = QChar::ReplacementCharacter;
      bad = true;
    } else if (QChar::requiresSurrogates(c)) {
      *out++ = QChar::highSurrogate(c);
      *out++ = QChar::lowSurrogate(c);
    } else {
      *out++ = char16_t(c);
    }
  }
  if (p != end) {  // a character cut short by the end
    *out++ = QChar::ReplacementCharacter;
    bad = true;
  }
  text.truncate(out - begin);
  if (invalid) *invalid = bad;
  return text;
}

// What a UTF-8 sequence that begins with `lead` holds: its length (0 for a byte no
// character begins with) and the range its second byte lies in, which leaves out overlong
// forms, surrogates and values past U+10FFFF; any later byte lies in 80..BF.
struct Utf8Lead {
  int length;
  uchar low, high;
};

Utf8Lead utf8Lead(uchar b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// UTF-8 that Qt's decoder found invalid, decoded again as the Unicode standard advises:
// each longest start of a sequence that no character completes reads as one U+FFFD, where
// Qt's gives one a byte (a character cut short would read as two or three).
QString decodeUtf8Parts(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);  // never more units than bytes
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const char16_t* const begin = out;
  const uchar* const p = reinterpret_cast<const uchar*>(bytes.data());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const Utf8Lead lead = utf8Lead(p[i]);
    qsizetype k = 1;  // the bytes that fit the sequence so far
    while (k < lead.length && i + k < n && p[i + k] >= (k == 1 ? lead.low : 0x80) &&
           p[i + k] <= (k == 1 ? lead.high : 0xBF))
      ++k;
    if (k == lead.length) {
      char32_t c = p[i] & (0x7F >> (k == 1 ? 0 : k));  // the lead's own bits
      for (qsizetype j = 1; j < k; ++j) c = (c << 6) | (p[i + j] & 0x3F);
      if (QChar::requiresSurrogates(c)) {
        *out++ = QChar::highSurrogate(c);
        *out++ = QChar::lowSurrogate(c);
      } else {
        *out++ = char16_t(c);
      }
    } else {
      *out++ = QChar::ReplacementCharacter;
    }
    i += k;
  }
  text.truncate(out - begin);
  return text;
}

// How many bytes at the end of `bytes` begin a character that the end cuts short; 0 when
// they end otherwise.
qsizetype cutUtf8Tail(QByteArrayView bytes) {
  const uchar* const p = reinterpret_cast<const uchar*>(bytes.data());
  const qsizetype n = bytes.size();
  for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
    const uchar b = p[n - back];
    if ((b & 0xC0) == 0x80) continue;  // a later byte: the character begins further back
    const Utf8Lead lead = utf8Lead(b);
    const bool fits = back == 1 || (p[n - back + 1] >= lead.low && p[n - back + 1] <= lead.high);
    return lead.length > back && fits ? back : 0;
  }
  return 0;
}

// Qt's UTF-16 decoder passes a half of a surrogate pair without its partner through: it
// reads as U+FFFD, as any unit no character has. True when there was one.
bool replaceLoneHalves(QString& text) {
  if (!hasPairs(text)) return false;
  bool found = false;
  char16_t* s = reinterpret_cast<char16_t*>(text.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (QChar::isHighSurrogate(s[i]) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
      ++i;
    } else if (QChar::isSurrogate(s[i])) {
      s[i] = QChar::ReplacementCharacter;
      found = true;
    }
  }
  return found;
}

// With `fileEnd`, a UTF-8 character that the end of the bytes cuts short leaves them valid.
// Without `textOfInvalid` the text of invalid bytes is left as Qt's decoder gives it, for a
// caller that throws it away.
QString decode(TextEncoding encoding, QByteArrayView bytes, bool fileEnd, bool* invalid,
               bool textOfInvalid = true) {
  if (encoding == TextEncoding::Utf32LE || encoding == TextEncoding::Utf32BE)
    return decodeUtf32(bytes, encoding == TextEncoding::Utf32BE, invalid);
  // Every decoder is told to keep a U+FEFF at the start: the caller has taken any mark off,
  // and a text or cell that begins with that character is not a second mark. UTF-8 is
  // decoded without state, so a character cut short by the end counts as invalid rather
  // than vanishing.
  constexpr auto keep = QStringDecoder::Flag::ConvertInitialBom;
  constexpr auto alone = QStringDecoder::Flag::Stateless;
  QStringDecoder dec = encoding == TextEncoding::Utf8      ? QStringDecoder(QStringDecoder::Utf8, keep | alone)
                       : encoding == TextEncoding::Gb18030 ? QStringDecoder("GB18030", keep)
                       : encoding == TextEncoding::Utf16LE ? QStringDecoder(QStringDecoder::Utf16LE, keep)
                                                           : QStringDecoder(QStringDecoder::Utf16BE, keep);
  // The text is made here: what decode() returns refers to the decoder, which ends with
  // the call.
  QString text = dec.decode(bytes);
  bool bad = dec.hasError();
  if (bad && encoding == TextEncoding::Utf8) {
    const qsizetype cut = fileEnd ? cutUtf8Tail(bytes) : 0;
    if (cut > 0) {
      QStringDecoder whole(QStringDecoder::Utf8, keep | alone);
      text = whole.decode(bytes.chopped(cut));
      bad = whole.hasError();
      if (!bad) text += QChar(QChar::ReplacementCharacter);
    }
    if (bad && textOfInvalid) text = decodeUtf8Parts(bytes);
  }
  const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
  if (utf16 && replaceLoneHalves(text)) bad = true;
  // The UTF-16 decoder keeps a last odd byte for bytes still to come, and none come: the
  // unit the end cuts short reads as U+FFFD, as a cut UTF-32 unit does, instead of going
  // without a trace.
  if (utf16 && bytes.size() % 2 != 0) {
    text += QChar(QChar::ReplacementCharacter);
    bad = true;
  }
  if (invalid) *invalid = bad;
  return text;
}

}  // namespace

QString decodeAs(TextEncoding encoding, QByteArrayView bytes, bool* invalid) {
  return decode(encoding, bytes, false, invalid);
}

QString decodeFileEndAs(TextEncoding encoding, QByteArrayView bytes, bool* invalid) {
  return decode(encoding, bytes, true, invalid);
}

bool endsInGb18030LikeCutUtf8(QByteArrayView bytes) {
  const qsizetype cut = cutUtf8Tail(bytes);
  if (cut == 0) return false;
  const QByteArrayView head = bytes.chopped(cut);
  if (std::any_of(head.begin(), head.end(), [](char c) { return uchar(c) >= 0x80; })) return false;
  // Without state: a lead byte the end leaves alone is an error here, where decode()'s
  // decoder would keep it for bytes still to come.
  QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
  const QString tail = gb.decode(bytes.last(cut));
  return !gb.hasError() && !tail.isEmpty();
}

QString decodeText(const QByteArray& bytes) {
  const TextMark mark = textMark(bytes);
  const QByteArrayView rest = QByteArrayView(bytes).sliced(mark.size);
  const std::vector<TextEncoding> tries = mark.encodings();
  for (size_t i = 0;; ++i) {
    bool invalid = false;
    const bool last = i + 1 == tries.size();
    QString text = decode(tries[i], rest, true, &invalid, last);
    // Only bytes without a mark are GB18030 when they look like UTF-8 cut short.
    if (!invalid && !last && tries[i] == TextEncoding::Utf8) invalid = endsInGb18030LikeCutUtf8(rest);
    if (!invalid || last) return text;
  }
}

QStringList splitLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool readTextFile(const QString& path, QString* text) {
  // Only a regular file is read: the open of a FIFO would wait for a writer for good.
  QFile f;
  if (!openRegularFile(QFile::encodeName(path), f)) return false;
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

bool writeTextFile(const QString& path, const QString& text, QByteArray* kept) {
  return saveBytes(path, text.toUtf8(), SaveBits::Kept, kept);
}

}  // namespace platform
