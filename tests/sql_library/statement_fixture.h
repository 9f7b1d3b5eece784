#pragma once
// A temporary copy of the program's database, reached through ODBC as the program reaches
// its own, with sqlca connected to it; statements put in and read back with the
// command-line tool, apart from sqlca.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "source_tree.h"

namespace statement_test {

class SqltDb : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::sqlca().disconnect();
    ASSERT_TRUE(dir.isValid());
    sqlite(".read " + harness::sourceFile("db/schema.sql"));
    ASSERT_TRUE(platform::regodbc("sqlttest", path()));
  }
  void TearDown() override {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::sqlca().disconnect();
  }

  QString path() const { return dir.filePath("tavo.db"); }
  void connect() {
    auto& t = platform::sqlca();
    t.DBMS = "ODBC";
    t.DBParm = platform::odbcDbParm("sqlttest", "", "");
    t.AutoCommit = true;
    ASSERT_TRUE(t.connect()) << t.SQLErrText.toStdString();
  }
  // A database that refuses every write: a read-only file, and (as root, whom file modes
  // do not stop) a connection that may only read.
  void connectReadOnly() {
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    connect();
    if (geteuid() == 0) {
      ASSERT_TRUE(platform::sqlca().execute("PRAGMA query_only = 1"));
    }
  }
  // Runs SQL with the command-line tool, outside sqlca; rows one a line, values apart by "|".
  QString sqlite(const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-bail", path(), sql});
    EXPECT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // The stored statements as "bh:sql:purpose" in number order, apart by ";".
  QString stored() {
    return sqlite(
        "select coalesce(group_concat(x, ';'), '') from (select bh || ':' || coalesce(sql, '<null>') || ':' || "
        "coalesce(purpose, '<null>') as x from sqlt order by bh)");
  }
  // The boxes shown while `act` ran, "title|text" apart by ";"; answers scripted before stay.
  template <class Act>
  QString boxesOf(Act act) {
    const size_t before = harness::dialogs().shown().size();
    act();
    QStringList out;
    const auto& shown = harness::dialogs().shown();
    for (size_t i = before; i < shown.size(); ++i)
      if (shown[i].kind == platform::fakes::ShownDialog::Box) out << shown[i].title + u'|' + shown[i].text;
    return out.join(u';');
  }

  QTemporaryDir dir;
};

}  // namespace statement_test
