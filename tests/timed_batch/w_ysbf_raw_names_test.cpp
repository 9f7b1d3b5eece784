// A listed file whose name is not UTF-8 (a GBK name unpacked from a Windows archive),
// deleted and copied through the timed batch window: each acts on the name's own bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRadioButton>

#include "../common/raw_names_fixture.h"
#include "harness.h"
#include "platform/file_ops.h"
#include "ysbf_fixture.h"

namespace {

class YsbfRawNames : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    open();
    // Under the home, so the file and the home trash share one file system.
    ASSERT_EQ(::mkdir(folder, 0700), 0);
    ASSERT_TRUE(rawnames::put(file, "gbk"));
    setRows({platform::fileNameText(file)});
  }
  void TearDown() override {
    harness::removeTree(QFile::decodeName(folder));
    harness::removeTree(harness::home() + QStringLiteral("/.local/share/Trash"));
    YsbfWindow::TearDown();
  }
  QStringList boxes() const { return harness::dialogs().boxes(); }

  const QByteArray folder = QFile::encodeName(harness::home()) + "/raw";
  const QByteArray file = folder + '/' + rawnames::kGbkName;
};

TEST_F(YsbfRawNames, DeleteByHandPutsTheFileInTheTrashUnderItsOwnBytes) {
  w->rb_5->setChecked(true);
  harness::dialogs().answerBox(1);  // "确认删除": yes
  w->cb_18_clicked();
  EXPECT_EQ(boxes(), (QStringList{"确认删除|确实要把这1个文件放入回收站吗？", "提示|删除成功"}));
  EXPECT_EQ(rawnames::content(file), "<none>");
  const QByteArray trash = QFile::encodeName(harness::home()) + "/.local/share/Trash";
  EXPECT_EQ(rawnames::content(trash + "/files/" + rawnames::kGbkName), "gbk");
  EXPECT_TRUE(rawnames::content(trash + "/info/" + rawnames::kGbkName + ".trashinfo")
                  .contains("\nPath=" + file.toPercentEncoding("/") + '\n'));
}

TEST_F(YsbfRawNames, CopyAndMoveByHandKeepTheNamesOwnBytes) {
  struct Case {
    QRadioButton* choice;
    const char* target;
    QByteArray sourceAfter;
  } cases[] = {{w->rb_7, "copied", "gbk"}, {w->rb_6, "moved", "<none>"}};
  for (const Case& c : cases) {
    const QByteArray target = folder + '/' + c.target;
    ASSERT_EQ(::mkdir(target, 0700), 0);
    harness::dialogs().clear();
    setRows({platform::fileNameText(file)});
    c.choice->setChecked(true);
    harness::dialogs().answerFolder(QFile::decodeName(target));
    w->cb_18_clicked();
    EXPECT_EQ(boxes(), QStringList{"提示|成功"}) << c.target;
    EXPECT_EQ(rawnames::content(target + '/' + rawnames::kGbkName), "gbk") << c.target;
    EXPECT_EQ(rawnames::content(file), c.sourceAfter) << c.target;
    // Not under the UTF-8 spelling of the name it shows.
    EXPECT_EQ(rawnames::content(target + "/中文.txt"), "<none>") << c.target;
  }
}

}  // namespace
