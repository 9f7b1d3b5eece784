// The maintenance dialog over a temporary database: what it shows, copy, change and delete
// of exactly one statement, and failures that are never reported as success.

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "sql_library/w_upsql.h"
#include "statement_fixture.h"

using sql_library::w_upsql;

namespace {

// Two statements, so that a test on number 5 also shows that number 6 is left alone. Number 5 has
// outer blanks and an inner line break, which tell trimmed from untrimmed text.
class Upsql : public statement_test::SqltDb {
 protected:
  void SetUp() override {
    SqltDb::SetUp();
    sqlite("insert into sqlt (sql, purpose, bh) values ('  select *\nfrom t  ', ' 查全部 ', 5), ('select 1', 'P', 6)");
  }
  // The dialog as w_cxsql opens it: constructed, then its open event.
  std::unique_ptr<w_upsql> opened(qint64 bh) {
    auto w = std::make_unique<w_upsql>(bh);
    w->onOpen();
    return w;
  }
};

}  // namespace

TEST_F(Upsql, ShowsTheStatementAsStoredAndNothingForAMissingOne) {
  connect();
  auto w = opened(5);
  EXPECT_EQ(w->windowTitle(), "SQL语句维护与应用");
  EXPECT_EQ(w->mle_1->toPlainText(), "  select *\nfrom t  ");
  EXPECT_EQ(w->mle_2->toPlainText(), " 查全部 ");
  EXPECT_TRUE(harness::dialogs().shown().empty());
  auto gone = opened(99);
  EXPECT_EQ(gone->mle_1->toPlainText(), "");
  EXPECT_EQ(gone->mle_2->toPlainText(), "");
  EXPECT_TRUE(harness::dialogs().shown().empty());
  // A query that fails must be told from one that finds no row: the missing statement 99 opened
  // silently, the lost connection brings a box.
  platform::sqlca().disconnect();
  EXPECT_EQ(boxesOf([&] { opened(5); }), "失败|查询失败!");
}

TEST_F(Upsql, CopiesTheEditsCurrentTextWithItsLineBreaksAndBlanks) {
  connect();
  auto w = opened(5);
  // appendPlainText() starts a new paragraph, hence the line break before "where" in the expected
  // text. That text was never saved, so the copy must come from the edit and not from the
  // database.
  w->mle_1->appendPlainText("where 1 = 1 ");
  w->cb_4_clicked();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "  select *\nfrom t  \nwhere 1 = 1 ");
  EXPECT_TRUE(harness::dialogs().shown().empty());
}

TEST_F(Upsql, ChangeStoresTrimmedTextsOfThatStatementOnly) {
  connect();
  auto w = opened(5);
  w->mle_1->setPlainText("  select a\n\tfrom b ");
  w->mle_2->setPlainText("  新用途 ");
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "提示|保存成功!");
  // stored() gives each row as bh:sql:purpose with ";" between rows. Outer blanks are gone, while
  // the line break and tab inside the statement stay.
  EXPECT_EQ(stored(), "5:select a\n\tfrom b:新用途;6:select 1:P");
  EXPECT_EQ(w->mle_1->toPlainText(), "  select a\n\tfrom b ");
  EXPECT_FALSE(w->isFinished());
}

// A U+0000 typed or pasted into either edit would be stored cut there and reported as
// saved: the change fails and says so, the stored statement and the edits stay.
TEST_F(Upsql, AChangeWithATextNoDatabaseKeepsIsRefused) {
  connect();
  auto w = opened(5);
  // Each edit is spoiled alone and restored at the end of its pass; otherwise the second pass
  // would still fail because of the first edit.
  for (QPlainTextEdit* edit : {w->mle_1, w->mle_2}) {
    const QString was = edit->toPlainText();
    // The zero is added as a QChar because a C string literal would end at it.
    edit->setPlainText(QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "保存失败|出错信息:文本含有不能保存的字符");
    EXPECT_EQ(stored(), "5:  select *\nfrom t  : 查全部 ;6:select 1:P");
    EXPECT_EQ(edit->toPlainText(), QString("ab") + QChar(0) + "cd");
    edit->setPlainText(was);
  }
}

TEST_F(Upsql, DeleteAsksFirstAndRemovesExactlyThatStatement) {
  connect();
  auto w = opened(5);
  // The answer is the number of the button in OKCancel: 2 cancels and leaves the row, 1 confirms.
  // It is given before the click, because the click asks at once.
  harness::dialogs().answerBox(2);
  EXPECT_EQ(boxesOf([&] { w->cb_3_clicked(); }), "提示|真的要删除数据吗？");
  const auto& ask = harness::dialogs().shown().front();
  EXPECT_EQ(ask.icon, platform::Icon::Exclamation);
  EXPECT_EQ(ask.buttons, platform::Buttons::OKCancel);
  EXPECT_EQ(stored(), "5:  select *\nfrom t  : 查全部 ;6:select 1:P");

  harness::dialogs().answerBox(1);
  EXPECT_EQ(boxesOf([&] { w->cb_3_clicked(); }), "提示|真的要删除数据吗？;提示|删除数据成功!");
  EXPECT_EQ(stored(), "6:select 1:P");
  // The dialog still shows the statement; it is gone, so neither delete nor change succeeds.
  EXPECT_EQ(w->mle_1->toPlainText(), "  select *\nfrom t  ");
  harness::dialogs().answerBox(1);
  EXPECT_EQ(boxesOf([&] { w->cb_3_clicked(); }), "提示|真的要删除数据吗？;删除失败|出错信息:记录不存在");
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "保存失败|出错信息:记录不存在");
  EXPECT_EQ(stored(), "6:select 1:P");
}

TEST_F(Upsql, ARowDeletedMeanwhileFailsTheChangeAndTheDelete) {
  connect();
  auto w = opened(5);
  // The row goes after the dialog has loaded it, so the edits still hold a text whose row no
  // longer exists. A change or delete that touches no row has to count as a failure.
  sqlite("delete from sqlt where bh = 5");
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "保存失败|出错信息:记录不存在");
  harness::dialogs().answerBox(1);
  EXPECT_EQ(boxesOf([&] { w->cb_3_clicked(); }), "提示|真的要删除数据吗？;删除失败|出错信息:记录不存在");
  EXPECT_EQ(stored(), "6:select 1:P");
}

TEST_F(Upsql, ADatabaseThatRefusesWritesFailsChangeAndDeleteAndKeepsTheEdits) {
  connectReadOnly();
  auto w = opened(5);
  w->mle_1->setPlainText("select changed");
  const QString change = boxesOf([&] { w->cb_1_clicked(); });
  // Only the program's own prefix and the word "readonly" are compared, as the rest of the message
  // comes from the database side.
  EXPECT_TRUE(change.startsWith("保存失败|出错信息:") && change.contains("readonly")) << change.toStdString();
  harness::dialogs().answerBox(1);
  const QString del = boxesOf([&] { w->cb_3_clicked(); });
  EXPECT_TRUE(del.startsWith("提示|真的要删除数据吗？;删除失败|出错信息:") && del.contains("readonly"))
      << del.toStdString();
  EXPECT_EQ(w->mle_1->toPlainText(), "select changed");
  EXPECT_EQ(stored(), "5:  select *\nfrom t  : 查全部 ;6:select 1:P");
}

TEST_F(Upsql, ThePurposeStopsAtSixtyCharacters) {
  connect();
  auto w = opened(6);
  w->mle_2->setPlainText(QString(59, u'用'));
  // setPlainText() leaves the cursor at the start, and insertPlainText() inserts at the cursor.
  w->mle_2->moveCursor(QTextCursor::End);
  // The clef is one character but two UTF-16 units. With 59 characters before it, it is the 60th
  // and must stay whole although the QString is then 61 units long; "xy" no longer fits.
  w->mle_2->insertPlainText("𝄞xy");
  EXPECT_EQ(w->mle_2->toPlainText(), QString(59, u'用') + "𝄞");
  w->cb_1_clicked();
  EXPECT_EQ(sqlite("select purpose from sqlt where bh = 6"), QString(59, u'用') + "𝄞");
}
