// scripts/build with stand-ins for `id` and the build tools: a build folder that holds
// another user's files (left by a run as root) stops the script in one line, before
// anything is built or removed, with advice that keeps the user's data in build/, and
// root in an ordinary user's checkout is told to run the command as that user.

#include <gtest/gtest.h>

#include <pwd.h>

#include <QDir>
#include <QDirIterator>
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

  // `id` answers as the user `uid` named `name`; cmake only records its calls.
  explicit Stand(uid_t uid, const QString& name = "alice") {
    tool("id", QString("if [ \"$1\" = -un ]; then echo %2; else echo %1; fi").arg(uid).arg(name));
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

// Root running a command in a checkout of an ordinary user: any advice to take the files
// over or remove them would hand the user's settings and database to root. The line says
// whose checkout it is and gives the command to run as that user instead.
TEST(BuildScript, RootInAnotherUsersCheckoutIsToldToRunItAsTheOwner) {
  const struct {
    const char* command;  // as root types it in the checkout
    QStringList args;
    const char* folder;
    const char* rerun;  // below the checkout
  } cases[] = {
      {"scripts/run", {}, "build", "scripts/run"},
      {"scripts/test", {}, "build-test", "scripts/test"},
      {"scripts/build", {"--fresh", "build-test"}, "build-test", "scripts/build --fresh build-test"},
      {"scripts/build", {}, "build", "scripts/build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + (" " + c.args.join(' ')).toStdString());
    Stand stand(0, "root");
    QTemporaryDir work;
    QDir().mkpath(work.filePath("scripts"));
    for (const char* s : {"run", "build", "test", "test-steps"})
      ASSERT_TRUE(QFile::copy(TRINKWELL_SOURCE_DIR "/scripts/" + QString(s), work.filePath("scripts/") + s));
    harness::writeStandIn(work.filePath("scripts/install-deps"), ":");
    const QString db = work.filePath(c.folder) + "/tavo.db";
    harness::writeFile(db, "data");
    // The checkout and its build folder belong to an ordinary user: this one, or where the
    // tests run as root, "nobody".
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      QStringList paths{work.path()};
      for (QDirIterator it(work.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
           it.hasNext();)
        paths << it.next();
      for (const QString& p : paths)
        ASSERT_EQ(::lchown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid), 0) << p.toStdString();
    }
    const QString user = QFileInfo(work.path()).owner();
    QProcessEnvironment env;
    env.insert("PATH", stand.bin.path());
    env.insert("HOME", harness::home());
    const harness::ScriptRun r =
        harness::runScript(stand.bin.filePath("bash"), QStringList{work.filePath(c.command)} + c.args, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString("build: %1/ holds files owned by %2, not by you (root); this checkout is %2's: run the "
                             "command as %2, not as root (su - %2 -c \"%3/%4\")\n")
                         .arg(c.folder, user, work.path(), c.rerun));
    EXPECT_EQ(harness::readFile(stand.log), "<missing>");
    EXPECT_EQ(harness::readFile(db), "data");
    EXPECT_EQ(QFileInfo(db).owner(), user);
  }
}
