#pragma once
// String routines with the runtime's conventions: positions are 1-based and count
// characters (never bytes, nor the halves of a character beyond the basic plane), and a
// missing match is 0.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// Removes ASCII blanks (code 32) only; tabs and other white space stay.
QString Trim(const QString& s);
QString LeftTrim(const QString& s);
QString RightTrim(const QString& s);

// Characters from `start` (1-based) to the end; "" when start is outside the text.
QString Mid(const QString& s, qsizetype start);
// At most `length` characters from `start`; "" when start is outside or length <= 0.
QString Mid(const QString& s, qsizetype start, qsizetype length);
QString Left(const QString& s, qsizetype n);
QString Right(const QString& s, qsizetype n);
// 1-based position of `search` at or after `start`, 0 when absent or when `search` is empty.
qsizetype Pos(const QString& s, const QString& search, qsizetype start = 1);
// 1-based position of the last `search` that lies within the first `searchLength`
// characters (the whole text when negative), 0 when absent.
qsizetype LastPos(const QString& s, const QString& search, qsizetype searchLength = -1);
// True when the text holds U+0000, which a database's text cannot keep.
inline bool holdsNul(QStringView s) { return s.contains(QChar(0)); }
// Characters, not UTF-16 units: a character beyond the basic plane counts once.
qsizetype Len(QStringView s);

// The runtime's number conversions: a text that is not a whole number gives 0.
int Integer(const QString& s);
qint64 Long(const QString& s);

// The encodings a text file may come in.
enum class TextEncoding { Utf8, Gb18030, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// What a text file's first bytes say: the encoding its byte order mark names (UTF-8 when
// it has none) and how many bytes the mark takes.
struct TextMark {
  TextEncoding encoding = TextEncoding::Utf8;
  qsizetype size = 0;
  // The encodings to read the text after the mark in, each in turn while the bytes are
  // not valid in the one before: a mark is taken at its word, while bytes without one
  // that are no UTF-8 are GB18030.
  std::vector<TextEncoding> encodings() const;
};
// UTF-32 (LE or BE), UTF-16 (LE or BE) or UTF-8 by a mark at the start of `head`.
TextMark textMark(QByteArrayView head);

// Bytes that hold no byte order mark as text in `encoding`; a U+FEFF anywhere in them,
// the first bytes too, is a character. Bytes that are not valid in the encoding read as
// U+FFFD and set `invalid`: in UTF-8 each longest start of a sequence that no character
// completes (so a character cut short reads as one U+FFFD), in UTF-16 a half of a
// surrogate pair without its partner or a last odd byte, in UTF-32 a unit no character has
// or a unit cut short.
QString decodeAs(TextEncoding encoding, QByteArrayView bytes, bool* invalid = nullptr);
// The same for bytes that end a text file: a UTF-8 character that their end cuts short (a
// file cut in the middle of one) reads as U+FFFD all the same but leaves them valid.
QString decodeFileEndAs(TextEncoding encoding, QByteArrayView bytes, bool* invalid = nullptr);

// True when `bytes` end in a UTF-8 character cut short whose bytes are their only ones
// outside ASCII and read as GB18030. A file without a mark that holds such bytes is
// GB18030, not UTF-8 cut short: a list of Latin names ending in one Chinese name, with no
// line break after it, ends so where that name's last character is one of the 589 of
// GB2312 whose bytes begin a UTF-8 character.
bool endsInGb18030LikeCutUtf8(QByteArrayView bytes);

// Decodes a text file's bytes, the one routine every text import reads through: UTF-32 or
// UTF-16 (LE or BE) when they begin with its byte order mark (a spreadsheet's "Unicode
// text" is UTF-16), UTF-8 when they begin with its mark, else UTF-8 when they are valid
// UTF-8 but for a character their end cuts short (unless endsInGb18030LikeCutUtf8), else
// GB18030. Only that one mark goes: a U+FEFF after it is the text's own first character.
QString decodeText(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

// Splits text into lines; LF and CRLF both end a line, and a final empty line is dropped.
QStringList splitLines(const QString& text);

// Whole-file helpers. Reading decodes as above; writing is UTF-8 without BOM, through a
// temporary file so a failed write leaves the old file as it was; a link is written
// through, never replaced, and the old file keeps its permission bits and group.
bool readTextFile(const QString& path, QString* text);
bool readTextLines(const QString& path, QStringList* lines);
// `kept`, where given, names the file a failed save kept the text in (SaveFile::keptPath).
bool writeTextFile(const QString& path, const QString& text, QByteArray* kept = nullptr);

}  // namespace platform
