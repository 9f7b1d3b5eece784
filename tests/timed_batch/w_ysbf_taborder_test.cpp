// Tab in the timed batch window goes the way the window reads: along the two rows above
// the grid, down the grid and the rows under it, then down the plans on the right, each
// row left to right, and round again to the filter box. "计算总文件大小" is no stop.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "timed_batch/w_ysbf.h"
#include "wiring.h"
#include "ysbf_fixture.h"

namespace {

const QStringList kOrder{
    // Above the grid.
    "sle_1", "rb_3", "rb_4", "cb_9", "cb_12", "cbx_1", "cbx_2", "cbx_4", "cb_21", "cb_1", "cb_16",
    "cb_17", "cb_7",
    // The grid and the rows under it.
    "dw_1", "cb_11", "cb_6", "cb_14", "cb_2", "cb_8", "sle_12", "cb_23", "cb_24",
    // Plan 1, plan 2, plan 3 by hand.
    "cb_22", "rb_1", "rb_2", "sle_4", "cb_10", "cb_18", "rb_5", "rb_6", "rb_7", "cb_19", "sle_5",
    "sle_6", "cb_13", "sle_9", "sle_7", "cb_5",
    // The plans of the chain, then the time and the days.
    "rw_1", "cb_15", "sle_2", "rw_2", "cb_3", "sle_8", "rw_3", "rw_4", "cb_20", "sle_3", "rw_5",
    "em_1", "cb_4", "cbx_8", "em_2", "cbx_9", "sle_10", "cbx_10", "sle_11"};

class YsbfTabOrder : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    open();
    ASSERT_TRUE(w);
  }
};

}  // namespace

TEST_F(YsbfTabOrder, FollowsTheWindow) {
  EXPECT_EQ(harness::focusChain(w).join(u' '), kOrder.join(u' '));
  // Clicked, the size box takes the focus; Tab never lands on it.
  EXPECT_EQ(w->cbx_11->focusPolicy(), Qt::ClickFocus);
}

// Tab pressed key by key goes the same way round the window, from the filter box back to
// it. A group of radio buttons is one stop, the button Tab reaches first; the arrow keys
// move within the group.
TEST_F(YsbfTabOrder, TabKeysWalkTheWindow) {
  QApplication::setActiveWindow(w);
  QStringList expected = kOrder;
  for (const char* unreached : {"rb_4", "rb_2", "rb_6", "rb_7"}) expected.removeOne(unreached);
  // Joined, so that a failure shows the whole order.
  EXPECT_EQ(harness::tabWalk(w, w->sle_1, int(expected.size()) + 1).join(u' '),
            (expected + QStringList{"sle_1"}).join(u' '));
}

// Shift+Tab goes the same way back, from the filter box round to it, the grid one stop.
// The grid's viewport hands its focus to the table: left behind at the end of the focus
// ring, it once took Shift+Tab from the filter box into the grid and round the top rows.
TEST_F(YsbfTabOrder, ShiftTabWalksTheWindowBack) {
  QApplication::setActiveWindow(w);
  w->sle_1->setFocus(Qt::TabFocusReason);
  QStringList expected = kOrder;
  for (const char* unreached : {"rb_3", "rb_1", "rb_5", "rb_6"}) expected.removeOne(unreached);
  std::reverse(expected.begin(), expected.end());  // sle_11 first, round to sle_1
  QStringList walked;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    harness::keyPress(w->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    walked << harness::controlName(w->focusWidget(), w);
  }
  EXPECT_EQ(walked.join(u' '), expected.join(u' '));
}

// The window's seven radio buttons share one parent; each group box's buttons exclude
// only each other, and the arrow keys never leave a group.
TEST_F(YsbfTabOrder, ArrowKeysStayInTheirGroup) {
  const auto checkedRadios = [this] {
    QStringList on;
    for (QRadioButton* r : {w->rb_3, w->rb_4, w->rb_1, w->rb_2, w->rb_5, w->rb_6, w->rb_7})
      if (r->isChecked()) on << r->objectName();
    return on.join(u' ');
  };
  struct Case {
    const char* from;
    Qt::Key key;
    const char* focused;
    const char* checked;
  } cases[] = {
      {"rb_5", Qt::Key_Right, "rb_6", "rb_3 rb_1 rb_6"},
      {"rb_6", Qt::Key_Right, "rb_7", "rb_3 rb_1 rb_7"},
      {"rb_1", Qt::Key_Right, "rb_2", "rb_3 rb_2 rb_7"},
      // Below "使用密码" lie the buttons of plan 2, which belong to another group.
      {"rb_2", Qt::Key_Down, "rb_2", "rb_3 rb_2 rb_7"},
  };
  QApplication::setActiveWindow(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    QWidget* from = platform::control(w, QString::fromLatin1(c.from));
    from->setFocus(Qt::TabFocusReason);
    harness::keyPress(from, c.key);
    EXPECT_EQ(harness::controlName(w->focusWidget(), w), c.focused);
    EXPECT_EQ(checkedRadios(), c.checked);
  }
}
