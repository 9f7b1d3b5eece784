#include "platform/save_target.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/file_ops.h"
#include "platform/kept_copies.h"

namespace platform {

using namespace save_detail;

namespace {

// The access ACL as the kernel keeps it; copied whole, as `cp -p` does through libacl.
constexpr char kAccessAcl[] = "system.posix_acl_access";
// A file written beside its target is named ".saveas-", eight random letters or digits,
// "-", eight more that the target's name and the random ones give (tieLetters), then the
// target's extension: only a file of that name was made by a save of that target.
constexpr char kBesidePrefix[] = ".saveas-";
constexpr int kBesideLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// A live save holds a write lock on one byte of its file far past any byte written: a
// share on which locks are mandatory (SMB) refuses only I/O in the range locked, so the
// writer, which opens the file again by its path, still writes it. Another save tests
// the mark with a read lock, which needs only a descriptor open to read (NFS gives an
// exclusive lock only to a descriptor open for writing).
constexpr off_t kLiveMark = off_t(1) << 62;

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
// gets no more than the mask gave it. A file system that takes no mode on the file just
// made (a FUSE share) gives it its own; only a file that must be private then fails.
bool takeBits(int fd, const struct stat& old, const QByteArray& oldPath, SaveBits bits) {
  takeGroup(fd, old.st_gid);
  const std::optional<QByteArray> acl =
      bits == SaveBits::Kept ? accessAcl(oldPath) : std::optional<QByteArray>();
  // One the folder's default ACL gave the new file goes, so that it has what the old had.
  if (!acl || ::fsetxattr(fd, kAccessAcl, acl->constData(), size_t(acl->size()), 0) != 0)
    (void)::fremovexattr(fd, kAccessAcl);
  const mode_t mode = bits == SaveBits::Kept ? old.st_mode & 07777 : old.st_mode & 0600;
  if (::fchmod(fd, mode) == 0) return true;
  const bool notTaken = errno == EOPNOTSUPP || errno == EPERM || errno == ENOSYS;
  return notTaken && bits == SaveBits::Kept;
}

QByteArray fdPath(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

// The eight letters that tie `random` to the target named `target`: FNV-1a of both, in
// base 36, the same in every copy of the program.
QByteArray tieLetters(QByteArrayView random, const QByteArray& target) {
  quint64 h = 14695981039346656037ull;
  for (const QByteArrayView part : {random, QByteArrayView("/"), QByteArrayView(target)})
    for (const char c : part) h = (h ^ quint8(c)) * 1099511628211ull;
  QByteArray letters(kBesideLetters, '\0');
  for (char& c : letters) {
    c = kLetters[h % 36];
    h /= 36;
  }
  return letters;
}

QByteArray besideName(const QByteArray& target, const QByteArray& suffix) {
  QByteArray random(kBesideLetters, '\0');
  for (char& c : random) c = kLetters[QRandomGenerator::global()->bounded(36)];
  return kBesidePrefix + random + '-' + tieLetters(random, target) + suffix;
}

bool lockMark(int fd, short type) {
  struct flock mark{};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = kLiveMark;
  mark.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

// Holds the mark of a live save on the file open at `fd`, as the save does until its
// rename. False where another holds one, or where the file system takes no lock.
bool holdLiveMark(int fd) { return lockMark(fd, F_WRLCK); }

// Whether no live save marks the file open at `fd`: a read lock, which any live save's
// lock refuses, and which needs only a descriptor open to read. False as well where the
// file system takes no lock.
bool noLiveMark(int fd) { return lockMark(fd, F_RDLCK); }

// Whether `name` in the folder still names the file open at `fd`.
bool stillNames(int folder, const char* name, int fd) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::fstatat(folder, name, &b, AT_SYMLINK_NOFOLLOW) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a rename in the folder is the disk's own single step, which leaves the old file
// where it was when it fails, and a look at a name the disk's own answer: a local file
// system. A network client may replace in two steps and answers a look from its cache.
bool renamesInOneStep(int folder) {
  struct statfs fs;
  if (::fstatfs(folder, &fs) != 0) return false;
  switch (quint32(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // f2fs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0xCA451A4E:  // bcachefs
    case 0x2FC12FC1:  // zfs
      return true;
    default:
      return false;
  }
}

// Removes what saves of the file `target` left in the folder when they were ended before
// their rename: files of the user's own under such a name that no live save marks and
// that no failed save kept (the record, read only once a file is about to go: a save on a
// local disk leaves none). A live save marks its file from before it has a name until the
// rename. Nothing goes while the target is missing: a save that could not take its place
// may hold the only copy.
void removeLeftovers(int folder, const QByteArray& target, const QByteArray& suffix) {
  struct stat st;
  if (::fstatat(folder, target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  // A descriptor of its own, read from the start: the folder's own stays open.
  const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (target == entry->d_name || !isBesideName(entry->d_name, target, suffix)) continue;
    const int fd = openRegularAt(folder, entry->d_name, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && noLiveMark(fd) &&
        stillNames(folder, entry->d_name, fd) && !recordKeeps(folder, entry->d_name))
      ::unlinkat(folder, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

// Shared with the record of kept copies (kept_copies.cpp).
namespace save_detail {

bool writeAllAt(int fd, const char* data, size_t size, off_t at) {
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

bool isBesideName(const char* name, const QByteArray& target, const QByteArray& suffix) {
  const size_t prefix = sizeof kBesidePrefix - 1;
  if (std::strlen(name) != prefix + 2 * kBesideLetters + 1 + size_t(suffix.size()) ||
      std::strncmp(name, kBesidePrefix, prefix) != 0 || name[prefix + kBesideLetters] != '-' ||
      suffix != name + prefix + 2 * kBesideLetters + 1)
    return false;
  const QByteArrayView random(name + prefix, kBesideLetters);
  return tieLetters(random, target) == QByteArrayView(name + prefix + kBesideLetters + 1, kBesideLetters);
}

// The rename reaches the disk too where the file system syncs folders; one that does not
// leaves the save as it stands.
void syncFolder(int folder) { (void)::fsync(folder); }

std::pair<QByteArray, QByteArray> splitPath(const QByteArray& at) {
  const qsizetype slash = at.lastIndexOf('/');
  return {slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : at.left(slash), at.mid(slash + 1)};
}

QByteArray absolute(const QByteArray& path) {
  if (path.startsWith('/')) return path;
  char here[PATH_MAX];
  return ::getcwd(here, sizeof here) ? QByteArray(here) + '/' + path : path;
}

// The extension a file written beside `name` ends in: the writer may go by it. One of
// plain letters and digits only, so that the name stays ASCII.
QByteArray suffixOf(const QByteArray& name) {
  const qsizetype dot = name.lastIndexOf('.');
  const QByteArray suffix = dot > 0 ? name.mid(dot) : QByteArray();
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  return std::all_of(suffix.begin() + (suffix.isEmpty() ? 0 : 1), suffix.end(), plain) ? suffix : QByteArray();
}

}  // namespace save_detail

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

// What a FileBeside holds at each stage of a save:
// - not made (links that loop, no regular file or one the user may not write at the
//   target, a folder that takes no file): fd_ -1; temp_, path_ and kept_ empty.
// - made: fd_ the written file, open and marked live; temp_ its hidden name, or empty
//   while it has none (O_TMPFILE); path_ where the writer writes; kept_ empty.
// - named for the rename (replace): temp_ set. On a share that renames or removes no
//   open file, fd_ is closed (-1) for the next try, the mark going with it.
// - renamed into place (replace() true): the written file is the target; temp_, path_ and
//   kept_ empty; fd_ still open on it (unless closed for the share) until the destructor.
// - failed with the old file standing (a step before the rename failed, or the rename did
//   and the old file was seen to stand): the old file as it was; temp_ the written file's
//   hidden name, if it got one, which the destructor removes; kept_ empty.
// - kept (the rename failed, the old file not seen to stand): kept_ the path of a file
//   seen to hold the content: its visible name, temp_ then empty; else its hidden name,
//   still in temp_, recorded in the user's state folder where the record could be written.
//   Where the written file lost its name, fd_ and temp_ are those of its copy. kept_ empty
//   where no file holds the content. path_ empty.
// The destructor removes the file named temp_ unless it is kept, then closes fd_.
FileBeside::FileBeside(const QString& target, SaveBits bits) : bits_(bits) {
  const std::optional<QByteArray> to = saveTarget(QFile::encodeName(target));
  if (!to || to->isEmpty() || to->endsWith('/')) return;
  at_ = *to;
  const auto [folder, name] = splitPath(at_);
  name_ = name;
  // The folder is held open and named through it, so the path the writer gets is plain
  // ASCII whatever bytes the folder's name has, and the rename lands where the file was
  // made even if the folder is renamed meanwhile.
  // Open to read where it may be read, so that it can be listed and synced through this
  // one descriptor; a folder the user may only write and enter is held all the same.
  folder_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) folder_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  struct stat old;
  bool replaces = ::fstatat(folder_, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // A folder, a device or a FIFO is nothing a save may put a file in place of (a link to
  // /dev/null would replace the system's /dev/null). Nor is a file the user may not write
  // (root may): the rename would replace it all the same, as a shell's `>` would not.
  if (replaces && !S_ISREG(old.st_mode)) return;
  if (replaces && ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0) {
    // Gone since the look before (on a FAT share another program's rename leaves the name
    // missing for a moment): the save makes a new file.
    if (errno != ENOENT) return;
    replaces = false;
  }
  suffix_ = suffixOf(name_);
  removeLeftovers(folder_, name_, suffix_);
  // Until the old file's bits are taken over, only the owner may open what is being
  // written; a new file is made with the usual permissions straight away.
  const mode_t mode = replaces || bits == SaveBits::OwnerOnly ? 0600 : 0666;
  if (!makeUnnamed(mode) && !makeNamed(mode)) return;
  path_ = QFile::decodeName(temp_.isEmpty() ? fdPath(fd_) : fdPath(folder_) + '/' + temp_);
}

bool FileBeside::makeUnnamed(mode_t mode) {
  fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd_ < 0) {
    folderTakesNoFile_ = errno == EACCES;
    return false;
  }
  // Held from before the file has a name until the rename, so that no other save takes it
  // for what a killed one left.
  (void)holdLiveMark(fd_);
  return true;
}

bool FileBeside::makeNamed(mode_t mode) {
  if (folderTakesNoFile_) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temp = besideName(name_, suffix_);
    const int fd = ::openat(folder_, temp.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      folderTakesNoFile_ = errno == EACCES;
      return false;
    }
    // Another save that looks for leftovers may have opened the file before it was marked
    // here, and removed it: the name must still be this file's once the mark is held. A
    // file system without locks leaves the file unmarked, and no save there removes one.
    const bool held = holdLiveMark(fd) || (errno != EAGAIN && errno != EACCES);
    if (held && stillNames(folder_, temp.constData(), fd)) {
      fd_ = fd;
      temp_ = temp;
      return true;
    }
    ::close(fd);
  }
  return false;
}

FileBeside::~FileBeside() {
  // Removed while still marked, so that no other save takes the name meanwhile; a share
  // that will not remove an open file gets it closed first.
  if (!temp_.isEmpty() && kept_.isEmpty())
    (void)againClosedIfBusy([this] { return ::unlinkat(folder_, temp_.constData(), 0) == 0; });
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
}

void FileBeside::closeWritten() {
  struct stat st;
  if (::fstat(fd_, &st) == 0) {
    closedDev_ = st.st_dev;
    closedIno_ = st.st_ino;
  }
  ::close(fd_);
  fd_ = -1;
}

// A share that will not rename or remove a file open anywhere (smbnetfs refuses with
// EBUSY) gets the step again once the written file is closed, its mark going with it.
template <class Step>
bool FileBeside::againClosedIfBusy(Step step) {
  if (step()) return true;
  if (errno != EBUSY || fd_ < 0) return false;
  closeWritten();
  return step();
}

bool FileBeside::replace() {
  if (fd_ < 0) return false;
  // Written back now, so that a disk that cannot take the bytes fails the save here, and
  // the file put in place is whole even if the machine stops right after.
  if (::fsync(fd_) != 0) return false;
  struct stat old;
  const bool replaces = ::fstatat(folder_, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replaces) {
    const QByteArray oldPath = fdPath(folder_) + '/' + name_;
    if (!S_ISREG(old.st_mode) || !takeBits(fd_, old, oldPath, bits_)) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  if (!nameUnnamed()) return false;
  // A share whose client replaces in two steps (GVfs over SMB deletes the target, then
  // renames) may fail between them with the old file gone. The written file goes only
  // where the old one is seen to stand; where it is surely gone the rename is tried once
  // more; else the written file stays, the only copy of the content.
  if (!renameIntoPlace()) {
    const Old was = oldAfterFailedRename(replaces, old);
    if (was == Old::Stands) return false;
    if (was == Old::Unknown || !renameIntoPlace()) {
      keep();
      return false;
    }
  }
  temp_.clear();
  path_.clear();
  syncFolder(folder_);
  return true;
}

// A file without a name gets one beside the target before its rename: a link cannot
// replace.
bool FileBeside::nameUnnamed() {
  for (int attempt = 0; temp_.isEmpty() && attempt < 100; ++attempt) {
    const QByteArray temp = besideName(name_, suffix_);
    if (linkUnnamed(fd_, folder_, temp))
      temp_ = temp;
    else if (errno != EEXIST)
      return false;
  }
  return !temp_.isEmpty();
}

// One rename, which replaces whatever stands there: at every moment the target is the old
// file or the new one, never missing.
bool FileBeside::renameIntoPlace() {
  return againClosedIfBusy([this] { return ::renameat(folder_, temp_.constData(), folder_, name_.constData()) == 0; });
}

// Whether the old file `old` (`replaced`: there was one) stands after a failed rename. A
// look at its name is trusted only on a local disk: a network client answers it from its
// cache, which may still hold a file the server removed. An open asks the server.
FileBeside::Old FileBeside::oldAfterFailedRename(bool replaced, const struct stat& old) const {
  struct stat now;
  if (renamesInOneStep(folder_)) {
    if (::fstatat(folder_, name_.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Old::Gone : Old::Unknown;
  } else {
    const int fd = openRegularAt(folder_, name_.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? Old::Gone : Old::Unknown;
    const bool seen = ::fstat(fd, &now) == 0;
    ::close(fd);
    if (!seen) return Old::Unknown;
  }
  const bool same = replaced && now.st_dev == old.st_dev && now.st_ino == old.st_ino &&
                    now.st_size == old.st_size && now.st_mtim.tv_sec == old.st_mtim.tv_sec &&
                    now.st_mtim.tv_nsec == old.st_mtim.tv_nsec;
  return same ? Old::Stands : Old::Unknown;
}

// The written file stays where the user finds it: under a name of its own beside the
// target, which no sweep takes and which never replaces a file. Where even that rename
// fails (the connection lost), the file stays under its hidden name, which the record of
// kept files keeps from the sweep of later saves. Where the written file lost its name
// meanwhile (another client's sweep, which cannot see this save's mark, or a user), its
// content is still at hand through its descriptor and goes to a file of its own, kept the
// same way. Only a name seen to hold the content is kept_: where there is none (the file
// closed for a share that renames no open file, then its name lost), nothing is.
void FileBeside::keep() {
  path_.clear();
  const QByteArray folder = absolute(splitPath(at_).first);
  if (!keepWritten(folder) && copyWritten()) (void)keepWritten(folder);
}

// False where the written file has no name left.
bool FileBeside::keepWritten(const QByteArray& folder) {
  if (takeKeptName(folder)) return true;
  struct stat st;
  if (!writtenNamed() || ::fstatat(folder_, temp_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  kept_ = folder + '/' + temp_;
  recordKept(st, kept_);
  return true;
}

bool FileBeside::takeKeptName(const QByteArray& folder) {
  for (int n = 1; n <= kMostKeptNames; ++n) {
    const QByteArray name = keptName(name_, n);
    const Moved moved = moveWrittenTo(name);
    if (moved == Moved::No) return false;
    if (moved == Moved::Yes) {
      kept_ = folder + '/' + name;
      temp_.clear();
      return true;
    }
  }
  return false;
}

// One try to give the written file `name`, never over a file. A share that renames without
// that promise (GVfs: no RENAME_NOREPLACE, no hard links) gets a plain rename to a name no
// look finds taken.
FileBeside::Moved FileBeside::moveWrittenTo(const QByteArray& name) {
  if (againClosedIfBusy([&] { return renameNoReplaceAt(folder_, temp_, folder_, name); })) return Moved::Yes;
  if (errno == EEXIST) return Moved::Taken;
  struct stat taken;
  if (::fstatat(folder_, name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return Moved::Taken;
  if (errno != ENOENT) return Moved::No;
  const bool moved =
      againClosedIfBusy([&] { return ::renameat(folder_, temp_.constData(), folder_, name.constData()) == 0; });
  return moved ? Moved::Yes : Moved::No;
}

// Whether the hidden name still holds the written file: the one open at fd_, else the one
// it was when it was closed.
bool FileBeside::writtenNamed() const {
  if (temp_.isEmpty()) return false;
  if (fd_ >= 0) return stillNames(folder_, temp_.constData(), fd_);
  struct stat now;
  return ::fstatat(folder_, temp_.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == closedDev_ &&
         now.st_ino == closedIno_;
}

// The content of the written file, read through its descriptor, goes to a new file made as
// the written one was (marked, named beside the target), with its bits and synced; that
// file is then the written one. False where the written file is closed or any step fails.
bool FileBeside::copyWritten() {
  if (fd_ < 0) return false;
  const int from = fd_;
  fd_ = -1;
  temp_.clear();
  struct stat st;
  bool copied = ::fstat(from, &st) == 0 && ::lseek(from, 0, SEEK_SET) == 0 &&
                (makeUnnamed(0600) || makeNamed(0600)) && copyData(from, fd_, st.st_size);
  if (copied) {
    takeGroup(fd_, st.st_gid);
    (void)::fchmod(fd_, st.st_mode & 07777);
    copied = ::fsync(fd_) == 0 && nameUnnamed();
  }
  ::close(from);
  return copied;
}

bool saveBytes(const QString& path, const QByteArray& bytes, SaveBits bits, QByteArray* kept) {
  SaveFile file(path, bits);
  const bool saved = file.write(bytes) && file.commit();
  if (kept) *kept = file.keptPath();
  return saved;
}

QString withKeptLine(const QString& text, const QByteArray& kept) {
  return kept.isEmpty() ? text : text + QStringLiteral("\n新内容已保存在：") + pathText(kept);
}

QString saveFailedText(const QString& path, const QByteArray& kept) {
  return withKeptLine(QStringLiteral("保存失败：") + path, kept);
}

SaveFile::SaveFile(const QString& path, SaveBits bits, InPlace inPlace) : beside_(path, bits) {
  if (!beside_.path().isEmpty()) {
    file_.setFileName(beside_.path());
    if (file_.open(QIODevice::WriteOnly)) device_ = &file_;
    return;
  }
  if (inPlace != InPlace::WhereFolderTakesNoFile || !beside_.folderTakesNoFile()) return;
  const std::optional<QByteArray> target = saveTarget(QFile::encodeName(path));
  if (!target) return;
  // Not through a link: only the regular file the links led to is rewritten.
  const int fd = openRegularAt(AT_FDCWD, target->constData(), O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return;
  if (!inPlace_.open(QIODevice::WriteOnly)) {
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
  struct stat st;
  if (::fstat(inPlaceFd_, &st) != 0) return false;
  const off_t oldSize = st.st_size;
  // The room is taken before a byte changes, so a disk without it, or a size limit below
  // it, fails the save with the old file as it was: reserved where the file system can,
  // and the bytes past the old end written and synced first in any case. A failure there
  // cuts the file back to its old length.
  if (size > 0 && ::fallocate(inPlaceFd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      errno != EOPNOTSUPP)
    return false;
  if (size > oldSize && (!writeAllAt(inPlaceFd_, bytes.constData() + oldSize, size_t(size - oldSize), oldSize) ||
                         ::fdatasync(inPlaceFd_) != 0)) {
    (void)::ftruncate(inPlaceFd_, oldSize);
    return false;
  }
  return writeAllAt(inPlaceFd_, bytes.constData(), size_t(std::min(size, oldSize)), 0) &&
         ::ftruncate(inPlaceFd_, size) == 0 && ::fdatasync(inPlaceFd_) == 0;
}

}  // namespace platform
