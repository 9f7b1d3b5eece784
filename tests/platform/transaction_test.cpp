/*
 * Drives ODBC registration, connect string quoting and Transaction against real SQLite files.
 * Tests that need tables build a Database, which creates the file with the sqlite3 tool and
 * registers it; its connect then sets up and opens a Transaction. Registration has to come first,
 * because the connect string carries only the source name, not the path. Registrations share one
 * .odbc.ini under the test home, so each test takes source names of its own. SQLCode, SQLNRows and
 * SQLErrText describe the latest statement and are checked before the next one runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/odbc_source.h"
#include "platform/profile.h"
#include "platform/transaction.h"
#include "source_tree.h"

using namespace platform;

namespace {

// A database made from the program's schema, registered as a data source of its own.
struct Database {
  // The folder and its database file are deleted with this object. Tests declare it before their
  // local Transaction, so that the Transaction is destroyed first.
  QTemporaryDir dir;
  QString path;
  QString dsn;

  explicit Database(const QString& name) : dsn(name) {
    path = dir.filePath("tavo.db");
    QProcess p;
    // With -bail the tool stops at the first SQL error, so a broken schema shows in the exit code
    // below.
    p.start("sqlite3", {"-bail", path, ".read " + harness::sourceFile("db/schema.sql")});
    EXPECT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(regodbc(dsn, path));
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with an unconnected
  // Transaction.
  void connect(Transaction& t, bool autoCommit = true) {
    t.DBMS = "ODBC";
    t.DBParm = odbcDbParm(dsn, "", "");
    t.AutoCommit = autoCommit;
    ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
  }
};

}  // namespace

TEST(Odbc, ValuesAreQuotedOnlyWhenTheyWouldSplitTheString) {
  // Inside braces a closing brace is doubled, since a single one would end the value; an opening
  // brace stays single. So {x} becomes an opening brace, {x}} and a closing brace: {{x}}}.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"tavo", "tavo"},
      {"张三", "张三"},
      {"a;PWD=x", "{a;PWD=x}"},
      {"pa}ss", "{pa}}ss}"},
      {"{x}", "{{x}}}"},
      {" lead", "{ lead}"},
  };
  for (const Case& c : cases) EXPECT_EQ(odbcValue(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  EXPECT_EQ(odbcDbParm("tavo", "", ""), QStringLiteral("ConnectString='DSN=tavo;UID=;PWD='"));
  // Each value is quoted by itself: the semicolon puts the user in braces, while the password
  // stays bare.
  EXPECT_EQ(odbcDbParm("tavo", "u;x", "p"), QStringLiteral("ConnectString='DSN=tavo;UID={u;x};PWD=p'"));
}

TEST(Odbc, RegistrationWritesTheUserDataSource) {
  ASSERT_TRUE(regodbc("regtest", "/some/where/tavo.db"));
  // A second registration replaces the first.
  ASSERT_TRUE(regodbc("regtest", "/other/tavo.db"));
  EXPECT_EQ(ProfileString(harness::home() + "/.odbc.ini", "regtest", "Driver", "?"), "SQLite3");
  EXPECT_EQ(ProfileString(harness::home() + "/.odbc.ini", "regtest", "Database", "?"),
            "/other/tavo.db");
  // NoCreat stops the SQLite driver from creating an absent file, which
  // MissingDatabaseFailsInsteadOfBeingCreated relies on.
  EXPECT_EQ(ProfileString(harness::home() + "/.odbc.ini", "regtest", "NoCreat", "?"), "1");
}

TEST(Transaction, MissingDatabaseFailsInsteadOfBeingCreated) {
  QTemporaryDir dir;
  // The folder exists and the file does not, so the missing file alone has to make the connection
  // fail.
  const QString path = dir.filePath("tavo.db");
  ASSERT_TRUE(regodbc("missing", path));
  Transaction t("missing_test");
  t.DBMS = "ODBC";
  t.DBParm = odbcDbParm("missing", "", "");
  EXPECT_FALSE(t.connect());
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(Transaction, UnknownInterfaceFails) {
  Database db("iface");
  Transaction t("iface_test");
  t.DBMS = "";
  t.DBParm = odbcDbParm(db.dsn, "", "");
  EXPECT_FALSE(t.connect());
  EXPECT_EQ(t.SQLCode, -1);
}

// Three outcomes are told apart: 0 when rows were affected or found, 100 when none matched, -1
// when the statement failed.
TEST(Transaction, ResultCodesFollowTheStatement) {
  Database db("codes");
  Transaction t("codes_test");
  db.connect(t);
  // Chinese text and quotes travel as bound values, unchanged.
  const QString text = QStringLiteral("名单'核对\"~%");
  EXPECT_TRUE(t.execute("INSERT INTO htt1 (xh, bs, rq, md, jg) VALUES (?, ?, ?, ?, ?)",
                        {1, 2, "2026-01-05 00:00:00", text, QStringLiteral("相同")}));
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_EQ(t.SQLNRows, 1);
  auto row = t.selectRow("SELECT md, jg FROM htt1 WHERE md = ?", {text});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[0].toString(), text);
  EXPECT_EQ((*row)[1].toString(), QStringLiteral("相同"));
  EXPECT_FALSE(t.selectRow("SELECT md FROM htt1 WHERE xh = ?", {99}));
  EXPECT_EQ(t.SQLCode, 100);
  // Matching no row is no failure: execute still returns true, so only SQLCode and SQLNRows reveal
  // that nothing changed.
  EXPECT_TRUE(t.execute("UPDATE htt1 SET bz = ? WHERE xh = ?", {"x", 99}));
  EXPECT_EQ(t.SQLCode, 100);
  EXPECT_EQ(t.SQLNRows, 0);
  EXPECT_TRUE(t.execute("DELETE FROM htt1 WHERE xh = ?", {1}));
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_EQ(t.SQLNRows, 1);
  EXPECT_FALSE(t.execute("INSERT INTO nosuch (a) VALUES (?)", {1}));
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  // The user name compares without regard to case, the password exactly.
  EXPECT_TRUE(t.execute("INSERT INTO password (user1, pw) VALUES (?, ?)", {"Admin", "Pw"}));
  EXPECT_EQ(t.selectAll("SELECT pw FROM password WHERE user1 = ?", {"ADMIN"}).size(), 1u);
  EXPECT_EQ(t.selectAll("SELECT pw FROM password WHERE pw = ?", {"PW"}).size(), 0u);
  // A text holding U+0000 would reach the driver cut there: the statement fails instead.
  const QString cut = QStringLiteral("备注") + QChar(0) + QStringLiteral("丢失");
  // The row stored as "Admin" matches here, so a statement that got through would overwrite its
  // password; the last check finds "Pw" still there.
  EXPECT_FALSE(t.execute("UPDATE password SET pw = ? WHERE user1 = ?", {cut, "admin"}));
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_EQ(t.SQLErrText, QStringLiteral("文本含有不能保存的字符"));
  EXPECT_EQ(t.selectAll("SELECT pw FROM password WHERE pw = ?", {"Pw"}).size(), 1u);
}

TEST(Transaction, WithoutAutoCommitWorkIsKeptByCommitAndByDisconnect) {
  Database db("manual");
  {
    Transaction t("manual_a");
    db.connect(t, false);
    // Row a is undone by the rollback, b is kept by the commit, and c is still pending when
    // disconnect keeps it.
    t.execute("INSERT INTO sqlt (sql, purpose) VALUES (?, ?)", {"select 1", "a"});
    t.rollback();
    t.execute("INSERT INTO sqlt (sql, purpose) VALUES (?, ?)", {"select 2", "b"});
    t.commit();
    t.execute("INSERT INTO sqlt (sql, purpose) VALUES (?, ?)", {"select 3", "c"});
    t.disconnect();
  }
  // A second connection sees only what reached the file.
  Transaction check("manual_check");
  db.connect(check);
  const auto rows = check.selectAll("SELECT purpose, bh FROM sqlt ORDER BY bh");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toString(), "b");
  EXPECT_EQ(rows[1][0].toString(), "c");
  // No insert supplies bh, yet the two kept rows are numbered consecutively.
  EXPECT_EQ(rows[1][1].toLongLong(), rows[0][1].toLongLong() + 1);  // max + 1
}

TEST(Transaction, ScopeKeepsAllOrNothing) {
  // Each mode gets a fresh database, so the count of one row below cannot include rows from the
  // other pass.
  for (bool autoCommit : {true, false}) {
    Database db(autoCommit ? "scope_a" : "scope_m");
    Transaction t(autoCommit ? "scope_a_t" : "scope_m_t");
    db.connect(t, autoCommit);
    {
      TransactionScope scope(t);
      ASSERT_TRUE(scope.ok());
      t.execute("INSERT INTO base0 (table_name, purpose) VALUES (?, ?)", {"t1", "x"});
      // no commit: the row goes
    }
    {
      // A second scope on the same connection also shows that the abandoned one left no
      // transaction open.
      TransactionScope scope(t);
      t.execute("INSERT INTO base0 (table_name, purpose) VALUES (?, ?)", {"t2", "y"});
      EXPECT_TRUE(scope.commit());
    }
    const auto rows = t.selectAll("SELECT table_name FROM base0");
    ASSERT_EQ(rows.size(), 1u) << autoCommit;
    EXPECT_EQ(rows[0][0].toString(), "t2");
  }
}

TEST(Transaction, QuotedUserAndPasswordStillConnect) {
  Database db("quoted");
  Transaction t("quoted_test");
  t.DBMS = "ODBC";
  // Unquoted, this user would add a second PWD attribute. The password goes out as {p}}w{}.
  t.DBParm = odbcDbParm(db.dsn, "u;PWD=x", "p}w{");
  EXPECT_TRUE(t.connect()) << t.SQLErrText.toStdString();
}

TEST(Odbc, ConnectStringAttributes) {
  // In UID the semicolons within braces do not separate, }} stands for one brace and the single }
  // ends the value, giving a;b};c.
  const QString cs = "DSN=tavo;UID={a;b}};c};PWD=;Driver={SQLite3}";
  EXPECT_EQ(connectAttribute(cs, "dsn"), "tavo");
  EXPECT_EQ(connectAttribute(cs, "UID"), "a;b};c");
  EXPECT_EQ(connectAttribute(cs, "PWD"), "");
  EXPECT_EQ(connectAttribute(cs, "DRIVER"), "SQLite3");
  // An absent attribute reads the same as an empty one, like PWD above.
  EXPECT_EQ(connectAttribute(cs, "Database"), "");
}

TEST(Transaction, SourceRegisteredAfterAFailedAttemptConnects) {
  // The driver manager would remember the first failure; the registration in between
  // must still be seen by the second attempt.
  QTemporaryDir dir;
  QProcess p;
  // Built by hand because Database would register the source at once, and the first attempt needs
  // it unregistered.
  p.start("sqlite3", {"-bail", dir.filePath("tavo.db"), ".read " + harness::sourceFile("db/schema.sql")});
  ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
  // One Transaction makes both attempts, so a failed connect must leave it usable.
  Transaction t("late_test");
  t.DBMS = "ODBC";
  t.DBParm = odbcDbParm("late", "", "");
  EXPECT_FALSE(t.connect());
  EXPECT_FALSE(dataSourceExists("late"));
  ASSERT_TRUE(regodbc("late", dir.filePath("tavo.db")));
  EXPECT_TRUE(dataSourceExists("late"));
  EXPECT_TRUE(t.connect()) << t.SQLErrText.toStdString();
}

TEST(TransactionDeathTest, HaltEndsWithStatusZeroWhileConnected) {
  // This style starts the test again in a new process, so the child builds its own Database before
  // reaching the exit statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Database db("halt");
  // Connecting inside the statement keeps the open connection in the child, which is the process
  // that HALT ends.
  EXPECT_EXIT(
      {
        db.connect(sqlca());
        setHaltHandler({});
        HALT();
      },
      ::testing::ExitedWithCode(0), "");
}
