/*
 * Trashes, moves or copies the listed files and hands back outcomes and notices instead of showing
 * anything. For a move or copy, rw2zb comes first: it obtains the folder and lets jckj compare
 * sizes with free space; chooseTargetFolder wraps it for the folder button. runByHand and rw2 then
 * pass the rows to fileop9, which gets one Step per file and adds them up in a FileOpOutcome.
 * runByHand turns that outcome into a notice, while rw2 reduces it to done or not done.
 */
#include "timed_batch/file_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStorageInfo>
#include <algorithm>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "timed_batch/sizes.h"

namespace timed_batch {

namespace {


// A row's path as the operations take it: exactly as it stands when it names an existing
// file so, otherwise without its outer blanks.
QString listedPath(const QString& filey) {
  QString folder;
  QString path = filey;
  platform::asListed(&folder, &path);
  return path;
}

// Blank rows drop out, so positions in the result are not grid rows: from "/a", "", "/b" the last
// becomes number 2. Progress numbers and `listed` count this shortened list.
QStringList listedPaths(const QStringList& paths) {
  QStringList out;
  out.reserve(paths.size());
  for (const QString& p : paths) {
    QString s = listedPath(p);
    if (!s.isEmpty()) out << std::move(s);
  }
  return out;
}

// stat follows links, so a link to a folder passes as a folder.
bool isFolder(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Carries what must last across the files of one run: the hooks and a "yes to all" answer. It
// keeps a reference to the hooks, which must outlive it; a new run starts by asking again.
class Run {
 public:
  Run(const FileOpHooks& hooks, bool showProgress) : hooks_(hooks), showProgress_(showProgress) {}

  // False when the run is to stop before the file.
  bool before(qint64 number, qint64 total, const QString& path) {
    // Cancelling is polled before progress is reported, so a file that will not be touched is not
    // announced.
    if (hooks_.cancelRequested && hooks_.cancelRequested()) return false;
    if (showProgress_ && hooks_.progress) hooks_.progress(number, total, path);
    return true;
  }

  ReplaceAnswer ask(const QString& name) {
    if (replaceAll_) return ReplaceAnswer::Yes;
    const ReplaceAnswer a = hooks_.askReplace ? hooks_.askReplace(name) : ReplaceAnswer::Cancel;
    if (a == ReplaceAnswer::YesToAll) replaceAll_ = true;
    return a;
  }

 private:
  const FileOpHooks& hooks_;
  bool showProgress_;
  bool replaceAll_ = false;
};

// Declined is kept apart from Failed because a target the user chose to keep does not fail the
// run, though it does keep allHandled() from being true.
enum class Step { Handled, Declined, Failed, Cancelled };

// Moves or copies one file into `folder`. "/a/b.txt" into "/dst" gives "/dst/b.txt", with the
// slash added only when the folder lacks one. Bad paths and a source that is the target itself
// fail before any question is asked.
Step transfer(Run& run, const QString& path, FileOperation op, const QString& folder) {
  const auto source = platform::diskPath(path);
  const QString name = platform::fileNamePart(path);
  const auto into = platform::diskPath(platform::folderValue(folder));
  if (!source || !into || name.isEmpty() || !isRegularFile(*source)) return Step::Failed;
  // The copy takes the name's own bytes: a GBK name must not turn into its UTF-8 spelling.
  const std::optional<QByteArray> target =
      (into->endsWith('/') ? *into : *into + '/') + source->mid(source->lastIndexOf('/') + 1);
  // Never onto itself, however either path is spelt (links, hard links, "..").
  if (platform::sameFile(*source, *target)) return Step::Failed;
  struct stat st;
  // lstat looks at the name itself, so a link whose destination is gone still counts as existing
  // and leads to the replace question.
  const bool exists = ::lstat(target->constData(), &st) == 0;
  if (!exists) {
    const bool ok = op == FileOperation::Copy ? platform::copyFile(*source, *target, false)
                                              : platform::moveFile(*source, *target);
    return ok ? Step::Handled : Step::Failed;
  }
  // A folder bearing the file's name is not offered for replacement; the file fails without a
  // question.
  if (S_ISDIR(st.st_mode)) return Step::Failed;
  switch (run.ask(name)) {
    case ReplaceAnswer::Cancel: return Step::Cancelled;
    case ReplaceAnswer::No: return Step::Declined;
    case ReplaceAnswer::Yes:
    case ReplaceAnswer::YesToAll: break;
  }
  const bool ok = op == FileOperation::Copy ? platform::copyFile(*source, *target, true)
                                            : platform::moveReplacing(*source, *target);
  return ok ? Step::Handled : Step::Failed;
}

}  // namespace

FileOpOutcome fileop9(const QStringList& paths, FileOperation op, const QString& targetFolder,
                      bool silentDelete, const FileOpHooks& hooks) {
  FileOpOutcome out;
  // This looks at the rows as given, before blank ones are dropped, so stopRow matches the
  // caller's numbering.
  if (const auto row = platform::firstNulRow(paths)) {
    out.end = FileOpEnd::NulName;
    out.stopRow = *row;
    return out;
  }
  const QStringList listed = listedPaths(paths);
  out.listed = listed.size();
  const bool del = op == FileOperation::Delete;
  if (del && !silentDelete && !listed.isEmpty()) {
    if (!hooks.confirmDelete || !hooks.confirmDelete(out.listed)) {
      out.end = FileOpEnd::Cancelled;
      return out;
    }
  }
  // A move or copy needs its folder to be there: nothing is made up in its place.
  const auto folderBytes = platform::diskPath(platform::folderValue(targetFolder));
  // Checked once for the whole run. When it is false, the loop still visits each file of a move or
  // copy and records it as failed.
  const bool folderOk = targetFolder.startsWith(u'/') && folderBytes && isFolder(*folderBytes);

  // `silentDelete` hides progress only for a delete; a move or copy reports it whatever the flag
  // says.
  Run run(hooks, !(del && silentDelete));
  for (qsizetype i = 0; i < listed.size(); ++i) {
    const QString& path = listed[i];
    if (!run.before(i + 1, out.listed, path)) {
      out.end = FileOpEnd::Cancelled;
      return out;
    }
    // A path that is not absolute would be taken relative to wherever the program runs.
    const bool absolute = path.startsWith(u'/');
    // Failed is the starting value because a relative path, or a move or copy without a usable
    // folder, enters neither branch below.
    Step step = Step::Failed;
    if (absolute && del) {
      const auto bytes = platform::diskPath(path);
      step = bytes && platform::moveToTrash(*bytes) ? Step::Handled : Step::Failed;
    } else if (absolute && folderOk) {
      step = transfer(run, path, op, targetFolder);
    }
    switch (step) {
      case Step::Handled: ++out.handled; break;
      case Step::Declined: ++out.declined; break;
      case Step::Failed: out.failed << path; break;
      // Returning here keeps the counts and failures gathered so far, but the end is Cancelled
      // even if earlier files failed.
      case Step::Cancelled: out.end = FileOpEnd::Cancelled; return out;
    }
  }
  out.end = out.failed.isEmpty() ? FileOpEnd::Finished : FileOpEnd::Failed;
  return out;
}

// value(0) gives an empty string when nothing failed, so the text can be built from any outcome.
QString failureText(const FileOpOutcome& outcome) {
  return QStringLiteral("有%1个文件未能处理：").arg(outcome.failed.size()) +
         outcome.failed.value(0);
}

std::optional<qint64> storageFreeBytes(const QString& folder) {
  const auto bytes = platform::diskPath(platform::folderValue(folder));
  if (folder.isEmpty() || !bytes || !isFolder(*bytes)) return std::nullopt;
  const QStorageInfo info(QFile::decodeName(*bytes));
  if (!info.isValid() || !info.isReady()) return std::nullopt;
  // bytesAvailable is what the current user may fill, which can be less than the free blocks on
  // the disk.
  return info.bytesAvailable();
}

std::optional<Notice> jckj(const QString& folder, const QStringList& paths,
                           const FreeSpaceProbe& probe) {
  const std::optional<qint64> free = probe ? probe(folder) : std::nullopt;
  qint64 total = 0;
  qint64 unmeasured = 0;
  qint64 measured = 0;
  for (const QString& path : listedPaths(paths)) {
    // A file without a readable size adds nothing to the total, which is then a lower bound; the
    // count is mentioned only if room is found lacking.
    if (const auto size = platform::fileSize(path))
      total += *size;
    else
      ++unmeasured;
    // Events run after every 2048 rows, measured or not, so a long list does not freeze the
    // window. The loop walks its own list, which those events cannot alter.
    if (++measured % 2048 == 0) platform::yieldEvents();
  }
  // Both figures are compared as shown, rounded to two places: equal counts as too little.
  const QString freeMb = sizeFigure(double(std::max<qint64>(0, free.value_or(0))), 2);
  const QString sourceMb = sizeFigure(double(total), 2);
  // 100.001 MB of files against 100.004 MB free both read 100.00, so the run is refused. An
  // unknown free space reads 0.00, which no total is below, so even an empty total is refused.
  if (sourceMb.toDouble() < freeMb.toDouble()) return std::nullopt;
  QString text = QStringLiteral("源文件大小共") + sourceMb + QStringLiteral("MB；可用空间") + freeMb +
                 QStringLiteral("MB");
  if (unmeasured > 0) text += QStringLiteral("，其中%1个文件无法读取大小").arg(unmeasured);
  return Notice{QStringLiteral("可用空间不足。"), text};
}

QString rw2zb(const QStringList& paths, FileOperation op, bool checkSpace, QString* lsPath2,
              const FolderChooser& chooseFolder, Notices* told, const FreeSpaceProbe& probe) {
  if (paths.isEmpty()) {
    told->append(tip(QStringLiteral("还没有源文件")));
    return {};
  }
  // Empty here means "no folder needed", not a refusal: runByHand accepts an empty target for a
  // delete.
  if (op == FileOperation::Delete) return {};
  const std::optional<QString> folder = chooseFolder ? chooseFolder(*lsPath2) : std::nullopt;
  if (!folder) return {};
  *lsPath2 = *folder;
  if (checkSpace) {
    if (const auto tooLittle = jckj(*folder, paths, probe)) {
      told->append(*tooLittle);
      told->append(tip(QStringLiteral("目标文件夹所在的盘的可用空间不足")));
      return {};
    }
  }
  return *folder;
}

FolderButtonResult chooseTargetFolder(const QStringList& paths, FileOperation op,
                                      bool checkSpace, QString* lsPath2,
                                      const FolderChooser& chooseFolder,
                                      const FreeSpaceProbe& probe) {
  FolderButtonResult r;
  if (op == FileOperation::Delete) {
    r.planSelected = !paths.isEmpty();
    r.told.append(tip(r.planSelected ? QStringLiteral("你选择的是删除任务，不用选择目标文件夹。")
                                     : QStringLiteral("数据窗口中还没有源文件，不能执行该任务。")));
    return r;
  }
  *lsPath2 = rw2zb(paths, op, checkSpace, lsPath2, chooseFolder, &r.told, probe);
  // The assignment above replaces the folder rw2zb stored on its way with its result. A cancelled
  // dialog or too little room thus clears the plan's folder, deselects the plan and leaves `shown`
  // unset.
  r.planSelected = !lsPath2->isEmpty();
  if (r.planSelected) r.shown = *lsPath2;
  return r;
}

bool runByHand(const QStringList& paths, FileOperation op, const QString& target,
               bool silentDelete, const FileOpHooks& hooks, Notices* told) {
  const bool del = op == FileOperation::Delete;
  // Nothing is told on this path; rw2zb has already put its own notices in `told` where it had
  // any.
  if (paths.isEmpty() || (!del && target.isEmpty())) return false;
  const FileOpOutcome outcome = fileop9(paths, op, target, silentDelete, hooks);
  switch (outcome.end) {
    case FileOpEnd::Finished:
      told->append(tip(del ? QStringLiteral("删除成功") : QStringLiteral("成功")));
      break;
    case FileOpEnd::Cancelled: told->append(tip(QStringLiteral("操作被中途取消。"))); break;
    case FileOpEnd::Failed: told->append(tip(failureText(outcome))); break;
    case FileOpEnd::NulName: told->append(tip(platform::nulNameRefusal(outcome.stopRow))); break;
  }
  return del && outcome.allHandled();
}

Plan2Result rw2(const QStringList& paths, FileOperation op, const QString& lsPath2,
                bool silentDelete, const FileOpHooks& hooks) {
  const bool del = op == FileOperation::Delete;
  // A move or copy with no folder to go to cannot be done: the plan fails.
  if (!del && lsPath2.isEmpty()) return {};
  const FileOpOutcome outcome = fileop9(paths, op, lsPath2, silentDelete, hooks);
  // Cancelled, Failed and NulName all fail the plan. Replacements the user declined leave the end
  // at Finished, so the chain goes on.
  if (outcome.end != FileOpEnd::Finished) return {};
  // A list with no usable rows finishes with 0 of 0 handled, so it counts as done and, for a
  // delete without a folder, also empties the grid.
  return {true, del && lsPath2.isEmpty() && outcome.allHandled()};
}

}  // namespace timed_batch
