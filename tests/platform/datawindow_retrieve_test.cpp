// The grid filled by a query, against a temporary SQLite database reached through ODBC as
// the program reaches its own.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"

using namespace platform;

namespace {

class Retrieve : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir.filePath("r.db");
    QProcess p;
    p.start("sqlite3", {"-bail", path,
                        "create table t (n integer, x real, d text, s varchar(20));"
                        "insert into t values (1, 1.5, '2024-03-01 00:00:00', 'a''b');"
                        "insert into t values (2, null, null, null);"
                        "insert into t values (3, -2.25, '2024-03-31 12:30:00', '张三');"});
    ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(regodbc("retrieve", path));
    t.DBMS = "ODBC";
    t.DBParm = odbcDbParm("retrieve", "", "");
    ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
    dw.setDataObject("t", {{"n", ColumnType::Long, "N"},
                           {"x", ColumnType::Number, "X"},
                           {"d", ColumnType::DateTime, "D"},
                           {"s", ColumnType::String, "S", 300, 20}});
    dw.SetTransObject(t);
  }

  QTemporaryDir dir;
  Transaction t{"retrieve_test"};
  DataWindow dw;
};

}  // namespace

TEST_F(Retrieve, ReadsEveryTypeAndNullIntoTheColumns) {
  dw.setSelect("select n, x, d, s from t order by n");
  QSignalSpy focus(&dw, &DataWindow::rowFocusChanged);
  ASSERT_EQ(dw.Retrieve(), 3);
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_EQ(t.SQLNRows, 3);
  EXPECT_EQ(dw.GetItem(1, 1), CellValue(qint64(1)));
  EXPECT_EQ(dw.GetItem(3, 2), CellValue(-2.25));
  EXPECT_EQ(dw.GetItemDateTime(3, "d"), QDateTime(QDate(2024, 3, 31), QTime(12, 30)));
  EXPECT_EQ(dw.GetItemString(1, "s"), QString("a'b"));
  EXPECT_EQ(dw.GetItemString(3, "s"), QString("张三"));
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(dw.GetItem(2, c), CellValue()) << c;
  // After a retrieve the first row is current, and the grid says so.
  EXPECT_EQ(dw.GetRow(), 1);
  EXPECT_GE(focus.count(), 1);
}

TEST_F(Retrieve, BindsArgumentsAsValuesNeverAsSql) {
  dw.setSelect("select n, x, d, s from t where s = ? or n >= ? order by n");
  // The quote would end a string pasted into the SQL; bound, it is a character.
  EXPECT_EQ(dw.Retrieve({QString("a'b"), qint64(3)}), 2);
  EXPECT_EQ(dw.GetItem(2, 1), CellValue(qint64(3)));
  EXPECT_EQ(dw.Retrieve({QString("x' or '1'='1"), qint64(99)}), 0);
  EXPECT_EQ(t.SQLCode, 100);
  // A date argument is compared as the database keeps dates: a range ending on a day
  // at midnight includes what was saved that day.
  dw.setSelect("select n, x, d, s from t where d >= ? and d <= ?");
  EXPECT_EQ(dw.Retrieve({QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDate(2024, 3, 31)}), 1);
  EXPECT_EQ(dw.GetItem(1, 1), CellValue(qint64(1)));
  EXPECT_EQ(DataWindow::dbDateTime(QDateTime(QDate(2024, 3, 1), QTime(7, 8, 9))),
            "2024-03-01 07:08:09");
}

TEST_F(Retrieve, ReplacesTheRowsAndForgetsTheirSelection) {
  dw.setSelect("select n, x, d, s from t where n <= ? order by n");
  ASSERT_EQ(dw.Retrieve({qint64(3)}), 3);
  dw.SelectRow(2, true);
  ASSERT_EQ(dw.Retrieve({qint64(1)}), 1);
  EXPECT_EQ(dw.RowCount(), 1);
  EXPECT_FALSE(dw.IsSelected(1));
  EXPECT_EQ(dw.view()->model()->rowCount(), 1);
  ASSERT_EQ(dw.Retrieve({qint64(0)}), 0);
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(dw.GetRow(), 0);
}

TEST_F(Retrieve, AnErrorGivesMinusOneWithItsTextAndKeepsTheRows) {
  dw.setSelect("select n, x, d, s from t order by n");
  ASSERT_EQ(dw.Retrieve(), 3);
  dw.setSelect("select n from no_such_table");
  EXPECT_EQ(dw.Retrieve(), -1);
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_TRUE(t.SQLErrText.contains("no_such_table")) << t.SQLErrText.toStdString();
  EXPECT_EQ(dw.RowCount(), 3);
  // A grid bound to no transaction, or to a closed one, retrieves nothing.
  DataWindow unbound;
  unbound.setSelect("select 1");
  EXPECT_EQ(unbound.Retrieve(), -1);
  t.disconnect();
  dw.setSelect("select n, x, d, s from t");
  EXPECT_EQ(dw.Retrieve(), -1);
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
}

// A Retrieve reads on the connection's own handle beside the statements made through Qt: a
// statement still being read loses no row to a Retrieve or a write on the same connection
// in between (a driver that steps through rows instead of reading them first could lose
// them), and the writes of a unit of work all go with its rollback.
TEST_F(Retrieve, AnOpenStatementKeepsItsRowsAcrossOtherWorkOnTheConnection) {
  dw.setSelect("select n, x, d, s from t order by n");
  {
    TransactionScope scope(t);
    ASSERT_TRUE(scope.ok());
    QSqlQuery open = t.query("select n from t order by n");
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.value(0).toLongLong(), 1);
    EXPECT_EQ(dw.Retrieve(), 3);
    ASSERT_TRUE(t.execute("insert into t (n) values (?)", {qint64(4)}));
    EXPECT_EQ(dw.Retrieve(), 4);
    QStringList rest;
    while (open.next()) rest << open.value(0).toString();
    EXPECT_FALSE(open.lastError().isValid()) << open.lastError().text().toStdString();
    // Rows 2 and 3 at least; whether the row written meanwhile shows is SQLite's matter.
    ASSERT_GE(rest.size(), 2);
    EXPECT_EQ(rest.mid(0, 2), QStringList({"2", "3"}));
  }  // not committed: rolled back
  EXPECT_EQ(dw.Retrieve(), 3);
}
