#pragma once
// Another process that holds the WriteLock of a file (its FILE.lock) until released, as a
// second running copy of the program in the middle of its write would. No sleeping: the
// child waits on a pipe, and releasing waits for its end.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace harness {

class LockHolder {
 public:
  explicit LockHolder(const QString& file) {
    const QByteArray lock = QFile::encodeName(file + QStringLiteral(".lock"));
    int ready[2], go[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(go, O_CLOEXEC) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe after fork in a process with threads.
      ::close(ready[0]);
      ::close(go[1]);
      int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
      if (fd < 0) fd = ::open(lock.constData(), O_RDONLY);  // a lock file it may only read
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      char c;
      while (::read(go[0], &c, 1) < 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char ok = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
    go_ = go[1];
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // The child lets go of the lock; it has ended when this returns.
  void release() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    holding_ = false;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool holding_ = false;
};

}  // namespace harness
