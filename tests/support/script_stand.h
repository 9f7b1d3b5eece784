#pragma once
// Tests of the shell scripts in scripts/: stand-ins for the tools a script calls, and a run
// of a script that gives back how it ended and what it wrote.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

// Runs `program` with `args` in exactly the environment `env`.
inline ScriptRun runScript(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  ScriptRun r;
  if (!p.waitForFinished(30000)) return r;
  r.finished = true;
  r.exitCode = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace harness
