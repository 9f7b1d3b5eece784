#include "file_rename/rename_run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "platform/text.h"

namespace file_rename {

namespace {

using FileId = std::pair<dev_t, ino_t>;

QByteArray fsPath(const QString& p) { return QFile::encodeName(p); }

bool sameFile(const QByteArray& a, const QByteArray& b) {
  struct stat sa, sb;
  if (::stat(a.constData(), &sa) != 0 || ::stat(b.constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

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

// Puts `from` at `to` only when nothing stands there yet.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without that rename: a hard link refuses an existing target as well.
  if (::link(from.constData(), to.constData()) != 0) return false;
  ::unlink(from.constData());
  return true;
}

// Copies the regular file `src` to `dst` through a temporary file beside `dst`, keeping
// the permission bits and times. With `replace` an existing `dst` is replaced in one
// step; without it an existing `dst` makes the copy fail.
bool copyFile(const QByteArray& src, const QByteArray& dst, bool replace,
              std::optional<FileId>* written) {
  const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const qsizetype slash = dst.lastIndexOf('/');
  QByteArray tmp = dst.left(slash + 1) + ".trinkwell-XXXXXX";
  const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = copyData(in, out, st.st_size);
  ::close(in);
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(out, st.st_mode & 07777);
    ::futimens(out, times);
    struct stat ost;
    if (::fstat(out, &ost) == 0) *written = FileId{ost.st_dev, ost.st_ino};
  }
  if (::close(out) != 0) ok = false;
  if (ok) ok = replace ? ::rename(tmp.constData(), dst.constData()) == 0 : renameNoReplace(tmp, dst);
  if (!ok) ::unlink(tmp.constData());
  return ok;
}

// Moves `src` to `dst`, which must not exist: a rename on one file system, else a copy
// followed by removing the source (undone when the source cannot be removed).
bool moveFile(const QByteArray& src, const QByteArray& dst, std::optional<FileId>* written) {
  struct stat st;
  if (::lstat(src.constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (renameNoReplace(src, dst)) {
    *written = FileId{st.st_dev, st.st_ino};  // a rename keeps the file
    return true;
  }
  if (errno != EXDEV) return false;
  if (!copyFile(src, dst, false, written)) return false;
  if (::unlink(src.constData()) != 0) {
    ::unlink(dst.constData());
    written->reset();
    return false;
  }
  return true;
}

// Makes the missing folders of `npath` that lie below the chosen target folder; all its
// missing levels when it does not lie below it. Failures show in the copy or move.
void makeFolders(const QString& npath, const QString& targetFolder) {
  const QString dir = platform::folderValue(npath);
  QString base = platform::folderValue(targetFolder);
  const QString prefix = platform::isRoot(base) ? base : base + QLatin1Char('/');
  if (base.isEmpty() || !dir.startsWith(prefix)) base = QStringLiteral("/");
  if (dir.size() <= base.size()) return;
  qsizetype p = platform::isRoot(base) ? 0 : base.size();
  while (p >= 0) {
    p = dir.indexOf(u'/', p + 1);
    const QString level = p < 0 ? dir : dir.left(p);
    const QByteArray raw = fsPath(level);
    struct stat st;
    if (::stat(raw.constData(), &st) != 0) ::mkdir(raw.constData(), 0777);
  }
}

bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

class Run {
 public:
  explicit Run(const RunOptions& o) : options_(o) {}

  RowResult row(const QString& ypath, const QString& filey, const QString& filen,
                const QString& npath) {
    const QString source = platform::joinPath(ypath, filey);
    const QString target = platform::joinPath(npath, filen);
    // A path that is not absolute would be taken relative to wherever the program
    // happens to run, and a name with a "/" would leave its target folder.
    if (!source.startsWith(u'/') || !target.startsWith(u'/') || !isPlainName(filen))
      return RowResult::Failure;
    const QByteArray s = fsPath(source);
    const QByteArray t = fsPath(target);
    const bool sameFolder = platform::folderValue(ypath) == platform::folderValue(npath);
    struct stat st;
    const bool exists = ::lstat(t.constData(), &st) == 0;

    if (sameFolder) {
      if (exists) return options_.move ? RowResult::Invalid : RowResult::SameName;
      return finish(options_.move ? moveFile(s, t, &written_) : copyFile(s, t, false, &written_));
    }
    if (exists) {
      if (!options_.overwrite) return RowResult::Cancelled;
      if (options_.move) return RowResult::Invalid;
      // Never replace the source itself, reached through another spelling, nor a file
      // that an earlier row of this run has just put there.
      if (sameFile(s, t) || wroteEarlier(t)) return RowResult::SameName;
      return finish(copyFile(s, t, true, &written_));
    }
    makeFolders(npath, options_.targetFolder);
    return finish(options_.move ? moveFile(s, t, &written_) : copyFile(s, t, false, &written_));
  }

 private:
  RowResult finish(bool ok) {
    if (ok && written_) writtenIds_.insert(*written_);
    written_.reset();
    return ok ? RowResult::Success : RowResult::Failure;
  }

  bool wroteEarlier(const QByteArray& t) const {
    struct stat st;
    if (::lstat(t.constData(), &st) != 0) return false;
    return writtenIds_.count(FileId{st.st_dev, st.st_ino}) > 0;
  }

  const RunOptions& options_;
  std::set<FileId> writtenIds_;
  std::optional<FileId> written_;
};

}  // namespace

QString resultWord(RowResult r) {
  switch (r) {
    case RowResult::Success:
      return QStringLiteral("成功");
    case RowResult::Failure:
      return QStringLiteral("失败");
    case RowResult::SameName:
      return QStringLiteral("同名");
    case RowResult::Invalid:
      return QStringLiteral("无效");
    case RowResult::Cancelled:
      return QStringLiteral("取消");
  }
  return {};
}

QString stopMessage(RunEnd end) {
  switch (end) {
    case RunEnd::EmptyName:
      return QStringLiteral("文件名不能为空");
    case RunEnd::EmptyFolder:
      return QStringLiteral("目标文件路径不能为空");
    case RunEnd::Completed:
    case RunEnd::Escaped:
      break;
  }
  return {};
}

RunOutcome runRename(const std::vector<RunRow>& rows, const RunOptions& options,
                     const RunCallbacks& callbacks) {
  RunOutcome outcome;
  outcome.results.reserve(rows.size());
  Run run(options);
  const qint64 n = qint64(rows.size());
  for (qint64 i = 0; i < n; ++i) {
    const qint64 number = i + 1;
    if (callbacks.beforeRow) callbacks.beforeRow(number);
    if (callbacks.escPressed && callbacks.escPressed()) {
      outcome.end = RunEnd::Escaped;
      outcome.stopRow = number;
      return outcome;
    }
    const RunRow& r = rows[size_t(i)];
    const QString filen = platform::Trim(r.filen.value_or(QString()));
    const QString npath = platform::Trim(r.npath.value_or(QString()));
    if (filen.isEmpty()) {
      outcome.end = RunEnd::EmptyName;
      outcome.stopRow = number;
      return outcome;
    }
    if (npath.isEmpty()) {
      outcome.end = RunEnd::EmptyFolder;
      outcome.stopRow = number;
      return outcome;
    }
    const RowResult result = run.row(platform::Trim(r.ypath.value_or(QString())),
                                     platform::Trim(r.filey.value_or(QString())), filen, npath);
    outcome.results.push_back(result);
    if (callbacks.afterRow) callbacks.afterRow(number, result);
  }
  return outcome;
}

std::optional<QString> targetFolderFor(const QString& chosen, bool keepSubfolders,
                                       const std::optional<QString>& zml) {
  if (!keepSubfolders) return platform::withTrailingSlash(chosen);
  if (!zml) return std::nullopt;
  return platform::withTrailingSlash(platform::joinPath(chosen, *zml));
}

}  // namespace file_rename
