#pragma once
// A program folder of its own for each test: tavo.ini, t1.ico and a tavo.db made from
// the schema; the database connection closed before and after; a recording tray.

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/globals.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/transaction.h"
#include "platform/tray.h"
#include "source_tree.h"

class FakeTray final : public platform::Tray {
 public:
  bool isAvailable() override { return available; }
  void show(const QIcon&, const QString& t, QMenu* m) override {
    shown = true;
    tip = t;
    menu = m;
    ++shows;
  }
  void hide() override { shown = false; }
  bool isShown() const override { return shown; }

  bool available = true;
  bool shown = false;
  int shows = 0;
  QString tip;
  QMenu* menu = nullptr;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::sqlca().disconnect();
    // No data source of an earlier test's folder: a first start leaves one it finds.
    // Removed through the driver manager, which would otherwise answer from what it read.
    setDataSource({}, {});
    auto t = std::make_unique<FakeTray>();
    tray = t.get();
    platform::setTray(std::move(t));
    ASSERT_TRUE(dir.isValid());
    writeIni(platform::defaultSettingsText());
    QFile::copy(harness::sourceFile("resources/t1.ico"), path("t1.ico"));
    makeDatabase();
  }
  void TearDown() override {
    platform::sqlca().disconnect();
    platform::setTray(nullptr);
    platform::Services::setFrame(&harness::frame());
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  // Makes the user data source "tavo" name this driver and database; none when `driver`
  // is empty.
  static void setDataSource(const QString& driver, const QString& database) {
    UWORD old = ODBC_BOTH_DSN;
    SQLGetConfigMode(&old);
    SQLSetConfigMode(ODBC_USER_DSN);
    SQLRemoveDSNFromIni("tavo");
    if (!driver.isEmpty()) {
      ASSERT_TRUE(SQLWriteDSNToIni("tavo", driver.toUtf8().constData()));
      ASSERT_TRUE(SQLWritePrivateProfileString("tavo", "Database", database.toUtf8().constData(), "odbc.ini"));
    }
    SQLSetConfigMode(old);
  }
  void writeIni(const QString& text) {
    QFile f(path("tavo.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
  void sqlite(const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-bail", path("tavo.db"), sql});
    ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  void makeDatabase() { sqlite(".read " + harness::sourceFile("db/schema.sql")); }
  // Replaces the accounts of the database.
  void accounts(const QString& values) {
    sqlite("DELETE FROM password;" +
           (values.isEmpty() ? QString() : "INSERT INTO password (user1, pw) VALUES " + values + ";"));
  }

  QTemporaryDir dir;
  FakeTray* tray = nullptr;
};
