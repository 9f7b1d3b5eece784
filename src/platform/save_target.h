#pragma once
// Saves that replace a file the user or the program keeps. The file the user chose may be
// a symbolic link to the file meant (a share, a synced folder): a save writes that file,
// never over the link, and keeps what the user set on it, its permission bits and, where
// the user may set it, its group. A new file gets the usual permissions.

#include <QByteArray>
#include <QString>
#include <optional>

class QSaveFile;

namespace platform {

// The file a save to `path` replaces or makes: where the symbolic links standing at
// `path` lead (a link to a missing file leads to the place it names), else `path` itself.
// None for a chain of links that does not end.
std::optional<QByteArray> saveTarget(const QByteArray& path);

// Opens `file` for writing. The save file writes to the file the links at its path name
// and keeps that file's permission bits; here it keeps its group too, where the user may
// set it. False, with nothing written, where the links loop: the save file would then
// replace the link itself.
bool openSaveFile(QSaveFile& file);

// A file written beside the file a save replaces and renamed over it in one step once it
// is whole: at every moment the old file or the new one stands there, never a part. It is
// made at once, empty, for the owner alone when it replaces a file (the writer opens it
// again by its path), and removed again unless it took the target's place.
class FileBeside {
 public:
  explicit FileBeside(const QString& target);
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // Where to write; empty when no file could be made there (the folder the links lead to
  // is missing or not writable, the links loop).
  const QString& path() const { return path_; }
  // Puts the written file in the target's place, with the old file's permission bits and
  // group; a new file keeps the usual permissions it was made with.
  bool replace();

 private:
  int folder_ = -1;   // the folder of the file replaced
  QByteArray name_;   // that file's name in it
  QByteArray temp_;   // the name written under, until it takes the file's place
  QString path_;
};

}  // namespace platform
