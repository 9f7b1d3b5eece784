// The password files and the archiver's list file are written to the file a symbolic link
// names, and keep the old file's mode.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "harness.h"
#include "save_cases.h"
#include "unprivileged.h"
#include "timed_batch/archiver.h"
#include "timed_batch/passwords.h"

using namespace timed_batch;

namespace {
// Describes each save as a name, a way to find its path in a folder, a write and a check that
// reads the result back, so that the shared save cases can treat the password files and the list
// file alike.
std::vector<harness::SaveWriter> timedBatchSaves() {
  // The inner lambdas copy the key, because they are called after this one has returned. The
  // copied name pointer stays good since it points to a string literal.
  const auto password = [](const char* name, const QByteArray& key) {
    return harness::SaveWriter{
        name, [name](const QString& dir) { return dir + "/" + name; },
        [key](const QString& path) { return writePasswordFile(path, QStringLiteral("密码"), key); },
        [key](const QString& path) { return readPasswordFile(path, key).password == QStringLiteral("密码"); },
        "old", true};
  };
  return {
      password("mima1.gig", kArchiveKey),
      password("mima2.gig", kShareKey),
      {"list file", [](const QString& dir) { return listFilePath(dir); },
       [](const QString& path) { return slistf(QFileInfo(path).path(), {"/d/a.txt", "/d/中文.txt"}); },
       [](const QString& path) { return harness::readFile(path) == "/d/a.txt\n/d/中文.txt\n"; }},
  };
}
}  // namespace

TEST(SaveTargets, PasswordAndListFilesKeepTheLinkAndTheMode) {
  harness::onEveryKindOfFile([&] {
    harness::expectSavesKeepLinksAndModes(timedBatchSaves());
    harness::expectSavesRefuseWhatIsNoFile(timedBatchSaves());
  });
}

TEST(SaveTargets, PasswordAndListFilesKeepTheGroupAndFailWholeWhenTheirBytesDoNotFit) {
  // Lives outside the lambda, so a note left by one round is still there after the last.
  QString unchecked;
  harness::onEveryKindOfFile([&] {
    harness::expectSavesKeepGroupAndAcl(timedBatchSaves(), &unchecked);
    harness::expectSavesFailWholeWhenBytesDoNotFit(timedBatchSaves(), &unchecked);
  });
  // A check that could not be made here turns the result into a skip with its reason, so that it
  // does not pass as done.
  if (!unchecked.isEmpty()) GTEST_SKIP() << unchecked.toStdString();
}

TEST(SaveTargets, PasswordAndListFilesLandWhereTheFileSystemTakesNoModeGroupOrAcl) {
  harness::onEveryKindOfFile([&] { harness::expectSavesLandWhereNoBitsAreTaken(timedBatchSaves()); });
}

TEST(SaveTargets, PasswordAndListFilesRefuseAFileTheUserMayNotWrite) {
  // Has to come before the checks: permission bits do not hold back root, so a refusal could not
  // be seen there.
  RUN_WHERE_FILE_MODES_BIND();
  harness::onEveryKindOfFile([&] { harness::expectSavesRefuseAFileTheUserMayNotWrite(timedBatchSaves()); });
}

TEST(SaveTargets, PasswordAndListFilesLandOnEveryShareAndKeepTheOnlyCopy) {
  harness::expectSavesLandOnEveryShare(timedBatchSaves());
  harness::expectSavesKeepTheOnlyCopy(timedBatchSaves());
  harness::expectSavesFailWhereTheModeCannotBeSet(timedBatchSaves());
}
