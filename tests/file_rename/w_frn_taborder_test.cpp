// Tab in the renaming window goes the way the window reads: along the top bar, down the
// grid and its buttons, down the middle column, then down the right one; the operation's
// fields in the order they stand for the chosen operation, and never back into the
// drop-down from a field.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "file_rename/w_frn.h"
#include "frn_fixture.h"
#include "wiring.h"

namespace {

const QStringList kBeforeOperation{
    "sle_1", "rb_3",  "rb_4",  "cb_9",  "cb_12", "cbx_1", "cbx_2", "cbx_4", "cb_7",
    "dw_1",  "cb_11", "cb_6",  "cb_14", "cb_8",  "cb_13", "cb_1",  "cb_16", "cb_15",
    "cb_17", "cb_10", "cb_2",  "em_4",  "cb_4",  "rb_1",  "rb_2",  "ddlb_1"};
const QStringList kAfterFields{"cbx_3", "pb_1", "rb_5", "rb_6", "rb_7", "rb_8"};

class FrnTabOrder : public FrnWindow {
 protected:
  void choose(int operation) {
    w->ddlb_1->setCurrentIndex(operation);
    w->ddlb_1_modified();
  }
  // The window active with every stop there (the three fields of operation 3, "4、执行"
  // enabled); its stops in Tab's order.
  QStringList readyWithEveryStop() {
    choose(3);
    w->cb_3->setEnabled(true);
    QApplication::setActiveWindow(w);
    return kBeforeOperation + QStringList{"em_1", "em_2", "em_3", "cb_5"} + kAfterFields +
           QStringList{"cb_3"};
  }
};

}  // namespace

TEST_F(FrnTabOrder, FollowsTheWindowAndTheOperationsFields) {
  struct Case {
    QList<int> operations;  // chosen one after another
    bool runOn;             // "4、执行" enabled, as after a preview
    QStringList fields;     // what Tab visits between the drop-down and "保留源文件夹子目录结构"
  } cases[] = {
      {{}, false, {}},
      {{3}, true, {"em_1", "em_2", "em_3", "cb_5"}},
      // The mark field moves up to the first row: it comes before the count below it.
      {{2}, false, {"em_3", "em_2", "cb_5"}},
      {{2, 3}, false, {"em_1", "em_2", "em_3", "cb_5"}},
      {{1}, false, {"em_1", "em_2", "cb_5"}},
      {{7}, false, {"em_3", "cb_5"}},
      {{9}, false, {"em_1", "cb_5"}},
      {{3, 4}, false, {"cb_5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.operations));
    choose(0);
    for (int op : c.operations) choose(op);
    w->cb_3->setEnabled(c.runOn);
    QStringList expected = kBeforeOperation + c.fields + kAfterFields;
    if (c.runOn) expected << "cb_3";
    EXPECT_EQ(harness::focusChain(w).join(u' '), expected.join(u' '));
  }
}

// Tab pressed key by key goes the same way round the window, from the filter box back to
// it. A group of radio buttons is one stop, the button Tab reaches first; the arrow keys
// move within the group.
TEST_F(FrnTabOrder, TabKeysWalkTheWindow) {
  QStringList expected = readyWithEveryStop();
  for (const char* unreached : {"rb_4", "rb_2", "rb_6", "rb_8"}) expected.removeOne(unreached);
  // Joined, so that a failure shows the whole order.
  EXPECT_EQ(harness::tabWalk(w, w->sle_1, int(expected.size()) + 1).join(u' '),
            (expected + QStringList{"sle_1"}).join(u' '));
  // Once Tab has been through the groups, the chain shows their one stop each.
  EXPECT_EQ(harness::focusChain(w).join(u' '), expected.join(u' '));
}

// Shift+Tab goes the same way back, the grid one stop; in a group of radio buttons it stops
// at the button it reaches first from below.
TEST_F(FrnTabOrder, ShiftTabWalksTheWindowBack) {
  QStringList back = readyWithEveryStop();
  for (const char* unreached : {"rb_3", "rb_1", "rb_5", "rb_7"}) back.removeOne(unreached);
  std::reverse(back.begin() + 1, back.end());  // from sle_1 to cb_3, back round to sle_1
  back << "sle_1";
  EXPECT_EQ(harness::tabWalk(w, w->sle_1, int(back.size()), Qt::Key_Backtab).join(u' '),
            back.join(u' '));
}

TEST_F(FrnTabOrder, DigitsTypedAfterTabGoIntoTheNextField) {
  choose(3);
  QApplication::setActiveWindow(w);
  w->em_1->setFocus(Qt::TabFocusReason);
  harness::typeText(w->em_1, "2");
  harness::keyPress(w->em_1, Qt::Key_Tab);
  harness::typeText(w->focusWidget(), "3");
  EXPECT_EQ(w->ddlb_1->currentIndex(), 3);
  EXPECT_EQ(w->em_1->text(), "2");
  EXPECT_EQ(w->em_2->text(), "3");
  EXPECT_TRUE(w->st_3->isVisible());
}
