// The note editor over a temporary database: what it shows, what a save writes and says,
// and what closing leaves.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "htt1_fixture.h"
#include "list_check/w_jbz.h"
#include "platform/buttons.h"
#include "wiring.h"

using list_check::w_jbz;
using list_check_test::Htt1Db;

namespace {

class Jbz : public Htt1Db {
 protected:
  void SetUp() override {
    Htt1Db::SetUp();
    sqlite("insert into htt1 (bh, xh, md, jg, bz) values (17, 1, '张三', '相同', '旧备注'), (18, 2, '李四', '不同', null)");
    connect();
  }
  QString note(int bh) { return sqlite(QStringLiteral("select quote(bz) from htt1 where bh = %1").arg(bh)); }
  QString save(w_jbz& w) {
    harness::dialogs().clear();
    w.cb_1_clicked();
    return harness::dialogs().boxes().join(u';');
  }
};

}  // namespace

TEST_F(Jbz, ShowsTheNumberAndAnEmptyNoteWhateverTheRowHolds) {
  w_jbz w(17);
  EXPECT_EQ(w.windowTitle(), "添加备注");
  EXPECT_EQ(w.st_1->text(), "17");
  EXPECT_EQ(w.st_2->text(), "编号:");
  EXPECT_EQ(w.st_3->text(), "备注信息");
  EXPECT_EQ(w.cb_1->text(), "保存(&S)");
  EXPECT_EQ(w.cb_2->text(), "取消(&Q)");
  EXPECT_EQ(w.mle_1->toPlainText(), "");
}

TEST_F(Jbz, SavesTheTrimmedNoteAndStaysOpen) {
  w_jbz w(17);
  w.mle_1->setPlainText("  两行\n备注\t ");
  EXPECT_EQ(save(w), "提示|保存成功!");
  // Blanks go at the ends; the line break and the tab stay.
  EXPECT_EQ(note(17), "'两行\n备注\t'");
  EXPECT_EQ(w.mle_1->toPlainText(), "  两行\n备注\t ");
  EXPECT_FALSE(w.isFinished());
  // Blanks alone erase the note.
  w.mle_1->setPlainText("   ");
  EXPECT_EQ(save(w), "提示|保存成功!");
  EXPECT_EQ(note(17), "''");
  EXPECT_EQ(note(18), "NULL");
}

TEST_F(Jbz, AFailedUpdateIsNeverReportedAsSaved) {
  w_jbz missing(99);
  missing.mle_1->setPlainText("x");
  EXPECT_EQ(save(missing), "保存失败|出错信息:记录不存在");
  sqlite("create trigger refuse before update on htt1 begin select raise(abort, 'disk full'); end;");
  w_jbz refused(17);
  refused.mle_1->setPlainText("x");
  const QString said = save(refused);
  EXPECT_TRUE(said.startsWith("保存失败|出错信息:") && said.contains("disk full")) << said.toStdString();
  platform::sqlca().disconnect();
  EXPECT_EQ(save(refused), "保存失败|出错信息:数据库未连接");
  EXPECT_EQ(note(17), "'旧备注'");
}

TEST_F(Jbz, TheNoteStopsAtFiftyCharacters) {
  w_jbz w(18);
  w.mle_1->setFocus();
  harness::typeText(w.mle_1, QString(48, u'备'));
  w.mle_1->insertPlainText("𝄞xyz");  // pasted: one key event cannot carry both halves
  // A character beyond the basic plane counts once.
  EXPECT_EQ(w.mle_1->toPlainText(), QString(48, u'备') + "𝄞x");
  w.cb_1_clicked();
  EXPECT_EQ(note(18), "'" + QString(48, u'备') + "𝄞x'");
}

TEST_F(Jbz, CancelAndEscCloseWithoutSaving) {
  for (bool esc : {false, true}) {
    w_jbz w(17);
    w.show();
    w.mle_1->setPlainText("不存");
    if (esc)
      harness::keyPress(w.mle_1, Qt::Key_Escape);
    else
      EXPECT_TRUE(harness::userClick(w.cb_2));
    EXPECT_TRUE(w.isFinished()) << esc;
  }
  EXPECT_EQ(note(17), "'旧备注'");
}

TEST_F(Jbz, ControlsAreWiredAndTabGoesNoteSaveCancel) {
  w_jbz w(17);
  w.show();
  EXPECT_EQ(harness::focusChain(&w), (QStringList{"mle_1", "cb_1", "cb_2"}));
  w.mle_1->setPlainText("经由按钮");
  EXPECT_TRUE(harness::userClick(w.cb_1));
  EXPECT_EQ(harness::firstDialog(), "box:提示|保存成功!");
  EXPECT_EQ(note(17), "'经由按钮'");
  // Alt+S is the save button's key; Enter in the note starts a new line.
  EXPECT_EQ(w.cb_1->shortcut(), QKeySequence("Alt+S"));
  w.mle_1->setFocus();
  w.mle_1->moveCursor(QTextCursor::End);
  harness::keyPress(w.mle_1, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.mle_1->toPlainText(), "经由按钮\n");
  EXPECT_EQ(harness::dialogs().shown().size(), 1u);
}
