#pragma once
// Tests of the shell scripts in scripts/: stand-ins for the tools a script calls, and a run
// of a script that gives back how it ended and what it wrote.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStandardPaths>
#include <QStringList>
#include <unistd.h>

#include "harness.h"

namespace harness {

// An executable shell script at `path` that runs `body`.
inline void writeStandIn(const QString& path, const QString& body) {
  writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct ScriptRun {
  bool finished = false;  // it ended within the time allowed
  int exitCode = -1;
  QString out, err;
};

// Runs `program` with `args` in exactly the environment `env`, in the folder `workDir` when
// one is given, with `input` as what it reads. It has no terminal: an interactive shell
// among them cannot take the one the tests were started from.
inline ScriptRun runScript(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                           const QString& workDir = QString(), const QByteArray& input = QByteArray()) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.setChildProcessModifier([] { ::setsid(); });
  p.start(program, args);
  p.write(input);
  p.closeWriteChannel();
  ScriptRun r;
  if (!p.waitForFinished(harness::kChildLimitMs)) return r;
  r.finished = true;
  r.exitCode = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// The shells a printed command is pasted into: bash and sh (dash) run it as a command, and
// an interactive bash reads it as typed, which takes "!" for a word of its history.
inline const QStringList& pasteShells() {
  static const QStringList shells{"bash", "sh", "interactive bash"};
  return shells;
}

// `line` pasted into `shell` (one of pasteShells()), in `workDir` with `env`.
inline ScriptRun paste(const QString& shell, const QString& line, const QProcessEnvironment& env,
                       const QString& workDir = QString()) {
  if (shell == "interactive bash") {
    QProcessEnvironment noHistory = env;
    noHistory.insert("HISTFILE", "");  // nothing written into HOME on the way out
    return runScript(QStandardPaths::findExecutable("bash"), {"--norc", "--noprofile", "-i"}, noHistory, workDir,
                     (line + "\n").toUtf8());
  }
  return runScript(QStandardPaths::findExecutable(shell), {"-c", line}, env, workDir);
}

}  // namespace harness
