#include "platform/profile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/file_ops.h"
#include "platform/save_target.h"
#include "platform/text.h"
#include "platform/write_lock.h"

namespace platform {

namespace {

QString stripBlanks(const QString& s) { return s.trimmed(); }

// "[name]" at the start of a line (blanks before it allowed): the name, else a null string.
QString sectionName(const QString& line) {
  const QString t = stripBlanks(line);
  if (!t.startsWith(u'[')) return {};
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return {};
  return stripBlanks(t.mid(1, close - 1));
}

bool isComment(const QString& line) {
  const QString t = stripBlanks(line);
  return t.startsWith(u';');
}

bool splitKey(const QString& line, QString* key, QString* value) {
  if (isComment(line)) return false;
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return false;
  *key = stripBlanks(line.left(eq));
  if (key->isEmpty()) return false;
  QString v = stripBlanks(line.mid(eq + 1));
  // Like the classic calls, one pair of enclosing quotes is not part of the value.
  if (v.size() >= 2 && ((v.front() == u'"' && v.back() == u'"') ||
                        (v.front() == u'\'' && v.back() == u'\'')))
    v = v.mid(1, v.size() - 2);
  *value = v;
  return true;
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

// What a write may put on its one line without changing anything else the file says:
// a line break would add lines (and sections), and a key or section name that reads
// back as a comment, a section or a shorter key would write somewhere else.
bool writableOnOneLine(const QString& section, const QString& key, const QString& value) {
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  if (stripBlanks(section).isEmpty() || section.contains(u']')) return false;
  const QString k = stripBlanks(key);
  return !k.isEmpty() && !k.contains(u'=') && !k.startsWith(u';') && !k.startsWith(u'[');
}

}  // namespace

bool IniDocument::load(const QString& path, bool orKeptCopy) {
  lines_.clear();
  // Only the open tells whether there is no file: asked before it, Qt's "exists" can say
  // no while another copy of the program renames its new file into place. Only a regular
  // file is a settings file.
  QFile f;
  const QByteArray at = QFile::encodeName(path);
  if (!(orKeptCopy ? openOrKeptCopy(at, f) : openRegularFile(at, f))) return errno == ENOENT || errno == ENOTDIR;
  setText(decodeText(f.readAll()));
  return f.error() == QFileDevice::NoError;
}

void IniDocument::setText(const QString& text) {
  eol_ = text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n') ? QStringLiteral("\r\n")
                                                                         : QStringLiteral("\n");
  finalEol_ = text.isEmpty() || text.endsWith(u'\n');
  lines_ = splitLines(text);
}

QString IniDocument::text() const {
  QString out = lines_.join(eol_);
  if (!lines_.isEmpty() && finalEol_) out += eol_;
  return out;
}

qsizetype IniDocument::findSection(const QString& section) const {
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const QString name = sectionName(lines_[i]);
    if (!name.isNull() && sameName(name, section)) return i;
  }
  return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const {
  qsizetype i = header + 1;
  while (i < lines_.size() && sectionName(lines_[i]).isNull()) ++i;
  return i;
}

qsizetype IniDocument::findKey(qsizetype header, const QString& key) const {
  const qsizetype end = sectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    QString k, v;
    if (splitKey(lines_[i], &k, &v) && sameName(k, key)) return i;
  }
  return -1;
}

QString IniDocument::value(const QString& section, const QString& key, bool* found) const {
  if (found) *found = false;
  const qsizetype header = findSection(section);
  if (header < 0) return {};
  const qsizetype line = findKey(header, key);
  if (line < 0) return {};
  QString k, v;
  splitKey(lines_[line], &k, &v);
  if (found) *found = true;
  return v;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
  qsizetype header = findSection(section);
  if (header < 0) {
    lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines_.append(key + QLatin1Char('=') + value);
    finalEol_ = true;
    return;
  }
  const qsizetype line = findKey(header, key);
  if (line >= 0) {
    QString k, v;
    splitKey(lines_[line], &k, &v);
    lines_[line] = k + QLatin1Char('=') + value;
    return;
  }
  // A new key goes after the section's last non-blank line.
  qsizetype at = sectionEnd(header);
  while (at > header + 1 && stripBlanks(lines_[at - 1]).isEmpty()) --at;
  lines_.insert(at, key + QLatin1Char('=') + value);
  if (at == lines_.size() - 1) finalEol_ = true;
}

void IniDocument::removeSection(const QString& section) {
  for (qsizetype header = findSection(section); header >= 0; header = findSection(section))
    lines_.remove(header, sectionEnd(header) - header);
}

QString ProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& def) {
  IniDocument doc;
  if (!doc.load(file)) return def;
  bool found = false;
  const QString v = doc.value(section, key, &found);
  return found ? v : def;
}

int ProfileInt(const QString& file, const QString& section, const QString& key, int def) {
  IniDocument doc;
  if (!doc.load(file)) return def;
  bool found = false;
  const QString v = doc.value(section, key, &found);
  if (!found || v.isEmpty()) return def;
  qsizetype i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  qint64 n = 0;
  while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') {
    n = n * 10 + (v[i++].unicode() - u'0');
    if (n > std::numeric_limits<int>::max()) break;
  }
  n = std::min<qint64>(n, std::numeric_limits<int>::max());
  return static_cast<int>(negative ? -n : n);
}

bool SetProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& value, QByteArray* kept) {
  if (kept) kept->clear();
  if (!writableOnOneLine(section, key, value)) return false;
  const WriteLock lock(file);
  if (!lock.acquired()) return false;
  const QFileInfo info(file);
  if (info.exists()) {
    if (!info.isFile()) return false;
    if (!(QFile::permissions(file) & QFileDevice::WriteOwner)) return false;
  }
  IniDocument doc;
  if (!doc.load(file, true)) return false;
  doc.setValue(section, key, value);

  return saveBytes(file, doc.text().toUtf8(), SaveBits::OwnerOnly, kept);
}

}  // namespace platform
