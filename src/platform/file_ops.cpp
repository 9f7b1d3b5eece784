#include "platform/file_ops.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QStringList>
#include <array>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text.h"

namespace platform {

namespace {

bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }
  // Closes now and says whether the close succeeded (a late write error shows here).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Fills `out` with the data of `in` and gives it the mode bits and times of `st`, the
// status of `in`; `id` receives the identity of `out`.
bool fill(int in, int out, const struct stat& st, std::optional<FileId>* id) {
  if (!copyData(in, out, st.st_size)) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::fchmod(out, st.st_mode & 07777);
  ::futimens(out, times);
  struct stat ost;
  if (::fstat(out, &ost) != 0) return false;
  *id = FileId{ost.st_dev, ost.st_ino};
  return true;
}

bool isAscii(QStringView s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

bool isAscii(QByteArrayView s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool exists(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0;
}

bool hasOuterBlanks(const QString& value) {
  return value.startsWith(u' ') || value.endsWith(u' ');
}

bool existsAsShown(const QString& path) {
  const auto bytes = diskPath(path);
  return bytes && exists(*bytes);
}

QByteArray inFolder(const QByteArray& folder, const QByteArray& name) {
  if (folder.isEmpty()) return name;
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

enum class Lookup { Missing, Found, Ambiguous };

// Finds the entry of `folder` whose name shows as `part`.
Lookup findEntry(const QByteArray& folder, const QString& part, QByteArray* found) {
  int matches = 0;
  const QByteArray utf8 = part.toUtf8();
  if (exists(inFolder(folder, utf8))) {
    ++matches;
    *found = utf8;
  }
  if (!part.contains(QChar::ReplacementCharacter)) {
    // A name shows as `part` without being its UTF-8 spelling only when it is its
    // GB18030 spelling: a name of valid GB18030 decodes one way only.
    QStringEncoder gb("GB18030");
    const QByteArray g = gb.isValid() ? gb.encode(part) : QByteArray();
    if (!gb.hasError() && !g.isEmpty() && g != utf8 && fileNameText(g) == part &&
        exists(inFolder(folder, g))) {
      ++matches;
      *found = g;
    }
  } else {
    // Bytes that neither encoding spells show as U+FFFD: only the folder's own list
    // tells which names show that way.
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (dir) {
      while (dirent* d = ::readdir(dir)) {
        const QByteArrayView name(d->d_name);
        if (name == utf8 || name == "." || name == "..") continue;
        if (fileNameText(name) == part) {
          ++matches;
          *found = name.toByteArray();
        }
      }
      ::closedir(dir);
    }
  }
  if (matches == 0) return Lookup::Missing;
  return matches == 1 ? Lookup::Found : Lookup::Ambiguous;
}

}  // namespace

bool copyData(int in, int out, off_t size) {
  off_t left = size;
  bool kernel = true;
  while (kernel && left > 0) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
    if (n > 0) {
      left -= n;
    } else if (n == 0) {
      break;  // the file got shorter; copy what is there by hand
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
      kernel = false;
    } else {
      return false;
    }
  }
  // Whatever the kernel copy did not do (and anything beyond the size seen at the start).
  char buf[1 << 16];
  for (;;) {
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r == 0) return true;
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!writeAll(out, buf, size_t(r))) return false;
  }
}

std::optional<FileId> fileIdOf(const QByteArray& path) {
  struct stat st;
  if (::stat(path.constData(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool sameFile(const QByteArray& a, const QByteArray& b) {
  const auto ia = fileIdOf(a);
  return ia && ia == fileIdOf(b);
}

bool renameNoReplaceAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to) {
  if (::renameat2(fromDir, from.constData(), toDir, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without that rename: a hard link refuses an existing target as well.
  if (::linkat(fromDir, from.constData(), toDir, to.constData(), 0) != 0) return false;
  ::unlinkat(fromDir, from.constData(), 0);
  return true;
}

bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
  return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

bool linkUnnamed(int fd, int dir, const QByteArray& name) {
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc, dir, name.constData(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc: the same by the descriptor itself (allowed to privileged users only).
  return ::linkat(fd, "", dir, name.constData(), AT_EMPTY_PATH) == 0;
}

bool copyFile(const QByteArray& src, const QByteArray& dst, bool replace,
              std::optional<FileId>* written) {
  if (written) written->reset();
  Fd in(openRegularAt(AT_FDCWD, src.constData(), O_RDONLY));
  if (in.get() < 0) return false;
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return false;
  const qsizetype slash = dst.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : dst.left(slash);

  if (!replace) {
    // A file without a name in the target's folder gets its name only once it is whole:
    // nothing is left behind whatever ends the copy, even the program itself.
    Fd out(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (out.get() >= 0) {
      std::optional<FileId> id;
      bool ok = fill(in.get(), out.get(), st, &id) && linkUnnamed(out.get(), AT_FDCWD, dst);
      if (!out.close() && ok) {
        // A late write error: the name goes again, unless another file has it by now.
        if (fileIdOf(dst) == id) ::unlink(dst.constData());
        ok = false;
      }
      if (ok && written) *written = id;
      return ok;
    }
    // File systems without unnamed files take the named temporary file below.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }

  QByteArray tmp = (folder.endsWith('/') ? folder : folder + '/') + ".trinkwell-XXXXXX";
  Fd out(::mkostemp(tmp.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  std::optional<FileId> id;
  bool ok = fill(in.get(), out.get(), st, &id);
  if (!out.close()) ok = false;
  if (ok)
    ok = replace ? ::rename(tmp.constData(), dst.constData()) == 0 : renameNoReplace(tmp, dst);
  if (!ok) ::unlink(tmp.constData());
  if (ok && written) *written = id;
  return ok;
}

bool moveFile(const QByteArray& src, const QByteArray& dst, std::optional<FileId>* written) {
  struct stat st;
  if (::lstat(src.constData(), &st) != 0) return false;
  struct stat target = st;
  if (S_ISLNK(st.st_mode) && ::stat(src.constData(), &target) != 0) return false;
  if (!S_ISREG(target.st_mode)) return false;
  if (renameNoReplace(src, dst)) {
    if (written) *written = FileId{st.st_dev, st.st_ino};  // a rename keeps the file
    return true;
  }
  if (errno != EXDEV) return false;
  std::optional<FileId> copied;
  if (!copyFile(src, dst, false, &copied)) return false;
  // The copy stands at `dst` as a whole before the source goes; otherwise it goes again
  // (only when it is still our copy: someone may have put another file there since).
  struct stat now;
  const bool ours = ::stat(dst.constData(), &now) == 0 && FileId{now.st_dev, now.st_ino} == copied;
  if (!ours || now.st_size != target.st_size || ::unlink(src.constData()) != 0) {
    if (ours) ::unlink(dst.constData());
    return false;
  }
  if (written) *written = copied;
  return true;
}

int openRegularAt(int dir, const char* path, int flags, mode_t mode) {
  // The flag does nothing to the reads and writes of a regular file.
  const int fd = ::openat(dir, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool openRegularFile(const QByteArray& path, QFile& file) {
  const int fd = openRegularAt(AT_FDCWD, path.constData(), O_RDONLY);
  if (fd < 0) return false;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  return true;
}

bool isRemovableFile(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

bool removeFile(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return false;
  const bool writable = S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR));
  return writable && ::unlink(path.constData()) == 0;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

QString fileNameText(QByteArrayView raw) {
  if (isAscii(raw)) return QString::fromLatin1(raw);
  // A name that begins with U+FEFF holds it as its first character, not as a mark.
  bool notUtf8 = false;
  QString text = decodeAs(TextEncoding::Utf8, raw, &notUtf8);
  return notUtf8 ? decodeAs(TextEncoding::Gb18030, raw) : text;
}

QString pathText(QByteArrayView path) {
  if (isAscii(path)) return QString::fromLatin1(path);
  QStringList parts;
  for (const QByteArray& part : path.toByteArray().split('/')) parts << fileNameText(part);
  return parts.join(u'/');
}

std::optional<QByteArray> diskPath(const QString& shown) {
  if (holdsNul(shown)) return std::nullopt;
  if (isAscii(shown)) return shown.toLatin1();
  QByteArray out;
  bool missing = false;  // a part did not exist: the parts after it are new as well
  const QStringList parts = shown.split(u'/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QByteArray folder = i == 0 ? QByteArray() : out.isEmpty() ? "/" : out;
    if (i > 0) out += '/';
    if (missing || isAscii(part)) {
      out += part.toUtf8();
      continue;
    }
    QByteArray found;
    switch (findEntry(folder, part, &found)) {
      case Lookup::Ambiguous:
        return std::nullopt;
      case Lookup::Missing:
        missing = true;
        out += part.toUtf8();
        break;
      case Lookup::Found:
        out += found;
        break;
    }
  }
  return out;
}

std::optional<qsizetype> firstNulRow(const QStringList& paths) {
  return firstNulRow(paths.size(),
                     [&paths](qsizetype row) { return std::array{QStringView(paths[row - 1])}; });
}

QString nulNameRefusal(qsizetype row) {
  return QStringLiteral("第%1行的文件名含有不能使用的字符，未处理任何文件").arg(row);
}

std::optional<qint64> fileSize(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const std::optional<QByteArray> bytes = diskPath(path);
  struct stat st;
  if (!bytes || ::stat(bytes->constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return qint64(st.st_size);
}

void asListed(QString* folder, QString* name) {
  if (hasOuterBlanks(*folder) && !existsAsShown(*folder)) *folder = Trim(*folder);
  if (hasOuterBlanks(*name) && !existsAsShown(joinPath(*folder, *name))) *name = Trim(*name);
}

namespace {

QByteArray parentOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The device of the folder `path`, or of the nearest folder above it that exists: where
// the folder would be made.
std::optional<dev_t> deviceOfPlace(QByteArray path) {
  for (;;) {
    struct stat st;
    if (::stat(path.constData(), &st) == 0) return st.st_dev;
    if (errno != ENOENT || path.size() <= 1) return std::nullopt;
    path = parentOf(path);
  }
}

// The trash folder `name` in `dir`, made for the owner alone where missing. Open only
// when it is a real folder (never a link), the user's own and on the device `dev`: a
// folder another user made, or a link to one, would hand the file to someone else.
int openTrashFolder(int dir, const QByteArray& name, dev_t dev) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  Fd fd(::openat(dir, name.constData(), flags));
  if (fd.get() < 0 && errno == ENOENT && ::mkdirat(dir, name.constData(), 0700) == 0)
    fd.reset(::openat(dir, name.constData(), flags));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::getuid() || st.st_dev != dev)
    return -1;
  return fd.release();
}

// The name the file takes in "files": its own, with ".N" after it for the N-th file of
// that name. A name that leaves no room for ".trashinfo" in `room` bytes is cut at the
// start of a character, keeping a short extension, so that a file manager still shows
// its kind.
QByteArray trashEntryName(const QByteArray& base, int n, qsizetype room) {
  const QByteArray mark = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
  if (base.size() + mark.size() <= room) return base + mark;
  const qsizetype dot = base.lastIndexOf('.');
  QByteArray ext = dot > 0 && base.size() - dot <= 16 ? base.mid(dot) : QByteArray();
  if (room - mark.size() - ext.size() < 16) ext.clear();
  qsizetype keep = std::max<qsizetype>(room - mark.size() - ext.size(), 1);
  while (keep > 1 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.left(keep) + mark + ext;
}

// Claims a name in the trash with its info file (made only where none stands, so that
// two deletes never share one), writes that file whole and syncs it, and only then moves
// the file into "files". Whatever fails, the file stays where it was and no info file is
// left behind.
bool putInTrash(const QByteArray& path, const QByteArray& base, const QByteArray& original,
                int files, int info) {
  const QByteArray text = "[Trash Info]\nPath=" + original.toPercentEncoding("/") +
                          "\nDeletionDate=" +
                          Services::clock().now().toString(Qt::ISODate).left(19).toLatin1() + '\n';
  const long nameMax = ::fpathconf(info, _PC_NAME_MAX);
  const qsizetype room = (nameMax > 0 ? nameMax : NAME_MAX) - qsizetype(sizeof ".trashinfo" - 1);
  for (int n = 1; n < 10000; ++n) {
    const QByteArray name = trashEntryName(base, n, room);
    const QByteArray infoName = name + ".trashinfo";
    Fd fd(::openat(info, infoName.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return false;  // never a loop on a folder that takes no file
    }
    const bool written = writeAll(fd.get(), text.constData(), size_t(text.size())) &&
                         ::fsync(fd.get()) == 0 && fd.close();
    if (written) ::fsync(info);  // the entry too, where the file system syncs folders
    if (written && renameNoReplaceAt(AT_FDCWD, path, files, name)) return true;
    const int why = errno;
    ::unlinkat(info, infoName.constData(), 0);
    if (!written || why != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool FileSystems::sameFileSystem(const QByteArray&, dev_t dev, const QByteArray& place) const {
  return deviceOfPlace(place) == dev;
}

QByteArray FileSystems::topOf(const QByteArray& given, dev_t dev) const {
  QByteArray folder = given;
  while (folder.size() > 1) {
    const QByteArray up = parentOf(folder);
    struct stat st;
    if (::stat(up.constData(), &st) != 0 || st.st_dev != dev) break;
    folder = up;
  }
  return folder;
}

// The freedesktop trash, reached by the file's own bytes whatever they spell: the home
// trash when the file lies on its file system, else "$top/.Trash-$uid" at the top of the
// file's own one, where the original path is kept relative to the top. A file that can go
// to neither stays.
bool moveToTrash(const QByteArray& given) {
  // The kernel would read the path only up to a NUL byte: that is another file.
  if (given.contains('\0')) return false;
  if (!isRemovableFile(given)) return false;
  const qsizetype slash = given.lastIndexOf('/');
  const QByteArray base = given.mid(slash + 1);
  if (base.isEmpty() || base == "." || base == "..") return false;
  // The folder as it really is, so that the top is found and the path kept without links
  // or "..".
  const QByteArray givenFolder = slash < 0 ? "." : slash == 0 ? "/" : given.left(slash);
  char* real = ::realpath(givenFolder.constData(), nullptr);
  if (!real) return false;
  const QByteArray folder(real);
  ::free(real);
  const QByteArray path = (folder == "/" ? QByteArray() : folder) + '/' + base;
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return false;
  const dev_t dev = st.st_dev;

  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QByteArray home = QFile::encodeName(dataHome) + "/Trash";
  QByteArray original = path;
  Fd trash(-1);
  const FileSystems& systems = Services::fileSystems();
  if (systems.sameFileSystem(folder, dev, home)) {
    if (!QDir().mkpath(dataHome)) return false;
    trash.reset(openTrashFolder(AT_FDCWD, home, dev));
  } else {
    const QByteArray top = systems.topOf(folder, dev);
    Fd topFd(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (topFd.get() < 0) return false;
    trash.reset(openTrashFolder(topFd.get(), ".Trash-" + QByteArray::number(::getuid()), dev));
    original = top == "/" ? path.mid(1) : path.mid(top.size() + 1);
  }
  if (trash.get() < 0) return false;
  Fd files(openTrashFolder(trash.get(), "files", dev));
  Fd info(openTrashFolder(trash.get(), "info", dev));
  return files.get() >= 0 && info.get() >= 0 &&
         putInTrash(path, base, original, files.get(), info.get());
}

// A move onto an existing file: the file first goes beside the target under a name
// nobody uses (a rename, or a checked copy across file systems), then takes the target's
// place in one step, so the old target stays whole until the new one is.
bool moveReplacing(const QByteArray& source, const QByteArray& target) {
  const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
  struct stat st;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QByteArray aside =
        folder + ".tavo-move-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    if (::lstat(aside.constData(), &st) == 0) continue;
    if (!moveFile(source, aside)) return false;
    if (::rename(aside.constData(), target.constData()) == 0) return true;
    moveFile(aside, source);  // back where it was
    return false;
  }
  return false;
}

}  // namespace platform
