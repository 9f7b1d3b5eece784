// The data source registration as tools that list sources see it, and connect-string
// values that must not reach another database, proved with the real SQLite3 driver.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/odbc_source.h"
#include "platform/profile.h"
#include "platform/transaction.h"

using namespace platform;

namespace {

QString odbcIni() { return harness::home() + "/.odbc.ini"; }

void sqlite(const QString& db, const QString& sql) {
  QProcess p;
  p.start("sqlite3", {"-bail", db, sql});
  ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The program's database registered as `dsn`, and another database beside it that no
// setting may lead to.
struct TwoDatabases {
  QTemporaryDir dir;
  QString own = dir.filePath("tavo.db");
  QString other = dir.filePath("other.db");
  QString dsn;

  explicit TwoDatabases(const QString& name) : dsn(name) {
    sqlite(own, "CREATE TABLE marker (db TEXT); INSERT INTO marker VALUES ('own');");
    sqlite(other, "CREATE TABLE marker (db TEXT); INSERT INTO marker VALUES ('other');");
    EXPECT_TRUE(regodbc(dsn, own));
  }
  // "own", "other", or "" when the connection was refused (then with its reason).
  QString reached(const QString& uid, const QString& pwd, QString* error = nullptr) {
    Transaction t("values_test");
    t.DBMS = "ODBC";
    t.DBParm = odbcDbParm(dsn, uid, pwd);
    if (!t.connect()) {
      if (error) *error = t.SQLErrText;
      return QString();
    }
    const auto row = t.selectRow("SELECT db FROM marker");
    return row ? (*row)[0].toString() : QStringLiteral("<no marker>");
  }
};

}  // namespace

TEST(OdbcRegistration, ListsTheSourceUnderOdbcDataSources) {
  ASSERT_TRUE(regodbc("listed", "/some/where/tavo.db"));
  ASSERT_TRUE(regodbc("listed", "/other/tavo.db"));  // again: still one line
  ASSERT_TRUE(regodbc("second", "/else/tavo.db"));
  EXPECT_EQ(ProfileString(odbcIni(), "ODBC Data Sources", "listed", "?"), "SQLite3");
  EXPECT_EQ(ProfileString(odbcIni(), "ODBC Data Sources", "second", "?"), "SQLite3");
  const QString text = QString::fromUtf8(harness::readFile(odbcIni()));
  EXPECT_EQ(text.count("[ODBC Data Sources]"), 1) << text.toStdString();
  EXPECT_EQ(text.count(QRegularExpression("^listed\\s*=", QRegularExpression::MultilineOption)), 1)
      << text.toStdString();
  EXPECT_EQ(ProfileString(odbcIni(), "listed", "Database", "?"), "/other/tavo.db");

  // A folder or name with a line break would write lines of its own: refused, file unchanged.
  EXPECT_FALSE(regodbc("listed", "/odd\n[injected]\nDatabase=/x/tavo.db"));
  EXPECT_FALSE(regodbc("bad\r\nname", "/else/tavo.db"));
  EXPECT_EQ(QString::fromUtf8(harness::readFile(odbcIni())), text);
}

TEST(OdbcValues, NoUserNameOrPasswordReachesAnotherDatabase) {
  TwoDatabases db("hostile");
  const QString refusal = QStringLiteral("连接参数%1的值不能使用");
  const QString other = db.other;
  struct Case {
    QString value;
    bool refused;
  } cases[] = {
      {"x};Database=" + other + ";y={", true},
      {"x;Database=" + other, true},
      {"x}}};DRIVER=SQLite3;Database=" + other + ";{", true},
      {"a\nDatabase=" + other, true},
      {"}", false},
      {"{", false},
      {";", false},
      {"=", false},
      {"a.dsn", false},
      {"x.DSN;y", false},
      {"u;PWD=x", false},  // names only what the settings file sets anyway
      // Everything at once, as a real password may hold it.
      {"p=w;}{.dsn", false},
  };
  for (const Case& c : cases) {
    for (const char* which : {"UID", "PWD"}) {
      SCOPED_TRACE(which + (": " + c.value.toStdString()));
      const bool uid = *which == 'U';
      QString error;
      const QString reached = db.reached(uid ? c.value : "", uid ? "" : c.value, &error);
      if (c.refused) {
        EXPECT_EQ(reached, "");
        EXPECT_EQ(error, refusal.arg(which));
      } else {
        EXPECT_EQ(reached, "own") << error.toStdString();
      }
    }
  }
  // Both at once, each harmless alone, still reach the own database.
  EXPECT_EQ(db.reached("u;}", "=x"), "own");
}

TEST(OdbcValues, DataSourceNamesThatAreNoNames) {
  TwoDatabases db("named");
  for (const QString& dsn : {QString("named};Database=" + db.other + ";x={"), QString("named.dsn"),
                             QString("na{me"), QString("na=me")}) {
    SCOPED_TRACE(dsn.toStdString());
    Transaction t("names_test");
    t.DBMS = "ODBC";
    t.DBParm = odbcDbParm(dsn, "", "");
    EXPECT_FALSE(t.connect());
    EXPECT_EQ(t.SQLErrText, QStringLiteral("连接参数DSN的值不能使用"));
  }
}

TEST(OdbcValues, FaultsOfAConnectString) {
  struct Case {
    const char* cs;
    const char* fault;  // the attribute refused, "" when none
  } cases[] = {
      {"DSN=tavo;UID=;PWD=", ""},
      {"DSN=tavo;UID={a;b};PWD={c}}d}", ""},
      {"DRIVER={SQLite3};Database=/x/tavo.db", ""},
      {"DSN=tavo;DSN=other", "DSN"},
      {"DSN=tavo;FILEDSN=/tmp/x", "FILEDSN"},
      {"DSN=tavo;SaveFile=/tmp/x", "SaveFile"},
      {"DSN=tavo;UID={a;b=c}", "UID"},
      {"DSN=tavo;PWD={a; uid =b;pwd=c}", ""},
      {"DSN=tavo;PWD={a;Database=b}", "PWD"},
      {"DRIVER={SQLite3};Database=/x/a.dsn", "Database"},
  };
  for (const Case& c : cases) {
    const QString fault = connectFault(connectAttributes(c.cs));
    EXPECT_EQ(fault, *c.fault ? QStringLiteral("连接参数%1的值不能使用").arg(c.fault) : QString()) << c.cs;
  }
}
