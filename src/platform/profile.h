#pragma once
// The settings file functions, with the semantics of the classic initialisation-file
// calls: section and key names match without regard to case, blanks around "=" are
// ignored, the first occurrence wins, and a write changes one line in place.

#include <QString>
#include <QStringList>

namespace platform {

class IniDocument {
 public:
  // Loads a file; a missing file is an empty document. Returns false when an existing
  // file cannot be read. For a rewrite (`orKeptCopy`), a missing file that a failed save
  // kept a copy of is read from that copy: what it holds stays in the rewrite.
  bool load(const QString& path, bool orKeptCopy = false);
  void setText(const QString& text);
  QString text() const;

  // nullptr-like "absent" is reported through `found`.
  QString value(const QString& section, const QString& key, bool* found = nullptr) const;
  void setValue(const QString& section, const QString& key, const QString& value);
  // Removes every section of that name, with its lines.
  void removeSection(const QString& section);
  // The line end a document that had none is written with.
  void setLineEnd(const QString& eol) { eol_ = eol; }

  const QStringList& lines() const { return lines_; }

 private:
  qsizetype findSection(const QString& section) const;      // line of the header, or -1
  qsizetype sectionEnd(qsizetype header) const;               // first line after the section
  qsizetype findKey(qsizetype header, const QString& key) const;

  QStringList lines_;
  QString eol_ = QStringLiteral("\r\n");
  bool finalEol_ = true;
};

// Value of a key, or `def` when the file, the section or the key is missing.
QString ProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& def);
// Leading whole number of a key's value; `def` when missing or empty, 0 when not a number.
int ProfileInt(const QString& file, const QString& section, const QString& key, int def);
// Writes one key, creating the file, section or key when missing. The file is replaced
// through a temporary file, so a failure leaves it as it was. A file whose owner write
// bit is clear counts as read-only and is not written. A write that would not stay on
// its one line (a line break in the value, key or section; a key holding "=" or
// starting like a comment or a section; a section holding "]") is refused and changes
// nothing. The file is left for its owner alone (SaveBits::OwnerOnly). Two programs
// writing one file at once keep each other's keys: the write holds the WriteLock of the
// file from the read to the rename, and fails, changing nothing, when another process
// keeps that lock for longer than kWriteLockLimitMs. Returns false on failure; `kept` then
// names the file the save kept the new content in, if it did (SaveFile::keptPath).
bool SetProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& value, QByteArray* kept = nullptr);

}  // namespace platform
