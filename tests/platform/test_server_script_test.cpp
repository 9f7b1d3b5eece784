// scripts/pg-test-cluster, the PostgreSQL server of a test run, with stand-ins for the
// server's programs: who it lets in, and which server a later run stops for a killed one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "harness.h"
#include "script_stand.h"
#include "source_tree.h"

// The test server lets in only who gives a password made for the run, and no account is
// trusted. The tests get a role of their own that may make databases and is no superuser,
// with its own password: the superuser's (who may run programs as the server's account)
// goes to initdb in a file no other account reads, gone once initdb has it, and to the psql
// that makes the tests' role, on its input, never on a command line or into the tests'
// environment. Where root runs it the socket's folder lets others pass, not list. The
// server's programs are stand-ins that record how they were called.
TEST(TestServerScript, LetsInOnlyWhoHasTheRunsPassword) {
  for (const int uid : {1000, 0}) {
    SCOPED_TRACE(uid);
    QStringList passwords;
    for (int run = 0; run < 2; ++run) {
      QTemporaryDir bin, folder;
      const QString log = bin.filePath("calls.log");
      harness::writeStandIn(bin.filePath("id"), QString("echo %1").arg(uid));
      harness::writeStandIn(bin.filePath("initdb"), "echo \"initdb $*\" >> '" + log + "'\n"
                                                   "for a; do case $a in --pwfile=*) cat \"${a#*=}\" > '" + bin.filePath("given") +
                                                   "'; stat -c %a \"${a#*=}\" > '" + bin.filePath("given-mode") + "' ;; esac; done");
      harness::writeStandIn(bin.filePath("pg_ctl"), "echo \"pg_ctl $*\" >> '" + log + "'");
      harness::writeStandIn(bin.filePath("psql"), "echo \"psql $*\" >> '" + log + "'; echo \"$PGPASSWORD\" > '" +
                                                 bin.filePath("psql-password") + "'; cat > '" + bin.filePath("psql-input") + "'");
      harness::writeStandIn(bin.filePath("runuser"), "shift 3; exec \"$@\"");  // -u postgres --
      harness::writeStandIn(bin.filePath("chown"), "true");
      for (const char* t : {"dirname", "mkdir", "chmod", "od", "tr", "rm", "cat", "stat", "ls"})
        QFile::link(QStandardPaths::findExecutable(t), bin.filePath(t));
      QProcessEnvironment env;
      env.insert("PATH", bin.path());
      const harness::ScriptRun r = harness::runScript(
          QStandardPaths::findExecutable("bash"),
          {"-c", ". '" + harness::sourceFile("scripts/pg-test-cluster") + "'; PG_BIN='" + bin.path() +
                     "'; pg_cluster_installed() { :; }; pg_cluster_start \"$1\"; pg_cluster_report; "
                     "echo \"$PGPASSWORD\"; echo \"$TRINKWELL_PG_HOST\"; echo \"$TRINKWELL_PG_USER\"; "
                     "stat -c %a \"$1/pg\" \"$1/pg/server\" \"$1/pg/initdb.log\"; echo \"left:$(ls \"$1/pg/server\")\"; export -p",
           "-", folder.path()},
          env);
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      const QStringList out = r.out.split('\n');
      ASSERT_GE(out.size(), 8) << r.out.toStdString();
      EXPECT_EQ(out[0], "The database tests run on both engines: SQLite and PostgreSQL 15.");
      const QString password = out[1];
      EXPECT_TRUE(QRegularExpression("^[0-9a-f]{48}$").match(password).hasMatch()) << password.toStdString();
      passwords << password;
      EXPECT_EQ(out[2], folder.path() + "/pg/server");
      EXPECT_EQ(out[3], "trinkwell");
      EXPECT_EQ(out.mid(4, 3), uid ? QStringList({"700", "700", "600"}) : QStringList({"711", "711", "600"}));
      // The superuser's file is gone once initdb has it.
      EXPECT_EQ(out.value(7), "left:");
      const QString admin = QString::fromUtf8(harness::readFile(bin.filePath("given"))).trimmed();
      EXPECT_TRUE(QRegularExpression("^[0-9a-f]{48}$").match(admin).hasMatch()) << admin.toStdString();
      EXPECT_NE(admin, password);
      EXPECT_EQ(harness::readFile(bin.filePath("given-mode")), "600\n");
      EXPECT_FALSE(r.out.contains(admin)) << r.out.toStdString();
      const QStringList calls = QString::fromUtf8(harness::readFile(log)).split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(calls.size(), 3) << calls.join('\n').toStdString();
      const QString initdb = calls[0];
      EXPECT_TRUE(initdb.contains(" -A scram-sha-256 ")) << initdb.toStdString();
      EXPECT_FALSE(initdb.contains("trust")) << initdb.toStdString();
      const QString superuser = QRegularExpression(" -U (\\S+) ").match(initdb).captured(1);
      EXPECT_NE(superuser, "") << initdb.toStdString();
      EXPECT_NE(superuser, "trinkwell");
      // The superuser makes the tests' role.
      EXPECT_TRUE(calls[2].startsWith("psql ") && calls[2].contains(" -U " + superuser + " ")) << calls[2].toStdString();
      EXPECT_FALSE(calls[2].contains(admin) || calls[2].contains(password)) << calls[2].toStdString();
      EXPECT_EQ(harness::readFile(bin.filePath("psql-password")), admin.toUtf8() + "\n");
      EXPECT_EQ(harness::readFile(bin.filePath("psql-input")),
                "CREATE ROLE trinkwell LOGIN CREATEDB NOSUPERUSER PASSWORD '" + password.toUtf8() + "';\n");
    }
    EXPECT_NE(passwords[0], passwords[1]);
  }
}

// The server a killed run left is stopped where its process still works in that run's
// folder; a number now another process's is left alone, and so is a server reached through
// a link on the way (another account's, to any server on the machine).
TEST(TestServerScript, AKilledRunsServerIsStoppedOnlyWhereItIsStillThatServer) {
  QTemporaryDir bin, run, elsewhere;
  const QString log = bin.filePath("calls.log"), data = run.filePath("pg/server/data");
  ASSERT_TRUE(QDir().mkpath(data));
  harness::writeStandIn(bin.filePath("id"), "echo 1000");
  harness::writeStandIn(bin.filePath("pg_ctl"), "echo \"pg_ctl $*\" >> '" + log + "'");
  for (const char* t : {"readlink", "realpath"}) QFile::link(QStandardPaths::findExecutable(t), bin.filePath(t));
  QProcessEnvironment env;
  env.insert("PATH", bin.path());
  const QString other = elsewhere.path();
  const struct {
    const char* name;
    const QString* cwd;  // of the process the server's file names; none: no file
    const char* link;    // where the folder named holds a link to that run's, if anywhere
    bool stopped;
  } cases[] = {
      {"the server", &data, nullptr, true},
      {"another process", &other, nullptr, false},
      {"no server", nullptr, nullptr, false},
      {"the server through a link at pg", &data, "pg", false},
      {"the server through a link at pg/server", &data, "pg/server", false},
      {"the server through a link at pg/server/data", &data, "pg/server/data", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(log);
    QFile::remove(data + "/postmaster.pid");
    QTemporaryDir linked;
    QString pg = run.filePath("pg");
    if (c.link) {
      const QString at = linked.filePath(c.link);
      ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
      ASSERT_TRUE(QFile::link(run.filePath(c.link), at));
      pg = linked.filePath("pg");
    }
    QProcess server;
    if (c.cwd) {
      server.setWorkingDirectory(*c.cwd);
      server.start("/bin/sleep", {"300"});
      ASSERT_TRUE(server.waitForStarted());
      harness::writeFile(data + "/postmaster.pid", QString("%1\n%2\n").arg(server.processId()).arg(data).toUtf8());
    }
    const harness::ScriptRun r = harness::runScript(
        QStandardPaths::findExecutable("bash"),
        {"-c", ". '" + harness::sourceFile("scripts/pg-test-cluster") + "'; PG_BIN='" + bin.path() +
                   "'; pg_cluster_stop_stale \"$1\"", "-", pg},
        env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(harness::readFile(log), c.stopped ? "pg_ctl -D " + data.toUtf8() + " -m immediate -w -s stop\n" : "<missing>");
    server.kill();
    server.waitForFinished();
  }
}
