/*
 * Builds the program's tables on SQLite or PostgreSQL by running the engines' command-line tools,
 * then registers the result as an ODBC data source. EngineTest::SetUp() calls create(), which ends
 * in attach(); a test then calls connect() to reach the data source through sqlca, while cli()
 * looks at the same database from outside that connection. Faults travel as strings, empty meaning
 * success, up to SetUp(), which fails the test with them. PostgreSQL is used only when its host
 * variable is set.
 */
#include "engine_db.h"

#include <odbcinst.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "source_tree.h"

namespace engine_test {

namespace {

QString pgHost() { return qEnvironmentVariable("TRINKWELL_PG_HOST"); }
QString pgUser() { return qEnvironmentVariable("TRINKWELL_PG_USER", QStringLiteral("trinkwell")); }

// The program's tables in a database of this test executable's own, so that test
// executables running side by side never share tables.
QString pgDatabase() {
  // Lower case with every other character made "_", because the name stands unquoted in SQL, where
  // PostgreSQL folds case, but is passed to psql -d literally. "My-Test" in process 42 gives
  // t_my_test_42.
  QString name = QCoreApplication::applicationName().toLower();
  name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
  return QStringLiteral("t_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

struct Run {
  int code = -1;
  QString out, err;
};

Run run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  Run r;
  // Also false when the program could not be started. The code then stays -1, which callers take
  // as failure like any other nonzero code.
  if (!p.waitForFinished(60000)) {
    r.err = program + QStringLiteral(" did not finish");
    return r;
  }
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// -X keeps a user's psqlrc from changing the output, and ON_ERROR_STOP makes a failing script end
// with a nonzero code instead of running on.
Run psql(const QString& database, const QStringList& args) {
  return run(QStringLiteral("psql"), QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), pgHost(),
                                                 QStringLiteral("-U"), pgUser(), QStringLiteral("-d"), database} +
                                         args);
}

bool writeKey(const QString& dsn, const char* key, const QString& value) {
  return SQLWritePrivateProfileString(dsn.toUtf8().constData(), key, value.toUtf8().constData(), "odbc.ini");
}

QString registerPostgres(const QString& dsn, const QString& database) {
  // The configuration mode holds for the whole process. It is set to the user's file for these
  // writes and put back afterwards; the writes are chained through `ok` rather than returning
  // early, so a failure restores it too.
  UWORD old = ODBC_BOTH_DSN;
  SQLGetConfigMode(&old);
  SQLSetConfigMode(ODBC_USER_DSN);
  bool ok = SQLWriteDSNToIni(dsn.toUtf8().constData(), "PostgreSQL Unicode");
  ok = ok && writeKey(dsn, "Servername", pgHost()) && writeKey(dsn, "Port", QStringLiteral("5432")) &&
       writeKey(dsn, "Database", database) && writeKey(dsn, "Username", pgUser());
  SQLSetConfigMode(old);
  return ok ? QString() : QStringLiteral("cannot register data source ") + dsn;
}

}  // namespace

bool postgresAvailable() { return !pgHost().isEmpty(); }

QString EngineDb::create(Engine engine, const QString& dsn) {
  engine_ = engine;
  if (engine == Engine::SQLite) {
    if (!dir_.isValid()) return QStringLiteral("no temporary folder");
    const QString path = dir_.filePath(QStringLiteral("tavo.db"));
    // A second create() on the same object must not find the tables of the first.
    QFile::remove(path);
    const Run r = run(QStringLiteral("sqlite3"),
                      {QStringLiteral("-bail"), path, QStringLiteral(".read ") + harness::sourceFile("db/schema.sql")});
    if (r.code != 0) return r.err;
    return attach(engine, dsn, path);
  }
  // The PostgreSQL database is made once per process and later calls only replace its tables.
  // Every EngineDb of the process therefore shares it, whereas each has its own SQLite file.
  // `made` is set only after success, so a failed attempt is tried again.
  static bool made = false;
  const QString database = pgDatabase();
  // Run from the "postgres" database, since a database cannot be dropped while connected to it.
  // Each statement has its own -c because neither may run inside a transaction block. The C locale
  // sorts by bytes, as SQLite does by default, and template0 allows a locale unlike the server's.
  if (!made) {
    // One of an earlier pass over the same server may bear the name: its process is gone.
    const Run r = psql(QStringLiteral("postgres"),
                       {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database),
                        QStringLiteral("-c"), QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' "
                                                             "LC_CTYPE 'C' TEMPLATE template0")
                                                  .arg(database)});
    if (r.code != 0) return r.err;
    made = true;
  }
  const Run r = psql(database, {QStringLiteral("-c"),
                                QStringLiteral("DROP TABLE IF EXISTS password, htt1, sqlt, base0, bases1"),
                                QStringLiteral("-f"), harness::sourceFile("db/schema-postgresql.sql")});
  if (r.code != 0) return r.err;
  return attach(engine, dsn, database);
}

QString EngineDb::attach(Engine engine, const QString& dsn, const QString& where) {
  engine_ = engine;
  where_ = where;
  if (engine == Engine::SQLite)
    return platform::regodbc(dsn, where) ? QString() : QStringLiteral("cannot register data source ") + dsn;
  return registerPostgres(dsn, where);
}

QString EngineDb::cli(const QString& sql) {
  // Unaligned, rows only and "|" between values: psql then prints like sqlite3's default, so one
  // expected text serves both engines.
  const Run r = engine_ == Engine::SQLite
                    ? run(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), where_, sql})
                    : psql(where_, {QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-F"),
                                    QStringLiteral("|"), QStringLiteral("-c"), sql});
  EXPECT_EQ(r.code, 0) << sql.toStdString() << ": " << r.err.toStdString();
  QString out = r.out;
  while (out.endsWith(u'\n')) out.chop(1);
  return out;
}

void EngineTest::SetUp() {
  // An earlier connection could hold locks on the tables that create() is about to drop.
  platform::sqlca().disconnect();
  if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
    GTEST_SKIP() << "no PostgreSQL server for this run (TRINKWELL_PG_HOST is unset)";
  const QString fault = db.create(GetParam(), dsn());
  ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
}

QString EngineTest::dsn() const {
  // A name per engine: the driver manager keeps what it read of a source for a while.
  return GetParam() == Engine::SQLite ? QStringLiteral("test_sqlite") : QStringLiteral("test_postgresql");
}

void EngineTest::TearDown() { platform::sqlca().disconnect(); }

void EngineTest::connect(bool autoCommit) {
  auto& t = platform::sqlca();
  t.DBMS = QStringLiteral("ODBC");
  t.DBParm = platform::odbcDbParm(dsn(), QString(), QString());
  t.AutoCommit = autoCommit;
  // A failed assertion leaves only this function; the calling test runs on unless it checks for
  // the failure itself.
  ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
}

}  // namespace engine_test
