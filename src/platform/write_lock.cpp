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
  fd_ = ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    acquired_ = true;
    return;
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
      acquired_ = true;  // a file system without locks: as unlocked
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
