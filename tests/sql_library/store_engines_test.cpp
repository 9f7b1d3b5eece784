// The statement library and the table dictionary give the same rows on SQLite and on
// PostgreSQL: LIKE without regard to the case of A-Z, a typed backslash matched as
// itself, table names joined and compared without case, the orders the lists promise,
// and any length stored. And two programs saving into one database at once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>

#include "engine_db.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "sql_library/sql_store.h"

using namespace sql_library;
using engine_test::Engine;
using engine_test::EngineTest;

namespace {

QString column(const platform::DataWindow& dw, const char* name) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    out << dw.GetItemString(r, QLatin1String(name)).value_or(QStringLiteral("<null>"));
  return out.join(u' ');
}

class StoreOnEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Upper and lower case, a Windows path, "_" and "%" in the text, a null purpose;
    // the dictionary's base0 and bases1 spell one table's name differently.
    cli("insert into sqlt (bh, sql, purpose) values (1, 'SELECT * FROM a', '查询'), (2, 'select b from c', '查询'),"
        "(3, 'Select x', '报表'), (4, 'copy C:\\temp\\x.txt', '路径'), (5, 'update t set a=1', '更新'),"
        "(6, 'a_b', 'Ab'), (7, 'axb', 'ab'), (8, 'select nothing', null), (9, '100% sure', 'ab')");
    cli("insert into base0 (table_name, purpose) values ('T_USER', '用户表'), ('TXUSER', '交换用户'),"
        "('T1USER', '别的表'), ('ABC_ORDER', '订单'), ('NULLPUR', null), ('NOCOL', '没有列');"
        "insert into bases1 (table_name, column_nam, data_type, data_lengt) values "
        "('t_user', 'NAME', 'VARCHAR2', 50), ('t_user', 'id', 'NUMBER', 10), ('T_User', 'AGE', 'NUMBER', 3),"
        "('txuser', 'XCOL', 'VARCHAR2', 5), ('T1USER', 'ONECOL', 'CHAR', 1),"
        "('abc_order', 'ORDER_ID', 'NUMBER', 12), ('ABC_ORDER', 'USER_ID', 'NUMBER', 10),"
        "('NULLPUR', 'C1', 'CHAR', 1)");
    connect();
  }
};

}  // namespace

TEST_P(StoreOnEngine, StatementListMatchesWithoutCaseAndOrdersByPurpose) {
  struct Case {
    const char *sql, *purpose, *numbers;
  } cases[] = {
      {"%select%", "%", "3 1 2"},            // every case of the word; purpose in byte order
      {"%C:\\temp\\%", "%", "4"},            // a backslash is itself
      {"%\\temp%", "%", "4"},
      {"%a_b%", "%", "6 7"},                  // "_" stays a wildcard; "Ab" before "ab"
      {"%100%%", "%", "9"},                   // "%" stays a wildcard
      {"%", "%AB%", "6 7 9"},                 // equal purposes in number order
      {"%", "%", "6 7 9 3 5 1 2 4"},          // a null purpose is never listed
      {"%SELECT%", "%查%", "1 2"},
      {"%nothing%", "%", ""},
  };
  platform::DataWindow dw;
  setupSsql(dw);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " / " + c.purpose);
    ASSERT_GE(retrieveSsql(dw, c.sql, c.purpose), 0) << platform::sqlca().SQLErrText.toStdString();
    EXPECT_EQ(column(dw, "bh"), c.numbers);
  }
}

TEST_P(StoreOnEngine, StatementWritersNumberAndChangeRows) {
  const StatementOutcome added = insertStatement("select 1", "新");
  ASSERT_TRUE(added.ok) << added.error.toStdString();
  EXPECT_EQ(added.number, 10);
  const ImportOutcome imported = importStatements({{QString("x"), QString("p")}, {QString("x"), QString("p")},
                                                   {QString("y"), std::nullopt}});
  ASSERT_TRUE(imported.ok) << imported.error.toStdString();
  EXPECT_EQ(imported.firstNumber, 11);
  EXPECT_EQ(imported.removed, 1);
  EXPECT_EQ(cli("select bh from sqlt where bh > 9 order by bh"), "10\n11\n13");
  ASSERT_TRUE(updateStatement(13, "z", "q").ok);
  const StatementRead read = readStatement(13);
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.sql, QString("z"));
  EXPECT_EQ(read.purpose, QString("q"));
  EXPECT_EQ(deleteStatement(99).error, "记录不存在");
  ASSERT_TRUE(deleteStatement(13).ok);
  EXPECT_EQ(readStatement(13).code, 100);
}

// A statement whose text begins with U+FEFF reads back whole, so a save after it keeps it;
// the dictionary's names likewise.
TEST_P(StoreOnEngine, AStatementsFirstFeffIsKept) {
  const QString feff(QChar(0xFEFF));
  cli("update sqlt set sql = '" + feff + feff + "select 1', purpose = '" + feff + "' where bh = 1");
  const StatementRead read = readStatement(1);
  ASSERT_EQ(read.code, 0) << read.error.toStdString();
  EXPECT_EQ(read.sql, feff + feff + "select 1");
  EXPECT_EQ(read.purpose, feff);
  EXPECT_EQ(readStatement(8).purpose, std::nullopt);

  // A described table and column whose names begin with it are found again, not stored twice.
  cli("insert into base0 (table_name, purpose) values ('" + feff + "T', 'p');"
      "insert into bases1 (table_name, column_nam, data_type, data_lengt) values ('" + feff + "T', '" + feff +
      "C', 'CHAR', 1)");
  const DictionaryResult r = importDescriptions({{feff + "T", feff + "C", QString("CHAR"), 1, {}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(cli("select count(*) from base0 where table_name like '%T'"), "1");
  EXPECT_EQ(cli("select count(*) from bases1 where table_name like '%T'"), "1");
}

TEST_P(StoreOnEngine, DictionaryJoinsAndFiltersTableNamesWithoutCase) {
  struct Case {
    const char *start, *anywhere, *column, *purpose, *tables;
  } cases[] = {
      {"", "", "", "", "ABC_ORDER T1USER T_USER TXUSER"},
      {"t_", "", "", "", "T1USER T_USER TXUSER"},
      {"abc", "", "", "", "ABC_ORDER"},
      {"", "", "name", "", "T_USER"},
      {"", "user", "id", "", "T_USER"},
      {"", "order", "_id", "", "ABC_ORDER"},
      {"", "", "", "用户", "T_USER TXUSER"},
      {"", "", "", "nothing", ""},
  };
  platform::DataWindow base0, dcbase;
  setupBase0Grid(base0);
  setupDcbaseGrid(dcbase);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "|" + c.anywhere + "|" + c.column + "|" + c.purpose);
    const DictionaryFilter f = dictionaryFilter(c.start, c.anywhere, c.column, c.purpose);
    ASSERT_GE(retrieveBase0(base0, f), 0) << platform::sqlca().SQLErrText.toStdString();
    EXPECT_EQ(column(base0, "table_name"), c.tables);
    // The export list has no order of its own: one row per matching column.
    ASSERT_GE(retrieveDcbase(dcbase, f), 0) << platform::sqlca().SQLErrText.toStdString();
    QStringList tables;
    for (qsizetype r = 1; r <= dcbase.RowCount(); ++r) tables << *dcbase.GetItemString(r, "table_name");
    tables.removeDuplicates();
    std::sort(tables.begin(), tables.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(tables.join(u' '), c.tables);
  }
  platform::DataWindow base2;
  setupBase2Grid(base2);
  ASSERT_EQ(retrieveBase2(base2, "T_USER"), 3);
  EXPECT_EQ(column(base2, "column_nam"), "AGE id NAME");
  ASSERT_TRUE(updateTablePurpose("t_user", "新用途").ok);
  EXPECT_EQ(cli("select purpose from base0 where table_name = 'T_USER'"), "新用途");
  EXPECT_EQ(updateTablePurpose("nosuch", "x").error, "记录不存在");
}

// The export list shows the tables as they were described and each table's columns as
// they were added, on both engines, also once a table's purpose has been changed (a
// server reads a changed row last) and after a later import added a column.
TEST_P(StoreOnEngine, ExportListKeepsTheImportOrder) {
  ASSERT_TRUE(updateTablePurpose("t_user", "新用途").ok);
  ASSERT_TRUE(importDescriptions({{QString("t1user"), QString("TWOCOL"), QString("CHAR"), 2, {}}}).ok);
  ASSERT_TRUE(updateTablePurpose("T1USER", "改过").ok);
  platform::DataWindow dw;
  setupDcbaseGrid(dw);
  ASSERT_GE(retrieveDcbase(dw, dictionaryFilter("", "", "", "")), 0) << platform::sqlca().SQLErrText.toStdString();
  EXPECT_EQ(column(dw, "table_name"), "T_USER T_USER T_USER TXUSER T1USER T1USER ABC_ORDER ABC_ORDER");
  EXPECT_EQ(column(dw, "column_nam"), "NAME id AGE XCOL ONECOL TWOCOL ORDER_ID USER_ID");
}

TEST_P(StoreOnEngine, DictionaryImportStoresAnyLengthAndNoColumnTwice) {
  const QString longName = QString(300, u'n'), longType = QString(25, u't'), longPurpose = QString(70, u'用');
  const DictionaryResult r = importDescriptions({{QString("abc_order"), QString("order_id"), QString("NUMBER"), 12, {}},
                                                 {longName, QString("c"), longType, 5000000000LL, longPurpose}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(cli("select count(*) from bases1 where lower(table_name) = 'abc_order'"), "2");
  EXPECT_EQ(cli("select length(table_name), length(data_type), data_lengt from bases1 where column_nam = 'c'"),
            "300|25|5000000000");
  EXPECT_EQ(cli("select length(purpose) from base0 where table_name like 'nnn%'"), "70");
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreOnEngine, engine_test::engines(), engine_test::engineName);

// --- two programs saving statements into one database at once ---

namespace {

constexpr int kSaves = 1000;
// The two programs' lock wait (the connect string's Timeout): one that no machine however
// loaded reaches, so that every save waits its turn and what is counted is statements
// stored, not waits. That a save which meets a lock fails after the program's own wait has
// a test of its own below.
constexpr int kLockWaitMs = 60000;
// A save waits at most that long for the lock (the driver's default was 100 s): one that
// waited longer would have failed, which the count of failed saves catches. What a save
// takes beyond the wait is its own commit, which on a busy disk with every test running at
// once can take seconds; the bound only says no save froze as before.
constexpr qint64 kLongestSaveMs = kLockWaitMs + 3 * platform::kBusyTimeoutMs;

// Connects sqlca to `dsn` with that lock wait, each statement its own unit of work.
bool connectWaiting(const QString& dsn) {
  auto& t = platform::sqlca();
  t.DBMS = "ODBC";
  t.DBParm = "ConnectString='DSN=" + dsn + ";UID=;PWD=;Timeout=" + QString::number(kLockWaitMs) + "'";
  t.AutoCommit = true;
  return t.connect();
}

// Saves kSaves statements, each its own unit of work; the number of failed saves and the
// longest save in milliseconds.
struct Saved {
  int failed = 0;
  qint64 longestMs = 0;
  QString firstError;
};
Saved saveMany(const QString& tag) {
  Saved s;
  for (int i = 0; i < kSaves; ++i) {
    QElapsedTimer clock;
    clock.start();
    const StatementOutcome o = insertStatement(tag + QString::number(i), tag);
    s.longestMs = std::max(s.longestMs, clock.elapsed());
    if (!o.ok && s.failed++ == 0) s.firstError = o.error;
  }
  return s;
}

const char* kChildEngine = "TRINKWELL_SAVER_ENGINE";
const char* kChildWhere = "TRINKWELL_SAVER_DATABASE";

class ConcurrentSaves : public EngineTest {};

}  // namespace

TEST_P(ConcurrentSaves, TwoProgramsStoreEveryStatementOnce) {
  ASSERT_TRUE(connectWaiting(dsn())) << platform::sqlca().SQLErrText.toStdString();
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildEngine, GetParam() == Engine::SQLite ? "SQLite" : "PostgreSQL");
  env.insert(kChildWhere, db.where());
  env.remove("TRINKWELL_TEST_HOME");
  other.setProcessEnvironment(env);
  other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SecondSaver.Saves"});
  ASSERT_TRUE(other.waitForStarted());
  const Saved mine = saveMany("a");
  ASSERT_TRUE(other.waitForFinished(240000));
  const QString theirs = QString::fromUtf8(other.readAllStandardOutput());
  EXPECT_EQ(other.exitCode(), 0) << theirs.toStdString();
  EXPECT_EQ(mine.failed, 0) << mine.firstError.toStdString();
  EXPECT_LE(mine.longestMs, kLongestSaveMs);
  EXPECT_EQ(cli("select count(*), count(distinct bh), count(distinct sql) from sqlt where purpose in ('a', 'b')"),
            "2000|2000|2000");
}

TEST_P(ConcurrentSaves, ASaveThatMeetsALockFailsAfterTheTimeoutAndStoresNothing) {
  auto& t = platform::sqlca();
  t.DBMS = "ODBC";
  t.DBParm = "ConnectString='DSN=" + dsn() + ";UID=;PWD=;Timeout=300'";
  t.AutoCommit = true;
  ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
  platform::Transaction other("other_writer");
  other.DBMS = "ODBC";
  other.DBParm = platform::odbcDbParm(dsn(), "", "");
  ASSERT_TRUE(other.connect()) << other.SQLErrText.toStdString();
  {
    platform::TransactionScope held(other, "sqlt");
    ASSERT_TRUE(held.ok()) << held.whyNotStarted().toStdString();
    QElapsedTimer clock;
    clock.start();
    const StatementOutcome blocked = insertStatement("select 1", "p");
    // After the connection's 300 ms, not the default timeout: a save that waited that long
    // would take it at least, however fast the machine.
    EXPECT_LT(clock.elapsed(), platform::kBusyTimeoutMs);
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.isEmpty());
  }
  EXPECT_EQ(cli("select count(*) from sqlt"), "0");
  // Once the other writer is done the same save goes through.
  EXPECT_TRUE(insertStatement("select 1", "p").ok);
  other.disconnect();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentSaves, engine_test::engines(), engine_test::engineName);

// The second program of the test above, started by it; on its own it has nothing to do.
TEST(SecondSaver, Saves) {
  const QString engine = qEnvironmentVariable(kChildEngine);
  if (engine.isEmpty()) GTEST_SKIP() << "started by ConcurrentSaves only";
  engine_test::EngineDb db;
  const QString fault = db.attach(engine == "SQLite" ? Engine::SQLite : Engine::PostgreSQL, "second",
                                  qEnvironmentVariable(kChildWhere));
  ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
  ASSERT_TRUE(connectWaiting("second")) << platform::sqlca().SQLErrText.toStdString();
  const Saved s = saveMany("b");
  platform::sqlca().disconnect();
  EXPECT_EQ(s.failed, 0) << s.firstError.toStdString();
  EXPECT_LE(s.longestMs, kLongestSaveMs);
}
