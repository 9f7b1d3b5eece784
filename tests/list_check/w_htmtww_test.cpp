// The saved-results window against a database: which records a query lists, what the
// deletes remove (all or nothing, with AutoCommit on and off), and the two double-click
// modes.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "htmtww_fixture.h"
#include "list_check/w_jbz.h"
#include "platform/buttons.h"
#include "wiring.h"

using list_check_test::HtmtwwWindow;

TEST_F(HtmtwwWindow, OpensEmptyAndQueriesByTheBoxes) {
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_TRUE(w->rb_1->isChecked());
  struct Case {
    const char* jg;
    const char* md;
    const char* bs1;
    const char* bs2;
    const char* from;
    const char* to;
    const char* listed;  // or the message shown, the earlier list kept
  } cases[] = {
      // Tags 0 to 9, 1989-01-01 to 3000-01-01, never a null name or result.
      {"", "", "", "", "", "", "1 2 3 8"},
      // A typed end tag 0 means 0; an empty one 9; a start above the end lists nothing.
      {"", "", "", "0", "", "", "1 8"},
      {"", "", "5", "", "", "", "2 3"},
      {"", "", "6", "5", "", "", ""},
      {"", "", "", "10", "", "", "1 2 3 4 8"},
      // Either end day is included; a valid day before 1989 is honoured.
      {"", "", "", "", "2023-03-01", "", "3 8"},
      {"", "", "", "", "", "2023-03-01", "1 2 3"},
      {"", "", "", "", "1988-12-31", "", "1 2 3 5 8"},
      {"", "", "", "", "1988-01-01", "1988-12-31", "5"},
      // "%" and "_" are wildcards; blanks round the text go; a quote is a character.
      {"", "%", "", "", "", "", "1 2 3 8"},
      {"", "_", "", "", "", "", "1 2 3 8"},
      {"", "a_b", "", "", "", "", "3"},
      {"", " 三 ", "", "", "", "", "1"},
      {"不同", "", "", "", "", "", "2 8"},
      {"", "'", "", "", "", "", ""},
      // An impossible or incomplete day stops the query with the Part's message.
      {"", "", "", "", "2023-02-30", "", "box:提示|请正确输入输入日期起"},
      {"", "", "", "", "2023-02-", "", "box:提示|请正确输入输入日期起"},
      {"", "", "", "", "", "2023-13-01", "box:提示|请正确输入输入日期止"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jg) + "|" + c.md + "|" + c.bs1 + "|" + c.bs2 + "|" + c.from + "|" + c.to);
    w->sle_1->setText(QString::fromUtf8(c.jg));
    w->sle_3->setText(QString::fromUtf8(c.md));
    w->em_2->setText(QString::fromUtf8(c.bs1));
    w->em_3->setText(QString::fromUtf8(c.bs2));
    w->em_srsq1->setText(QString::fromUtf8(c.from));
    w->em_srsq2->setText(QString::fromUtf8(c.to));
    // A list left from before shows whether a refused query kept it.
    w->dw_1->Reset();
    w->dw_1->InsertRow(0);
    w->dw_1->SetItem(1, QStringLiteral("xh"), qint64(99));
    harness::dialogs().clear();
    w->cb_1_clicked();
    const QString expected = QString::fromUtf8(c.listed);
    if (expected.startsWith("box:")) {
      EXPECT_EQ(harness::firstDialog(), expected);
      EXPECT_EQ(listed(), "99");
    } else {
      EXPECT_EQ(harness::firstDialog(), "");
      EXPECT_EQ(listed(), expected);
    }
  }
  // The count under the rows follows the list.
  EXPECT_EQ(w->dw_1->footerText(), "总数:1");
}

TEST_F(HtmtwwWindow, AFailingQueryIsReported) {
  sqlite("drop table htt1");
  w->cb_1_clicked();
  ASSERT_EQ(harness::dialogs().shown().size(), 1u);
  EXPECT_EQ(harness::dialogs().shown()[0].title, "查询失败");
  EXPECT_TRUE(harness::dialogs().shown()[0].text.startsWith("出错信息:")) << harness::firstDialog().toStdString();
}

class HtmtwwDeletes : public HtmtwwWindow, public ::testing::WithParamInterface<bool> {
 protected:
  bool autoCommit() const override { return GetParam(); }
  void query() {
    w->cb_1_clicked();
    ASSERT_EQ(listed(), "1 2 3 8");
  }
  QString boxes() {
    const QString b = harness::dialogs().boxes().join(u';');
    harness::dialogs().clear();
    return b;
  }
};

TEST_P(HtmtwwDeletes, SelectedRecordsGoTogetherOrNotAtAll) {
  query();
  // Nothing selected: nothing to delete, and that succeeds.
  w->cb_4_clicked();
  EXPECT_EQ(boxes(), "提示|删除成功");
  w->dw_1->SelectRow(1, true);
  w->dw_1->SelectRow(4, true);  // record 70000
  w->cb_4_clicked();
  EXPECT_EQ(boxes(), "提示|删除成功");
  EXPECT_EQ(storedXh(), "2 3 4 5 6 7");
  // The list is not refreshed: the deleted rows stay listed and selected.
  EXPECT_EQ(listed(), "1 2 3 8");
  // A second click finds a record gone: nothing of this click is deleted.
  w->dw_1->SelectRow(2, true);
  w->cb_4_clicked();
  EXPECT_EQ(boxes(), "删除失败|出错信息:记录不存在");
  EXPECT_EQ(storedXh(), "2 3 4 5 6 7");
}

TEST_P(HtmtwwDeletes, DeleteAllTakesTheListedRecordsOnly) {
  query();
  // A record deleted meanwhile fails the whole delete. (With AutoCommit off the list's
  // reading keeps other writers out until a commit, so the record goes through sqlca.)
  ASSERT_TRUE(platform::sqlca().execute("delete from htt1 where bh = 3"));
  ASSERT_TRUE(platform::sqlca().commit());
  w->cb_3_clicked();
  EXPECT_EQ(boxes(), "删除失败|出错信息:记录不存在");
  EXPECT_EQ(storedXh(), "1 2 4 5 6 7 8");
  w->cb_1_clicked();
  w->cb_3_clicked();
  EXPECT_EQ(boxes(), "提示|删除成功");
  EXPECT_EQ(storedXh(), "4 5 6 7");
}

INSTANTIATE_TEST_SUITE_P(AutoCommit, HtmtwwDeletes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(HtmtwwWindow, DoubleClickOpensTheNoteEditorForTheCurrentRow) {
  w->rb_2->setChecked(true);
  // No current row: nothing happens.
  w->dw_1_doubleclicked(0);
  EXPECT_TRUE(harness::dialogs().shown().empty());
  w->cb_1_clicked();
  w->dw_1->SetRow(4);
  QString shownNumber;
  harness::dialogs().answerModal([&](QDialog* d) {
    shownNumber = static_cast<list_check::w_jbz*>(d)->st_1->text();
    d->close();
  });
  // The current row counts, not the one clicked.
  w->dw_1_doubleclicked(2);
  EXPECT_EQ(harness::firstDialog(), "modal:w_jbz");
  EXPECT_EQ(shownNumber, "70000");
}

TEST_F(HtmtwwWindow, DoubleClickOpensTheFileTheRowNames) {
  const QString file = harness::home() + "/名单/a b.txt";
  harness::writeFile(file);
  sqlite("update htt1 set md = ' " + file + " ' where bh = 2");
  sqlite("update htt1 set md = ' ' where bh = 3");
  w->cb_1_clicked();
  w->dw_1_doubleclicked(0);
  w->dw_1_doubleclicked(3);
  w->dw_1_doubleclicked(1);
  EXPECT_EQ(harness::dialogs().boxes().join(u';'),
            "提示|数据窗口为空的情况下，不能通过双击打开源文件;提示|文件名不能为空;提示|你要打开的文件不存在");
  w->dw_1_doubleclicked(2);
  EXPECT_EQ(harness::opener().opened.join(u';'), "file:" + file);
  harness::opener().succeed = false;
  harness::dialogs().clear();
  w->dw_1_doubleclicked(2);
  EXPECT_EQ(harness::dialogs().boxes().join(u';'),
            "操作提示|程序执行非法操作!请对该文件进行正确关联。 \r\n" + file);
}
