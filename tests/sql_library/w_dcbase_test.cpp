// The export list on a temporary database: the query by four patterns, the header sort and
// the sheet's place in the frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "dictionary_fixture.h"
#include "platform/layout.h"
#include "sql_library/w_dcbase.h"

using dictionary_test::column;

namespace {

class DcbaseWindow : public dictionary_test::DictionaryDb {
 protected:
  void SetUp() override {
    DictionaryDb::SetUp();
    fill();
    connect();
    w = platform::open<sql_library::w_dcbase>();
  }
  void TearDown() override {
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DictionaryDb::TearDown();
  }
  QPointer<sql_library::w_dcbase> w;
};

}  // namespace

TEST_F(DcbaseWindow, OpensEmptyAndListsTheJoinByTheFourBoxes) {
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  w->cb_1_clicked();
  EXPECT_EQ(w->dw_1->RowCount(), 7);
  EXPECT_EQ(w->dw_1->footerText(), "总数:7");
  w->sle_1->setText(" t ");
  w->sle_2->setText("_");
  w->sle_3->setText(" ");
  w->sle_4->setText("用户");
  w->cb_1_clicked();
  w->dw_1->SetSort("column_nam A");
  w->dw_1->Sort();
  EXPECT_EQ(column(*w->dw_1, "table_name"), "T_USER T_USER T_USER TXUSER");
  EXPECT_EQ(column(*w->dw_1, "column_nam"), "AGE ID NAME XCOL");
}

// One flag serves every header: the first click sorts descending, the next ascending,
// whichever header it is.
TEST_F(DcbaseWindow, HeaderClicksAlternateTheDirection) {
  w->cb_1_clicked();
  emit w->dw_1->clicked(0, "data_lengt_t", Qt::NoModifier);
  EXPECT_EQ(column(*w->dw_1, "data_lengt"), "50 12 10 10 5 3 1");
  emit w->dw_1->clicked(0, "column_nam_t", Qt::ControlModifier);
  EXPECT_EQ(column(*w->dw_1, "column_nam"), "AGE ID NAME ONECOL ORDER_ID USER_ID XCOL");
  emit w->dw_1->clicked(2, "column_nam", Qt::NoModifier);
  EXPECT_EQ(w->dw_1->GetSelectedRow(0), 0);
}

TEST_F(DcbaseWindow, AFailedQuerySaysWhy) {
  sqlite("drop table bases1");
  w->cb_1_clicked();
  ASSERT_EQ(harness::dialogs().boxes().size(), 1u);
  EXPECT_TRUE(harness::dialogs().boxes().front().startsWith("查询失败|出错信息:"));
}

// As a sheet of the frame it fills the client area, to its bottom edge, and the sheet fills
// its sub-window.
TEST(DcbaseSheet, FillsTheFramesClientArea) {
  QMdiArea area;
  area.resize(900, 640);
  area.show();
  auto* w = new sql_library::w_dcbase;
  QMdiSubWindow* sub = area.addSubWindow(w);
  sub->move(40, 40);
  sub->show();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(sub->geometry(), area.viewport()->rect());
  EXPECT_EQ(w->geometry(), sub->contentsRect());
}
