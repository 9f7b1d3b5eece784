/*
 * Splits a command line into a program and its arguments, runs it, and once it has started and
 * ended releases the given drive folder. commandTextForPath is the counterpart of programCall: it
 * quotes a path so that the splitting yields it again as one piece. Nothing is kept between calls,
 * and a separate function only powers the machine off.
 */
#include "timed_batch/program_plan.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "platform/services.h"
#include "platform/text.h"

namespace timed_batch {

namespace {
constexpr qint64 kReleaseRetryMs = 50000;
}

std::optional<platform::ProcessCall> programCall(const QString& commandLine) {
  QStringList parts = QProcess::splitCommand(commandLine);
  if (parts.isEmpty() || parts.first().isEmpty()) return std::nullopt;
  platform::ProcessCall call;
  const QString program = parts.takeFirst();
  const QFileInfo file(program);
  // A path to an existing file without its run bit goes to the shell; a name that is no file from
  // the current folder is passed on as it stands.
  const bool viaShell = program.endsWith(QStringLiteral(".sh"), Qt::CaseInsensitive) ||
                        (file.isFile() && !file.isExecutable());
  if (viaShell) {
    call.program = QStringLiteral("/bin/sh");
    call.arguments = QStringList{program} + parts;
  } else {
    call.program = program;
    call.arguments = parts;
  }
  return call;
}

QString commandTextForPath(const QString& path) {
  // splitCommand separates at every character QChar::isSpace() takes (tab, line break,
  // no-break and ideographic spaces too), not only at the blank.
  if (std::none_of(path.begin(), path.end(), [](QChar c) { return c.isSpace() || c == u'"'; }))
    return path;
  // Inside quotes splitCommand reads three quotes as one literal quote.
  QString inner = path;
  // The path a"b becomes "a"""b", which splits back into a"b.
  inner.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
  return u'"' + inner + u'"';
}

ProgramOutcome runProgramPlan(const QString& commandLine, const QString& driveFolder,
                              platform::ProcessRunner* runner) {
  ProgramOutcome outcome;
  const auto call = programCall(commandLine);
  if (!call) return outcome;
  const platform::ProcessResult result =
      (runner ? *runner : platform::Services::processes()).run(*call);
  // Without a started program done stays false and the drive is left alone.
  if (!result.started) return outcome;
  outcome.done = true;
  // A crash is tested first, because the exit status means nothing then. Neither bad ending stops
  // the release below.
  if (result.crashed)
    outcome.statusText = QStringLiteral("程序异常结束");
  else if (result.exitStatus != 0)
    outcome.statusText = QStringLiteral("程序结束，返回值：") + QString::number(result.exitStatus);
  if (!outcome.statusText.isEmpty()) platform::SetMicroHelp(outcome.statusText);

  const QString drive = platform::Trim(driveFolder);
  if (drive.isEmpty()) return outcome;
  outcome.releasedDrive = drive;
  auto& netDrive = platform::Services::netDrive();
  if (!netDrive.unmap(drive)) {
    auto& clock = platform::Services::clock();
    const qint64 start = clock.ticks();
    // A wait that returns early is topped up: after 20000 ms the next one asks for 30001.
    while (clock.ticks() - start <= kReleaseRetryMs)
      clock.wait(kReleaseRetryMs + 1 - (clock.ticks() - start));
    netDrive.unmap(drive);
  }
  return outcome;
}

void runShutdownPlan() { platform::Services::power().powerOff(true); }

}  // namespace timed_batch
