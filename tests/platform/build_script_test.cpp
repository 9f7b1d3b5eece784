// scripts/build with stand-ins for `id` and the build tools: a build folder that holds
// another user's files (left by a run as root) stops the script in one line, before
// anything is built or removed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

#include "harness.h"

namespace {

struct Stand {
  QTemporaryDir bin;
  QString log = bin.filePath("calls.log");

  // `id` answers as the user `uid` named "alice"; cmake only records its calls.
  explicit Stand(uid_t uid) {
    tool("id", QString("if [ \"$1\" = -un ]; then echo alice; else echo %1; fi").arg(uid));
    tool("cmake", "echo \"cmake $*\" >> '" + log + "'");
    tool("nproc", "echo 1");
    for (const char* t : {"bash", "find", "stat", "realpath", "dirname", "rm"})
      QFile::link(QStandardPaths::findExecutable(t), bin.filePath(t));
  }
  void tool(const QString& name, const QString& body) {
    const QString path = bin.filePath(name);
    harness::writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

}  // namespace

TEST(BuildScript, AFolderOfAnotherUserStopsItInOneLine) {
  const uid_t me = getuid();
  const struct {
    const char* name;
    uid_t uid;  // who runs the script
    bool fresh;
    bool refused;
  } cases[] = {
      {"own folder", me, false, false},
      {"own folder from scratch", me, true, false},
      {"another user's folder", me + 4242, false, true},
      {"another user's folder from scratch", me + 4242, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stand stand(c.uid);
    QTemporaryDir work;
    const QString dir = work.filePath("build-test");
    harness::writeFile(dir + "/sub/tavo.db", "data");
    QProcess p;
    QProcessEnvironment env;
    env.insert("PATH", stand.bin.path());
    env.insert("HOME", harness::home());
    p.setProcessEnvironment(env);
    QStringList args{TRINKWELL_SOURCE_DIR "/scripts/build"};
    if (c.fresh) args << "--fresh";
    p.start(stand.bin.filePath("bash"), args << dir);
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString calls = QString::fromUtf8(harness::readFile(stand.log));
    if (c.refused) {
      EXPECT_EQ(p.exitCode(), 1);
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
      const QString owner = QFileInfo(dir + "/sub/tavo.db").owner();
      EXPECT_TRUE(err.contains(dir + "/ holds files owned by " + owner + ", not by you (alice)"))
          << err.toStdString();
      EXPECT_EQ(calls, "<missing>");
      EXPECT_EQ(harness::readFile(dir + "/sub/tavo.db"), "data");
    } else {
      EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
      EXPECT_TRUE(calls.contains("cmake --build " + dir)) << calls.toStdString();
      EXPECT_EQ(QFile::exists(dir + "/sub/tavo.db"), !c.fresh);
    }
  }
}
