// The list save writes to the file a symbolic link names and keeps the old file's mode and
// group.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/list_routines.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "save_cases.h"
#include "unprivileged.h"

namespace {
bool saveList(const QString& path) {
  platform::DataWindow dw;
  dw.setDataObject("t", {{"filey", platform::ColumnType::String, "y", 100}});
  dw.ImportString("a\n中文\n");
  return common::writeColumnLines(dw, "filey", path) == common::LinesWritten::Ok;
}

const std::vector<harness::SaveWriter> kListSave = {
    {"list", [](const QString& dir) { return dir + "/list.txt"; }, saveList,
     [](const QString& path) { return harness::readFile(path) == "a\r\n中文\r\n"; }},
};
}  // namespace

TEST(SaveTargets, TheListSaveKeepsTheLinkTheModeAndTheGroup) {
  harness::onEveryKindOfFile([&] {
    harness::expectSavesKeepLinksAndModes(kListSave);
    harness::expectSavesThroughLinksToNothing(kListSave);
    harness::expectSavesRefuseWhatIsNoFile(kListSave);
  });
  bool grouped = true;
  harness::onEveryKindOfFile([&] { grouped = harness::expectSavesKeepBitsAndGroup(kListSave) && grouped; });
  if (!grouped)
    GTEST_SKIP() << "no second group to give a file: the group was not checked";
}

TEST(SaveTargets, TheListSaveKeepsTheAclAndFailsWholeWhenItsBytesDoNotFit) {
  QString unchecked;
  harness::onEveryKindOfFile([&] {
    harness::expectSavesKeepGroupAndAcl(kListSave, &unchecked);
    harness::expectSavesFailWholeWhenBytesDoNotFit(kListSave, &unchecked);
  });
  if (!unchecked.isEmpty()) GTEST_SKIP() << unchecked.toStdString();
}

// In a folder that takes no new file, a list the user may write is rewritten in place. Its
// room is taken first: a file size limit below the new list fails the save before a byte
// of the old one changes.
TEST(SaveTargets, TheListSaveRewritesInPlaceInAFolderThatTakesNoFile) {
  RUN_WHERE_FILE_MODES_BIND();
  QTemporaryDir dir;
  const QString folder = dir.filePath("closed");
  const QString path = folder + "/list.txt";
  harness::writeFile(path, "an old list, longer than the new one\r\n");
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  EXPECT_TRUE(saveList(path));
  EXPECT_EQ(harness::readFile(path), "a\r\n中文\r\n");

  harness::writeFile(path, "old\r\n");
  {
    const harness::FileSizeLimit limit(4);
    EXPECT_FALSE(saveList(path));
  }
  EXPECT_EQ(harness::readFile(path), "old\r\n");
  EXPECT_EQ(harness::entriesOf(folder), QStringList{"list.txt"});
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST(SaveTargets, TheListSaveLandsWhereTheFileSystemTakesNoModeGroupOrAcl) {
  harness::onEveryKindOfFile([&] { harness::expectSavesLandWhereNoBitsAreTaken(kListSave); });
}

TEST(SaveTargets, TheListSaveLandsOnEveryShareAndKeepsTheOnlyCopy) {
  harness::expectSavesLandOnEveryShare(kListSave);
  harness::expectSavesKeepTheOnlyCopy(kListSave);
  harness::expectSavesFailWhereTheModeCannotBeSet(kListSave);
}

TEST(SaveTargets, TheListSaveRefusesAFileTheUserMayNotWrite) {
  RUN_WHERE_FILE_MODES_BIND();
  harness::onEveryKindOfFile([&] { harness::expectSavesRefuseAFileTheUserMayNotWrite(kListSave); });
}

// The same rewrite on a full disk whose file system takes no reservation (a FUSE share):
// the new list, longer than the old one, needs room the disk does not have. The save fails
// before a byte of the old list changes, and the list keeps its length.
TEST(SaveTargets, TheListSaveInPlaceOnAFullDiskKeepsTheOldListWithoutAReservation) {
  const char* const kFolder = "TRINKWELL_FULL_CLOSED_FOLDER";
  const QByteArray old = "an old list\r\n";
  if (::geteuid() == 0) {
    if (!harness::privateMounts()) GTEST_SKIP() << "a full file system is made in a mount namespace of the test's own";
    // Where the account can reach it: the run's own temporary folder is closed to others.
    QTemporaryDir dir(harness::tempPathForOthers() + QStringLiteral("/trinkwell-full-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath("closed");
    const QByteArray at = QFile::encodeName(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mount("tavo-test", at.constData(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    harness::writeFile(folder + "/list.txt", old);
    {
      QFile filler(folder + "/filler");
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      const QByteArray block(4096, 'f');
      while (filler.write(block) == block.size()) {}
    }
    // The account the test then runs as owns the list, but may make no file in its folder.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(at.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder + "/list.txt").constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(at.constData(), 0555), 0);
    qputenv(kFolder, at);
    const harness::UnprivilegedRun run = harness::runUnprivileged();
    qunsetenv(kFolder);
    EXPECT_EQ(::umount2(at.constData(), MNT_DETACH), 0);
    if (!run.skipped.isEmpty()) GTEST_SKIP() << run.skipped.toStdString();
    return;
  }
  const QString folder = qEnvironmentVariable(kFolder);
  if (folder.isEmpty()) GTEST_SKIP() << "a full file system is made as root only";
  const QString path = folder + "/list.txt";
  platform::DataWindow dw;
  dw.setDataObject("t", {{"filey", platform::ColumnType::String, "y", 100}});
  QString rows;
  for (int i = 0; i < 2000; ++i) rows += QStringLiteral("名单%1\n").arg(i);
  dw.ImportString(rows);
  const harness::Failing noReservation({harness::Call::Fallocate}, EOPNOTSUPP);
  EXPECT_EQ(common::writeColumnLines(dw, "filey", path), common::LinesWritten::WriteError);
  EXPECT_EQ(harness::readFile(path), old);
  QStringList left{"filler", "list.txt"};
  EXPECT_EQ(harness::entriesOf(folder), left);
}
