#pragma once
// Running another program and waiting for it. The program is named with its arguments
// as a vector of bytes (no shell, no quoting), may get bytes on its standard input (a password
// never shows in the process table), and the caller waits for exactly that process while
// the event loop keeps running. Tests replace the runner with a scripted fake, so no test
// waits for a process it did not mean to run.
//
// A program name or argument holding a NUL byte is refused before anything starts: the
// kernel would read it only up to that byte, so the program would get another argument
// (another file) than the one it was given.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

struct ProcessCall {
  QString program;        // a path, or a name looked up on PATH
  QStringList arguments;  // passed in UTF-8
  QByteArray input;       // written to standard input, which is then closed
  QStringList environment;  // "NAME=value" entries added to the program's environment
  bool captureOutput = false;  // keep standard output in the result instead of passing it on
  // The arguments byte for byte, when they hold file names that are not UTF-8; when not
  // empty they are passed in place of `arguments`.
  QList<QByteArray> byteArguments;
};

struct ProcessResult {
  bool started = false;  // false: the program could not be started at all, or was refused
  // Ended by a signal, or its end could not be learnt (someone else took the child's exit
  // status); `exitStatus` then means nothing.
  bool crashed = false;
  int exitStatus = -1;
  QByteArray output;     // standard output, when captured
  QString reason{};      // why it was refused or not started, or why its outcome is unknown

  // Ended normally with exit status 0.
  bool succeeded() const { return started && !crashed && exitStatus == 0; }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts the program and waits for it to end, letting events run (never spinning);
  // no window is deleted meanwhile (BusyScope). Standard error goes where the program's
  // own goes.
  virtual ProcessResult run(const ProcessCall& call) = 0;
};

// The runner of real processes (tests use it only on harmless local programs).
std::unique_ptr<ProcessRunner> makeSystemProcessRunner();

// Gives SIGCHLD its default disposition. A parent that ignored it passes that on to us,
// and then the kernel reaps our children itself: the runner could never learn how a child
// ended. Called once at program start (and by the test main); children get the default
// too, whatever the program's own disposition.
void defaultChildSignal();

}  // namespace platform
