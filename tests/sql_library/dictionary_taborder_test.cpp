// Tab through each window of the table dictionary: the stops in order, and the real walk
// with the keyboard round to where it started.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "sql_library/w_dcbase.h"
#include "sql_library/w_drbase.h"
#include "sql_library/w_ed.h"
#include "w_base0_fixture.h"
#include "wiring.h"

using dictionary_test::Base0Window;

namespace {

void walk(QWidget* w, QWidget* first, const QStringList& expected) {
  EXPECT_EQ(harness::focusChain(w).join(u' '), expected.join(u' '));
  w->show();
  QApplication::setActiveWindow(w->window());
  EXPECT_EQ(harness::tabWalk(w, first, int(expected.size()) + 1).join(u' '),
            (expected + QStringList{expected.front()}).join(u' '));
  const QStringList back = harness::tabWalk(w, first, int(expected.size()) + 1, Qt::Key_Backtab);
  QStringList reversed{expected.front()};
  for (qsizetype i = expected.size() - 1; i >= 0; --i) reversed << expected[i];
  EXPECT_EQ(back.join(u' '), reversed.join(u' '));
}

}  // namespace

// The filters first, then the two lists, then the generator down to the statement, and the
// query and close buttons last.
TEST_F(Base0Window, TabWalksTheBrowser) {
  walk(w, w->sle_1,
       {"sle_1", "sle_2", "sle_3", "sle_4", "dw_2", "dw_3", "cb_3", "cb_4", "cb_5", "cb_6", "cb_7", "cb_8",
        "mle_2", "cb_2", "mle_1", "cb_10", "cb_9", "cb_1", "cb_11"});
}

TEST(DictionaryTabOrder, ExportList) {
  QPointer<sql_library::w_dcbase> w = platform::open<sql_library::w_dcbase>();
  walk(w, w->sle_1, {"sle_1", "sle_2", "sle_3", "sle_4", "cb_1", "dw_1", "cb_3", "cb_11"});
  w->close();
}

TEST(DictionaryTabOrder, DescriptionImport) {
  QPointer<sql_library::w_drbase> w = platform::open<sql_library::w_drbase>();
  w->cb_2->setEnabled(true);
  walk(w, w->dw_1, {"dw_1", "cb_1", "cb_2", "cb_3", "cb_17"});
  w->close();
}

// The editor opens with the focus on "保存(&S)".
TEST(DictionaryTabOrder, PurposeEditor) {
  sql_library::w_ed ed("T_USER");
  ed.onOpen();
  ed.show();
  QApplication::setActiveWindow(&ed);
  EXPECT_EQ(harness::controlName(ed.focusWidget(), &ed), "cb_1");
  walk(&ed, ed.cb_1, {"cb_1", "mle_1", "cb_2"});
}
