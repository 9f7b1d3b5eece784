#pragma once
// Packing the listed files into one archive with an outside archiver (7-Zip or Rar),
// apart from any window: which program, the archive's name, the argument vectors and the
// run. The program is always started with an argument vector, never through a shell, so a
// password or a file name is never read as a switch; the 7-Zip password travels on
// standard input and never shows in the process table. Nothing here writes a password to
// a log, the status line or a message.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace timed_batch {

enum class ArchiverKind { Unknown, SevenZip, Rar };

// The program to start for the `Pfile` setting: a value with "/" is a path as it stands;
// another non-empty value is a file in the program folder `lsPath`, else a program on
// PATH; an empty value is `rar` in the program folder when there is one, else `7zz`, then
// `7z`, on PATH. What is found nowhere gives the place it was first looked for (the bare
// "7zz" for an empty value), which then fails the existence check.
QString resolveArchiver(const QString& pfile, const QString& lsPath);
// The command-line family by the program's base name, in lower case and without ".exe":
// `rar` is Rar's; `7z`, `7za`, `7zz`, `7zr` and `haozipc` are 7-Zip's.
ArchiverKind archiverKind(const QString& program);
// "zip", "rar", or "" for an unknown program.
QString archiveExtension(ArchiverKind kind);

// The text of the first check of the program that fails (shown with the title "提示"),
// empty when it can be used: the file must exist before its name is looked at.
QString archiverProblem(const QString& program);

// "yymmddhhmmss" of `now`: the name plan 1 gives its archives, before the extension.
QString archiveStamp(const QDateTime& now);
// A target naming a folder (ending in "/" or an existing folder) completed with
// archiveStamp(now) and the program's extension; any other target as it stands.
QString completeTarget(const QString& target, ArchiverKind kind, const QDateTime& now);

// The checks that come before the archive-name dialog, and what the dialog proposes.
struct TargetProposal {
  QString message;    // not empty: the check that failed ("提示" / message); no dialog
  QString name;       // proposed file name: yymmddhhmmss + ".zip" or ".rar"
  QString extension;  // "zip" or "rar"
  QString filter;     // "压缩文件(*.zip),*.zip" or "压缩文件(*.rar),*.rar"
};
// `rows`: the rows the grid shows; `listFileExists`: listfile.lst is in the program
// folder (a Rar run may use the list saved earlier).
TargetProposal proposeTarget(const QString& program, qsizetype rows, bool listFileExists,
                             const QDateTime& now);

// The archive target from the save dialog's answer `path` (full path): the chosen folder
// alone with a trailing "/" when plan 1 is ticked and the proposed name was kept, else
// the path as chosen. `*message` gets "请重新选择文件" when the chosen folder is not
// there; the result is then empty.
QString targetFromChoice(const QString& path, const QString& proposedName, bool planTicked,
                         QString* message);

// The whole archive-name step of "目标文件" and "2、压缩": the checks with their messages,
// then the save dialog "选择文件", through the platform's dialogs, with the clock's now.
// Returns the target, or "" after a refusal (with its message) or a cancel (without).
QString ysqzb(const QString& program, qsizetype rows, bool listFileExists, bool planTicked);

// The argument vectors. 7-Zip: `-p` without a value asks for the password on standard
// input; `-spd` keeps "*" and "?" in a name literal. Rar: the password is one element
// with `-hp`; the files come from the list file.
QStringList sevenZipArguments(const QString& target, const QStringList& files, bool withPassword);
QStringList rarArguments(const QString& target, const QString& listFile, const QString& password);

// listfile.lst in the program folder.
QString listFilePath(const QString& lsPath);
// Writes `paths` to listfile.lst (UTF-8, one per line), replacing it whole only when
// the new list was written; on failure "" / "sa" is shown and the old list stays.
// False, without a message, for an empty list.
bool slistf(const QString& lsPath, const QStringList& paths);

struct ArchiveJob {
  QString program;     // the resolved archiver (pfile1)
  QString target;      // the archive, completed (see completeTarget)
  QStringList files;   // the rows' paths in grid order; blank ones are skipped
  QString password;    // empty: the archive gets none
  QString lsPath;      // program folder: the list file, and the base of relative paths
  // Reports the rows [first, first + count) of `files` as packed, after each call that
  // succeeded, so the window can mark them.
  std::function<void(qsizetype first, qsizetype count)> onPacked;
  // 7-Zip gets the files in as few calls as the system's limit of argument bytes allows
  // (each call rewrites the zip, one call per file would do so for every file), and at
  // most this many files in one call.
  qsizetype filesPerCall = 100000;
};

struct ArchiveOutcome {
  enum State { Done, NotStarted, Failed, NoList } state = Done;
  int exitStatus = 0;  // of the call that failed (-1 when it crashed)
  bool ok() const { return state == Done; }
};

// Runs the archiver for the job through the platform's process runner, waiting (with
// the event loop running) for each call. Stops at the first call that does not end with
// exit status 0. A Rar run writes the list file first when there are files, else uses
// the one saved earlier (NoList when there is none; slistf shows its own failure).
ArchiveOutcome runArchiver(const ArchiveJob& job);

// What "2、压缩" reports about a run that did not succeed ("提示" / text); empty for a
// success and for NoList, whose message (if any) is already shown.
QString manualFailureText(const ArchiveOutcome& outcome, const QString& program);
// The chain's report of a failed plan 1, in its status line.
QString plan1FailureText();

}  // namespace timed_batch
