// scripts/build with stand-ins for `id` and the build tools: a build folder that holds
// another user's files (left by a run as root) stops the script in one line, before
// anything is built or removed, with advice that keeps the user's data in build/.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

#include "harness.h"
#include "script_stand.h"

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
  void tool(const QString& name, const QString& body) { harness::writeStandIn(bin.filePath(name), body); }
};

}  // namespace

TEST(BuildScript, AFolderOfAnotherUserStopsItInOneLine) {
  const uid_t me = getuid();
  const struct {
    const char* name;
    uid_t uid;  // who runs the script
    bool fresh;
    const char* folder;
    bool refused;
  } cases[] = {
      {"own folder", me, false, "build-test", false},
      {"own folder from scratch", me, true, "build-test", false},
      {"own build/", me, false, "build", false},
      {"another user's folder", me + 4242, false, "build-test", true},
      {"another user's folder from scratch", me + 4242, true, "build-test", true},
      {"another user's build/", me + 4242, false, "build", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stand stand(c.uid);
    // A checkout of its own, so that its build/ is the one the script treats as the
    // user's: the script works in the folder above its own.
    QTemporaryDir work;
    const QString script = work.filePath("scripts/build");
    QDir().mkpath(work.filePath("scripts"));
    ASSERT_TRUE(QFile::copy(TRINKWELL_SOURCE_DIR "/scripts/build", script));
    const QString dir = work.filePath(c.folder);
    harness::writeFile(dir + "/sub/tavo.db", "data");
    QProcessEnvironment env;
    env.insert("PATH", stand.bin.path());
    env.insert("HOME", harness::home());
    QStringList args{script};
    if (c.fresh) args << "--fresh";
    const harness::ScriptRun r = harness::runScript(stand.bin.filePath("bash"), args << dir, env);
    ASSERT_TRUE(r.finished);
    const QString& err = r.err;
    const QString calls = QString::fromUtf8(harness::readFile(stand.log));
    if (c.refused) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
      const QString owner = QFileInfo(dir + "/sub/tavo.db").owner();
      EXPECT_TRUE(err.contains(dir + "/ holds files owned by " + owner + ", not by you (alice)"))
          << err.toStdString();
      // Removing build/ would lose the settings and database the program keeps there.
      const QString advice = QString(c.folder) == "build" ? "chown -R alice: " + dir + ")" : "rm -rf " + dir + ")";
      EXPECT_TRUE(err.contains(advice)) << err.toStdString();
      EXPECT_EQ(err.contains("rm -rf"), QString(c.folder) != "build") << err.toStdString();
      EXPECT_EQ(calls, "<missing>");
      EXPECT_EQ(harness::readFile(dir + "/sub/tavo.db"), "data");
    } else {
      EXPECT_EQ(r.exitCode, 0) << err.toStdString();
      EXPECT_TRUE(calls.contains("cmake --build " + dir)) << calls.toStdString();
      EXPECT_EQ(QFile::exists(dir + "/sub/tavo.db"), !c.fresh);
    }
  }
}
