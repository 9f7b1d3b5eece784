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
#include "source_tree.h"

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

// Gives `path` and everything below it to the account "nobody" (the caller is root).
bool giveToNobody(const QString& path) {
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) {
    ADD_FAILURE() << "there is no account nobody";
    return false;
  }
  QStringList paths{path};
  for (QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();)
    paths << it.next();
  for (const QString& p : paths)
    if (::lchown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
      ADD_FAILURE() << "cannot give " << p.toStdString() << " to nobody";
      return false;
    }
  return true;
}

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
    for (const char* s : {"build", "root-command"})
      ASSERT_TRUE(QFile::copy(harness::sourceFile("scripts/") + QString(s), work.filePath("scripts/") + s));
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
    for (const char* s : {"run", "build", "root-command", "test", "test-steps"})
      ASSERT_TRUE(QFile::copy(harness::sourceFile("scripts/") + QString(s), work.filePath("scripts/") + s));
    harness::writeStandIn(work.filePath("scripts/install-deps"), ":");
    const QString db = work.filePath(c.folder) + "/tavo.db";
    harness::writeFile(db, "data");
    // The checkout and its build folder belong to an ordinary user: this one, or where the
    // tests run as root, "nobody".
    if (::geteuid() == 0) {
      ASSERT_TRUE(giveToNobody(work.path()));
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

// Every command the guard prints is pasted as it stands and acts on exactly the folder
// meant, however the checkout's path reads to a shell: here it holds a blank, single quotes
// and "$HOME". Taken apart, the path would name "<base>/my", folders "work" and "q" where
// the command is pasted, and the build folders under the home folder: each holds a decoy.
namespace {

struct OddCheckout {
  QTemporaryDir base, pastedIn, home;
  QString top = base.filePath("my work 'q' $HOME/tw");
  QStringList decoys{base.filePath("my/keep"), pastedIn.filePath("work/keep"), pastedIn.filePath("q/keep"),
                     home.filePath("tw/build-test/keep"), home.filePath("tw/build/keep")};

  explicit OddCheckout(const QStringList& scripts = {"build", "root-command"}) {
    QDir().mkpath(top + "/scripts");
    for (const QString& s : scripts) EXPECT_TRUE(QFile::copy(harness::sourceFile("scripts/") + s, top + "/scripts/" + s));
    for (const QString& d : decoys) harness::writeFile(d, "decoy");
  }
  QProcessEnvironment env(const Stand& stand) const {
    QProcessEnvironment env;
    env.insert("PATH", stand.bin.path());
    env.insert("HOME", home.path());
    return env;
  }
  harness::ScriptRun build(const Stand& stand, const QStringList& args) const {
    return harness::runScript(stand.bin.filePath("bash"), QStringList{top + "/scripts/build"} + args, env(stand));
  }
  harness::ScriptRun paste(const QString& shell, const QString& line, const Stand& stand) const {
    return harness::paste(shell, line, env(stand), pastedIn.path());
  }
  void decoysStay() const {
    for (const QString& d : decoys) EXPECT_EQ(QString::fromUtf8(harness::readFile(d)), "decoy") << d.toStdString();
  }
};

// The command that `err` gives between `before` and `after`.
QString printed(const QString& err, const QString& before, const QString& after) {
  const qsizetype from = err.indexOf(before), to = err.indexOf(after, from + before.size());
  if (from < 0 || to < 0) {
    ADD_FAILURE() << "no command between \"" << before.toStdString() << "\" and \"" << after.toStdString()
                  << "\" in: " << err.toStdString();
    return QString();
  }
  return err.mid(from + before.size(), to - from - before.size());
}

}  // namespace

TEST(BuildScript, TheRemovalItAdvisesTakesExactlyTheFolderMeant) {
  for (const QString& shell : harness::pasteShells()) {
    SCOPED_TRACE(shell.toStdString());
    OddCheckout checkout;
    Stand stand(getuid() + 4242);
    const QString dir = checkout.top + "/build-test";
    harness::writeFile(dir + "/sub/tavo.o");
    harness::writeFile(checkout.top + "/build/tavo.db", "data");
    const harness::ScriptRun r = checkout.build(stand, {dir});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString line = printed(r.err, "remove it as that user (", ") and run again");
    const harness::ScriptRun pasted = checkout.paste(shell, line, stand);
    EXPECT_EQ(pasted.exitCode, 0) << line.toStdString() << "\n" << pasted.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir)) << line.toStdString();
    EXPECT_EQ(harness::readFile(checkout.top + "/build/tavo.db"), "data");
    checkout.decoysStay();
  }
}

// Root pastes the chown and gets back the files of build/ and nothing else. Where the
// tests do not run as root, a stand-in chown shows the words it was given.
TEST(BuildScript, TheChownItAdvisesTakesExactlyTheFolderMeant) {
  const bool root = ::geteuid() == 0;
  for (const QString& shell : harness::pasteShells()) {
    SCOPED_TRACE(shell.toStdString());
    OddCheckout checkout;
    // As root the files are nobody's for real, and root is who runs the script; else
    // another user's by the stand-in `id`.
    Stand stand(root ? 0 : getuid() + 4242, root ? "root" : "alice");
    const QString dir = checkout.top + "/build";
    harness::writeFile(dir + "/sub/tavo.db", "data");
    harness::writeFile(checkout.top + "/build-test/tavo.o");
    if (root) {
      ASSERT_TRUE(giveToNobody(dir));
      ASSERT_TRUE(giveToNobody(checkout.top + "/build-test"));
      for (const QString& d : checkout.decoys) ASSERT_TRUE(giveToNobody(QFileInfo(d).path()));
      QFile::link(QStandardPaths::findExecutable("chown"), stand.bin.filePath("chown"));
    } else {
      stand.tool("chown", "printf '%s\\n' \"$@\" > '" + stand.log + "'");
    }
    const harness::ScriptRun r = checkout.build(stand, {dir});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString line = printed(r.err, "make them yours as root (", "), which keeps");
    const harness::ScriptRun pasted = checkout.paste(shell, line, stand);
    EXPECT_EQ(pasted.exitCode, 0) << line.toStdString() << "\n" << pasted.err.toStdString();
    if (root) {
      for (const QString& p : {dir, dir + "/sub", dir + "/sub/tavo.db"})
        EXPECT_EQ(QFileInfo(p).owner(), "root") << p.toStdString();
      for (QString p : QStringList{checkout.top + "/build-test/tavo.o"} + checkout.decoys)
        EXPECT_EQ(QFileInfo(p).owner(), "nobody") << p.toStdString();
    } else {
      EXPECT_EQ(harness::readFile(stand.log), "-R\nalice:\n" + dir.toUtf8() + "\n") << line.toStdString();
    }
    EXPECT_EQ(harness::readFile(dir + "/sub/tavo.db"), "data");
    checkout.decoysStay();
  }
}

// Root in a checkout of an ordinary user pastes the line it is given, and the very script
// runs in that checkout as that user (a stand-in su, under which the stand-in `id` answers
// as the checkout's owner), with its arguments as they were: the folder named in full is
// built there afresh.
TEST(BuildScript, TheLineForTheCheckoutsOwnerRunsTheScriptThere) {
  for (const QString& shell : harness::pasteShells()) {
    for (const char* userShell : {"bash", "sh"}) {
      SCOPED_TRACE(shell.toStdString() + ", the user's shell " + userShell);
      OddCheckout checkout;
      const QString dir = checkout.top + "/build-test";
      harness::writeFile(dir + "/tavo.db", "data");
      if (::geteuid() == 0) {
        ASSERT_TRUE(giveToNobody(checkout.base.path()));
      }
      const QFileInfo top(checkout.top);
      Stand stand(0, "root");
      stand.tool("id", QString("if [ -n \"$AS_OWNER\" ]; then set -- %1 %2; else set -- 0 root; fi\n"
                               "if [ \"$1\" = -un ]; then echo \"$2\"; else echo \"$1\"; fi")
                           .arg(top.ownerId())
                           .arg(top.owner()));
      stand.tool("cmake", "echo \"cmake $* in $PWD\" >> '" + stand.log + "'");
      stand.tool("su", QString("[ \"$1 $2 $3 $#\" = '- %1 -c 4' ] || exit 9\nAS_OWNER=1 exec '%2' -c \"$4\"")
                           .arg(top.owner(), QStandardPaths::findExecutable(userShell)));
      const harness::ScriptRun r = checkout.build(stand, {"--fresh", dir});
      ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
      const QString line = printed(r.err, "not as root (", ")\n");
      EXPECT_TRUE(line.startsWith("su - " + top.owner() + " -c ")) << line.toStdString();
      const harness::ScriptRun pasted = checkout.paste(shell, line, stand);
      EXPECT_EQ(pasted.exitCode, 0) << line.toStdString() << "\n" << pasted.err.toStdString();
      EXPECT_EQ(harness::readFile(dir + "/tavo.db"), "<missing>");
      EXPECT_TRUE(QString::fromUtf8(harness::readFile(stand.log)).endsWith("cmake --build " + dir + " --parallel 1 in " + checkout.top + "\n"))
          << line.toStdString() << "\n" << harness::readFile(stand.log).toStdString();
      checkout.decoysStay();
    }
  }
}
