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
