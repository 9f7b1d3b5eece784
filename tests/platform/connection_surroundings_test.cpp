// What a connection leaves behind and needs from its surroundings, on each engine: no
// driver log in the shared /tmp, and no locale in the environment (as under `su -` or
// cron). The tests reach the run's PostgreSQL server as a role that may do what they need
// and no more.

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "engine_db.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"

using namespace platform;
using engine_test::Engine;
using engine_test::EngineTest;

namespace {

// The log files the drivers would write for this process.
QStringList driverLogs() {
  const QRegularExpression mine(QStringLiteral("^(psqlodbc|mylog)_.*\\D%1\\.log$").arg(::getpid()));
  QStringList found;
  for (const QString& folder : {QStringLiteral("/tmp"), QDir::tempPath()})
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
      if (mine.match(name).hasMatch()) found << folder + u'/' + name;
  return found;
}

// A row written with a bound Chinese value and read back, through the program's own
// connection; "" when both went right, else what went wrong.
QString storeAndReadChinese() {
  auto& t = sqlca();
  if (!t.execute(QStringLiteral("insert into htt1 (bh, md) values (?, ?)"), {qint64(2), QStringLiteral("李四")}))
    return QStringLiteral("insert: ") + t.SQLErrText;
  DataWindow dw;
  dw.setDataObject(QStringLiteral("t"), {{"bh", ColumnType::Long, "N"}, {"md", ColumnType::String, "S", 300, 255}});
  dw.SetTransObject(t);
  dw.setSelect(QStringLiteral("select bh , md from htt1 where ") + likeCondition(QStringLiteral("md")) +
               QStringLiteral(" order by bh"));
  if (const qsizetype rows = dw.Retrieve({likeArgument(QStringLiteral("%张%"))}); rows != 1)
    return QStringLiteral("retrieve gave %1 rows: ").arg(rows) + t.SQLErrText;
  if (const QString md = dw.GetItemString(1, "md").value_or(QStringLiteral("<null>")); md != QStringLiteral("张三"))
    return QStringLiteral("read ") + md;
  return QString();
}

class ConnectionSurroundings : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cli("insert into htt1 (bh, md) values (1, '张三')");
  }
};

const char* kChildEngine = "TRINKWELL_NO_LOCALE_ENGINE";
const char* kChildWhere = "TRINKWELL_NO_LOCALE_DATABASE";

}  // namespace

// Even where the data source itself turns the driver's logs on, as a user may have
// written it, the program's connection writes none.
TEST_P(ConnectionSurroundings, LeavesNoDriverLog) {
  UWORD mode = ODBC_BOTH_DSN;
  SQLGetConfigMode(&mode);
  SQLSetConfigMode(ODBC_USER_DSN);
  const QByteArray name = dsn().toUtf8();
  ASSERT_TRUE(SQLWritePrivateProfileString(name.constData(), "CommLog", "1", "odbc.ini"));
  ASSERT_TRUE(SQLWritePrivateProfileString(name.constData(), "Debug", "1", "odbc.ini"));
  SQLSetConfigMode(mode);
  ASSERT_EQ(driverLogs(), QStringList());
  connect();
  EXPECT_EQ(storeAndReadChinese(), QString());
  sqlca().disconnect();
  EXPECT_EQ(driverLogs(), QStringList());
}

// The program starts without LANG, LC_ALL or any other locale variable: it picks its
// character type itself before the drivers start, and stores and reads Chinese text.
TEST_P(ConnectionSurroundings, StoresChineseTextWithoutALocaleInTheEnvironment) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys())
    if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_")))
      env.remove(name);
  env.insert(kChildEngine, GetParam() == Engine::SQLite ? "SQLite" : "PostgreSQL");
  env.insert(kChildWhere, db.where());
  env.remove("TRINKWELL_TEST_HOME");
  program.setProcessEnvironment(env);
  program.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProgramWithoutLocale.StoresChineseText"});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString();
  // What reached the database is the text itself, not bytes converted on the way.
  EXPECT_EQ(cli("select md from htt1 where bh = 2"), "李四");
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionSurroundings, engine_test::engines(), engine_test::engineName);

// The program of the test above, started by it; on its own it has nothing to do.
TEST(ProgramWithoutLocale, StoresChineseText) {
  const QString engine = qEnvironmentVariable(kChildEngine);
  if (engine.isEmpty()) GTEST_SKIP() << "started by ConnectionSurroundings only";
  engine_test::EngineDb db;
  const QString fault = db.attach(engine == "SQLite" ? Engine::SQLite : Engine::PostgreSQL, "no_locale",
                                  qEnvironmentVariable(kChildWhere));
  ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
  auto& t = sqlca();
  t.DBMS = "ODBC";
  t.DBParm = odbcDbParm("no_locale", "", "");
  t.AutoCommit = true;
  ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
  EXPECT_EQ(storeAndReadChinese(), QString());
  t.disconnect();
}

// The tests' role on the run's server makes their databases and is no superuser: a
// superuser there may run programs as the server's account.
TEST(TestServer, TheTestsRoleMakesDatabasesAndIsNoSuperuser) {
  if (!engine_test::postgresAvailable())
    GTEST_SKIP() << "no PostgreSQL server for this run (TRINKWELL_PG_HOST is unset)";
  engine_test::EngineDb db;
  const QString fault = db.create(Engine::PostgreSQL, QStringLiteral("test_postgresql"));
  ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
  EXPECT_EQ(db.cli(QStringLiteral("select rolsuper, rolcreatedb from pg_roles where rolname = current_user")), "f|t");
}
