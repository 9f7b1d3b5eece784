#pragma once
// Stand-ins for the system calls through which a file system or a disk refuses what the
// program asks, which no test can make them refuse for real: while a Failing lives, the
// program's calls of those functions in this process fail with the error given. A call
// can also be made the place where the process stops (pauseAt), so that a test can kill a
// child process at exactly that moment of a save. While an OnShare lives, the calls behave
// as on a network share whose file system differs from a local disk's in what a save meets.

#include <errno.h>
#include <sys/types.h>

#include <QString>
#include <initializer_list>
#include <optional>

namespace harness {

enum class Call {
  Fsync,      // fsync and fdatasync
  Fchmod,
  Fchown,
  Fsetxattr,
  Fallocate,
  TmpFile,    // openat with O_TMPFILE: a file system without files that have no name
  Rename,     // renameat
  Faccessat,  // faccessat: whether the user may write a file
  Count
};

class Failing {
 public:
  Failing(std::initializer_list<Call> calls, int error);
  ~Failing();
  Failing(const Failing&) = delete;
  Failing& operator=(const Failing&) = delete;

 private:
  unsigned calls_ = 0;  // one bit a Call
};

// From now on, the first call of `call` writes "paused" and a line break to standard
// output and waits there until the process is killed. For a child process only.
void pauseAt(Call call);

// Network shares, none of which has files without a name.
enum class Share {
  // Nothing else differs: the save writes a file with a name beside its target.
  Named,
  // An SMB (CIFS) mount: a lock taken with flock, or one on the bytes a file's content
  // takes (its first TiB), is mandatory; I/O through any other descriptor of the file
  // fails. Stood in for by refusing, with EACCES, every open of such a file but the
  // lock's own: a writer's stdio calls cannot be reached one by one.
  Smb,
  // An NFS mount: flock is a byte-range lock, and an exclusive one needs a descriptor
  // open for writing (EBADF otherwise). A save there takes the same path as on Named: its
  // mark is a byte-range lock, held through a descriptor open for writing and tested with
  // a read lock. What this still guards: the settings' lock file (WriteLock), whose flock
  // through a file it could open only to read fails so and must not pass for unlocked,
  // and any save that came to mark or test its file with flock.
  Nfs,
  // A GVfs share over SMB: its client replaces a file by deleting it and then renaming
  // onto its name; the connection drops between the two for the first `droppedRenames`
  // renames onto an existing file, which fail with EIO once the file is deleted. With -1
  // every such rename fails so, and so does every later rename onto a name it removed; a
  // rename to another free name still lands. With -2 the connection is lost for good:
  // every rename fails so, one onto an existing file after removing it; renames in the
  // user's state folder (the local disk) land as ever. The client knows no RENAME_NOREPLACE
  // (EINVAL) and makes no hard links (EPERM).
  TwoStepRename,
  // A share whose client answers a look at a name from its cache: a rename onto an
  // existing file removes that file and then fails with EEXIST (the connection lost in
  // between), and so does every rename onto a name so removed while the share lives. A look
  // at such a name (fstatat, stat, lstat) still shows the removed file's attributes; an
  // open finds nothing (ENOENT).
  CachedLook,
  // A FUSE client of SMB shares (smbnetfs): it refuses with EBUSY to rename or remove a
  // file that is open anywhere in the process, and its rename over an existing name
  // removes that name first.
  BusyOpen,
};

class OnShare {
 public:
  explicit OnShare(Share share, int droppedRenames = 0);
  ~OnShare();
  OnShare(const OnShare&) = delete;
  OnShare& operator=(const OnShare&) = delete;
};

// While one lives, every save fails in one of the two ways a user meets: with the old
// file standing (the disk cannot sync the new one), or, where `keeps`, on a share that
// removed the old file before the rename failed, so that the save keeps its content beside
// the target under the visible name.
class FailingSave {
 public:
  explicit FailingSave(bool keeps) {
    if (keeps)
      share_.emplace(Share::CachedLook);
    else
      noSync_.emplace(std::initializer_list<Call>{Call::Fsync}, EIO);
  }

 private:
  std::optional<Failing> noSync_;
  std::optional<OnShare> share_;
};

// While one lives, fstat reports the file now at `path` as owned by `owner`.
class OwnedBy {
 public:
  OwnedBy(const QString& path, uid_t owner);
  ~OwnedBy();
  OwnedBy(const OwnedBy&) = delete;
  OwnedBy& operator=(const OwnedBy&) = delete;
};

// While one lives, a rename of a file that a save wrote beside its target (a name that
// begins with ".saveas-") finds that name removed just before it, as by another client's
// sweep, which cannot see the save's mark, or by a user: it fails with ENOENT. Only one
// rename loses its name: the first such one after `after` others.
class NameTaken {
 public:
  explicit NameTaken(int after = 0);
  ~NameTaken();
  NameTaken(const NameTaken&) = delete;
  NameTaken& operator=(const NameTaken&) = delete;
};

// How many times this process has synced a folder (fsync of a descriptor of a folder).
int folderSyncs();

}  // namespace harness
