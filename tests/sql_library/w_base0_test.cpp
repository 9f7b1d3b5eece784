// The dictionary browser and its SELECT generator on a temporary database: the query, the
// focused table's columns and purpose, the column selection, the statement, and the ways
// to the purpose editor and the statement save window.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/globals.h"
#include "sql_library/w_ed.h"
#include "w_base0_fixture.h"
#include "wiring.h"

using dictionary_test::Base0Window;
using dictionary_test::column;

TEST_F(Base0Window, OpensWithEmptyListsAndNoPurpose) {
  EXPECT_EQ(w->dw_2->RowCount(), 0);
  EXPECT_EQ(w->dw_3->RowCount(), 0);
  EXPECT_EQ(w->st_8->text(), "表的用途");
  EXPECT_EQ(w->windowTitle(), "oracle表查询（可生成SQL语句）");
}

TEST_F(Base0Window, QueryListsTablesAndFocusesTheFirst) {
  platform::globals().l_tablen = "旧";
  w->cb_1_clicked();
  EXPECT_EQ(column(*w->dw_2, "table_name"), "ABC_ORDER T1USER T_USER TXUSER");
  EXPECT_EQ(w->dw_2->footerText(), "总数:4");
  EXPECT_EQ(w->dw_2->GetRow(), 1);
  EXPECT_EQ(selected(*w->dw_2), "1");
  EXPECT_EQ(column(*w->dw_3, "column_nam"), "ORDER_ID USER_ID");
  EXPECT_EQ(platform::globals().l_tablen, "订单");
  EXPECT_EQ(w->st_8->text(), "该表的用途：订单");
}

// Focusing T_USER lists its own columns, never those of TXUSER or T1USER, all unselected.
TEST_F(Base0Window, FocusedTableShowsOnlyItsColumnsAndPurpose) {
  w->cb_1_clicked();
  w->dw_3_clicked(1, Qt::NoModifier);
  focus("T_USER");
  EXPECT_EQ(selected(*w->dw_2), "3");
  EXPECT_EQ(column(*w->dw_3, "column_nam"), "AGE ID NAME");
  EXPECT_EQ(column(*w->dw_3, "data_lengt"), "3 10 50");
  EXPECT_EQ(w->dw_3->footerText(), "总数:3");
  EXPECT_EQ(selected(*w->dw_3), "");
  EXPECT_EQ(platform::globals().l_tablen, "用户表");
  EXPECT_EQ(w->st_8->text(), "该表的用途：用户表");
}

// After a query that finds nothing there is no current table: the columns of the table
// listed before go, the purpose line says so, and the generator and right clicks do nothing.
TEST_F(Base0Window, NoCurrentTableLeavesNothingToGenerate) {
  w->cb_1_clicked();
  focus("T_USER");
  w->sle_1->setText("NOSUCH");
  w->cb_1_clicked();
  EXPECT_EQ(w->dw_2->RowCount(), 0);
  EXPECT_EQ(w->dw_3->RowCount(), 0);
  EXPECT_EQ(w->st_8->text(), "表的用途");
  w->mle_1->setPlainText("typed");
  w->mle_2->setPlainText("ID = 1");
  QGuiApplication::clipboard()->setText("before");
  w->cb_2_clicked();
  w->dw_3_rbuttondown(0);
  w->dw_3_rbuttondown(1);
  EXPECT_EQ(w->mle_1->toPlainText(), "typed");
  EXPECT_EQ(w->mle_2->toPlainText(), "ID = 1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  w->dw_2_doubleclicked();  // no editor: no modal window was scripted
}

namespace {

struct ClickCase {
  const char* name;
  std::vector<std::pair<qsizetype, Qt::KeyboardModifiers>> clicks;
  const char* selected;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;

const ClickCase kClicks[] = {
    {"plain_selects_one", {{1, kNone}, {2, kNone}}, "2"},
    {"ctrl_adds", {{1, kNone}, {3, kCtrl}}, "1 3"},
    {"ctrl_toggles_off", {{1, kNone}, {1, kCtrl}}, ""},
    {"shift_down_from_anchor", {{1, kNone}, {3, kShift}}, "1 2 3"},
    {"shift_up_from_anchor", {{3, kNone}, {2, kShift}}, "2 3"},
    {"shift_range_replaces_ctrl_marks", {{1, kNone}, {3, kCtrl}, {2, kShift}}, "2 3"},
    {"shift_without_anchor_adds_and_anchors", {{2, kShift}, {3, kShift}}, "2 3"},
    {"shift_with_ctrl_counts_as_shift", {{1, kNone}, {3, kShift | kCtrl}}, "1 2 3"},
    {"header_changes_nothing", {{2, kNone}, {0, kNone}, {0, kCtrl}}, "2"},
};

class ColumnClicks : public Base0Window, public ::testing::WithParamInterface<ClickCase> {};

}  // namespace

TEST_P(ColumnClicks, SelectLikeTheListWindows) {
  w->cb_1_clicked();
  focus("T_USER");
  for (const auto& [row, mods] : GetParam().clicks) w->dw_3_clicked(row, mods);
  EXPECT_EQ(selected(*w->dw_3), QString::fromUtf8(GetParam().selected));
}

INSTANTIATE_TEST_SUITE_P(Sequences, ColumnClicks, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// The anchor outlives a reload: a Shift range into a shorter list selects what is there.
TEST_F(Base0Window, ShiftRangeBeyondAShorterListSelectsWhatIsThere) {
  w->cb_1_clicked();
  focus("T_USER");
  w->dw_3_clicked(3, Qt::NoModifier);
  focus("ABC_ORDER");
  w->dw_3_clicked(1, Qt::ShiftModifier);
  EXPECT_EQ(selected(*w->dw_3), "1 2");
}

TEST_F(Base0Window, GeneratesFromThePickedColumnsIntoTheEditAndClipboard) {
  w->cb_1_clicked();
  focus("T_USER");
  w->dw_3_clicked(3, Qt::NoModifier);
  w->dw_3_clicked(1, Qt::ControlModifier);
  w->mle_2->setPlainText("  ");
  w->mle_1->setPlainText("lost");
  w->cb_2_clicked();
  EXPECT_EQ(w->mle_1->toPlainText(), "select AGE,NAME from T_USER ;");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "select AGE,NAME from T_USER ;");
  // The condition built with a right click and the buttons; every column picked is "*".
  w->mle_2->clear();
  w->dw_3_rbuttondown(2);
  w->operator_clicked(" = ");
  w->mle_2->setPlainText(w->mle_2->toPlainText() + "5");
  w->dw_3_clicked(1, Qt::NoModifier);
  w->dw_3_clicked(3, Qt::ShiftModifier);
  w->cb_2_clicked();
  EXPECT_EQ(w->mle_1->toPlainText(), "select * from T_USER where ID = 5 ;");
  EXPECT_EQ(selected(*w->dw_3), "1 2 3");
}

TEST_F(Base0Window, SaveHandsTheTrimmedStatementToTheSaveWindow) {
  w->mle_1->setPlainText("  select * from T_USER ;  ");
  w->cb_10_clicked();
  auto* s = qobject_cast<sql_library::w_ssql*>(platform::openWindow(sql_library::w_ssql::windowClassName()));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mle_1->toPlainText(), "select * from T_USER ;");
  EXPECT_EQ(w->mle_1->toPlainText(), "  select * from T_USER ;  ");
  w->mle_1->clear();
  w->cb_10_clicked();
  EXPECT_EQ(s->mle_1->toPlainText(), "");
}

// The editor opens on the current table with the purpose the list showed; after it closes
// the browser still shows the old purpose until the next query.
TEST_F(Base0Window, DoubleClickEditsTheCurrentTablesPurpose) {
  w->cb_1_clicked();
  focus("TXUSER");
  QString shownName, shownPurpose;
  harness::dialogs().answerModal([&](QDialog* d) {
    auto* ed = static_cast<sql_library::w_ed*>(d);
    shownName = ed->st_1->text();
    shownPurpose = ed->mle_1->toPlainText();
    ed->mle_1->setPlainText("新的用途");
    ed->cb_1_clicked();
    d->close();
  });
  w->dw_2_doubleclicked();
  EXPECT_EQ(shownName, "TXUSER");
  EXPECT_EQ(shownPurpose, "交换用户");
  EXPECT_EQ(harness::dialogs().boxes().join(u'\n'), "提示|保存成功!");
  EXPECT_EQ(w->st_8->text(), "该表的用途：交换用户");
  EXPECT_EQ(platform::globals().l_tablen, "交换用户");
  w->cb_1_clicked();
  focus("TXUSER");
  EXPECT_EQ(w->st_8->text(), "该表的用途：新的用途");
}
