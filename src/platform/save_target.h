#pragma once
// Saves that replace a file the user or the program keeps. Every one of them lands whole
// or fails with the old file as it was: the new bytes are written beside the old file,
// made to reach the disk, and only then renamed over it in one step. A full disk or a
// file size limit therefore fails the save instead of cutting the file. A save ended at
// any moment (the program killed, the machine stopped) leaves the old file or the new one,
// and nothing beside it that a later save of that file does not take away. The one
// exception is the rewrite in place that a caller may allow where the folder takes no new
// file (InPlace below): it promises less, and says what.
//
// The file the user chose may be a symbolic link to the file meant (a share, a synced
// folder): a save writes that file, never over the link, and keeps what the user set on
// it: its mode bits exactly, its group where the user may set it, and its access ACL. A
// new file gets the usual permissions. Where the file system takes no mode, group or ACL
// (a FUSE share), the file has what that file system gives every file; files the program
// keeps private fail instead. What stands at the path and is not a regular file (a
// folder, a device, a FIFO) is never replaced, nor is a file the user may not write: the
// save fails and leaves it.

#include <sys/stat.h>
#include <sys/types.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace platform {

// The file a save to `path` replaces or makes: where the symbolic links standing at
// `path` lead (a link to a missing file leads to the place it names), else `path` itself.
// None for a chain of links that does not end.
std::optional<QByteArray> saveTarget(const QByteArray& path);

// What a save gives the new file of the old one's.
enum class SaveBits {
  // Mode, group and access ACL as the old file had them; a new file gets 0666 less the
  // umask.
  Kept,
  // For files that hold a password: the old file's read and write bits for its owner and
  // nothing for anyone else (no ACL either); a new file gets 0600.
  OwnerOnly,
};

// A file written beside the file a save replaces and renamed over it in one step once it
// is whole: at every moment the old file or the new one stands there, never a part. It is
// made at once, empty, for the owner alone when it replaces a file (the writer opens it
// again by its path, for writers that only take a path). Where the file system has them
// it is a file without a name until it is whole; elsewhere a hidden file beside the
// target under a name tied to the target's, marked by a lock on no byte that is written
// (so that a share whose locks are mandatory still takes the writes) for as long as the
// save lives, which a later save of the same target removes once no live save marks it.
// Where the rename fails and the old file is not known to stand (a share that replaces in
// two steps and lost its connection between them), the written file stays, the only copy
// of the content, under a visible name of its own beside the target ("list (新内容).txt")
// that the program never removes; where even that rename fails, it stays under its hidden
// name, which a record in the user's state folder keeps from every later sweep. A written
// file that lost its name meanwhile (another client's sweep, a user) is copied through its
// descriptor to a file kept the same way; where it was closed by then, nothing is kept, and
// keptPath() names no file. A share
// that renames or removes no open file (EBUSY) gets the rename or the removal again once
// the written file is closed.
class FileBeside {
 public:
  explicit FileBeside(const QString& target, SaveBits bits = SaveBits::Kept);
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // Where to write; empty when no file could be made there (the folder the links lead to
  // is missing or not writable, the links loop, the target is no regular file or one the
  // user may not write).
  const QString& path() const { return path_; }
  // True when no file could be made only because the folder takes no new file.
  bool folderTakesNoFile() const { return folderTakesNoFile_; }
  // Puts the written file in the target's place once its bytes are on the disk, with the
  // old file's bits; a new file keeps the usual permissions it was made with. False, with
  // the old file left as it was, when any step fails; or with the old file gone and the
  // written one kept beside its place (keptPath()), when the rename failed and the old
  // file could not be seen to stand.
  bool replace();
  // Where the content of a failed save stays for the user to find, as the bytes the path
  // has on the disk; empty unless this save kept it.
  const QByteArray& keptPath() const { return kept_; }

 private:
  bool makeUnnamed(mode_t mode);
  bool makeNamed(mode_t mode);
  bool nameUnnamed();
  enum class Old { Stands, Gone, Unknown };
  Old oldAfterFailedRename(bool replaced, const struct stat& old) const;
  bool renameIntoPlace();
  void closeWritten();
  template <class Step>
  bool againClosedIfBusy(Step step);
  void keep();
  bool keepWritten(const QByteArray& folder);
  bool takeKeptName(const QByteArray& folder);
  enum class Moved { Yes, Taken, No };
  Moved moveWrittenTo(const QByteArray& name);
  bool writtenNamed() const;
  bool copyWritten();

  int folder_ = -1;   // the folder of the file replaced
  int fd_ = -1;       // the file written, marked while this lives (see save_target.cpp)
  dev_t closedDev_ = 0;  // the written file's identity once fd_ is closed
  ino_t closedIno_ = 0;
  QByteArray at_;     // the replaced file's path, links followed
  QByteArray name_;   // the replaced file's name in the folder
  QByteArray suffix_; // the extension the written file's name ends in
  QByteArray temp_;   // the name the written file has in the folder until it takes the place
  QString path_;
  SaveBits bits_;
  bool folderTakesNoFile_ = false;
  QByteArray kept_;   // where the written file stays when it could not take the place
};

// Whether a save may rewrite the file itself where its folder takes no new file.
enum class InPlace {
  Never,
  // Where the folder takes no new file (a folder shared read-only) but the file itself
  // may be written, the file is rewritten in place. That rewrite is no single step: it
  // promises only that a lack of room or a size limit fails it before a byte of the old
  // file changes (a failed write of the bytes past the old end cuts the file back to its
  // old length). A write that fails after that, or an end in the middle of it, may leave
  // the file holding part of each.
  WhereFolderTakesNoFile,
};

// The one way the program writes a file it replaces: bytes go to a FileBeside through
// `device()` or `write()`, and `commit()` puts them in place only when every byte was
// written. Destroyed uncommitted, it leaves the old file and nothing beside it.
class SaveFile {
 public:
  explicit SaveFile(const QString& path, SaveBits bits = SaveBits::Kept,
                    InPlace inPlace = InPlace::Never);
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // False when nothing can be written: the links loop, the target is no regular file or
  // one the user may not write, the folder is missing or takes no new file.
  bool isOpen() const { return device_ != nullptr; }
  // For writers that stream into a device (a zip package). Only while isOpen().
  QIODevice& device() { return *device_; }
  // False once any write failed; the save then fails at commit().
  bool write(const QByteArray& bytes);
  bool commit();
  // As FileBeside::keptPath().
  const QByteArray& keptPath() const { return beside_.keptPath(); }

 private:
  bool commitInPlace();

  FileBeside beside_;
  QFile file_;
  QBuffer inPlace_;       // the bytes of an in-place rewrite, until commit
  int inPlaceFd_ = -1;    // the file rewritten in place
  QIODevice* device_ = nullptr;
  bool failed_ = false;
};

// Saves `bytes` as the whole of the file at `path` through a SaveFile with `bits`; `kept`,
// where given, names the file a failed save kept them in (SaveFile::keptPath).
bool saveBytes(const QString& path, const QByteArray& bytes, SaveBits bits = SaveBits::Kept,
               QByteArray* kept = nullptr);

// The newest copy that a failed save kept of the file a save to `path` replaces, as the
// bytes its path has on the disk; empty where there is none. Writers that change a few keys
// of a file start from it while the file itself is missing, so that the keys it holds are
// not lost.
QByteArray keptCopyOf(const QByteArray& path);

// Opens the regular file at `path` to read as openRegularFile does, or where nothing stands
// there the newest copy a failed save of it kept.
bool openOrKeptCopy(const QByteArray& path, QFile& file);

// What a failed save of `path` tells the user: "保存失败：" + path, and where the save kept
// the new content (`kept`, its keptPath()), a second line naming that file, its path shown
// as file names are (fileNameText).
QString saveFailedText(const QString& path, const QByteArray& kept);

// A failed save's box text of its own: `text`, and where the save kept the new content
// (`kept`, its keptPath()), the same second line as saveFailedText's; `text` alone where
// nothing was kept.
QString withKeptLine(const QString& text, const QByteArray& kept);

}  // namespace platform
