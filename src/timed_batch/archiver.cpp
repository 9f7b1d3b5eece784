#include "timed_batch/archiver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/services.h"

namespace timed_batch {

namespace {

const QString kTitle = QStringLiteral("提示");

// Argument bytes of one call: half the kernel's limit (which the environment shares), at
// most 1 MiB, counting each element's pointer and terminator. Every further call makes
// 7-Zip copy the archive built so far, so the calls are as few as the limit allows.
qsizetype argumentBytesPerCall() {
  const long limit = ::sysconf(_SC_ARG_MAX);
  return std::clamp<qsizetype>(limit > 0 ? limit / 2 : 0, 32 * 1024, 1024 * 1024);
}

QString programFolderFile(const QString& lsPath, const QString& name) {
  return lsPath.isEmpty() ? QString() : platform::joinPath(lsPath, name);
}

bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// A path as the archiver must get it: relative ones are taken from the program folder,
// the working folder the archivers always had.
QString absoluteIn(const QString& lsPath, const QString& path) {
  if (QDir::isAbsolutePath(path) || lsPath.isEmpty()) return path;
  return QDir(lsPath).absoluteFilePath(path);
}

}  // namespace

QString resolveArchiver(const QString& pfile, const QString& lsPath) {
  if (pfile.contains(u'/')) return pfile;
  if (!pfile.isEmpty()) {
    const QString local = programFolderFile(lsPath, pfile);
    if (isFile(local)) return local;
    const QString onPath = QStandardPaths::findExecutable(pfile);
    if (!onPath.isEmpty()) return onPath;
    return local.isEmpty() ? pfile : local;
  }
  const QString rar = programFolderFile(lsPath, QStringLiteral("rar"));
  if (isFile(rar)) return rar;
  for (const char* name : {"7zz", "7z"}) {
    const QString onPath = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!onPath.isEmpty()) return onPath;
  }
  return QStringLiteral("7zz");
}

ArchiverKind archiverKind(const QString& program) {
  QString base = platform::fileNamePart(program).toLower();
  if (base.endsWith(QLatin1String(".exe"))) base.chop(4);
  if (base == QLatin1String("rar")) return ArchiverKind::Rar;
  static const QStringList sevenZip = {QStringLiteral("7z"), QStringLiteral("7za"),
                                       QStringLiteral("7zz"), QStringLiteral("7zr"),
                                       QStringLiteral("haozipc")};
  return sevenZip.contains(base) ? ArchiverKind::SevenZip : ArchiverKind::Unknown;
}

QString archiveExtension(ArchiverKind kind) {
  switch (kind) {
    case ArchiverKind::SevenZip: return QStringLiteral("zip");
    case ArchiverKind::Rar: return QStringLiteral("rar");
    case ArchiverKind::Unknown: break;
  }
  return {};
}

QString archiverProblem(const QString& program) {
  // A program found nowhere keeps its bare name; a file of that name in whatever the
  // current folder is must not count as found.
  if (!program.contains(u'/') || !isFile(program))
    return QStringLiteral("指定的可执行文件不存在") + program;
  if (archiverKind(program) == ArchiverKind::Unknown)
    return QStringLiteral("本软件可调用的压缩程序为Rar.exe、7z.exe或HaoZipC.exe");
  return {};
}

QString archiveStamp(const QDateTime& now) {
  return now.toString(QStringLiteral("yyMMddHHmmss"));
}

QString completeTarget(const QString& target, ArchiverKind kind, const QDateTime& now) {
  if (target.isEmpty()) return target;
  if (!target.endsWith(u'/') && !QFileInfo(target).isDir()) return target;
  return platform::joinPath(platform::folderValue(target),
                            archiveStamp(now) + u'.' + archiveExtension(kind));
}

TargetProposal proposeTarget(const QString& program, qsizetype rows, bool listFileExists,
                             const QDateTime& now) {
  TargetProposal p;
  p.message = archiverProblem(program);
  if (!p.message.isEmpty()) return p;
  const ArchiverKind kind = archiverKind(program);
  if (rows <= 0 && kind == ArchiverKind::Rar && !listFileExists) {
    p.message = QStringLiteral(
        "数据窗口中无数据且无listfile.lst文件，表示还没有选择要压缩的文件");
    return p;
  }
  if (rows <= 0 && kind == ArchiverKind::SevenZip) {
    p.message = QStringLiteral("数据窗口中无数据，表示还没有选择要压缩的文件");
    return p;
  }
  p.extension = archiveExtension(kind);
  p.name = archiveStamp(now) + u'.' + p.extension;
  p.filter = QStringLiteral("压缩文件(*.%1),*.%1").arg(p.extension);
  return p;
}

QString targetFromChoice(const QString& path, const QString& proposedName, bool planTicked,
                         QString* message) {
  const QString name = platform::fileNamePart(path);
  const QString folder = platform::parentFolder(path);
  if (name.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir()) {
    if (message) *message = QStringLiteral("请重新选择文件");
    return {};
  }
  if (planTicked && name == proposedName) return platform::withTrailingSlash(folder);
  return path;
}

QString ysqzb(const QString& program, qsizetype rows, bool listFileExists, bool planTicked) {
  auto& dialogs = platform::Services::dialogs();
  const TargetProposal p =
      proposeTarget(program, rows, listFileExists, platform::Services::clock().now());
  if (!p.message.isEmpty()) {
    dialogs.MessageBox(kTitle, p.message);
    return {};
  }
  // The proposed name stands where the dialog starts, so it is the preselected name.
  const platform::FileChoice choice =
      dialogs.GetFileSaveName(QStringLiteral("选择文件"), p.extension, p.filter, p.name);
  if (choice.rc != 1) return {};
  QString message;
  const QString target = targetFromChoice(choice.path, p.name, planTicked, &message);
  if (target.isEmpty()) dialogs.MessageBox(kTitle, message);
  return target;
}

QStringList sevenZipArguments(const QString& target, const QStringList& files,
                              bool withPassword) {
  QStringList args = {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-spd")};
  if (withPassword) args << QStringLiteral("-p");
  args << QStringLiteral("--") << target << files;
  return args;
}

QStringList rarArguments(const QString& target, const QString& listFile,
                         const QString& password) {
  QStringList args = {QStringLiteral("a")};
  if (!password.isEmpty()) args << QStringLiteral("-hp") + password;
  args << QStringLiteral("--") << target << u'@' + listFile;
  return args;
}

QString listFilePath(const QString& lsPath) {
  return platform::joinPath(lsPath, QStringLiteral("listfile.lst"));
}

bool slistf(const QString& lsPath, const QStringList& paths) {
  if (paths.isEmpty()) return false;
  QByteArray bytes;
  for (const QString& p : paths) bytes += p.toUtf8() + '\n';
  QSaveFile out(listFilePath(lsPath));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    platform::Services::dialogs().MessageBox(QString(), QStringLiteral("sa"));
    return false;
  }
  return true;
}

namespace {

ArchiveOutcome outcomeOf(const platform::ProcessResult& r) {
  if (!r.started) return {ArchiveOutcome::NotStarted, -1};
  if (r.succeeded()) return {};
  return {ArchiveOutcome::Failed, r.crashed ? -1 : r.exitStatus};
}

ArchiveOutcome runRar(const ArchiveJob& job, const QString& target) {
  const QString listFile = listFilePath(job.lsPath);
  if (!job.files.isEmpty() && !slistf(job.lsPath, job.files))
    return {ArchiveOutcome::NoList, 0};
  if (!QFileInfo(listFile).isFile()) return {ArchiveOutcome::NoList, 0};
  platform::ProcessCall call;
  call.program = job.program;
  call.arguments = rarArguments(target, listFile, job.password);
  platform::SetMicroHelp(QStringLiteral("正在压缩."));
  const ArchiveOutcome outcome = outcomeOf(platform::Services::processes().run(call));
  platform::SetMicroHelp(QString());
  if (outcome.ok() && job.onPacked && !job.files.isEmpty()) job.onPacked(0, job.files.size());
  return outcome;
}

ArchiveOutcome runSevenZip(const ArchiveJob& job, const QString& target) {
  const bool withPassword = !job.password.isEmpty();
  platform::ProcessCall call;
  call.program = job.program;
  call.captureOutput = true;  // its progress report is of no use to anyone here
  // 7-Zip reads one line for the password when `-p` has no value.
  if (withPassword) call.input = job.password.toUtf8() + '\n';
  const qsizetype perCall = qMax<qsizetype>(1, job.filesPerCall);
  const qsizetype bytesPerCall = argumentBytesPerCall();

  qsizetype first = 0;
  while (first < job.files.size()) {
    QStringList files;
    qsizetype bytes = 0;
    qsizetype end = first;
    for (; end < job.files.size() && files.size() < perCall; ++end) {
      // A name read from disk is taken as it stands; a typed one loses its outer blanks.
      QString folder, path = job.files[end];
      platform::asListed(&folder, &path);
      if (path.isEmpty()) continue;  // a blank row names no file
      const QString file = absoluteIn(job.lsPath, path);
      const qsizetype size = file.toUtf8().size() + 1 + qsizetype(sizeof(char*));
      if (!files.isEmpty() && bytes + size > bytesPerCall) break;
      files << file;
      bytes += size;
    }
    if (!files.isEmpty()) {
      call.arguments = sevenZipArguments(target, files, withPassword);
      const ArchiveOutcome outcome = outcomeOf(platform::Services::processes().run(call));
      if (!outcome.ok()) return outcome;
    }
    if (job.onPacked) job.onPacked(first, end - first);
    first = end;
  }
  return {};
}

}  // namespace

ArchiveOutcome runArchiver(const ArchiveJob& job) {
  const QString target = absoluteIn(job.lsPath, job.target);
  switch (archiverKind(job.program)) {
    case ArchiverKind::Rar: return runRar(job, target);
    case ArchiverKind::SevenZip: return runSevenZip(job, target);
    case ArchiverKind::Unknown: break;
  }
  return {ArchiveOutcome::NotStarted, -1};
}

QString manualFailureText(const ArchiveOutcome& outcome, const QString& program) {
  switch (outcome.state) {
    case ArchiveOutcome::Done:
    case ArchiveOutcome::NoList: return {};
    case ArchiveOutcome::NotStarted: return QStringLiteral("调用") + program + QStringLiteral("出错！");
    case ArchiveOutcome::Failed:
      return QStringLiteral("压缩失败，压缩程序的返回值：") + QString::number(outcome.exitStatus);
  }
  return {};
}

QString plan1FailureText() { return QStringLiteral("因执行计划1出错，余下计划任务中止执行。"); }

}  // namespace timed_batch
