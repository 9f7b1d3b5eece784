#pragma once
// A temporary copy of the program's database, reached through ODBC as the program reaches
// its own, with sqlca connected to it; and small helpers to put saved results in and read
// the table back apart from sqlca.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "source_tree.h"

namespace list_check_test {

class Htt1Db : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::sqlca().disconnect();
    ASSERT_TRUE(dir.isValid());
    sqlite(".read " + harness::sourceFile("db/schema.sql"));
    ASSERT_TRUE(platform::regodbc("htt1test", path()));
  }
  void TearDown() override { platform::sqlca().disconnect(); }

  QString path() const { return dir.filePath("tavo.db"); }
  void connect(bool autoCommit = true) {
    auto& t = platform::sqlca();
    t.DBMS = "ODBC";
    t.DBParm = platform::odbcDbParm("htt1test", "", "");
    t.AutoCommit = autoCommit;
    ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
  }
  // Runs SQL with the command-line tool, outside sqlca; its output, rows one a line,
  // values apart by "|".
  QString sqlite(const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-bail", path(), sql});
    EXPECT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QString count() { return sqlite("select count(*) from htt1"); }

  QTemporaryDir dir;
};

}  // namespace list_check_test
