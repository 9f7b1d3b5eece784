// Tab in the column-tool windows goes the way the steps are numbered: the import buttons,
// the step button and its separator, then the grids and the toolbar under them, left to
// right; in the split window the choice of grid comes last, as one stop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "column_fixture.h"
#include "column_tools/w_cfal.h"
#include "column_tools/w_hbbl.h"
#include "wiring.h"

using column_tools::w_cfal;
using column_tools::w_hbbl;

namespace {

const QStringList kHbbl{"cb_1", "cb_17", "cb_11", "sle_1", "dw_1", "cb_8",
                        "cb_3", "cb_4",  "cb_2",  "cb_6",  "cb_7"};
const QStringList kCfal{"cb_1", "cb_17", "cb_11", "sle_1", "dw_1", "dw_2", "cb_8",
                        "cb_3", "cb_4",  "cb_2",  "cb_6",  "cb_7", "rb_1", "rb_2"};

using HbblTabOrder = columnfix::ToolWindow<w_hbbl>;
using CfalTabOrder = columnfix::ToolWindow<w_cfal>;

}  // namespace

TEST_F(HbblTabOrder, FollowsTheSteps) {
  EXPECT_EQ(harness::focusChain(w).join(u' '), kHbbl.join(u' '));
  QApplication::setActiveWindow(w);
  EXPECT_EQ(harness::tabWalk(w, w->cb_1, int(kHbbl.size()) + 1).join(u' '),
            (kHbbl + QStringList{"cb_1"}).join(u' '));
}

TEST_F(CfalTabOrder, FollowsTheStepsAndEndsWithTheChoiceOfGrid) {
  EXPECT_EQ(harness::focusChain(w).join(u' '), kCfal.join(u' '));
  QApplication::setActiveWindow(w);
  // The group of radio buttons is one stop, the button Tab reaches first; the arrow keys
  // move within the group.
  QStringList walked = kCfal;
  walked.removeOne("rb_2");
  EXPECT_EQ(harness::tabWalk(w, w->cb_1, int(walked.size()) + 1).join(u' '),
            (walked + QStringList{"cb_1"}).join(u' '));
}
