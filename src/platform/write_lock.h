#pragma once
// The lock two running copies of the program take before rewriting a file both may
// write (the settings file, the password files): held from the read to the rename, so
// neither writes back a file without the other's change. It is an exclusive lock on
// FILE.lock beside the file the save writes (where the links at the path lead): one on
// the file itself would be lost when the new file is renamed into place. The lock file
// is never followed as a link nor waited on as a FIFO: only a regular file locks.

#include <QString>

namespace platform {

// The longest a write waits for another process to let go of the lock.
inline constexpr qint64 kWriteLockLimitMs = 10000;

class WriteLock {
 public:
  // Takes the lock, waiting on the program's clock while another process holds it, for
  // at most `limitMs`. A lock file this user may only read is locked as well (another
  // user's, in a folder both write to); one there that cannot be opened at all is not
  // acquired. Only where there is none and none can be made does the write go on
  // unlocked, as it would fail or succeed without it.
  explicit WriteLock(const QString& file, qint64 limitMs = kWriteLockLimitMs);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // False when another process held the lock the whole time: the write must not go on,
  // and fails with nothing changed.
  bool acquired() const { return acquired_; }

 private:
  int fd_ = -1;
  bool acquired_ = false;
};

}  // namespace platform
