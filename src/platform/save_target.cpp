#include "platform/save_target.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>

namespace platform {

namespace {

// Refused unless the user belongs to the group (or is root): the new file then keeps the
// user's own group, as any file the user makes.
void takeGroup(int fd, gid_t group) {
  struct stat now;
  if (::fstat(fd, &now) == 0 && now.st_gid != group) (void)::fchown(fd, uid_t(-1), group);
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

bool openSaveFile(QSaveFile& file) {
  const std::optional<QByteArray> target = saveTarget(QFile::encodeName(file.fileName()));
  if (!target || !file.open(QIODevice::WriteOnly)) return false;
  struct stat old;
  if (::stat(target->constData(), &old) == 0 && S_ISREG(old.st_mode))
    takeGroup(file.handle(), old.st_gid);
  return true;
}

FileBeside::FileBeside(const QString& target) {
  const std::optional<QByteArray> to = saveTarget(QFile::encodeName(target));
  if (!to || to->isEmpty() || to->endsWith('/')) return;
  const qsizetype slash = to->lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : to->left(slash);
  name_ = to->mid(slash + 1);
  // The folder is held open and named through it, so the path the writer gets is plain
  // ASCII whatever bytes the folder's name has, and the rename lands where the file was
  // made even if the folder is renamed meanwhile.
  folder_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  struct stat old;
  const bool replaces = ::fstatat(folder_, name_.constData(), &old, 0) == 0;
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
                            replaces ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    ::close(fd);
    temp_ = temp;
    path_ = QStringLiteral("/proc/self/fd/%1/").arg(folder_) + QString::fromLatin1(temp);
    return;
  }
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
    struct stat old;
    bool ok = true;
    if (::fstatat(folder_, name_.constData(), &old, 0) == 0 && S_ISREG(old.st_mode)) {
      takeGroup(fd, old.st_gid);
      ok = ::fchmod(fd, old.st_mode & 0777) == 0;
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

}  // namespace platform
