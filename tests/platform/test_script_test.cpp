// scripts/test and scripts/test-sanitized, and the PostgreSQL half they start, with
// stand-ins for the steps around them: which package lists they install when the user may
// not install the server, the locale the tests run with, that the database tests run on
// both engines, and the banner that says how to get both.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "script_stand.h"
#include "source_tree.h"

namespace {

// The scripts that run the tests, and the build each makes first.
const struct TestCommand {
  const char* script;
  const char* build;  // the stand-in's record of the build
  const char* folder;
} kCommands[] = {
    {"test", "build --fresh build-test", "build-test"},
    {"test-sanitized", "build build-asan", "build-asan"},
};

// A checkout holding one of those scripts and stand-ins for the scripts it runs; `ctest`
// is a stand-in on PATH that records the folder ("second-pass" for the folder of the
// second pass) and the locale variables it was given, keeps what each pass gave it (the
// second's test list, font configuration, HOME, TMPDIR, working folder, the account setpriv
// switched to, the folders its tests read and the copy it runs them from, the mode of the
// run's record of its step; the first's TMPDIR and folder for other accounts; the umask of
// both), and fails on a folder that CTEST_FAILS (a shell pattern) matches. Where CTEST_HANG
// matches, its tests hang (one in its process group, one there that drops the run's mark,
// one in a session of its own, which tells its number and the others' once it is there)
// until they are killed;
// where CTEST_BLOCK names a fifo, the second pass waits for a line there, and fails if
// meanwhile a folder above its checkout or its own folder changed mode or went away.
// The test server's steps only record that they ran; `chmod` and `chown` record their
// calls (chmod then does it), `setpriv` records its call and runs its command as it is,
// `tar` records the mode and group of the copy's folder when it unpacks into the copy.
// The build holds a test program, an object file and test lists naming both folders.
struct Checkout {
  QTemporaryDir root;
  QTemporaryDir tmp;  // the run's TMPDIR, closed to others as the checkout is
  QString log = root.filePath("calls.log");
  QString script;
  QString build;

  // install-deps fails with --test when `serverInstallable` is false, and fails without
  // it when `buildInstallable` is false.
  Checkout(const TestCommand& command, bool serverInstallable, bool buildInstallable)
      : script(root.filePath("scripts/") + command.script), build(root.filePath(command.folder)) {
    QDir().mkpath(root.filePath("scripts"));
    QDir().mkpath(root.filePath("bin"));
    for (const QString& s : {QString(command.script), QStringLiteral("test-steps"), QStringLiteral("root-command")})
      QFile::copy(harness::sourceFile("scripts/") + s, root.filePath("scripts/") + s);
    harness::writeStandIn(root.filePath("scripts/install-deps"),
             QString("echo \"install-deps $*\" >> '%1'\n"
                     "if [ \"$1\" = --test ]; then exit %2; else exit %3; fi")
                 .arg(log)
                 .arg(serverInstallable ? 0 : 1)
                 .arg(buildInstallable ? 0 : 1));
    harness::writeStandIn(root.filePath("scripts/build"), "echo \"build $*\" >> '" + log + "'");
    QString cluster;
    for (const char* step : {"pg_cluster_start", "pg_cluster_stop", "pg_cluster_report"})
      cluster += QString("%1() { echo %1 >> '%2'; }\n").arg(step, log);
    cluster += "pg_cluster_stop_stale() { echo \"pg_cluster_stop_stale $1\" >> '" + log + "'; }\n";
    harness::writeFile(root.filePath("scripts/pg-test-cluster"), cluster.toUtf8());
    const QString r = root.path() + "/";
    harness::writeStandIn(root.filePath("bin/ctest"),
             "modes() { p=$1; while [ \"$p\" != / ]; do stat -c '%a %n' \"$p\"; p=$(dirname \"$p\"); done; }\n"
             "case \"$2\" in */trinkwell-run.*/second/ctest)\n"
             "  d=second-pass; run=${2%/second/ctest}; cp \"$2/CTestTestfile.cmake\" '" + r + "second.cmake'\n"
             "  cp \"$FONTCONFIG_FILE\" '" + r + "second-fonts.conf'\n"
             "  echo \"${2%/ctest} HOME=$HOME TMPDIR=$TMPDIR PWD=$PWD AS=${SETPRIV_TO:-who ran it}\" > '" + r + "second.env'\n"
             "  echo \"${TRINKWELL_TEST_SOURCE_DIR-<unset>} ${TRINKWELL_TEST_BINARY_DIR-<unset>} "
             "${TRINKWELL_TEST_OTHERS_DIR-<unset>}\" > '" + r + "second.dirs'\n"
             "  stat -c %a \"$run/step\" > '" + r + "step-mode'\n"
             "  if [ -d \"$run/copy\" ]; then cp -R \"$run/copy\" '" + r + "copy-seen'; stat -c '%a %g' \"$run/copy\" > '" + r + "copy-mode'; ls -i \"$run/copy/build/tests/test_x\" > '" + r + "copy-inode'; fi\n"
             "  if [ -n \"$CTEST_BLOCK\" ]; then { modes '" + root.path() + "'; modes \"$2\"; } > '" + r + "modes-before'\n"
             "    exec 3<> \"$CTEST_BLOCK\"; echo blocked > '" + r + "blocked'; read -r line <&3\n"
             "    { modes '" + root.path() + "'; modes \"$2\"; } > '" + r + "modes-after'\n"
             "    cmp -s '" + r + "modes-before' '" + r + "modes-after' || exit 9; fi ;;\n"
             "*) d=$2; echo \"$TMPDIR\" > '" + r + "first.tmp'; : > \"$TMPDIR/left-by-a-killed-test\"\n"
             "  echo \"${TRINKWELL_TEST_OTHERS_DIR-<unset>} $(stat -c '%a %u' \"$TRINKWELL_TEST_OTHERS_DIR\")\" > '" + r +
                 "first.others' ;;\nesac\n"
             "umask >> '" + r + "umasks'\n"
             "echo \"ctest $d LC_ALL=${LC_ALL-<unset>} LC_CTYPE=${LC_CTYPE-<unset>} LC_MESSAGES=${LC_MESSAGES-<unset>} "
             "LANG=${LANG-<unset>}\" >> '" + log + "'\n"
             "case \"$d\" in ${CTEST_HANG:-''})\n"
             "  sleep 300 & a=$!; env -u TRINKWELL_TEST_RUN sleep 300 & b=$!\n"
             "  setsid /bin/sh -c \"echo $$ $a $b \\$\\$ > '" + r + "hung'; exec sleep 300\" & wait ;;\nesac\n"
             "case \"$d\" in ${CTEST_FAILS:-''}) exit 8 ;; esac");
    harness::writeStandIn(root.filePath("bin/nproc"), "echo 1");
    harness::writeStandIn(root.filePath("bin/chmod"), "echo \"chmod $*\" >> '" + log + "'; exec '" +
                                                          QStandardPaths::findExecutable("chmod") + "' \"$@\"");
    harness::writeStandIn(root.filePath("bin/chown"), "echo \"chown $*\" >> '" + log + "'");
    // Only root may give a folder a group it is no member of: an ordinary user who runs these
    // tests gets the call logged, and the folder keeps that user's group.
    harness::writeStandIn(root.filePath("bin/chgrp"),
                          "echo \"chgrp $*\" >> '" + log + "'" +
                              (::geteuid() == 0 ? "; exec '" + QStandardPaths::findExecutable("chgrp") + "' \"$@\""
                                                : QString()));
    harness::writeStandIn(root.filePath("bin/setpriv"), "echo \"setpriv $1 $2 $3\" >> '" + log + "'; SETPRIV_TO=\"$1 $2\"; export SETPRIV_TO\nshift 3; exec \"$@\"");
    harness::writeStandIn(root.filePath("bin/tar"),
                          "case \"$2\" in */copy/checkout) stat -c '%a %g' \"${2%/checkout}\" >> '" + r +
                              "copy-mode-unpacking' ;; esac\nexec '" + QStandardPaths::findExecutable("tar") + "' \"$@\"");
    for (const char* t : {"dirname", "grep", "realpath", "mktemp", "mkdir", "sort", "sed", "rm", "stat", "cp", "test",
                          "setsid", "env", "sleep", "od", "tr", "find", "ln", "readlink", "cat", "mv", "cmp", "ls"})
      QFile::link(QStandardPaths::findExecutable(t), root.filePath("bin/") + t);
    harness::writeFile(build + "/CMakeCache.txt", "");
    harness::writeFile(build + "/CMakeFiles/x.dir/x.cpp.o", "");
    harness::writeFile(build + "/CTestTestfile.cmake", "subdirs(\"tests\")\n");
    harness::writeFile(build + "/tests/CTestTestfile.cmake", ("add_test([=[x]=] \"" + build + "/tests/test_x\")\n"
                                                              "add_test([=[rules]=] \"" + root.path() + "/scripts/check-includes\" \"" +
                                                              root.path() + "/src\")\n").toUtf8());
    harness::writeStandIn(build + "/tests/test_x", "exit 0");
    QFile::setPermissions(build + "/tests/test_x", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    harness::writeFile(root.filePath("CMakeLists.txt"), "");
    harness::writeStandIn(root.filePath("bin/id"), "echo 1000");
  }
  // Debian's package list, as far as the scripts ask it: `installed` is what it holds.
  void packages(const QString& installed) const {
    harness::writeStandIn(root.filePath("bin/dpkg-query"),
                          "case \"$3\" in " + installed + ") printf 'install ok installed' ;; *) exit 1 ;; esac");
  }
  QStringList calls() const {
    return QString::fromUtf8(harness::readFile(log)).split('\n', Qt::SkipEmptyParts);
  }
  std::map<QString, QString> extraEnv;
  QProcessEnvironment environment(const std::map<QString, QString>& locale) const {
    QProcessEnvironment env;
    env.insert("PATH", root.filePath("bin"));
    env.insert("HOME", harness::home());
    env.insert("TMPDIR", tmp.path());
    for (const auto& [name, value] : locale) env.insert(name, value);
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    return env;
  }
  harness::ScriptRun run(const std::map<QString, QString>& locale) const {
    return harness::runScript(QStandardPaths::findExecutable("bash"), {script}, environment(locale));
  }
  // Starts the script in a session of its own, without waiting for it.
  void start(QProcess& p) const {
    p.setProcessEnvironment(environment({{"LANG", "C.UTF-8"}}));
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QStandardPaths::findExecutable("bash"), {script});
  }
  // The folders of runs in the run's TMPDIR.
  QStringList runFolders() const { return QDir(tmp.path()).entryList({"trinkwell-run.*"}, QDir::Dirs | QDir::Hidden); }
  // As root runs it: nobody is there to switch to.
  void asRoot() const {
    harness::writeStandIn(root.filePath("bin/id"),
                          "case \"$*\" in '-u nobody' | '-g nobody') echo 65534 ;; -un) echo root ;; *) echo 0 ;; esac");
  }
};

// A fifo that a stand-in writes one line into when it gets somewhere.
class Sign {
 public:
  explicit Sign(const QString& path) {
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
  }
  ~Sign() { ::close(fd_); }
  // The line, once written; "" when none came within the limit.
  QString line() {
    QByteArray got;
    pollfd p{fd_, POLLIN, 0};
    while (!got.contains('\n') && ::poll(&p, 1, harness::kChildLimitMs) > 0) {
      char buf[256];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return QString::fromUtf8(got).trimmed();
  }

 private:
  int fd_ = -1;
};

// A process runs: not gone, and no zombie (this machine's first process may never reap one).
bool running(qint64 pid) {
  const QByteArray stat = harness::readFile(QString("/proc/%1/stat").arg(pid));
  if (stat == "<missing>") return false;
  return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

// When process `pid` started, as /proc tells it.
QString startOf(qint64 pid) {
  const QByteArray stat = harness::readFile(QString("/proc/%1/stat").arg(pid));
  return QString::fromUtf8(stat.mid(stat.lastIndexOf(')') + 2)).split(' ').value(19);
}

}  // namespace

TEST(TestScript, InstallsTheServerWhereItMayAndRunsTheTestsWithoutIt) {
  const struct {
    const char* name;
    bool serverInstallable, buildInstallable;
    QStringList installs;
    bool ran;
  } cases[] = {
      {"everything installable", true, true, {"install-deps --test"}, true},
      {"the server not installable", false, true, {"install-deps --test", "install-deps "}, true},
      {"nothing installable", false, false, {"install-deps --test", "install-deps "}, false},
  };
  for (const TestCommand& command : kCommands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command.script + std::string(": ") + c.name);
      Checkout checkout(command, c.serverInstallable, c.buildInstallable);
      const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
      EXPECT_EQ(r.exitCode, c.ran ? 0 : 1) << r.err.toStdString();
      const QStringList calls = checkout.calls();
      EXPECT_EQ(calls.filter("install-deps"), c.installs);
      EXPECT_EQ(calls.filter(command.build).size(), c.ran ? 1 : 0) << calls.join('\n').toStdString();
      EXPECT_EQ(calls.filter("ctest").size(), c.ran ? 2 : 0) << calls.join('\n').toStdString();
    }
  }
}

// A user who may not install, with sudo nowhere, is told one su line, after which the run
// stops where the build's packages are missing: the one that installs what the tests need,
// and no smaller one nearer the prompt. The real install-deps, on a machine without the
// test packages or without any.
TEST(TestScript, AUserWhoMayNotInstallIsToldTheOneSuLineThatInstallsForTheTests) {
  const struct {
    const char* name;
    const char* missing;  // a shell pattern of the packages dpkg-query says are missing
    bool ran;
  } cases[] = {
      {"nothing installed", "*", false},
      {"the build's packages installed", "locales|postgresql-15|postgresql-contrib", true},
  };
  for (const TestCommand& command : kCommands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command.script + std::string(": ") + c.name);
      Checkout checkout(command, true, true);
      const QString installDeps = checkout.root.filePath("scripts/install-deps");
      ASSERT_TRUE(QFile::remove(installDeps));
      ASSERT_TRUE(QFile::copy(harness::sourceFile("scripts/install-deps"), installDeps));
      QFile::link(QStandardPaths::findExecutable("bash"), checkout.root.filePath("bin/bash"));
      harness::writeStandIn(checkout.root.filePath("bin/dpkg-query"),
                            QString("case \"$3\" in %1) exit 1 ;; esac; printf 'install ok installed'").arg(c.missing));
      const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
      EXPECT_EQ(r.exitCode, c.ran ? 0 : 1) << r.err.toStdString();
      EXPECT_EQ(checkout.calls().filter("ctest").size(), c.ran ? 2 : 0);
      const QStringList told = r.err.split('\n').filter("install-deps: ");
      ASSERT_EQ(told.size(), 1) << r.err.toStdString();
      EXPECT_TRUE(told[0].contains("(su - -c \"" + installDeps + " --test\")")) << told[0].toStdString();
      // Any other su line (the skipped decimal-comma test's) names the same command.
      for (const QString& line : r.err.split('\n').filter("su - "))
        EXPECT_TRUE(line.contains("su - -c \"" + installDeps + " --test\"")) << line.toStdString();
    }
  }
}

// The database tests run against a server of the run's own, which is up before they
// start and stopped at the end, and the banner says which engines they ran on (or the
// command that brings the other one).
TEST(TestScript, RunsTheDatabaseTestsOnBothEnginesAndSaysSo) {
  for (const TestCommand& command : kCommands) {
    SCOPED_TRACE(command.script);
    Checkout checkout(command, true, true);
    const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList steps;
    for (const QString& call : checkout.calls())
      if (call.startsWith("pg_cluster") || call.startsWith("ctest")) steps << call.section(' ', 0, 1);
    EXPECT_EQ(steps, (QStringList{"pg_cluster_start", "pg_cluster_report", "ctest " + QString(command.folder),
                                  "ctest second-pass", "pg_cluster_stop"}));
  }
}

// The mode and group the copy of root's checkout has: the pass's account's group, given where
// root runs these tests (an ordinary user may not give it: the folder keeps the user's own).
QByteArray closedCopyMode() {
  const gid_t group = ::geteuid() == 0 ? ::getpwnam("nobody")->pw_gid : ::getegid();
  return "750 " + QByteArray::number(group) + "\n";
}

// The tests run again with only the fonts of the packages install-deps names, from a folder
// of that pass's own that is gone at the end. Root runs that pass as the account nobody,
// who gets the folder, from a copy of what the tests read in the run's folder, and opens no
// folder above the checkout; without that account root runs it itself.
TEST(TestScript, TheSecondPassHasOnlyTheInstalledFontsAndAnOrdinaryAccount) {
  const QString nobody = "setpriv --reuid=nobody --regid=65534 --clear-groups";
  const struct {
    const char* name;
    const char* id;  // the stand-in's body
    bool switches;   // to nobody
    const char* account;
  } cases[] = {
      {"an ordinary user", "echo 1000", false, "as 1000"},
      {"root", "case \"$*\" in '-u nobody' | '-g nobody') echo 65534 ;; -un) echo root ;; *) echo 0 ;; esac", true,
       "as nobody"},
      {"root without the account nobody", "case \"$*\" in *nobody) exit 1 ;; -un) echo root ;; *) echo 0 ;; esac",
       false, "as root (there is no account nobody)"},
  };
  for (const TestCommand& command : kCommands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command.script + std::string(": ") + c.name);
      Checkout checkout(command, true, true);
      const QString bin = checkout.root.filePath("bin/");
      harness::writeStandIn(bin + "id", c.id);
      harness::writeStandIn(checkout.root.filePath("scripts/install-deps"),
                            "exit 0\n# fonts-noto-cjk qt6-base-dev fonts-liberation");
      // The packages' files; the machine has another font package besides.
      harness::writeStandIn(bin + "dpkg",
                            "[ \"$1\" = -L ] || exit 2; shift; status=0\nfor p; do case $p in\n"
                            "fonts-noto-cjk) printf '%s\\n' /usr/share/fonts /usr/share/fonts/opentype/noto "
                            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "
                            "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc /usr/share/doc/fonts-noto-cjk/copyright ;;\n"
                            "fonts-liberation) printf '%s\\n' /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf ;;\n"
                            "fonts-dejavu-core) printf '%s\\n' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ;;\n"
                            "*) echo \"dpkg-query: package '$p' is not installed\" >&2; status=1 ;;\nesac; done; exit $status");
      const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_TRUE(r.out.contains(QString("The tests again %1, with only the fonts scripts/install-deps installs:\n")
                                     .arg(c.account)))
          << r.out.toStdString();

      const QStringList env = QString::fromUtf8(harness::readFile(checkout.root.filePath("second.env"))).split(' ');
      ASSERT_GE(env.size(), 5) << env.join(' ').toStdString();
      const QString base = env[0];
      EXPECT_TRUE(base.startsWith(checkout.tmp.path() + "/trinkwell-run.")) << base.toStdString();
      EXPECT_EQ(env.mid(1).join(' '), "HOME=" + base + "/home TMPDIR=" + base + "/tmp PWD=" + base + " AS=" +
                                          (c.switches ? "--reuid=nobody --regid=65534" : "who ran it") + "\n");
      EXPECT_FALSE(QFileInfo::exists(base));
      EXPECT_EQ(checkout.runFolders(), QStringList());
      const QString build = QFileInfo(checkout.build).canonicalFilePath();
      const QString top = QFileInfo(checkout.root.path()).canonicalFilePath();
      // Root's pass runs the tests from a copy in the run's folder, which tells them where
      // the checkout's copy is.
      const QString run = QFileInfo(base).path(), copy = run + "/copy";
      EXPECT_EQ(harness::readFile(checkout.root.filePath("second.cmake")),
                "subdirs([==[" + (c.switches ? copy + "/build" : build).toUtf8() + "]==])\n");
      EXPECT_EQ(QString::fromUtf8(harness::readFile(checkout.root.filePath("second.dirs"))),
                c.switches ? copy + "/checkout " + copy + "/build <unset>\n" : "<unset> <unset> <unset>\n");
      const QByteArray fonts = harness::readFile(checkout.root.filePath("second-fonts.conf"));
      QStringList dirs;
      for (const QByteArray& line : fonts.split('\n'))
        if (line.trimmed().startsWith("<dir>")) dirs << QString::fromUtf8(line.trimmed());
      EXPECT_EQ(dirs, (QStringList{"<dir>/usr/share/fonts/opentype/noto</dir>",
                                   "<dir>/usr/share/fonts/truetype/liberation</dir>"}))
          << fonts.toStdString();
      EXPECT_TRUE(fonts.contains("<cachedir>" + base.toUtf8() + "/font-cache</cachedir>")) << fonts.toStdString();

      const QString seen = checkout.root.filePath("copy-seen");
      if (c.switches) {
        // The checkout's files, no build folder among them; of the build the test lists,
        // naming the copies, and the test program, linked; no object file.
        EXPECT_EQ(harness::readFile(seen + "/checkout/CMakeLists.txt"), "");
        EXPECT_EQ(harness::readFile(seen + "/checkout/scripts/test-steps"), harness::readFile(top + "/scripts/test-steps"));
        EXPECT_FALSE(QFileInfo::exists(seen + "/checkout/" + command.folder));
        EXPECT_EQ(harness::readFile(seen + "/build/CTestTestfile.cmake"), "subdirs(\"tests\")\n");
        EXPECT_EQ(harness::readFile(seen + "/build/tests/CTestTestfile.cmake"),
                  "add_test([=[x]=] \"" + copy.toUtf8() + "/build/tests/test_x\")\nadd_test([=[rules]=] \"" +
                      copy.toUtf8() + "/checkout/scripts/check-includes\" \"" + copy.toUtf8() + "/checkout/src\")\n");
        EXPECT_FALSE(QFileInfo::exists(seen + "/build/CMakeFiles"));
        // The copy of root's checkout lets in the pass's account alone, through its group.
        EXPECT_EQ(harness::readFile(checkout.root.filePath("copy-mode")), closedCopyMode());
        struct stat original {};
        ASSERT_EQ(::stat(QFile::encodeName(build + "/tests/test_x").constData(), &original), 0);
        EXPECT_EQ(harness::readFile(checkout.root.filePath("copy-inode")).split(' ').value(0).toULongLong(),
                  original.st_ino);
      } else {
        EXPECT_FALSE(QFileInfo::exists(seen));
      }

      const QStringList calls = checkout.calls();
      const qsizetype second = calls.indexOf(calls.filter("ctest second-pass").value(0));
      ASSERT_GE(second, 0) << calls.join('\n').toStdString();
      EXPECT_EQ(calls.filter("setpriv"), c.switches ? (QStringList{nobody, nobody}) : QStringList())
          << calls.join('\n').toStdString();
      EXPECT_EQ(calls.filter("chown"), c.switches ? QStringList{"chown -R nobody: " + base} : QStringList());
      // No folder but the run's own changes mode: the way to the build is never opened.
      for (const QString& call : calls.filter(QRegularExpression("^chmod ")))
        EXPECT_TRUE(call.section(' ', -1).startsWith(run)) << call.toStdString();
    }
  }
}

// One verdict on both passes: each runs whatever the other's outcome, and a failure of
// either fails the run and is named.
TEST(TestScript, BothPassesRunAndEitherFailsTheRunNamingIt) {
  const QString first = "as 1000, with this machine's fonts", second =
      "as 1000, with only the fonts scripts/install-deps installs";
  for (const TestCommand& command : kCommands) {
    const struct {
      const char* name;
      QString fails;  // the folders whose tests fail, a pattern
      QStringList failed;
    } cases[] = {
        {"both pass", "", {}},
        {"the first fails", command.folder, {first}},
        {"the second fails", "second-pass", {second}},
        {"both fail", "*", {first, second}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(command.script + std::string(": ") + c.name);
      Checkout checkout(command, true, true);
      checkout.extraEnv["CTEST_FAILS"] = c.fails;
      const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
      EXPECT_EQ(r.exitCode, c.failed.isEmpty() ? 0 : 1) << r.err.toStdString();
      EXPECT_EQ(checkout.calls().filter("ctest").size(), 2);
      QStringList said;
      for (const QString& pass : c.failed) said << "TESTS FAILED " + pass + ".";
      EXPECT_EQ(r.err.split('\n').filter("TESTS FAILED"), said) << r.err.toStdString();
      EXPECT_EQ(r.out.contains("\nAll tests passed, " + first + " and " + second + ".\n"), c.failed.isEmpty())
          << r.out.toStdString();
    }
  }
}

TEST(TestScript, RunsTheTestsWithAUtf8CharacterType) {
  const struct {
    const char* name;
    std::map<QString, QString> locale;
    QString seen;  // by ctest
  } cases[] = {
      {"no locale", {}, "LC_ALL=<unset> LC_CTYPE=C.UTF-8 LC_MESSAGES=<unset> LANG=<unset>"},
      {"the C locale", {{"LANG", "C"}}, "LC_ALL=<unset> LC_CTYPE=C.UTF-8 LC_MESSAGES=<unset> LANG=C"},
      {"LC_ALL of another character set",
       {{"LC_ALL", "POSIX"}, {"LANG", "C.UTF-8"}},
       "LC_ALL=<unset> LC_CTYPE=C.UTF-8 LC_MESSAGES=POSIX LANG=C.UTF-8"},
      {"a UTF-8 LANG", {{"LANG", "zh_CN.UTF-8"}}, "LC_ALL=<unset> LC_CTYPE=<unset> LC_MESSAGES=<unset> LANG=zh_CN.UTF-8"},
      {"a UTF-8 LC_ALL", {{"LC_ALL", "C.utf8"}}, "LC_ALL=C.utf8 LC_CTYPE=<unset> LC_MESSAGES=<unset> LANG=<unset>"},
      {"a UTF-8 character type", {{"LC_CTYPE", "zh_CN.utf8@x"}}, "LC_ALL=<unset> LC_CTYPE=zh_CN.utf8@x LC_MESSAGES=<unset> LANG=<unset>"},
  };
  for (const TestCommand& command : kCommands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command.script + std::string(": ") + c.name);
      Checkout checkout(command, true, true);
      const harness::ScriptRun r = checkout.run(c.locale);
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_EQ(checkout.calls().filter("ctest"),
                (QStringList{"ctest " + QString(command.folder) + " " + c.seen, "ctest second-pass " + c.seen}));
    }
  }
}

// Without the server the PostgreSQL half is skipped, and the banner gives the command that
// installs it, as the user who runs the tests can run it.
TEST(TestScript, TheSkipBannerNamesTheCommandThatFixesIt) {
  const QString command = harness::sourceFile("scripts/install-deps") + " --test";
  const struct {
    int uid;
    QString fix;
  } cases[] = {
      {1000, "su - -c \"" + command + "\""},
      {0, command},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    QTemporaryDir bin;
    harness::writeStandIn(bin.filePath("id"), QString("echo %1").arg(c.uid));
    for (const char* t : {"dirname"}) QFile::link(QStandardPaths::findExecutable(t), bin.filePath(t));
    QProcessEnvironment env;
    env.insert("PATH", bin.path());
    env.insert("HOME", harness::home());
    // The server as a machine without it has it: nowhere.
    const harness::ScriptRun r = harness::runScript(QStandardPaths::findExecutable("bash"), {"-c", ". '" + harness::sourceFile("scripts/pg-test-cluster") + "'; PG_BIN=/nonexistent; "
                                    "pg_cluster_start; pg_cluster_report; echo \"host=${TRINKWELL_PG_HOST-<unset>}\""},
                             env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "host=<unset>\n");
    EXPECT_TRUE(r.err.contains("SQLite ONLY: PostgreSQL 15 is not installed.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("* To run it, install the server as root: " + c.fix + "\n")) << r.err.toStdString();
  }
}

// Without Debian's locales package the decimal-comma test is skipped: the run says so, with
// the command that installs what it needs.
TEST(TestScript, TheBannerNamesTheDecimalCommaTestWhenItIsSkipped) {
  const QString skipped = "* The decimal-comma test (ExcelLocale) is SKIPPED: Debian's locales package is not installed.\n";
  for (const TestCommand& command : kCommands) {
    for (const bool locales : {false, true}) {
      SCOPED_TRACE(command.script + std::string(locales ? ": locales installed" : ": no locales"));
      Checkout checkout(command, true, true);
      checkout.packages(locales ? "locales" : "odbc-postgresql");
      const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_EQ(r.err.contains(skipped), !locales) << r.err.toStdString();
      const QString fix = "* To run it, install it as root: su - -c \"" + checkout.root.path() + "/scripts/install-deps --test\"\n";
      EXPECT_EQ(r.err.contains(fix), !locales) << r.err.toStdString();
    }
  }
}

// The command each banner gives, pasted as it stands, runs the install of this very
// checkout, wherever it lies: its path holds a blank, single quotes and "$HOME". `su` is a
// stand-in that runs its -c command as root would.
TEST(TestScript, TheBannersCommandRunsThisCheckoutsInstall) {
  QTemporaryDir base;
  const QString top = base.filePath("my work 'q' $HOME/tw");
  QDir().mkpath(top + "/scripts");
  for (const char* s : {"pg-test-cluster", "test-steps", "root-command"})
    ASSERT_TRUE(QFile::copy(harness::sourceFile("scripts/") + QString(s), top + "/scripts/" + s));
  QTemporaryDir bin;
  const QString log = bin.filePath("calls.log");
  harness::writeStandIn(top + "/scripts/install-deps", "echo \"install-deps $* as ${AS_ROOT:-who ran it}\" >> '" + log + "'");
  harness::writeStandIn(bin.filePath("dpkg-query"), "exit 1");  // nothing is installed
  harness::writeStandIn(bin.filePath("su"), "[ \"$1 $2 $#\" = '- -c 3' ] || exit 9\nAS_ROOT=root exec '" +
                                                    QStandardPaths::findExecutable("sh") + "' -c \"$3\"");
  QFile::link(QStandardPaths::findExecutable("dirname"), bin.filePath("dirname"));
  const struct {
    const char* name;
    const char* steps;
    QString before;  // the command follows it on its line
  } banners[] = {
      {"the PostgreSQL half skipped", ". scripts/pg-test-cluster; PG_BIN=/nonexistent; pg_cluster_start; pg_cluster_report",
       "* To run it, install the server as root: "},
      {"the decimal-comma test skipped", ". scripts/test-steps; comma_locale_report", "* To run it, install it as root: "},
  };
  for (const auto& banner : banners) {
    for (const int uid : {1000, 0}) {
      harness::writeStandIn(bin.filePath("id"), QString("echo %1").arg(uid));
      QProcessEnvironment env;
      env.insert("PATH", bin.path());
      env.insert("HOME", harness::home());
      const harness::ScriptRun r =
          harness::runScript(QStandardPaths::findExecutable("bash"), {"-c", banner.steps}, env, top);
      const qsizetype from = r.err.indexOf(banner.before);
      ASSERT_GE(from, 0) << banner.name << ": " << r.err.toStdString();
      const QString line = r.err.mid(from + banner.before.size()).section('\n', 0, 0);
      for (const QString& shell : harness::pasteShells()) {
        SCOPED_TRACE(banner.name + std::string(", uid ") + std::to_string(uid) + ", " + shell.toStdString() + ": " +
                     line.toStdString());
        QFile::remove(log);
        const harness::ScriptRun pasted = harness::paste(shell, line, env, base.path());
        EXPECT_EQ(pasted.exitCode, 0) << pasted.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(harness::readFile(log)),
                  uid ? "install-deps --test as root\n" : "install-deps --test as who ran it\n");
      }
    }
  }
}

// The tests keep their files in the run's folder, so that what a test killed at its time
// limit leaves goes with the run; so are the folders root's tests hand to another account,
// in one of the run's own that lets others pass, not list (the first pass is told which,
// whatever the environment said; the second hands none).
TEST(TestScript, TheTestsKeepTheirTemporaryFilesInTheRunsFolder) {
  for (const TestCommand& command : kCommands) {
    SCOPED_TRACE(command.script);
    Checkout checkout(command, true, true);
    checkout.extraEnv["TRINKWELL_TEST_OTHERS_DIR"] = "/tmp";
    const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString first = QString::fromUtf8(harness::readFile(checkout.root.filePath("first.tmp"))).trimmed();
    EXPECT_TRUE(first.startsWith(checkout.tmp.path() + "/trinkwell-run.")) << first.toStdString();
    EXPECT_EQ(QDir(checkout.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QString::fromUtf8(harness::readFile(checkout.root.filePath("first.others"))),
              QFileInfo(first).path() + "/others 711 " + QString::number(::getuid()) + "\n");
    EXPECT_TRUE(harness::readFile(checkout.root.filePath("second.dirs")).endsWith(" <unset>\n"));
  }
}

// What the run keeps for itself no other account reads: its record of the running step,
// and the copy of root's checkout, closed to all but the pass's account before its first
// file lands. The tests make their files as they would have without the run.
TEST(TestScript, WhatTheRunKeepsForItselfNoOtherAccountReads) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const QByteArray own = QByteArray::number(mask, 8).rightJustified(4, '0') + "\n";
  for (const TestCommand& command : kCommands) {
    SCOPED_TRACE(command.script);
    Checkout checkout(command, true, true);
    checkout.asRoot();
    const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(harness::readFile(checkout.root.filePath("step-mode")), "600\n");
    EXPECT_EQ(harness::readFile(checkout.root.filePath("copy-mode-unpacking")), closedCopyMode());
    EXPECT_EQ(checkout.calls().filter("chgrp"),
              QStringList{"chgrp " + QString::number(::getpwnam("nobody")->pw_gid) + " " +
                          QString::fromUtf8(harness::readFile(checkout.root.filePath("first.tmp"))).trimmed()
                              .section('/', 0, -2) + "/copy"});
    EXPECT_EQ(harness::readFile(checkout.root.filePath("umasks")), own + own);
  }
}

// SIGINT, SIGTERM or SIGHUP, to the script or to its process group, in either pass, ends
// ctest and the tests it started (also one in a session of its own, and one in its group
// that dropped the run's mark), stops the server and removes the run's folder, at once.
TEST(TestScript, ASignalEndsEveryProcessOfTheRunAndRemovesItsFolders) {
  const struct {
    int signal;
    bool toGroup;
    const char* pass;  // where ctest hangs
  } cases[] = {
      {SIGINT, false, "build-test"}, {SIGTERM, false, "second-pass"},
      {SIGHUP, true, "second-pass"}, {SIGINT, true, "build-test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.toGroup ? " to the group in " : " to the script in ") + c.pass);
    Checkout checkout(kCommands[0], true, true);
    checkout.asRoot();
    checkout.extraEnv["CTEST_HANG"] = c.pass;
    Sign hung(checkout.root.filePath("hung"));
    QProcess script;
    checkout.start(script);
    const QStringList pids = hung.line().split(' ');
    ASSERT_EQ(pids.size(), 4) << script.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(c.toGroup ? -script.processId() : script.processId(), c.signal), 0);
    EXPECT_TRUE(script.waitForFinished(harness::kChildLimitMs));
    for (const QString& pid : pids) {
      EXPECT_FALSE(running(pid.toLongLong())) << pid.toStdString();
      ::kill(pid.toLongLong(), SIGKILL);
    }
    EXPECT_EQ(checkout.runFolders(), QStringList());
    EXPECT_EQ(checkout.calls().filter("pg_cluster_stop"), QStringList{"pg_cluster_stop"});
    EXPECT_EQ(checkout.calls().filter("ctest second-pass").size(), c.pass == QString("second-pass") ? 1 : 0);
  }
}

namespace {

// A process of a run killed outright, in a session of its own; `mark` is the run's folder
// it carries in its environment, if any.
struct Leftover {
  QProcess p;
  explicit Leftover(const QString& mark = QString()) {
    QProcessEnvironment env;
    if (!mark.isEmpty()) env.insert("TRINKWELL_TEST_RUN", mark);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start("/bin/sleep", {"300"});
    p.waitForStarted();
  }
  ~Leftover() { p.kill(); p.waitForFinished(); }
  qint64 pid() const { return p.processId(); }
  QString started() const { return startOf(p.processId()); }
};

}  // namespace

// What a run killed outright left, the next run clears: its server stopped, its step's
// process group (where it is still the recorded one) and its marked processes ended, its
// folder removed. A live run's folder and processes stay, and so does a process that took
// the number of a gone run's step. A link proves nothing: another account may make one in
// a shared TMPDIR, named as a killed run's folder, to the TMPDIR itself (with a record of a
// step naming any process group, and a server's folder) or to a live run's folder; no link
// is followed, neither one named so nor one inside a killed run's folder.
TEST(TestScript, TheNextRunClearsWhatAKilledRunLeft) {
  Checkout checkout(kCommands[0], true, true);
  const QString me = QString::number(::getpid()), myStart = startOf(::getpid());
  const QString dead = checkout.tmp.filePath("trinkwell-run." + me + "." + QString::number(myStart.toLongLong() + 1) + ".aaaaaa");
  const QString reused = checkout.tmp.filePath("trinkwell-run." + me + ".1.bbbbbb");
  const QString live = checkout.tmp.filePath("trinkwell-run." + me + "." + myStart + ".cccccc");
  const QString toTmp = checkout.tmp.filePath("trinkwell-run." + me + ".1.dddddd");
  const QString toLive = checkout.tmp.filePath("trinkwell-run." + me + ".1.eeeeee");
  const QString linksInside = checkout.tmp.filePath("trinkwell-run." + me + ".1.ffffff");
  Leftover step, marked(dead), stranger, liveStep, named, namedInside;
  for (const QString& dir : {dead, reused, live}) ASSERT_TRUE(QDir().mkpath(dir + "/pg/server/data"));
  const auto stepOf = [](const Leftover& p) { return QString("%1 %2\n").arg(p.pid()).arg(p.started()).toUtf8(); };
  harness::writeFile(dead + "/step", stepOf(step));
  // The number of a step of that run, taken by a process that started later.
  harness::writeFile(reused + "/step", QString("%1 %2\n").arg(stranger.pid()).arg(stranger.started().toLongLong() - 1).toUtf8());
  harness::writeFile(live + "/step", stepOf(liveStep));
  ASSERT_TRUE(QFile::link(".", toTmp));
  harness::writeFile(checkout.tmp.filePath("step"), stepOf(named));
  ASSERT_TRUE(QDir().mkpath(checkout.tmp.filePath("pg/server/data")));
  ASSERT_TRUE(QFile::link(live, toLive));
  ASSERT_TRUE(QDir().mkpath(linksInside));
  harness::writeFile(checkout.root.filePath("a-step"), stepOf(namedInside));
  ASSERT_TRUE(QFile::link(checkout.root.filePath("a-step"), linksInside + "/step"));
  ASSERT_TRUE(QFile::link(live + "/pg", linksInside + "/pg"));

  const harness::ScriptRun r = checkout.run({{"LANG", "C.UTF-8"}});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(running(step.pid()));
  EXPECT_FALSE(running(marked.pid()));
  EXPECT_TRUE(running(stranger.pid()));
  EXPECT_TRUE(running(liveStep.pid()));
  EXPECT_TRUE(running(named.pid()));
  EXPECT_TRUE(running(namedInside.pid()));
  QStringList left{QFileInfo(live).fileName(), QFileInfo(toTmp).fileName(), QFileInfo(toLive).fileName()};
  left.sort();
  QStringList folders = checkout.runFolders();
  folders.sort();
  EXPECT_EQ(folders, left);
  EXPECT_TRUE(QFileInfo::exists(live + "/pg/server/data"));
  EXPECT_EQ(harness::readFile(checkout.tmp.filePath("step")), stepOf(named));
  EXPECT_EQ(harness::readFile(checkout.root.filePath("a-step")), stepOf(namedInside));
  // The folder of a killed run whose pg is a link goes to pg_cluster_stop_stale as any
  // other: that follows no link (test_server_script_test.cpp).
  QStringList stopped = checkout.calls().filter("pg_cluster_stop_stale");
  stopped.sort();
  QStringList gone{"pg_cluster_stop_stale " + dead + "/pg", "pg_cluster_stop_stale " + reused + "/pg",
                   "pg_cluster_stop_stale " + linksInside + "/pg"};
  gone.sort();
  EXPECT_EQ(stopped, gone);
}

// A process that outlasts every SIGKILL (one in an uninterruptible wait; here `kill` does
// nothing) holds the next run up no longer than its tries: the killed run's folder goes all
// the same, and one line says which processes were left.
TEST(TestScript, ProcessesThatOutlastTheKillsAreNamed) {
  QTemporaryDir tmp;
  const QString dead = tmp.filePath(QString("trinkwell-run.%1.1.aaaaaa").arg(::getpid()));
  ASSERT_TRUE(QDir().mkpath(dead));
  Leftover marked(dead);
  QProcessEnvironment env;
  env.insert("PATH", qEnvironmentVariable("PATH"));
  const harness::ScriptRun r = harness::runScript(
      QStandardPaths::findExecutable("bash"),
      {"-c", ". '" + harness::sourceFile("scripts/test-steps") +
                 "'; pg_cluster_stop_stale() { :; }; kill() { :; }; sleep() { :; }; run_clear_stale \"$1\"",
       "-", tmp.path()},
      env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QString("Processes %1 of the test run in %2 did not end on SIGKILL; the run's folder is removed "
                           "all the same.\n").arg(marked.pid()).arg(dead));
  EXPECT_FALSE(QFileInfo::exists(dead));
  EXPECT_TRUE(running(marked.pid()));
}

// Two runs at once, one started while the other runs and ending after it, as root: neither
// changes the mode of a folder the other needs, nor takes the other's folder for a
// leftover.
TEST(TestScript, TwoRunsAtOnceLeaveEachOtherAlone) {
  Checkout first(kCommands[0], true, true), second(kCommands[1], true, true);
  std::vector<std::unique_ptr<Sign>> blocked;
  QProcess runs[2];
  int i = 0;
  for (Checkout* c : {&first, &second}) {
    c->asRoot();
    // Both keep their runs in one temporary folder.
    c->extraEnv["TMPDIR"] = first.tmp.path();
    c->extraEnv["CTEST_BLOCK"] = c->root.filePath("go");
    ::mkfifo(QFile::encodeName(c->root.filePath("go")).constData(), 0600);
    blocked.push_back(std::make_unique<Sign>(c->root.filePath("blocked")));
    c->start(runs[i]);
    ASSERT_EQ(blocked.back()->line(), "blocked") << runs[i].readAllStandardError().toStdString();
    ++i;
  }
  for (int n = 0; n < 2; ++n) {
    // Fails, not waits, where the run is no longer there to read it.
    const int go = ::open(QFile::encodeName((n == 0 ? first : second).root.filePath("go")).constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_TRUE(go >= 0 && ::write(go, "go\n", 3) == 3) << n;
    ::close(go);
    EXPECT_TRUE(runs[n].waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(runs[n].exitCode(), 0) << runs[n].readAllStandardError().toStdString();
  }
  EXPECT_EQ(first.runFolders(), QStringList());
  for (QProcess& run : runs) {
    if (run.state() == QProcess::NotRunning) continue;
    ::kill(run.processId(), SIGTERM);
    run.waitForFinished(harness::kChildLimitMs);
  }
}
