// Tab in both check windows goes the way the windows read: along the top bar, down the two
// lists, then the controls under list 1 row by row, and the duplicate lists with their
// buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "check_window_fixture.h"
#include "list_check/w_htmd.h"
#include "list_check/w_htmd1.h"
#include "wiring.h"

namespace {

template <class W>
void expectOrder(W* w, QWidget* first, QStringList expected) {
  EXPECT_EQ(harness::focusChain(w).join(u' '), expected.join(u' '));
  // Key by key: a radio group is one stop, the checked button.
  QApplication::setActiveWindow(w);
  expected.removeOne("rb_2");
  EXPECT_EQ(harness::tabWalk(w, first, int(expected.size()) + 1).join(u' '),
            (expected + QStringList{expected.first()}).join(u' '));
}

using HtmdTab = list_check_test::CheckWindow<list_check::w_htmd>;
using Htmd1Tab = list_check_test::CheckWindow<list_check::w_htmd1>;

}  // namespace

TEST_F(HtmdTab, FollowsTheWindow) {
  expectOrder(w.data(), w->em_1, QStringList
              {"em_1", "ddlb_1", "cb_9", "dw_1", "dw_2", "rb_1", "rb_2", "em_2", "em_3", "cb_1", "cb_2",
               "cb_6", "cb_4", "cb_3", "cb_10", "cb_5", "cb_11", "em_4", "dw_3", "cb_7", "dw_4", "cb_8"});
}

TEST_F(Htmd1Tab, FollowsTheWindow) {
  expectOrder(w.data(), w->ddlb_1, QStringList
              {"ddlb_1", "cb_9", "dw_1", "dw_2", "rb_1", "rb_2", "em_2", "em_3", "cb_4", "cb_1", "cb_6",
               "cb_10", "cb_2", "cb_11", "em_4", "cb_5", "dw_3", "cb_7", "dw_4", "cb_8"});
}
