#include "timed_batch/archiver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <QUtf8StringView>
#include <algorithm>
#include <optional>

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/save_target.h"
#include "platform/services.h"

namespace timed_batch {

namespace {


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

bool slistf(const QString& lsPath, const QStringList& paths, Notices* told, QByteArray* kept) {
  if (paths.isEmpty()) return false;
  QByteArray bytes;
  for (const QString& p : paths) bytes += p.toUtf8() + '\n';
  const bool saved = platform::saveBytes(listFilePath(lsPath), bytes, platform::SaveBits::Kept, kept);
  if (!saved && told) told->append({QString(), QStringLiteral("sa")});
  return saved;
}

QString passwordRuleProblem(const QString& password, ArchiverKind kind) {
  // 7-Zip refuses any other character in a ZIP password (E_INVALIDARG, exit status 2),
  // whether it comes on standard input or on the command line.
  const bool ascii = std::all_of(password.begin(), password.end(),
                                 [](QChar c) { return c.unicode() < 0x80; });
  if (kind != ArchiverKind::SevenZip || ascii) return {};
  return QStringLiteral("7-Zip压缩成ZIP文件时，密码只能使用英文字母、数字和英文符号（ASCII字符）。");
}

QString passwordProblem(bool usePassword, bool typedUnsaved, const QString& saved,
                        ArchiverKind kind) {
  if (!usePassword) return {};
  if (typedUnsaved || saved.isEmpty())
    return QStringLiteral("已选择“使用密码”，但密码还没有保存：请输入密码并点击“保存”，或选择“不使用密码”。");
  return passwordRuleProblem(saved, kind);
}

namespace {

ArchiveOutcome outcomeOf(const platform::ProcessResult& r) {
  if (!r.started) return {ArchiveOutcome::NotStarted, -1};
  if (r.succeeded()) return {};
  return {ArchiveOutcome::Failed, r.crashed ? -1 : r.exitStatus};
}

ArchiveOutcome refused(const QString& reason) {
  ArchiveOutcome out;
  out.state = ArchiveOutcome::Refused;
  out.reason = reason;
  return out;
}

// A listed row as the archiver is to get it: its path from the program folder, and the
// bytes of the file it names. `problem` gets why the row may not go to the archiver:
// something other than a regular file stands there (a FIFO would block the archiver for
// good), or the text does not say which file it is. A name nothing stands at goes on, for
// the archiver to report as missing.
struct ListedFile {
  QString path;
  QByteArray bytes;
};
std::optional<ListedFile> listedFile(const QString& lsPath, const QString& row, QString* problem) {
  // A name read from disk is taken as it stands; a typed one loses its outer blanks.
  QString folder, path = row;
  platform::asListed(&folder, &path);
  if (path.isEmpty()) return ListedFile{};  // a blank row names no file
  path = absoluteIn(lsPath, path);
  const auto bytes = platform::diskPath(path);
  if (!bytes) {
    *problem = QStringLiteral("文件名对应的文件不能确定，未压缩任何文件：") + path;
    return std::nullopt;
  }
  struct stat st;
  if (::stat(bytes->constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *problem = QStringLiteral("不是普通文件，未压缩任何文件：") + path;
    return std::nullopt;
  }
  return ListedFile{path, *bytes};
}

// Every row checked before anything runs; for Rar also what its UTF-8 list file can hold:
// a line break would split a name in two, and bytes that are not UTF-8 cannot be written.
std::optional<QList<ListedFile>> checkedFiles(const ArchiveJob& job, bool forList, QString* problem) {
  // Cut at U+0000 the name would be another file's; no row is looked at then.
  if (const auto row = platform::firstNulRow(job.files)) {
    *problem = platform::nulNameRefusal(*row);
    return std::nullopt;
  }
  QList<ListedFile> files;
  files.reserve(job.files.size());
  qsizetype checked = 0;
  for (const QString& row : job.files) {
    auto file = listedFile(job.lsPath, row, problem);
    if (!file) return std::nullopt;
    if (forList && !file->path.isEmpty() &&
        (row.contains(u'\n') || row.contains(u'\r') || !QUtf8StringView(file->bytes).isValidUtf8())) {
      *problem = QStringLiteral("文件名含有换行符或不是UTF-8编码，不能写入listfile.lst，未压缩任何文件：") +
                 file->path;
      return std::nullopt;
    }
    files << std::move(*file);
    if (++checked % 2048 == 0) platform::yieldEvents();
  }
  return files;
}

ArchiveOutcome runRar(const ArchiveJob& job, const QString& target) {
  const QString listFile = listFilePath(job.lsPath);
  QString problem;
  if (!checkedFiles(job, true, &problem)) return refused(problem);
  ArchiveOutcome noList{ArchiveOutcome::NoList, 0};
  if (!job.files.isEmpty() && !slistf(job.lsPath, job.files, &noList.told)) return noList;
  if (!QFileInfo(listFile).isFile()) return noList;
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
  QString problem;
  const auto listed = checkedFiles(job, false, &problem);
  if (!listed) return refused(problem);
  const bool withPassword = !job.password.isEmpty();
  platform::ProcessCall call;
  call.program = job.program;
  call.captureOutput = true;  // its progress report is of no use to anyone here
  // 7-Zip reads one line for the password when `-p` has no value.
  if (withPassword) call.input = job.password.toUtf8() + '\n';
  const qsizetype perCall = qMax<qsizetype>(1, job.filesPerCall);
  const qsizetype bytesPerCall = argumentBytesPerCall();

  qsizetype first = 0;
  while (first < listed->size()) {
    QStringList files;
    QList<QByteArray> names;
    qsizetype bytes = 0;
    qsizetype end = first;
    for (; end < listed->size() && files.size() < perCall; ++end) {
      const ListedFile& file = listed->at(end);
      if (file.path.isEmpty()) continue;  // a blank row names no file
      const qsizetype size = file.bytes.size() + 1 + qsizetype(sizeof(char*));
      if (!files.isEmpty() && bytes + size > bytesPerCall) break;
      files << file.path;
      names << file.bytes;
      bytes += size;
    }
    if (!files.isEmpty()) {
      // The names go as the files' own bytes: 7-Zip given the UTF-8 spelling of a GBK
      // name's shown text would find no such file.
      call.byteArguments.clear();
      for (const QString& a : sevenZipArguments(target, {}, withPassword))
        call.byteArguments << QFile::encodeName(a);
      call.byteArguments << names;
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
  const ArchiverKind kind = archiverKind(job.program);
  QString problem = passwordProblem(job.passwordRequired, false, job.password, kind);
  if (problem.isEmpty()) problem = passwordRuleProblem(job.password, kind);
  if (!problem.isEmpty()) return refused(problem);
  switch (kind) {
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
    case ArchiveOutcome::Refused: return outcome.reason;
  }
  return {};
}

}  // namespace timed_batch
