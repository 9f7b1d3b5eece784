#include "platform/kept_copies.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/save_target.h"
#include "platform/write_lock.h"

namespace platform {

using namespace save_detail;

namespace {

// A copy a failed save kept under its hidden name (the share's connection lost) looks to
// the sweep like a killed save's leftover, and the target may stand again by the next run:
// the program records it in the user's state folder, one line each, and never takes it.
// A line is "device inode path", the path's backslashes and line breaks escaped. A copy is
// known by its folder, as that folder is now (a share mounted again has another device
// number), and its name: a copy the user saved over stays known, and a new file that got
// the inode of a recorded copy gone since is not taken for it. The device and inode, the
// copy's when it was recorded, are for the program's earlier versions, which go by them.
struct KeptFile {
  dev_t dev;
  ino_t ino;
  QByteArray path;
};

QByteArray keptRecordPath() { return stateFolder() + "/kept-files"; }

// The recorded copies; none where the record stands but cannot be read, so that a sweep
// then takes nothing.
std::optional<std::vector<KeptFile>> readKeptRecord() {
  QFile file;
  if (!openRegularFile(keptRecordPath(), file)) {
    if (errno == ENOENT) return std::vector<KeptFile>();
    return std::nullopt;
  }
  std::vector<KeptFile> kept;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype a = line.indexOf(' '), b = a < 0 ? -1 : line.indexOf(' ', a + 1);
    if (b < 0) continue;
    bool okDev = false, okIno = false;
    KeptFile k{dev_t(line.left(a).toULongLong(&okDev)), ino_t(line.mid(a + 1, b - a - 1).toULongLong(&okIno)), {}};
    for (qsizetype i = b + 1; i < line.size(); ++i)
      k.path += line[i] == '\\' && i + 1 < line.size() ? (line[++i] == 'n' ? '\n' : line[i]) : line[i];
    if (okDev && okIno && k.path.startsWith('/')) kept.push_back(k);
  }
  return kept;
}

// Whether the folder at `path` is the folder `here` (its status), however either path is
// spelt.
bool isFolder(const QByteArray& path, const struct stat& here) {
  struct stat there;
  return ::stat(path.constData(), &there) == 0 && there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

QByteArray recordLine(const KeptFile& k) {
  QByteArray escaped = k.path;
  escaped.replace('\\', "\\\\").replace('\n', "\\n");
  return QByteArray::number(quint64(k.dev)) + ' ' + QByteArray::number(quint64(k.ino)) + ' ' + escaped + '\n';
}

// Puts `lines` in the record's place as a save does (written beside it, synced, renamed
// over it, the folder synced), by steps of its own: a failure of the save routine there
// would come back to the record. The record's lock lets one writer at a time use the one
// name beside it.
bool writeRecord(const QByteArray& record, const QByteArray& lines) {
  const QByteArray next = record + ".new";
  const int fd = openRegularAt(AT_FDCWD, next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = writeAllAt(fd, lines.constData(), size_t(lines.size()), 0) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(next.constData(), record.constData()) != 0) {
    (void)::unlink(next.constData());
    return false;
  }
  const int folder = ::open(splitPath(record).first.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    syncFolder(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

namespace save_detail {

// The name the `n`th kept copy of `name` gets: "list (新内容).txt", "list (新内容 2).txt"...
// No sweep takes it, and it shows wherever the target itself shows: beside a name that is
// not UTF-8, which shows decoded as GB18030, its words are spelt in GB18030 as well.
QByteArray keptName(const QByteArray& name, int n) {
  const QByteArray suffix = suffixOf(name);
  const QByteArray stem = name.chopped(suffix.size());
  const QByteArray words = isValidUtf8(name) ? QByteArray("新内容") : QByteArray("\xD0\xC2\xC4\xDA\xC8\xDD");
  return stem + " (" + words + (n > 1 ? ' ' + QByteArray::number(n) : QByteArray()) + ')' + suffix;
}

// Adds the copy `st` at `path` to the record, under the record's lock, so that failed saves
// in several processes each keep their line; lines of files surely gone go, those of files
// that cannot be looked at now (a lost share) stay. A record that cannot be read, or whose
// lock another process keeps, is left as it is, so that no line of it is lost; one that
// cannot be written leaves the save as it stands.
void recordKept(const struct stat& st, const QByteArray& path) {
  const QByteArray record = keptRecordPath();
  if (!QDir().mkpath(QFile::decodeName(splitPath(record).first))) return;
  const WriteLock lock(QFile::decodeName(record));
  if (!lock.acquired()) return;
  const std::optional<std::vector<KeptFile>> recorded = readKeptRecord();
  if (!recorded) return;
  QByteArray lines;
  for (const KeptFile& k : *recorded) {
    struct stat now;
    if (k.path == path || (::lstat(k.path.constData(), &now) != 0 && errno == ENOENT)) continue;
    lines += recordLine(k);
  }
  lines += recordLine({st.st_dev, st.st_ino, path});
  (void)writeRecord(record, lines);
}

// Whether the record keeps the file `name` in the folder open at `folder` from the sweep:
// it lists that name in that folder, or it cannot be read.
bool recordKeeps(int folder, const char* name) {
  struct stat here;
  const std::optional<std::vector<KeptFile>> kept = readKeptRecord();
  if (!kept || ::fstat(folder, &here) != 0) return true;
  return std::any_of(kept->begin(), kept->end(), [&](const KeptFile& k) {
    const auto [in, hidden] = splitPath(k.path);
    return hidden == name && isFolder(in, here);
  });
}

}  // namespace save_detail

QByteArray keptCopyOf(const QByteArray& path) {
  const std::optional<QByteArray> to = saveTarget(path);
  if (!to || to->isEmpty() || to->endsWith('/')) return {};
  const auto [folder, name] = splitPath(absolute(*to));
  const QByteArray suffix = suffixOf(name);
  std::vector<std::pair<QByteArray, int>> found;  // each with its number: 1, 2... (0: hidden)
  // Those kept under their hidden name, found through the record: the folder by its
  // identity, however its path was written.
  struct stat here;
  if (::stat(folder.constData(), &here) == 0)
    for (const KeptFile& k : readKeptRecord().value_or(std::vector<KeptFile>())) {
      const auto [in, hidden] = splitPath(k.path);
      if (isBesideName(hidden.constData(), name, suffix) && isFolder(in, here)) found.push_back({folder + '/' + hidden, 0});
    }
  // The names a save gives its kept copies, as many as it tries.
  for (int n = 1; n <= kMostKeptNames; ++n) found.push_back({folder + '/' + keptName(name, n), n});
  // The newest by its time; of two kept within the clock's one tick, the later numbered.
  QByteArray newest;
  std::tuple<time_t, long, int> when{};
  for (const auto& [f, number] : found) {
    struct stat st;
    if (::lstat(f.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::tuple<time_t, long, int> its{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, number};
    if (newest.isEmpty() || its > when) {
      newest = f;
      when = its;
    }
  }
  return newest;
}

bool openOrKeptCopy(const QByteArray& path, QFile& file) {
  if (openRegularFile(path, file) || errno != ENOENT) return file.isOpen();
  const QByteArray kept = keptCopyOf(path);
  if (kept.isEmpty()) {
    errno = ENOENT;
    return false;
  }
  return openRegularFile(kept, file);
}

}  // namespace platform
