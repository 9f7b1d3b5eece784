// The tests of what file modes forbid run where the modes bind: run as root, as CI does,
// such a test runs again as the account "nobody".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "harness.h"
#include "unprivileged.h"

TEST(Unprivileged, ATestOfFileModesRunsWhereTheyBind) {
  RUN_WHERE_FILE_MODES_BIND();
  EXPECT_NE(::geteuid(), 0u);
  QTemporaryDir dir;
  const QString shut = dir.filePath("shut.txt");
  harness::writeFile(shut, "secret");
  ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0), 0);
  EXPECT_EQ(harness::readFile(shut), "<missing>");
}

// Root hands the account a folder inside the one the run keeps for that (scripts/test's is
// in its run's folder, which goes with the run), never one beside it in /tmp.
TEST(Unprivileged, TheAccountsFolderLiesInTheOneTheRunKeepsForOthers) {
  static const char* const kOthers = "TRINKWELL_TEST_NOBODY_UNDER";
  struct Unset {
    ~Unset() { qunsetenv(kOthers); }
  } unset;
  if (::geteuid() == 0) qputenv(kOthers, QFile::encodeName(harness::tempPathForOthers()));
  RUN_WHERE_FILE_MODES_BIND();
  const QString others = qEnvironmentVariable(kOthers);
  if (others.isEmpty()) GTEST_SKIP() << "a folder is handed to the account where root runs the tests";
  EXPECT_TRUE(harness::home().startsWith(others + "/trinkwell-nobody-")) << harness::home().toStdString();
}
