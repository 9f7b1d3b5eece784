#include "platform/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/save_target.h"
#include "platform/services.h"

namespace platform {

WriteLock::WriteLock(const QString& file, qint64 limitMs) {
  // Beside the file the save writes, whatever links lead there: two copies that reach it
  // by different paths take the same lock. Where the links loop the save fails anyway.
  const std::optional<QByteArray> target = saveTarget(QFile::encodeName(file));
  if (!target) return;
  // What no save may replace (a device, a FIFO, a folder) gets no lock file beside it.
  struct stat st;
  if (::stat(target->constData(), &st) == 0 && !S_ISREG(st.st_mode)) return;
  const QByteArray path = *target + ".lock";
  // Never through a link (a dangling one would make its target); anything but a regular
  // file (a FIFO, a device, a folder) is no lock of ours.
  fd_ = openRegularAt(AT_FDCWD, path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  bool readOnly = false;
  if (fd_ < 0 && errno != EINVAL) {
    // Another user's lock in a folder both write to: flock needs no write access, and
    // their running copy may hold it.
    fd_ = openRegularAt(AT_FDCWD, path.constData(), O_RDONLY | O_NOFOLLOW);
    // None there and none can be made: unlocked. One there that cannot be opened may be
    // held all the same, so the write must not go over it.
    if (fd_ < 0) acquired_ = errno == ENOENT || errno == ENOTDIR;
    readOnly = true;
  }
  if (fd_ < 0) return;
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
