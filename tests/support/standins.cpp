#include "standins.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace harness {
namespace {

std::atomic<int> failWith[int(Call::Count)];
std::atomic<int> pauseOn{-1};

// -1 with errno set when the call is to fail; 0 when it goes on to the kernel.
int standIn(Call call) {
  if (pauseOn.load() == int(call)) {
    static const char kPaused[] = "paused\n";
    (void)!::write(STDOUT_FILENO, kPaused, sizeof kPaused - 1);
    for (;;) ::pause();
  }
  if (const int error = failWith[int(call)].load()) {
    errno = error;
    return -1;
  }
  return 0;
}

}  // namespace

Failing::Failing(std::initializer_list<Call> calls, int error) {
  for (const Call c : calls) {
    failWith[int(c)] = error;
    calls_ |= 1u << int(c);
  }
}

Failing::~Failing() {
  for (int c = 0; c < int(Call::Count); ++c)
    if (calls_ & (1u << c)) failWith[c] = 0;
}

void pauseAt(Call call) { pauseOn = int(call); }

}  // namespace harness

using harness::Call;
using harness::standIn;

// The kernel's calls themselves, as the C library would make them.
extern "C" {

int fsync(int fd) { return standIn(Call::Fsync) ? -1 : int(::syscall(SYS_fsync, fd)); }
int fdatasync(int fd) { return standIn(Call::Fsync) ? -1 : int(::syscall(SYS_fdatasync, fd)); }
int fchmod(int fd, mode_t mode) { return standIn(Call::Fchmod) ? -1 : int(::syscall(SYS_fchmod, fd, mode)); }
int fchown(int fd, uid_t owner, gid_t group) {
  return standIn(Call::Fchown) ? -1 : int(::syscall(SYS_fchown, fd, owner, group));
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return standIn(Call::Fsetxattr) ? -1 : int(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}
int fallocate(int fd, int mode, off_t offset, off_t len) {
  return standIn(Call::Fallocate) ? -1 : int(::syscall(SYS_fallocate, fd, mode, offset, len));
}
int renameat(int olddir, const char* oldpath, int newdir, const char* newpath) {
  return standIn(Call::Rename) ? -1 : int(::syscall(SYS_renameat2, olddir, oldpath, newdir, newpath, 0));
}
int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && standIn(Call::TmpFile)) return -1;
  return int(::syscall(SYS_openat, dir, path, flags, mode));
}

}  // extern "C"
