// The list save writes to the file a symbolic link names and keeps the old file's mode and
// group.

#include <gtest/gtest.h>

#include "common/list_routines.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "save_cases.h"

namespace {
const std::vector<harness::SaveWriter> kListSave = {
    {"list", [](const QString& dir) { return dir + "/list.txt"; },
     [](const QString& path) {
       platform::DataWindow dw;
       dw.setDataObject("t", {{"filey", platform::ColumnType::String, "y", 100}});
       dw.ImportString("a\n中文\n");
       return common::writeColumnLines(dw, "filey", path) == common::LinesWritten::Ok;
     },
     [](const QString& path) { return harness::readFile(path) == "a\r\n中文\r\n"; }},
};
}  // namespace

TEST(SaveTargets, TheListSaveKeepsTheLinkTheModeAndTheGroup) {
  harness::expectSavesKeepLinksAndModes(kListSave);
  harness::expectSavesThroughLinksToNothing(kListSave);
  if (!harness::expectSavesKeepBitsAndGroup(kListSave))
    GTEST_SKIP() << "no second group to give a file: the group was not checked";
}
