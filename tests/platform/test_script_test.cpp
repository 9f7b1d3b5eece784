// scripts/test and scripts/test-sanitized, and the PostgreSQL half they start, with
// stand-ins for the steps around them: which package lists they install when the user may
// not install the server, the locale the tests run with, that the database tests run on
// both engines, and the banner that says how to get both.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
// is a stand-in on PATH that records the folder and the locale variables it was given,
// and the test server's steps only record that they ran.
struct Checkout {
  QTemporaryDir root;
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
             "echo \"ctest $2 LC_ALL=${LC_ALL-<unset>} LC_CTYPE=${LC_CTYPE-<unset>} LC_MESSAGES=${LC_MESSAGES-<unset>} "
             "LANG=${LANG-<unset>}\" >> '" + log + "'");
    harness::writeStandIn(root.filePath("bin/nproc"), "echo 1");
    for (const char* t : {"dirname", "grep"}) QFile::link(QStandardPaths::findExecutable(t), root.filePath("bin/") + t);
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
  harness::ScriptRun run(const std::map<QString, QString>& locale) const {
    QProcessEnvironment env;
    env.insert("PATH", root.filePath("bin"));
    env.insert("HOME", harness::home());
    for (const auto& [name, value] : locale) env.insert(name, value);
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
      EXPECT_EQ(calls.filter("ctest").size(), c.ran ? 1 : 0) << calls.join('\n').toStdString();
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
      EXPECT_EQ(checkout.calls().filter("ctest").size(), c.ran ? 1 : 0);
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
                                  "pg_cluster_stop"}));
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
      EXPECT_EQ(checkout.calls().filter("ctest"), QStringList{"ctest " + QString(command.folder) + " " + c.seen});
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
