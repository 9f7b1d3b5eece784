// scripts/test and scripts/test-sanitized, and the PostgreSQL half they start, with
// stand-ins for the steps around them: which package lists they install when the user may
// not install the server, the locale the tests run with, that the database tests run on
// both engines, and the banner that says how to get both.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "harness.h"
#include "script_stand.h"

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
// second pass) and the locale variables it was given, keeps what the second pass gave it
// (the folder's test list, the font configuration, HOME, TMPDIR, the working folder and
// the account setpriv switched to),
// and fails on a folder that CTEST_FAILS (a shell pattern) matches. The test server's
// steps only record that they ran; `chmod`, `chown` and `setpriv` record their calls,
// setpriv then runs its command as it is.
struct Checkout {
  QTemporaryDir root;
  QTemporaryDir tmp;  // the run's TMPDIR, closed to others as the checkout is
  QString log = root.filePath("calls.log");
  QString script;

  // install-deps fails with --test when `serverInstallable` is false, and fails without
  // it when `buildInstallable` is false.
  Checkout(const TestCommand& command, bool serverInstallable, bool buildInstallable)
      : script(root.filePath("scripts/") + command.script) {
    QDir().mkpath(root.filePath("scripts"));
    QDir().mkpath(root.filePath("bin"));
    for (const QString& s : {QString(command.script), QStringLiteral("test-steps"), QStringLiteral("root-command")})
      QFile::copy(TRINKWELL_SOURCE_DIR "/scripts/" + s, root.filePath("scripts/") + s);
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
    harness::writeFile(root.filePath("scripts/pg-test-cluster"), cluster.toUtf8());
    harness::writeStandIn(root.filePath("bin/ctest"),
             "case \"$2\" in */trinkwell-second-pass.*/ctest)\n"
             "  d=second-pass; cp \"$2/CTestTestfile.cmake\" '" + root.filePath("second.cmake") + "'\n"
             "  cp \"$FONTCONFIG_FILE\" '" + root.filePath("second-fonts.conf") + "'\n"
             "  echo \"${2%/ctest} HOME=$HOME TMPDIR=$TMPDIR PWD=$PWD AS=${SETPRIV_TO:-who ran it}\" > '" + root.filePath("second.env") + "' ;;\n"
             "*) d=$2 ;;\nesac\n"
             "echo \"ctest $d LC_ALL=${LC_ALL-<unset>} LC_CTYPE=${LC_CTYPE-<unset>} LC_MESSAGES=${LC_MESSAGES-<unset>} "
             "LANG=${LANG-<unset>}\" >> '" + log + "'\n"
             "case \"$d\" in ${CTEST_FAILS:-''}) exit 8 ;; esac");
    harness::writeStandIn(root.filePath("bin/nproc"), "echo 1");
    for (const char* t : {"chmod", "chown"}) harness::writeStandIn(root.filePath("bin/") + t, QString("echo \"%1 $*\" >> '%2'").arg(t, log));
    harness::writeStandIn(root.filePath("bin/setpriv"), "echo \"setpriv $1 $2 $3\" >> '" + log + "'; SETPRIV_TO=\"$1 $2\"; export SETPRIV_TO\nshift 3; exec \"$@\"");
    for (const char* t : {"dirname", "grep", "realpath", "mktemp", "mkdir", "sort", "sed", "rm", "stat", "cp", "test"})
      QFile::link(QStandardPaths::findExecutable(t), root.filePath("bin/") + t);
    QDir().mkpath(root.filePath(command.folder));
    harness::writeFile(root.filePath(command.folder) + "/CTestTestfile.cmake", "");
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
  harness::ScriptRun run(const std::map<QString, QString>& locale) const {
    QProcessEnvironment env;
    env.insert("PATH", root.filePath("bin"));
    env.insert("HOME", harness::home());
    env.insert("TMPDIR", tmp.path());
    for (const auto& [name, value] : locale) env.insert(name, value);
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    return harness::runScript(QStandardPaths::findExecutable("bash"), {script}, env);
  }
};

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
      ASSERT_TRUE(QFile::copy(TRINKWELL_SOURCE_DIR "/scripts/install-deps", installDeps));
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

// The tests run again with only the fonts of the packages install-deps names, from a folder
// of that pass's own that is gone at the end. Root runs that pass as the account nobody,
// who gets the folder, and lets others pass through the folders above the build that
// they may not, for the run only; without that account root runs it itself.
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
      EXPECT_TRUE(base.startsWith(checkout.tmp.path() + "/trinkwell-second-pass.")) << base.toStdString();
      EXPECT_EQ(env.mid(1).join(' '), "HOME=" + base + "/home TMPDIR=" + base + "/tmp PWD=" + base + " AS=" +
                                          (c.switches ? "--reuid=nobody --regid=65534" : "who ran it") + "\n");
      EXPECT_FALSE(QFileInfo::exists(base));
      const QString build = QFileInfo(checkout.root.filePath(command.folder)).canonicalFilePath();
      EXPECT_EQ(harness::readFile(checkout.root.filePath("second.cmake")), "subdirs([==[" + build.toUtf8() + "]==])\n");
      const QByteArray fonts = harness::readFile(checkout.root.filePath("second-fonts.conf"));
      QStringList dirs;
      for (const QByteArray& line : fonts.split('\n'))
        if (line.trimmed().startsWith("<dir>")) dirs << QString::fromUtf8(line.trimmed());
      EXPECT_EQ(dirs, (QStringList{"<dir>/usr/share/fonts/opentype/noto</dir>",
                                   "<dir>/usr/share/fonts/truetype/liberation</dir>"}))
          << fonts.toStdString();
      EXPECT_TRUE(fonts.contains("<cachedir>" + base.toUtf8() + "/font-cache</cachedir>")) << fonts.toStdString();

      const QStringList calls = checkout.calls();
      const qsizetype second = calls.indexOf(calls.filter("ctest second-pass").value(0));
      ASSERT_GE(second, 0) << calls.join('\n').toStdString();
      EXPECT_EQ(calls.filter("setpriv"), c.switches ? (QStringList{nobody, nobody}) : QStringList())
          << calls.join('\n').toStdString();
      EXPECT_EQ(calls.filter("chown"), c.switches ? QStringList{"chown -R nobody: " + base} : QStringList());
      // The folders above the build and the pass's folder that others may not pass
      // through, opened before the pass and closed again after it.
      QStringList closed;
      for (const QString& below : {build, base})
        for (QFileInfo dir(QFileInfo(below).absolutePath()); !dir.isRoot(); dir = QFileInfo(dir.absolutePath()))
          if (!(dir.permissions() & QFile::ExeOther)) closed << dir.filePath();
      ASSERT_FALSE(closed.isEmpty()) << "the checkout lies in a temporary folder of its owner's only";
      QStringList opened, closedAgain;
      for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith("chmod o+x ")) {
          EXPECT_LT(i, second) << calls[i].toStdString();
          opened << calls[i].mid(10);
        } else if (calls[i].startsWith("chmod o-x ")) {
          EXPECT_GT(i, second) << calls[i].toStdString();
          closedAgain << calls[i].mid(10);
        }
      }
      for (QStringList* l : {&opened, &closedAgain}) {
        l->sort();
        l->removeDuplicates();
      }
      closed.sort();
      closed.removeDuplicates();
      EXPECT_EQ(opened, c.switches ? closed : QStringList());
      EXPECT_EQ(closedAgain, c.switches ? closed : QStringList());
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
  const QString command = TRINKWELL_SOURCE_DIR "/scripts/install-deps --test";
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
    const harness::ScriptRun r = harness::runScript(QStandardPaths::findExecutable("bash"), {"-c", ". '" TRINKWELL_SOURCE_DIR "/scripts/pg-test-cluster'; PG_BIN=/nonexistent; "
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
    ASSERT_TRUE(QFile::copy(TRINKWELL_SOURCE_DIR "/scripts/" + QString(s), top + "/scripts/" + s));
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
