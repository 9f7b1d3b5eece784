#include "platform/text.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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

qsizetype Len(const QString& s) { return s.size(); }

QString Mid(const QString& s, qsizetype start) {
  if (start < 1 || start > s.size()) return {};
  return s.mid(start - 1);
}

QString Mid(const QString& s, qsizetype start, qsizetype length) {
  if (start < 1 || start > s.size() || length <= 0) return {};
  return s.mid(start - 1, length);
}

QString Left(const QString& s, qsizetype n) {
  if (n <= 0) return {};
  return s.left(n);
}

QString Right(const QString& s, qsizetype n) {
  if (n <= 0) return {};
  return s.right(n);
}

qsizetype Pos(const QString& s, const QString& search, qsizetype start) {
  if (search.isEmpty() || start < 1 || start > s.size()) return 0;
  const qsizetype i = s.indexOf(search, start - 1);
  return i < 0 ? 0 : i + 1;
}

qsizetype LastPos(const QString& s, const QString& search, qsizetype searchLength) {
  if (search.isEmpty()) return 0;
  const QString scope = searchLength < 0 ? s : s.left(searchLength);
  const qsizetype i = scope.lastIndexOf(search);
  return i < 0 ? 0 : i + 1;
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

bool IsNumber(const QString& s) {
  bool ok = false;
  Trim(s).toDouble(&ok);
  return ok;
}

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = dec.decode(bytes);
  return !dec.hasError();
}

QString decodeText(const QByteArray& bytes) {
  QByteArray b = bytes;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  if (isValidUtf8(b)) return QString::fromUtf8(b);
  QStringDecoder gb("GB18030");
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
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = text.toUtf8();
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace platform
