// The settings file and the database hold passwords: whatever writes them leaves them
// to their owner alone, and no write widens the mode a user narrowed further.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/profile.h"
#include "source_tree.h"

using namespace platform;
using P = QFileDevice;

namespace {

// The mode bits as `ls` shows them in octal, e.g. 0600.
int mode(const QString& path) {
  const P::Permissions p = QFile::permissions(path);
  const struct { P::Permission bit; int value; } bits[] = {
      {P::ReadOwner, 0400}, {P::WriteOwner, 0200}, {P::ExeOwner, 0100}, {P::ReadGroup, 040},
      {P::WriteGroup, 020}, {P::ExeGroup, 010},    {P::ReadOther, 04},  {P::WriteOther, 02},
      {P::ExeOther, 01}};
  int m = 0;
  for (const auto& b : bits)
    if (p & b.bit) m |= b.value;
  return m;
}

void setMode(const QString& path, int m) {
  ASSERT_EQ(QProcess::execute("chmod", {QString::number(m, 8), path}), 0);
}

// Runs one of the build's cmake scripts; 0 when it succeeded.
int runBuildScript(const char* script, const QStringList& defines) {
  QStringList args;
  for (const QString& d : defines) args << "-D" + d;
  args << "-P" << harness::sourceFile(QLatin1String(script));
  return QProcess::execute("cmake", args);
}

// Starting modes, and what a write leaves.
const struct { int before, after; } kModes[] = {
    {0644, 0600}, {0666, 0600}, {0640, 0600}, {0600, 0600}, {0700, 0600}};

}  // namespace

TEST(PrivateFiles, SettingsWritesLeaveTheFileToItsOwner) {
  QTemporaryDir dir;
  const QString fresh = dir.filePath("new.ini");
  ASSERT_TRUE(SetProfileString(fresh, "ODBC", "USER_pw", "secret"));
  EXPECT_EQ(mode(fresh), 0600);

  const QString ini = dir.filePath("tavo.ini");
  for (const auto& m : kModes) {
    harness::writeFile(ini, "[ODBC]\r\nUSER_pw=\r\n");
    setMode(ini, m.before);
    ASSERT_TRUE(SetProfileString(ini, "ODBC", "USER_pw", "secret")) << m.before;
    EXPECT_EQ(mode(ini), m.after) << "from " << QString::number(m.before, 8).toStdString();
  }
  // A narrower mode stays, whether the write could read the file (root can) or not.
  setMode(ini, 0200);
  SetProfileString(ini, "ODBC", "USER_pw", "other");
  EXPECT_EQ(mode(ini), 0200);
}

TEST(PrivateFiles, TheBuildPlacesSettingsAndDatabaseForTheOwnerAlone) {
  const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
  ASSERT_FALSE(sqlite3.isEmpty()) << "sqlite3 is missing";
  QTemporaryDir dir;
  const QString ini = dir.filePath("tavo.ini");
  const QString db = dir.filePath("tavo.db");
  const auto place = [&] {
    EXPECT_EQ(runBuildScript("resources/place_settings.cmake",
                             {"SRC=" + harness::sourceFile("resources/tavo.ini"), "OUT=" + ini}), 0);
    EXPECT_EQ(runBuildScript("db/create_db.cmake", {"SQLITE3=" + sqlite3,
                                                    "SCHEMA=" + harness::sourceFile("db/schema.sql"),
                                                    "OUT=" + db}), 0);
  };
  place();
  EXPECT_EQ(mode(ini), 0600);
  EXPECT_EQ(mode(db), 0600);

  // Files already there stay what they hold, and are narrowed, never widened.
  harness::writeFile(ini, "[ODBC]\r\nUSER_pw=mine\r\n");
  const QByteArray dbBytes = harness::readFile(db);
  for (int before : {0644, 0640, 0400}) {
    setMode(ini, before);
    setMode(db, before);
    place();
    const int after = before & 0600;
    EXPECT_EQ(mode(ini), after) << QString::number(before, 8).toStdString();
    EXPECT_EQ(mode(db), after) << QString::number(before, 8).toStdString();
  }
  EXPECT_EQ(harness::readFile(ini), "[ODBC]\r\nUSER_pw=mine\r\n");
  EXPECT_EQ(harness::readFile(db), dbBytes);
}
