#include "file_rename/rename_run.h"

#include <sys/stat.h>

#include <QSet>
#include <array>
#include <set>
#include <utility>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace file_rename {

namespace {

using platform::FileId;

bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

class Run {
 public:
  explicit Run(const RunOptions& o) : options_(o) {}

  // The values as the grid holds them: names read from disk are used exactly as they
  // stand there, typed or imported ones lose their outer blanks. A target name that is
  // the source's own name as it stands on disk keeps it too: the copy of " a.txt" is
  // " a.txt", never "a.txt" (which may be another listed file's target).
  RowResult row(QString ypath, QString filey, QString filen, QString npath) {
    const QString listed = filey;
    platform::asListed(&ypath, &filey);
    const bool diskName = filen == listed && filey == listed;
    platform::asListed(&npath, &filen);
    if (diskName) filen = listed;

    const QString source = platform::joinPath(ypath, filey);
    const QString target = platform::joinPath(npath, filen);
    // A path that is not absolute would be taken relative to wherever the program
    // happens to run, and a name with a "/" would leave its target folder.
    if (!source.startsWith(u'/') || !target.startsWith(u'/') || !isPlainName(filen))
      return RowResult::Failure;
    // The very files the row shows, also when their names are not UTF-8; a name that
    // two files show alike names neither for sure.
    const auto s = platform::diskPath(source);
    const auto t = platform::diskPath(target);
    if (!s || !t) return RowResult::Failure;
    const bool sameFolder = platform::folderValue(ypath) == platform::folderValue(npath);
    if (options_.move) return move(*s, *t, sameFolder, npath);
    struct stat st;
    const bool exists = ::lstat(t->constData(), &st) == 0;

    if (sameFolder) {
      if (exists) return RowResult::SameName;
      return copy(*s, *t, false);
    }
    if (exists) {
      if (!options_.overwrite) return RowResult::Cancelled;
      // Never replace the source itself, reached through another spelling, nor a file
      // that an earlier row of this run has just put there.
      if (platform::sameFile(*s, *t) || writtenIds_.count(FileId{st.st_dev, st.st_ino}) > 0)
        return RowResult::SameName;
      return copy(*s, *t, true);
    }
    makeFolders(npath);
    return copy(*s, *t, false);
  }

 private:
  RowResult copy(const QByteArray& s, const QByteArray& t, bool replace) {
    std::optional<FileId> written;
    if (!platform::copyFile(s, t, replace, &written)) return RowResult::Failure;
    if (written) writtenIds_.insert(*written);
    return RowResult::Success;
  }

  // A move never replaces, so the move itself says whether the target exists: only a
  // row that fails needs a look at its target (as many looks at the disk as `mv`).
  RowResult move(const QByteArray& s, const QByteArray& t, bool sameFolder,
                 const QString& npath) {
    if (!sameFolder) makeFolders(npath);
    if (platform::moveFile(s, t)) return RowResult::Success;
    struct stat st;
    if (::lstat(t.constData(), &st) != 0) return RowResult::Failure;
    return sameFolder || options_.overwrite ? RowResult::Invalid : RowResult::Cancelled;
  }

  // Makes the missing folders of `npath` that lie below the chosen target folder; all its
  // missing levels when it does not lie below it. Failures show in the copy or move.
  // Each folder is seen once per run: a run of many files into one folder would
  // otherwise look at every level of that folder again for every file.
  void makeFolders(const QString& npath) {
    const QString dir = platform::folderValue(npath);
    if (seenFolders_.contains(dir)) return;
    seenFolders_.insert(dir);
    struct stat st;
    const auto whole = platform::diskPath(dir);
    if (whole && ::stat(whole->constData(), &st) == 0) return;

    QString base = platform::folderValue(options_.targetFolder);
    const QString prefix = platform::isRoot(base) ? base : base + QLatin1Char('/');
    if (base.isEmpty() || !dir.startsWith(prefix)) base = QStringLiteral("/");
    if (dir.size() <= base.size()) return;
    qsizetype p = platform::isRoot(base) ? 0 : base.size();
    while (p >= 0) {
      p = dir.indexOf(u'/', p + 1);
      const auto level = platform::diskPath(p < 0 ? dir : dir.left(p));
      if (level && ::stat(level->constData(), &st) != 0) ::mkdir(level->constData(), 0777);
    }
  }

  const RunOptions& options_;
  std::set<FileId> writtenIds_;
  QSet<QString> seenFolders_;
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

QString stopMessage(RunEnd end, qint64 row) {
  switch (end) {
    case RunEnd::EmptyName:
      return QStringLiteral("文件名不能为空");
    case RunEnd::EmptyFolder:
      return QStringLiteral("目标文件路径不能为空");
    case RunEnd::NulName:
      return platform::nulNameRefusal(row);
    case RunEnd::Completed:
    case RunEnd::Escaped:
      break;
  }
  return {};
}

RunOutcome runRename(const std::vector<RunRow>& rows, const RunOptions& options,
                     const RunCallbacks& callbacks) {
  RunOutcome outcome;
  const qint64 n = qint64(rows.size());
  const auto nulRow = platform::firstNulRow(n, [&rows](qsizetype row) {
    const RunRow& r = rows[size_t(row - 1)];
    const auto view = [](const std::optional<QString>& v) { return v ? QStringView(*v) : QStringView(); };
    return std::array{view(r.ypath), view(r.filey), view(r.filen), view(r.npath)};
  });
  if (nulRow) {
    outcome.end = RunEnd::NulName;
    outcome.stopRow = *nulRow;
    return outcome;
  }
  outcome.results.reserve(rows.size());
  Run run(options);
  for (qint64 i = 0; i < n; ++i) {
    const qint64 number = i + 1;
    if (callbacks.beforeRow) callbacks.beforeRow(number);
    if (callbacks.escPressed && callbacks.escPressed()) {
      outcome.end = RunEnd::Escaped;
      outcome.stopRow = number;
      return outcome;
    }
    const RunRow& r = rows[size_t(i)];
    const QString filen = r.filen.value_or(QString());
    const QString npath = r.npath.value_or(QString());
    if (platform::Trim(filen).isEmpty()) {
      outcome.end = RunEnd::EmptyName;
      outcome.stopRow = number;
      return outcome;
    }
    if (platform::Trim(npath).isEmpty()) {
      outcome.end = RunEnd::EmptyFolder;
      outcome.stopRow = number;
      return outcome;
    }
    const RowResult result =
        run.row(r.ypath.value_or(QString()), r.filey.value_or(QString()), filen, npath);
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
