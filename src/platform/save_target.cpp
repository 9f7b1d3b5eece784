#include "platform/save_target.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>

namespace platform {

namespace {

// The access ACL as the kernel keeps it; copied whole, as `cp -p` does through libacl.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// Refused unless the user belongs to the group (or is root): the new file then keeps the
// user's own group, as any file the user makes.
void takeGroup(int fd, gid_t group) {
  struct stat now;
  if (::fstat(fd, &now) == 0 && now.st_gid != group) (void)::fchown(fd, uid_t(-1), group);
}

std::optional<QByteArray> accessAcl(const QByteArray& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::lgetxattr(path.constData(), kAccessAcl, nullptr, 0);
    if (size <= 0) return std::nullopt;
    QByteArray acl(size, '\0');
    const ssize_t got = ::lgetxattr(path.constData(), kAccessAcl, acl.data(), size_t(acl.size()));
    if (got >= 0) return acl.left(got);
    if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
  }
  return std::nullopt;
}

// Gives the file open at `fd` what the user set on the file `old` at `oldPath`. The group
// goes first (a change of group drops the set-id bits), then the ACL, then the mode: the
// mode's group bits are the ACL's mask, so where the ACL cannot be set the group still
// gets no more than the mask gave it.
bool takeBits(int fd, const struct stat& old, const QByteArray& oldPath, SaveBits bits) {
  takeGroup(fd, old.st_gid);
  const std::optional<QByteArray> acl =
      bits == SaveBits::Kept ? accessAcl(oldPath) : std::optional<QByteArray>();
  // One the folder's default ACL gave the new file goes, so that it has what the old had.
  if (!acl || ::fsetxattr(fd, kAccessAcl, acl->constData(), size_t(acl->size()), 0) != 0)
    (void)::fremovexattr(fd, kAccessAcl);
  const mode_t mode = bits == SaveBits::Kept ? old.st_mode & 07777 : old.st_mode & 0600;
  return ::fchmod(fd, mode) == 0;
}

bool writeAllAt(int fd, const char* data, size_t size) {
  off_t at = 0;
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
    at += n;
  }
  return true;
}

}  // namespace

std::optional<QByteArray> saveTarget(const QByteArray& path) {
  QByteArray at = path;
  // As many links as the kernel follows in one path.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(at.constData(), to, sizeof to);
    if (n <= 0 || size_t(n) >= sizeof to) return std::nullopt;
    const QByteArray next(to, n);
    const qsizetype slash = at.lastIndexOf('/');
    at = next.startsWith('/') || slash < 0 ? next : at.left(slash + 1) + next;
  }
  return std::nullopt;
}

FileBeside::FileBeside(const QString& target, SaveBits bits) : bits_(bits) {
  const std::optional<QByteArray> to = saveTarget(QFile::encodeName(target));
  if (!to) {
    error_ = ELOOP;
    return;
  }
  if (to->isEmpty() || to->endsWith('/')) {
    error_ = EISDIR;
    return;
  }
  const qsizetype slash = to->lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : to->left(slash);
  name_ = to->mid(slash + 1);
  // The folder is held open and named through it, so the path the writer gets is plain
  // ASCII whatever bytes the folder's name has, and the rename lands where the file was
  // made even if the folder is renamed meanwhile.
  folder_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    error_ = errno;
    return;
  }
  struct stat old;
  const bool replaces = ::fstatat(folder_, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // A folder, a device or a FIFO is nothing a save may put a file in place of (a link to
  // /dev/null would replace the system's /dev/null).
  if (replaces && !S_ISREG(old.st_mode)) {
    error_ = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return;
  }
  // The writer may go by the extension; one of plain letters and digits only, so that the
  // name stays ASCII.
  const qsizetype dot = name_.lastIndexOf('.');
  QByteArray suffix = dot > 0 ? name_.mid(dot) : QByteArray();
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (!std::all_of(suffix.begin() + (suffix.isEmpty() ? 0 : 1), suffix.end(), plain)) suffix.clear();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray temp(".saveas-");
    for (int i = 0; i < 8; ++i) temp += kLetters[QRandomGenerator::global()->bounded(36)];
    temp += suffix;
    // Until the old file's bits are taken over, only the owner may open what is being
    // written; a new file is made with the usual permissions straight away.
    const int fd = ::openat(folder_, temp.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            replaces || bits == SaveBits::OwnerOnly ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error_ = errno;
      return;
    }
    ::close(fd);
    temp_ = temp;
    path_ = QStringLiteral("/proc/self/fd/%1/").arg(folder_) + QString::fromLatin1(temp);
    return;
  }
  error_ = EEXIST;
}

FileBeside::~FileBeside() {
  if (!temp_.isEmpty()) ::unlinkat(folder_, temp_.constData(), 0);
  if (folder_ >= 0) ::close(folder_);
}

bool FileBeside::replace() {
  if (temp_.isEmpty()) return false;
  {
    // Opened again: the writer may have put a rewritten file under the name since.
    const int fd = ::openat(folder_, temp_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // Written back now, so that a disk that cannot take the bytes fails the save here, and
    // the file put in place is whole even if the machine stops right after.
    bool ok = ::fsync(fd) == 0;
    struct stat old;
    if (ok && ::fstatat(folder_, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
      const QByteArray oldPath = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder_) + '/' + name_;
      ok = S_ISREG(old.st_mode) && takeBits(fd, old, oldPath, bits_);
    } else if (ok && errno != ENOENT) {
      ok = false;
    }
    ::close(fd);
    if (!ok) return false;
  }
  // One rename, which replaces whatever stands there: at every moment the target is the
  // old file or the new one, never missing.
  if (::renameat(folder_, temp_.constData(), folder_, name_.constData()) != 0) return false;
  temp_.clear();
  path_.clear();
  return true;
}

SaveFile::SaveFile(const QString& path, SaveBits bits, bool inPlaceFallback)
    : beside_(path, bits) {
  if (!beside_.path().isEmpty()) {
    file_.setFileName(beside_.path());
    if (file_.open(QIODevice::WriteOnly)) device_ = &file_;
    return;
  }
  if (!inPlaceFallback || beside_.error() != EACCES) return;
  const std::optional<QByteArray> target = saveTarget(QFile::encodeName(path));
  if (!target) return;
  // Not blocking and not through a link: only a regular file is rewritten.
  const int fd = ::open(target->constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !inPlace_.open(QIODevice::WriteOnly)) {
    ::close(fd);
    return;
  }
  inPlaceFd_ = fd;
  device_ = &inPlace_;
}

SaveFile::~SaveFile() {
  if (file_.isOpen()) file_.close();
  if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
}

bool SaveFile::write(const QByteArray& bytes) {
  if (!device_ || device_->write(bytes) != bytes.size()) failed_ = true;
  return !failed_;
}

bool SaveFile::commit() {
  if (!device_ || failed_) return false;
  if (inPlaceFd_ >= 0) return commitInPlace();
  // Qt's buffer goes to the file now: a write that fails here (a full disk, a file size
  // limit) fails the save before the old file is touched.
  if (!file_.flush() || file_.error() != QFileDevice::NoError) return false;
  file_.close();
  if (file_.error() != QFileDevice::NoError) return false;
  return beside_.replace();
}

bool SaveFile::commitInPlace() {
  const QByteArray& bytes = inPlace_.data();
  const off_t size = off_t(bytes.size());
  // The room is taken before a byte changes, so a disk without it, or a size limit below
  // it, fails the save with the old file as it was.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      rlim_t(size) > limit.rlim_cur)
    return false;
  if (size > 0 && ::fallocate(inPlaceFd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      errno != EOPNOTSUPP)
    return false;
  return writeAllAt(inPlaceFd_, bytes.constData(), size_t(size)) &&
         ::ftruncate(inPlaceFd_, size) == 0 && ::fdatasync(inPlaceFd_) == 0;
}

}  // namespace platform
