// scripts/install-deps with stand-ins for the package tools: it installs nothing for
// real, and what it would run is recorded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "harness.h"
#include "script_stand.h"
#include "source_tree.h"

namespace {

// What `sudo -n -v` does for the user: it asks for no password, so it succeeds where the
// user needs none, and else says why it would not go on.
const QString kSudoAllows = "exit 0";
const QString kSudoWantsAPassword = "echo 'sudo: a password is required' >&2; exit 1";
const QString kSudoRefuses = "echo 'Sorry, user alice may not run sudo on host.' >&2; exit 1";
// What sudo does with a package tool: it runs it, or refuses it where sudoers lets the user
// run other commands only (after asking for the password, which `sudo -n -v` cannot tell).
const QString kSudoRuns = "";
const QString kSudoRefusesTheCommand =
    "echo \"Sorry, user alice is not allowed to execute '/usr/bin/$*' as root on host.\" >&2; exit 1";

// A folder of stand-ins that is the script's whole PATH: `id` gives the user's number,
// `dpkg-query` says which packages are missing (those matching a shell pattern), and
// `apt-get` and `sudo`, when present, only record how they were called (sudo's check of
// the user, `sudo -n -v`, is not recorded).
struct Stand {
  QTemporaryDir bin;
  QString log = bin.filePath("calls.log");

  Stand(int uid, const QString& missing, bool withSudo, const QString& sudoCheck = kSudoAllows,
        const QString& sudoRun = kSudoRuns) {
    tool("id", QString("echo %1").arg(uid));
    tool("dpkg-query", "case \"$3\" in " + (missing.isEmpty() ? QString("''") : missing) +
                           ") exit 1 ;; esac; printf 'install ok installed'");
    tool("apt-get", "echo \"apt-get $*\" >> '" + log + "'");
    if (withSudo)
      tool("sudo", "if [ \"$*\" = '-n -v' ]; then " + sudoCheck + "; fi\n"
                   "case \"$1\" in -*) echo \"sudo: unexpected $1\" >&2; exit 1 ;; esac\n" +
                   sudoRun + "\necho \"sudo $1\" >> '" + log + "'; \"$@\"");
    for (const char* t : {"grep", "dirname"}) QFile::link(QStandardPaths::findExecutable(t), bin.filePath(t));
  }
  void tool(const QString& name, const QString& body) { harness::writeStandIn(bin.filePath(name), body); }
  QStringList calls() const {
    return QFile::exists(log) ? QString::fromUtf8(harness::readFile(log)).split('\n', Qt::SkipEmptyParts)
                              : QStringList();
  }
};

// Runs scripts/install-deps with `args` in `stand`; clusters' settings are looked for
// below `clusterRoot` (Debian's own variable for /etc/postgresql).
harness::ScriptRun installDeps(const Stand& stand, const QStringList& args, const QString& clusterRoot = QString()) {
  QProcessEnvironment env;
  env.insert("PATH", stand.bin.path());
  env.insert("HOME", harness::home());
  if (!clusterRoot.isEmpty()) env.insert("PG_CLUSTER_CONF_ROOT", clusterRoot);
  return harness::runScript("/bin/bash", QStringList{harness::sourceFile("scripts/install-deps")} + args, env);
}

}  // namespace

TEST(InstallDeps, SaysToRunAsRootWhereThereIsNoSudo) {
  const QStringList bySudo{"sudo apt-get", "apt-get", "sudo apt-get", "apt-get"};
  struct Case {
    const char* name;
    int uid;
    bool installed, withSudo;
    QString sudoCheck, sudoRun;
    int exitCode;
    QStringList calls;  // first words of the recorded calls
    bool toldRoot;
    QString sudoSaid;  // before the script's own line
  } cases[] = {
      {"nothing missing", 1000, true, false, kSudoAllows, kSudoRuns, 0, {}, false, ""},
      {"user without sudo", 1000, false, false, kSudoAllows, kSudoRuns, 1, {}, true, ""},
      {"user with sudo", 1000, false, true, kSudoAllows, kSudoRuns, 0, bySudo, false, ""},
      // sudo asks for the password as it installs.
      {"user with sudo and a password", 1000, false, true, kSudoWantsAPassword, kSudoRuns, 0, bySudo, false, ""},
      // sudo would only say "not in the sudoers file".
      {"user whom sudo refuses", 1000, false, true, kSudoRefuses, kSudoRuns, 1, {}, true, ""},
      // sudoers lets the user run other commands only: sudo asks for the password, then
      // refuses the package tool, and says so itself.
      {"user whom sudo lets run other commands only", 1000, false, true, kSudoWantsAPassword,
       kSudoRefusesTheCommand, 1, {}, true,
       "Sorry, user alice is not allowed to execute '/usr/bin/apt-get update -qq' as root on host.\n"},
      {"root", 0, false, false, kSudoAllows, kSudoRuns, 0, {"apt-get", "apt-get"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stand stand(c.uid, c.installed ? "" : "*", c.withSudo, c.sudoCheck, c.sudoRun);
    const harness::ScriptRun r = installDeps(stand, {});
    EXPECT_EQ(r.exitCode, c.exitCode);
    const QString& err = r.err;
    QStringList calls;
    for (const QString& line : stand.calls()) calls << line.section(' ', 0, line.startsWith("sudo") ? 1 : 0);
    EXPECT_EQ(calls, c.calls);
    if (c.toldRoot) {
      // One clear line (after sudo's own words, if any), and no complaint of a missing command.
      EXPECT_TRUE(err.startsWith(c.sudoSaid)) << err.toStdString();
      EXPECT_EQ(err.count('\n'), 1 + c.sudoSaid.count('\n')) << err.toStdString();
      // With the command that does it, as a user without sudo can give it: under `su -`
      // root starts in its own home folder.
      EXPECT_TRUE(err.contains("run this script as root (su - -c \"" + harness::sourceFile("scripts/install-deps") +
                               "\") to install the missing packages: "))
          << err.toStdString();
      EXPECT_FALSE(err.contains("not found")) << err.toStdString();
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// The server comes only with --test, and a main cluster that installing it made is
// dropped again with Debian's tool; a cluster the machine had is never touched.
TEST(InstallDeps, TheTestListBringsTheServerAndLeavesNoClusterRunning) {
  const QStringList drop{"pg_dropcluster --stop 15 main"};
  const struct {
    const char* name;
    QStringList args;
    int uid;
    QStringList before;  // clusters' settings folders, "version/name"
    bool clusterTool;    // pg_lsclusters is there before the installation
    QStringList dropped;  // the recorded calls that drop the new cluster
  } cases[] = {
      {"the program only", {}, 0, {}, false, {}},
      {"fresh machine", {"--test"}, 0, {}, false, drop},
      {"fresh machine, user with sudo", {"--test"}, 1000, {}, false, QStringList{"sudo pg_dropcluster"} + drop},
      {"another version's cluster", {"--test"}, 0, {"14/main"}, true, drop},
      {"a main cluster of its own", {"--test"}, 0, {"15/main"}, true, {}},
      {"a cluster of that version by another name", {"--test"}, 0, {"15/other"}, true, {}},
      {"settings left by a removed server", {"--test"}, 0, {"15/main"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stand stand(c.uid, "postgresql-15|postgresql-contrib|7zip", c.uid != 0);
    QTemporaryDir etc;
    for (const QString& cluster : c.before) QDir().mkpath(etc.filePath(cluster));
    // Debian's tools, as far as the script sees them: pg_lsclusters lists the settings
    // folders, and installing the server makes a main cluster where that version has none.
    const QString lsclusters =
        "for d in '" + etc.path() + "'/*/*; do [ -d \"$d\" ] || continue; n=${d##*/}; v=${d%/*}; "
        "echo \"${v##*/} $n 5432 online postgres /var/lib/postgresql/${v##*/}/$n\"; done";
    if (c.clusterTool) stand.tool("pg_lsclusters", lsclusters);
    const QString server = etc.filePath("15");
    stand.tool("apt-get",
               "echo \"apt-get $*\" >> '" + stand.log + "'\n"
               "case \" $* \" in *' install '*' postgresql-15 '*)\n"
               "  set -- '" + server + "'/*/; [ -d \"$1\" ] || /bin/mkdir -p '" + server + "/main'\n"
               "  cat > '" + stand.bin.filePath("pg_lsclusters") + "' <<'X'\n#!/bin/sh\n" + lsclusters + "\nX\n"
               "  /bin/chmod 700 '" + stand.bin.filePath("pg_lsclusters") + "' ;;\nesac");
    stand.tool("pg_dropcluster", "echo \"pg_dropcluster $*\" >> '" + stand.log + "'");
    const harness::ScriptRun r = installDeps(stand, c.args, etc.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList calls = stand.calls();
    const QStringList installs = calls.filter(" install ");
    ASSERT_EQ(installs.size(), 1) << calls.join(QChar(10)).toStdString() << r.err.toStdString();
    EXPECT_EQ(installs[0].contains(" postgresql-15 postgresql-contrib"), !c.args.isEmpty()) << installs[0].toStdString();
    EXPECT_EQ(calls.filter("pg_dropcluster"), c.dropped)
        << calls.join('\n').toStdString();
    // Nothing is written where the clusters' settings live, but by Debian's own tools.
    for (const QString& cluster : c.before) EXPECT_TRUE(QFileInfo(etc.filePath(cluster)).isDir());
  }

  // Without a way to install, the one line names the server with the other packages, and
  // the command that installs them keeps --test.
  Stand user(1000, QString("*"), false);
  const harness::ScriptRun r = installDeps(user, {"--test"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(" postgresql-15 postgresql-contrib\n")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("(su - -c \"" + harness::sourceFile("scripts/install-deps") + " --test\")")) << r.err.toStdString();
  EXPECT_TRUE(user.calls().isEmpty());
}

// The su line, pasted into a shell, runs the very script with its argument as root, wherever
// the checkout lies. Each path holds one character that a shell takes apart, so that each
// must be quoted on its own: one path holding them all would be quoted whole for the
// first, and a character left out would pass unseen. The shell it is pasted into is bash,
// sh or an interactive bash; root's own is bash or sh; `su` is a stand-in that runs its
// -c command with root's shell.
namespace {

struct Checkout {
  const char* name;
  QString folder;
};

void suLineRunsTheScriptFrom(const Checkout& c) {
  SCOPED_TRACE(c.name);
  QTemporaryDir base;
  const QString scripts = base.filePath(c.folder + "/scripts");
  ASSERT_TRUE(QDir().mkpath(scripts));
  for (const char* s : {"install-deps", "root-command"})
    ASSERT_TRUE(QFile::copy(harness::sourceFile("scripts/") + QString(s), scripts + "/" + s));
  Stand stand(1000, "*", false);
  stand.tool("id", "if [ -n \"$AS_ROOT\" ]; then echo 0; else echo 1000; fi");
  QFile::link(QStandardPaths::findExecutable("bash"), stand.bin.filePath("bash"));  // the script's own
  stand.tool("su", "[ \"$1 $2 $#\" = '- -c 3' ] || exit 9\nAS_ROOT=1 exec \"$ROOT_SHELL\" -c \"$3\"");
  QTemporaryDir clusters;
  QProcessEnvironment env;
  env.insert("PATH", stand.bin.path());
  env.insert("HOME", harness::home());
  env.insert("PG_CLUSTER_CONF_ROOT", clusters.path());
  const harness::ScriptRun told = harness::runScript("/bin/bash", {scripts + "/install-deps", "--test"}, env);
  ASSERT_EQ(told.exitCode, 1) << told.err.toStdString();
  const QString start = "run this script as root (", end = ") to install the missing packages: ";
  const qsizetype from = told.err.indexOf(start) + start.size(), to = told.err.lastIndexOf(end);
  ASSERT_TRUE(from >= start.size() && to > from) << told.err.toStdString();
  const QString line = told.err.mid(from, to - from);
  EXPECT_TRUE(line.startsWith("su - -c ")) << line.toStdString();
  // Pasted, the line runs the script there, which now only tells how it was run.
  harness::writeStandIn(scripts + "/install-deps", "echo \"$# $1 ${AS_ROOT:+as root}\" >> '" + stand.log + "'");
  for (const QString& pasteInto : harness::pasteShells()) {
    for (const char* rootShell : {"bash", "sh"}) {
      SCOPED_TRACE(pasteInto.toStdString() + ", root's shell " + rootShell + ": " + line.toStdString());
      QFile::remove(stand.log);
      env.insert("ROOT_SHELL", QStandardPaths::findExecutable(rootShell));
      const harness::ScriptRun r = harness::paste(pasteInto, line, env, base.path());
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_EQ(stand.calls(), QStringList{"1 --test as root"}) << r.err.toStdString();
    }
  }
}

}  // namespace

// Each checkout runs a shell some sixty times, so the checkouts come in two tests that the
// test run takes side by side: the characters a shell expands, history's "!" among them...
TEST(InstallDeps, TheSuLineRunsTheScriptWhereverTheCheckoutLies) {
  for (const Checkout& c : {Checkout{"a dollar", "a$b"}, Checkout{"a variable", "at $HOME"},
                            Checkout{"a command", "$(id)"}, Checkout{"a backtick", "`id`"},
                            Checkout{"an exclamation mark", "a!b"}})
    suLineRunsTheScriptFrom(c);
}

// ...and those that end a word or a quote.
TEST(InstallDeps, TheSuLineRunsTheScriptFromAPathThatBreaksWordsOrQuotes) {
  for (const Checkout& c : {Checkout{"a double quote", "a\"b"},
                            Checkout{"backslashes", "a\\\\b"},  // two: in double quotes they would become one
                            Checkout{"a blank", "my tools"}, Checkout{"a single quote", "it's"}})
    suLineRunsTheScriptFrom(c);
  // A plain path keeps the line as the README shows it.
  Stand stand(1000, "*", false);
  QProcessEnvironment env;
  env.insert("PATH", stand.bin.path());
  env.insert("HOME", harness::home());
  EXPECT_TRUE(harness::runScript("/bin/bash", {harness::sourceFile("scripts/install-deps")}, env)
                  .err.contains("(su - -c \"" + harness::sourceFile("scripts/install-deps") + "\")"));
}
