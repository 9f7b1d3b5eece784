#pragma once
// Plan 4 ("4、调用可执行文件") runs a program or shell script and waits for that process;
// plan 5 ("5、关机") powers the machine off. Both go through the platform services, so
// tests run them on fakes.

#include <QString>
#include <optional>

#include "platform/process.h"

namespace timed_batch {

// The command line of sle_3 as a process call: split as a shell would (blanks separate,
// double quotes group), and a ".sh" file or a file without its run bit runs through
// /bin/sh. Empty when the text names no program.
std::optional<platform::ProcessCall> programCall(const QString& commandLine);

// A chosen file's path as the command line of sle_3: quoted when it holds a quote or any
// character the splitting takes for a separator, so that programCall gives the same path
// back.
QString commandTextForPath(const QString& path);

struct ProgramOutcome {
  bool done = false;      // false only when the program could not be started
  QString statusText;     // for the status line: how a program that started ended badly
  QString releasedDrive;  // lsbf: the drive folder released afterwards, when any
};

// Plan 4: runs the command of sle_3 and waits for its own process. With plan 3 ticked
// (`driveFolder` not empty, the text of sle_6) it then releases that drive, and when the
// first release fails, tries once more after 50 seconds (files on the share may still
// have been open). A non-zero exit status is reported in `statusText` and the status line
// but counts as done. `runner`: the installed process service when none is given.
ProgramOutcome runProgramPlan(const QString& commandLine, const QString& driveFolder,
                              platform::ProcessRunner* runner = nullptr);

// Plan 5: powers off at once, closing running programs without asking.
void runShutdownPlan();

}  // namespace timed_batch
