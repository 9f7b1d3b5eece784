// What running on a shared database needs of the runtime layer: the grid reads the same
// rows on SQLite and on PostgreSQL; the data source is looked up where the driver manager
// keeps it; two programs writing one settings file keep each other's keys.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "engine_db.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/profile.h"
#include "platform/transaction.h"

using namespace platform;
using engine_test::EngineTest;

namespace {

class RetrieveOnEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cli("insert into htt1 (bh, xh, bs, rq, md, jg) values (1, 10, 3, '2024-03-01 00:00:00', 'a''b', 'X'),"
        "(2, null, 4, null, null, null), (70000, 5000000000, 5, '2024-03-31 12:30:00', '张三', 'x')");
    connect();
    dw.setDataObject("t", {{"bh", ColumnType::Long, "N"},
                           {"xh", ColumnType::Long, "X"},
                           {"rq", ColumnType::DateTime, "D"},
                           {"md", ColumnType::String, "S", 300, 255}});
    dw.SetTransObject(sqlca());
  }
  DataWindow dw;
};

}  // namespace

TEST_P(RetrieveOnEngine, ReadsTheSameValuesAndBindsTheSameArguments) {
  dw.setSelect("select bh , xh , rq , md from htt1 order by bh");
  ASSERT_EQ(dw.Retrieve(), 3) << sqlca().SQLErrText.toStdString();
  EXPECT_EQ(dw.GetItem(3, 1), CellValue(qint64(70000)));
  EXPECT_EQ(dw.GetItem(3, 2), CellValue(qint64(5000000000)));
  EXPECT_EQ(dw.GetItemDateTime(3, "rq"), QDateTime(QDate(2024, 3, 31), QTime(12, 30)));
  EXPECT_EQ(dw.GetItemString(1, "md"), QString("a'b"));
  EXPECT_EQ(dw.GetItemString(3, "md"), QString("张三"));
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(dw.GetItem(2, c), CellValue()) << c;

  // A day as an end includes only its midnight; the name pattern ignores the case of A-Z.
  const QDateTime first(QDate(2024, 3, 1), QTime()), last(QDate(2024, 3, 31), QTime(23, 59, 59));
  struct Case {
    QVariantList args;
    qsizetype rows;
  } cases[] = {
      {{qint64(0), first, last, likeArgument("%")}, 2},
      {{qint64(0), first, QDate(2024, 3, 31), likeArgument("%")}, 1},
      {{qint64(0), first, last, likeArgument("A'%")}, 1},
      {{qint64(4), first, last, likeArgument("%")}, 1},
      {{qint64(9), first, last, likeArgument("%")}, 0},
  };
  dw.setSelect("select bh , xh , rq , md from htt1 where bs > ? and rq >= ? and rq <= ? and " + likeCondition("md"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(dw.Retrieve(c.args), c.rows) << sqlca().SQLErrText.toStdString();
  }
  dw.setSelect("select bh from no_such_table");
  EXPECT_EQ(dw.Retrieve(), -1);
  EXPECT_EQ(sqlca().SQLCode, -1);
}

// A database's text has no byte order mark: a value that begins with U+FEFF comes back
// whole, in the first row read and in every one after it.
TEST_P(RetrieveOnEngine, AValuesFirstFeffIsItsOwnCharacter) {
  const QString feff(QChar(0xFEFF));
  cli("update htt1 set md = '" + feff + "a''b' where bh = 1; update htt1 set md = '" + feff +
      "' where bh = 2; update htt1 set md = '" + feff + feff + "张三' where bh = 70000");
  dw.setSelect("select bh , xh , rq , md from htt1 order by bh");
  ASSERT_EQ(dw.Retrieve(), 3) << sqlca().SQLErrText.toStdString();
  EXPECT_EQ(dw.GetItemString(1, "md"), feff + "a'b");
  EXPECT_EQ(dw.GetItemString(2, "md"), feff);
  EXPECT_EQ(dw.GetItemString(3, "md"), feff + feff + "张三");
}

INSTANTIATE_TEST_SUITE_P(Engines, RetrieveOnEngine, engine_test::engines(), engine_test::engineName);

namespace {
class TransactionOnEngine : public EngineTest {};
}  // namespace

// The same through the transaction's own reads: a text is what was stored, a first U+FEFF
// included, while a null stays null and a number a number, however large.
TEST_P(TransactionOnEngine, ATextsFirstFeffComesBackWhole) {
  const QString feff(QChar(0xFEFF));
  const QString texts[] = {feff, feff + "A", "A" + feff, feff + feff + "B"};
  QString inserts = "insert into htt1 (bh, xh, md) values ";
  for (int i = 0; i < 4; ++i) inserts += QString("(%1, %2, '%3'), ").arg(i + 1).arg(5000000000 + i).arg(texts[i]);
  cli(inserts + "(5, null, null)");
  connect();
  Transaction& t = sqlca();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto row = t.selectRow("select md , xh from htt1 where bh = ?", {i + 1});
    ASSERT_TRUE(row) << t.SQLErrText.toStdString();
    EXPECT_EQ(row->value(0).toString(), texts[i]);
    EXPECT_EQ(row->value(1).toLongLong(), 5000000000 + i);
  }
  const auto rows = t.selectAll("select md , xh from htt1 where bh <= ? order by bh", {5});
  ASSERT_EQ(rows.size(), 5u) << t.SQLErrText.toStdString();
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_EQ(t.SQLNRows, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].value(0).toString(), texts[i]) << i;
  EXPECT_TRUE(rows[4].value(0).isNull());
  EXPECT_TRUE(rows[4].value(1).isNull());
  EXPECT_FALSE(t.selectRow("select md from htt1 where bh = ?", {99}));
  EXPECT_EQ(t.SQLCode, 100);
  EXPECT_TRUE(t.selectAll("select md from no_such_table").empty());
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionOnEngine, engine_test::engines(), engine_test::engineName);

TEST(DataSourceLookup, AsksTheDriverManagerNotTheHomeFolder) {
  // HOME and ODBCINI apart, as in a session with its own HOME: the source is where the
  // driver manager wrote it, and a file in HOME the driver manager does not read counts
  // for nothing.
  QTemporaryDir otherHome;
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", otherHome.path().toUtf8());
  harness::writeFile(otherHome.filePath(".odbc.ini"), "[onlyinhome]\nDriver=SQLite3\nDatabase=/x.db\n");
  ASSERT_TRUE(regodbc("apart", harness::home() + "/apart.db"));
  EXPECT_TRUE(dataSourceExists("apart"));
  EXPECT_FALSE(dataSourceExists("onlyinhome"));
  EXPECT_FALSE(isOtherDataSource("apart", harness::home() + "/apart.db"));
  EXPECT_TRUE(isOtherDataSource("apart", harness::home() + "/elsewhere.db"));
  EXPECT_FALSE(isOtherDataSource("missing", harness::home() + "/apart.db"));
  qputenv("HOME", oldHome);
}

namespace {
const char* kWriterFile = "TRINKWELL_SETTINGS_WRITER_FILE";
constexpr int kKeys = 500;

// The clock is the fake one, whose ten seconds of waiting for the other program's lock
// pass at once: a write that gives up so is tried again, for as long as the other program
// may hold the lock on a loaded machine. What must never happen is a key written and then
// lost.
void writeKeys(const QString& file, const QString& prefix) {
  for (int i = 0; i < kKeys; ++i) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!SetProfileString(file, "keys", prefix + QString::number(i), QString::number(i)))
      ASSERT_TRUE(std::chrono::steady_clock::now() < limit) << "a write that never goes through";
  }
}
}  // namespace

TEST(SettingsWriters, TwoProgramsKeepEveryKey) {
  const QString file = harness::home() + "/two_writers.ini";
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kWriterFile, file);
  other.setProcessEnvironment(env);
  other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SecondSettingsWriter.Writes"});
  ASSERT_TRUE(other.waitForStarted());
  writeKeys(file, "a");
  ASSERT_TRUE(other.waitForFinished(120000));
  EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().toStdString();
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < kKeys; ++i)
      ASSERT_EQ(ProfileString(file, "keys", prefix + QString::number(i), "<lost>"), QString::number(i))
          << prefix << i;
}

// The second program of the test above, started by it; on its own it has nothing to do.
TEST(SecondSettingsWriter, Writes) {
  const QString file = qEnvironmentVariable(kWriterFile);
  if (file.isEmpty()) GTEST_SKIP() << "started by SettingsWriters only";
  writeKeys(file, "b");
}
