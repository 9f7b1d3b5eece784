#include "standins.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace harness {
namespace {

std::atomic<int> failWith[int(Call::Count)];
std::atomic<int> pauseOn{-1};
std::atomic<int> share{-1};
std::atomic<int> droppedRenames{0};
std::atomic<int> syncedFolders{0};
// How many renames of a save's file NameTaken lets go before the one whose name it takes;
// -1: none.
std::atomic<int> takeNameAfter{-1};

// The file OwnedBy names, and the owner fstat gives it.
std::atomic<dev_t> ownedDev{0};
std::atomic<ino_t> ownedIno{0};
std::atomic<uid_t> ownedBy{0};

// The kernel's look at a name, past the stand-ins.
int look(int dir, const char* path, struct stat* st, int flags) {
  return int(::syscall(SYS_newfstatat, dir, path, st, flags));
}

// A name a CachedLook share removed in a failed rename, and what a look at it still shows.
struct Ghost {
  dev_t dev;
  ino_t ino;  // the folder
  std::string name;
  struct stat st;
};
std::mutex ghostLock;
std::vector<Ghost> ghosts;

// The folder `path` (relative to `dir`) lies in, and its last part.
bool placeOf(int dir, const char* path, dev_t* dev, ino_t* ino, std::string* name) {
  const char* slash = std::strrchr(path, '/');
  struct stat folder;
  if (!slash) {
    if (look(dir, ".", &folder, 0) != 0) return false;
    *name = path;
  } else {
    const std::string up = slash == path ? std::string("/") : std::string(path, slash);
    if (look(dir, up.c_str(), &folder, 0) != 0) return false;
    *name = slash + 1;
  }
  *dev = folder.st_dev;
  *ino = folder.st_ino;
  return true;
}

// The ghost at `path`; null when there is none.
const Ghost* ghostAt(int dir, const char* path) {
  dev_t dev;
  ino_t ino;
  std::string name;
  if (!placeOf(dir, path, &dev, &ino, &name)) return nullptr;
  for (const Ghost& g : ghosts)
    if (g.dev == dev && g.ino == ino && g.name == name) return &g;
  return nullptr;
}

// Whether the file at `path` is open through any descriptor of this process.
bool openHere(int dir, const char* path) {
  struct stat st, other;
  if (look(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return false;
  bool open = false;
  while (const dirent* e = ::readdir(fds)) {
    const int fd = std::atoi(e->d_name);
    if (e->d_name[0] == '.' || fd == ::dirfd(fds)) continue;
    if (::syscall(SYS_fstat, fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) open = true;
  }
  ::closedir(fds);
  return open;
}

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

// Removes the name of the save's file at `path` where NameTaken says this rename loses it.
void takeNameBefore(int dir, const char* path) {
  if (takeNameAfter.load() < 0) return;
  const char* slash = std::strrchr(path, '/');
  if (std::strncmp(slash ? slash + 1 : path, ".saveas-", 8) != 0) return;
  if (takeNameAfter.fetch_sub(1) == 0) (void)::syscall(SYS_unlinkat, dir, path, 0);
}

// Whether a rename to `path` in `dir` lies in the user's state folder, on the local disk,
// while the share's connection is lost for good (droppedRenames -2): no rename on the share.
bool inStateWhileLost(int dir, const char* path) {
  if (droppedRenames.load() != -2) return false;
  char at[PATH_MAX], state[PATH_MAX];
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string s = xdg && *xdg ? std::string(xdg) : std::string(home ? home : "/") + "/.local/state";
  if (!::realpath(s.c_str(), state)) return false;
  std::string full;
  if (path[0] != '/') {
    const std::string fd = dir == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(dir);
    const ssize_t n = ::readlink(fd.c_str(), at, sizeof at - 1);
    if (n <= 0) return false;
    full.assign(at, size_t(n));
    full += '/';
  }
  full += path;
  const std::string inside = std::string(state) + '/';
  return full.compare(0, inside.size(), inside) == 0;
}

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
  const std::lock_guard guard(ghostLock);
  ghosts.clear();
}

OwnedBy::OwnedBy(const QString& path, uid_t owner) {
  struct stat st;
  if (look(AT_FDCWD, QFile::encodeName(path).constData(), &st, 0) != 0) return;
  ownedBy = owner;
  ownedIno = st.st_ino;
  ownedDev = st.st_dev;
}

OwnedBy::~OwnedBy() {
  ownedDev = 0;
  ownedIno = 0;
}

NameTaken::NameTaken(int after) { takeNameAfter = after; }

NameTaken::~NameTaken() { takeNameAfter = -1; }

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
  harness::takeNameBefore(olddir, oldpath);
  if (harness::on(harness::Share::CachedLook)) {
    struct stat st;
    const std::lock_guard guard(harness::ghostLock);
    if (harness::look(newdir, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      harness::Ghost g{0, 0, {}, st};
      if (harness::placeOf(newdir, newpath, &g.dev, &g.ino, &g.name)) harness::ghosts.push_back(g);
      (void)::syscall(SYS_unlinkat, newdir, newpath, 0);
      errno = EEXIST;
      return -1;
    }
    if (harness::ghostAt(newdir, newpath)) {
      errno = EEXIST;
      return -1;
    }
  }
  if (harness::on(harness::Share::BusyOpen)) {
    struct stat st;
    if (harness::look(newdir, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (harness::openHere(newdir, newpath)) {
        errno = EBUSY;
        return -1;
      }
      (void)::syscall(SYS_unlinkat, newdir, newpath, 0);
    }
    if (harness::openHere(olddir, oldpath)) {
      errno = EBUSY;
      return -1;
    }
  }
  if (harness::on(harness::Share::TwoStepRename) && !harness::inStateWhileLost(newdir, newpath)) {
    struct stat st;
    const bool over = ::fstatat(newdir, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const int left = harness::droppedRenames.load();
    harness::Ghost at{0, 0, {}, {}};
    const bool placed = harness::placeOf(newdir, newpath, &at.dev, &at.ino, &at.name);
    const std::lock_guard guard(harness::ghostLock);
    if ((over && left != 0) || (placed && left < 0 && harness::ghostAt(newdir, newpath)) || left == -2) {
      if (left > 0) harness::droppedRenames = left - 1;
      // With the connection lost for good, the name the share removed stays out of reach.
      if (over && left < 0 && placed) harness::ghosts.push_back(at);
      if (over) (void)::unlinkat(newdir, newpath, 0);
      errno = EIO;
      return -1;
    }
  }
  return int(::syscall(SYS_renameat2, olddir, oldpath, newdir, newpath, 0));
}
int rename(const char* oldpath, const char* newpath) { return renameat(AT_FDCWD, oldpath, AT_FDCWD, newpath); }
// GVfs's FUSE client renames with no flags and makes no hard links.
int renameat2(int olddir, const char* oldpath, int newdir, const char* newpath, unsigned flags) {
  if (flags == 0) return renameat(olddir, oldpath, newdir, newpath);
  if (harness::on(harness::Share::TwoStepRename)) {
    errno = EINVAL;
    return -1;
  }
  return int(::syscall(SYS_renameat2, olddir, oldpath, newdir, newpath, flags));
}
int linkat(int olddir, const char* oldpath, int newdir, const char* newpath, int flags) {
  if (harness::on(harness::Share::TwoStepRename)) {
    errno = EPERM;
    return -1;
  }
  return int(::syscall(SYS_linkat, olddir, oldpath, newdir, newpath, flags));
}
int unlinkat(int dir, const char* path, int flags) {
  if (harness::on(harness::Share::BusyOpen) && !(flags & AT_REMOVEDIR) && harness::openHere(dir, path)) {
    errno = EBUSY;
    return -1;
  }
  return int(::syscall(SYS_unlinkat, dir, path, flags));
}
int unlink(const char* path) { return unlinkat(AT_FDCWD, path, 0); }
int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if (harness::look(dir, path, st, flags) == 0) return 0;
  if (errno != ENOENT || !harness::on(harness::Share::CachedLook)) return -1;
  const std::lock_guard guard(harness::ghostLock);
  const harness::Ghost* g = harness::ghostAt(dir, path);
  if (!g) {
    errno = ENOENT;
    return -1;
  }
  *st = g->st;
  return 0;
}
int fstatat64(int dir, const char* path, struct stat64* st, int flags) __attribute__((alias("fstatat")));
int stat(const char* path, struct stat* st) { return fstatat(AT_FDCWD, path, st, 0); }
int stat64(const char* path, struct stat64* st) __attribute__((alias("stat")));
int lstat(const char* path, struct stat* st) { return fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW); }
int lstat64(const char* path, struct stat64* st) __attribute__((alias("lstat")));
int fstat(int fd, struct stat* st) {
  if (::syscall(SYS_fstat, fd, st) != 0) return -1;
  if (harness::ownedDev.load() != 0 && st->st_dev == harness::ownedDev.load() &&
      st->st_ino == harness::ownedIno.load())
    st->st_uid = harness::ownedBy.load();
  return 0;
}
int fstat64(int fd, struct stat64* st) __attribute__((alias("fstat")));
// Every share is a FUSE or network file system, none the local disk's.
int fstatfs(int fd, struct statfs* fs) {
  if (::syscall(SYS_fstatfs, fd, fs) != 0) return -1;
  if (harness::share.load() >= 0) fs->f_type = 0x65735546;  // FUSE
  return 0;
}
int fstatfs64(int fd, struct statfs64* fs) __attribute__((alias("fstatfs")));
int faccessat(int dir, const char* path, int mode, int flags) {
  static const auto real = reinterpret_cast<int (*)(int, const char*, int, int)>(::dlsym(RTLD_NEXT, "faccessat"));
  return standIn(Call::Faccessat) ? -1 : real(dir, path, mode, flags);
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
