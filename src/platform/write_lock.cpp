#include "platform/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/services.h"

namespace platform {

WriteLock::WriteLock(const QString& file, qint64 limitMs) {
  const QByteArray path = QFile::encodeName(file + QStringLiteral(".lock"));
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  bool readOnly = false;
  if (fd_ < 0) {
    // Another user's lock in a folder both write to: flock needs no write access, and
    // their running copy may hold it.
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      // None there and none can be made: unlocked. One there that cannot be opened may be
      // held all the same, so the write must not go over it.
      acquired_ = errno == ENOENT || errno == ENOTDIR;
      return;
    }
    readOnly = true;
  }
  // Asked without blocking: a lock that a hung or stopped process keeps would otherwise
  // freeze the program for good.
  static constexpr qint64 kPollMs = 20;
  Clock& clock = Services::clock();
  const qint64 start = clock.ticks();
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      acquired_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      // A file system without locks: as unlocked. But where an exclusive lock needs a
      // file open for writing (NFS), a lock file opened to read tells nothing.
      acquired_ = !(readOnly && errno == EBADF);
      return;
    }
    const qint64 passed = clock.ticks() - start;
    if (passed >= limitMs) return;
    clock.wait(std::min(kPollMs, limitMs - passed));
  }
}

WriteLock::~WriteLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
