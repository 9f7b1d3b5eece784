// The list save writes to the file a symbolic link names and keeps the old file's mode and
// group.

#include <gtest/gtest.h>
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
  harness::expectSavesKeepLinksAndModes(kListSave);
  harness::expectSavesThroughLinksToNothing(kListSave);
  harness::expectSavesRefuseWhatIsNoFile(kListSave);
  if (!harness::expectSavesKeepBitsAndGroup(kListSave))
    GTEST_SKIP() << "no second group to give a file: the group was not checked";
}

TEST(SaveTargets, TheListSaveKeepsTheAclAndFailsWholeWhenItsBytesDoNotFit) {
  QString unchecked;
  harness::expectSavesKeepGroupAndAcl(kListSave, &unchecked);
  harness::expectSavesFailWholeWhenBytesDoNotFit(kListSave, &unchecked);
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
