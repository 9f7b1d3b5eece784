// A list row holding U+0000, imported into the timed batch window: cut at that character
// "keep.txt\0.bak" would be keep.txt, so the archive, delete, copy and move would act on
// a file the list does not show. Each refuses the whole list, names the row, and touches
// no file.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include "../common/raw_names_fixture.h"
#include "harness.h"
#include "platform/process.h"
#include "platform/services.h"
#include "ysbf_fixture.h"

namespace {

using harness::readFile;
using harness::writeFile;

const QString kRefused = QStringLiteral("提示|第2行的文件名含有不能使用的字符，未处理任何文件");

class YsbfNulNames : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    open();
    // Under the home, so a delete would find the home trash on the files' own file system.
    data = harness::home() + QStringLiteral("/data");
    target = harness::home() + QStringLiteral("/target");
    QDir().mkpath(target);
    const QString list = tmp.filePath("list.txt");
    rawnames::writeNulNameList(data, list);
    harness::dialogs().answerOpen(list);
    w->cb_16_clicked();
    harness::dialogs().clear();
    ASSERT_EQ(rows(), (QStringList{data + "/a.txt", data + "/keep.txt" + QChar(0) + ".bak"}));
  }
  void TearDown() override {
    harness::removeTree(data);
    harness::removeTree(target);
    harness::removeTree(harness::home() + QStringLiteral("/.local/share/Trash"));
    YsbfWindow::TearDown();
  }
  // Every file stands as it stood, nothing arrived anywhere, and the list is whole.
  void expectUntouched() const {
    EXPECT_EQ(readFile(data + "/a.txt"), "a");
    EXPECT_EQ(readFile(data + "/keep.txt"), "keep");
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "keep.txt"}));
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(QDir(harness::home() + QStringLiteral("/.local/share/Trash/files")).isEmpty());
    EXPECT_EQ(w->dw_1->RowCount(), 2);
    EXPECT_FALSE(w->dw_1->IsSelected(1) || w->dw_1->IsSelected(2));  // nothing marked packed
  }

  QString data, target;
};

// The real 7-Zip, handed the name cut short, would archive keep.txt and report success.
TEST_F(YsbfNulNames, CompressByHandWithSevenZipIsRefused) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  w->pfile0 = QStringLiteral("7zz");
  const QString archive = target + "/out.zip";
  harness::dialogs().answerSave(archive);
  w->cb_22_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{kRefused});
  expectUntouched();
}

TEST_F(YsbfNulNames, CompressByHandWithRarWritesNoListAndStartsNothing) {
  writeFile(program + QStringLiteral("/rar"));
  w->pfile0 = QStringLiteral("rar");
  harness::dialogs().answerSave(target + "/out.rar");
  w->cb_22_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{kRefused});
  EXPECT_TRUE(harness::processes().calls().empty());
  EXPECT_FALSE(QFile::exists(program + QStringLiteral("/listfile.lst")));
  expectUntouched();
}

// Delete asks nothing (the question would count a file that cannot be reached); copy and
// move have their folder chosen, then refuse.
TEST_F(YsbfNulNames, DeleteCopyAndMoveByHandAreRefused) {
  struct Case {
    QRadioButton* operation;
    bool choosesFolder;
  } cases[] = {{w->rb_5, false}, {w->rb_7, true}, {w->rb_6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation->text().toStdString());
    harness::dialogs().clear();
    c.operation->setChecked(true);
    if (c.choosesFolder) harness::dialogs().answerFolder(target);
    w->cb_18_clicked();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{kRefused});
    expectUntouched();
  }
}

// In the chain nobody may be at the screen: the plans fail, quietly, with nothing done.
TEST_F(YsbfNulNames, ThePlansOfTheChainFail) {
  for (QRadioButton* operation : {w->rb_5, w->rb_7, w->rb_6}) {
    SCOPED_TRACE(operation->text().toStdString());
    operation->setChecked(true);
    w->ls_path2 = target;
    w->rw_2->setChecked(true);
    EXPECT_FALSE(w->rw2());
    expectUntouched();
  }
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  w->pfile1 = QStringLiteral("/usr/bin/7zz");
  w->sle_2->setText(target + QLatin1Char('/'));
  EXPECT_FALSE(w->rw1());
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  expectUntouched();
}

}  // namespace
