#pragma once
// Packing the listed files into one archive with an outside archiver (7-Zip or Rar),
// apart from any window: which program, the archive's name, the argument vectors and the
// run. The program is always started with an argument vector of bytes, never through a
// shell, so a password or a file name is never read as a switch, and a name that is not
// UTF-8 reaches 7-Zip as its own bytes; the 7-Zip password travels on standard input and
// never shows in the process table. Only regular files are handed on. Nothing here writes
// a password to a log, the status line or a message, and nothing here opens a dialog:
// what is to be said comes back to the window.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "timed_batch/notice.h"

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

// The argument vectors. 7-Zip: `-p` without a value asks for the password on standard
// input; `-spd` keeps "*" and "?" in a name literal. Rar: the password is one element
// with `-hp`; the files come from the list file.
QStringList sevenZipArguments(const QString& target, const QStringList& files, bool withPassword);
QStringList rarArguments(const QString& target, const QString& listFile, const QString& password);

// listfile.lst in the program folder.
QString listFilePath(const QString& lsPath);
// Writes `paths` to listfile.lst (UTF-8, one per line), replacing it whole only when
// the new list was written; on failure the old list stays and `told` gets "" / "sa", and
// `kept`, where given, names the file a failed save kept the list in (SaveFile::keptPath).
// False, without a message, for an empty list.
bool slistf(const QString& lsPath, const QStringList& paths, Notices* told = nullptr,
            QByteArray* kept = nullptr);

// Why the archive may not be made with the password choice as it stands, "" when it may.
// With "使用密码" ticked (`usePassword`) an archive is never made without a password: a
// password typed but not yet saved (`typedUnsaved`), or no saved password, refuses the
// run. 7-Zip takes only ASCII passwords for the ZIP archives it makes here.
QString passwordProblem(bool usePassword, bool typedUnsaved, const QString& saved,
                        ArchiverKind kind);
// The rule of 7-Zip's passwords alone, for a password about to be saved; "" when it holds.
QString passwordRuleProblem(const QString& password, ArchiverKind kind);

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
  // "使用密码": the archive must get a password; without one nothing is archived.
  bool passwordRequired = false;
};

struct ArchiveOutcome {
  // Refused: nothing was handed to the archiver (`reason` says why).
  enum State { Done, NotStarted, Failed, NoList, Refused } state = Done;
  int exitStatus = 0;  // of the call that failed (-1 when it crashed)
  QString reason{};    // Refused: the password, or the first row that cannot go
  Notices told{};      // to be shown however the run was started (the list file's failure)
  bool ok() const { return state == Done; }
};

// Runs the archiver for the job through the platform's process runner, waiting (with
// the event loop running) for each call. Every listed row is checked before the first
// call: a row whose name holds U+0000 (nulNameRefusal), a row that names something
// other than a regular file, or, for Rar, a name the UTF-8 list file cannot hold (a line
// break, bytes that are not UTF-8), refuses the whole run, as does a required password
// that is missing or breaks 7-Zip's rule. Stops at the first call that does not end with
// exit status 0. A Rar run writes the list file first when there are files, else uses the
// one saved earlier (NoList when there is none, or when it could not be written: `told`
// says so).
ArchiveOutcome runArchiver(const ArchiveJob& job);

// What "2、压缩" reports about a run that did not succeed ("提示" / text); empty for a
// success and for NoList, whose message (if any) is in `told`.
QString manualFailureText(const ArchiveOutcome& outcome, const QString& program);

}  // namespace timed_batch
