#include "standins.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace harness {
namespace {

std::atomic<int> failWith[int(Call::Count)];
std::atomic<int> pauseOn{-1};
std::atomic<int> share{-1};
std::atomic<int> droppedRenames{0};
std::atomic<int> syncedFolders{0};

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

bool on(Share s) { return share.load() == int(s); }

// Whether another open of the regular file open at `fd` holds a lock that an SMB server
// enforces on the content: a flock, or a byte-range lock on any of the first TiB.
bool lockedElsewhere(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::syscall(SYS_flock, fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  (void)::syscall(SYS_flock, fd, LOCK_UN);
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = off_t(1) << 40;
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// A descriptor just opened, as the share gives it: on SMB, none for a file another holds.
int opened(int fd) {
  if (fd < 0 || !on(Share::Smb) || !lockedElsewhere(fd)) return fd;
  ::close(fd);
  errno = EACCES;
  return -1;
}

FILE* opened(FILE* file) {
  if (!file || !on(Share::Smb) || !lockedElsewhere(::fileno(file))) return file;
  ::fclose(file);
  errno = EACCES;
  return nullptr;
}

mode_t modeArgument(int flags, va_list args) {
  return flags & (O_CREAT | __O_TMPFILE) ? va_arg(args, mode_t) : 0;
}

int openAt(int dir, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    if (share.load() >= 0) {
      errno = EOPNOTSUPP;
      return -1;
    }
    if (standIn(Call::TmpFile)) return -1;
  }
  return opened(int(::syscall(SYS_openat, dir, path, flags, mode)));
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

OnShare::OnShare(Share s, int dropped) {
  droppedRenames = dropped;
  share = int(s);
}

OnShare::~OnShare() {
  share = -1;
  droppedRenames = 0;
}

int folderSyncs() { return syncedFolders.load(); }

}  // namespace harness

using harness::Call;
using harness::standIn;

// The kernel's calls themselves, as the C library would make them.
extern "C" {

int fsync(int fd) {
  if (standIn(Call::Fsync)) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) ++harness::syncedFolders;
  return int(::syscall(SYS_fsync, fd));
}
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
  if (standIn(Call::Rename)) return -1;
  if (harness::on(harness::Share::TwoStepRename)) {
    struct stat st;
    const bool over = ::fstatat(newdir, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const int left = harness::droppedRenames.load();
    if (left < 0 || (over && left > 0)) {
      if (left > 0) harness::droppedRenames = left - 1;
      if (over) (void)::unlinkat(newdir, newpath, 0);
      errno = EIO;
      return -1;
    }
  }
  return int(::syscall(SYS_renameat2, olddir, oldpath, newdir, newpath, 0));
}
int flock(int fd, int operation) {
  if (harness::on(harness::Share::Nfs) && (operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return int(::syscall(SYS_flock, fd, operation));
}
int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = harness::modeArgument(flags, args);
  va_end(args);
  return harness::openAt(dir, path, flags, mode);
}
int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = harness::modeArgument(flags, args);
  va_end(args);
  return harness::openAt(AT_FDCWD, path, flags, mode);
}
// The same calls under their names for large files, which the C library keeps apart.
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
FILE* fopen(const char* path, const char* how) {
  static const auto real = reinterpret_cast<FILE* (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "fopen"));
  return harness::opened(real(path, how));
}
FILE* fopen64(const char* path, const char* how) {
  static const auto real = reinterpret_cast<FILE* (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "fopen64"));
  return harness::opened(real(path, how));
}

}  // extern "C"
