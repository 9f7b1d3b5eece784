// Each control of the saved-results window used through Qt as a user uses it, expecting
// the first thing its script shows; and Tab through the window. The window tests call the
// scripts directly; these fail when a control is no longer wired to its script.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "htmtww_fixture.h"
#include "platform/buttons.h"
#include "wiring.h"

using list_check::w_htmtww;
using list_check_test::HtmtwwWindow;
using Wire = harness::Wire<w_htmtww>;

namespace {

std::function<void(w_htmtww&)> click(const char* control) {
  return [control](w_htmtww& w) {
    EXPECT_TRUE(harness::userClick(platform::control(&w, QString::fromLatin1(control)))) << "no button";
  };
}
std::function<void(w_htmtww&)> focusIn(const char* control) {
  return [control](w_htmtww& w) {
    harness::focusEvent(platform::control(&w, QString::fromLatin1(control)), QEvent::FocusIn);
  };
}
void query(w_htmtww& w) { w.cb_1_clicked(); }
QTableView* table(w_htmtww& w) { return w.dw_1->findChild<QTableView*>(); }
QPoint rowPoint(w_htmtww& w, int row0) {
  QTableView* t = table(w);
  return QPoint(t->columnViewportPosition(4) + 5, t->rowViewportPosition(row0) + 3);
}
QString column(w_htmtww& w, const char* name) {
  QStringList out;
  for (qsizetype r = 1; r <= w.dw_1->RowCount(); ++r)
    out << w.dw_1->GetItemString(r, QLatin1String(name)).value_or(QStringLiteral("<null>"));
  return out.join(u' ');
}
QString status(w_htmtww&) { return harness::frame().microHelp; }
const char* kHint = "输入的内容可出现在任意位置，%代表任意多个字符，_代表任意一个字符";

const Wire kWires[] = {
    {"cb_1", nullptr, click("cb_1"), [](w_htmtww& w) { return column(w, "xh"); }, "1 2 3 8"},
    {"cb_4", query, click("cb_4"), nullptr, "box:提示|删除成功"},
    {"cb_3", nullptr, click("cb_3"), nullptr, "box:提示|删除成功"},
    {"cb_2", [](w_htmtww& w) { query(w); harness::dialogs().answerSave({}); }, click("cb_2"), nullptr,
     "save:另存为"},
    {"cb_5", nullptr, click("cb_5"),
     [](w_htmtww& w) { return w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"); }, "closed"},
    {"sle_1_focus", nullptr, focusIn("sle_1"), status, QString::fromUtf8(kHint)},
    {"sle_3_focus", nullptr, focusIn("sle_3"), status, QString::fromUtf8(kHint)},
    // The tag box spins from empty to 1; the date box keeps its dashes as digits are typed.
    {"em_2", nullptr, [](w_htmtww& w) { harness::keyPress(w.em_2, Qt::Key_Up); },
     [](w_htmtww& w) { return w.em_2->text(); }, "1"},
    {"em_srsq1", nullptr,
     [](w_htmtww& w) {
       w.em_srsq1->setFocus();
       w.em_srsq1->home(false);
       harness::typeText(w.em_srsq1, "20230230");
     },
     [](w_htmtww& w) { return w.em_srsq1->text(); }, "2023-02-30"},
    {"dw_1_header", query,
     [](w_htmtww& w) {
       QHeaderView* h = table(w)->horizontalHeader();
       harness::mouseClick(h->viewport(), QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
     },
     [](w_htmtww& w) { return column(w, "xh"); }, "8 3 2 1"},
    {"dw_1_row", query, [](w_htmtww& w) { harness::mouseClick(table(w)->viewport(), rowPoint(w, 2)); },
     [](w_htmtww& w) { return QString::number(w.dw_1->GetSelectedRow(0)); }, "3"},
    {"dw_1_doubleclick", nullptr,
     [](w_htmtww& w) { harness::mouseDoubleClick(table(w)->viewport(), QPoint(5, 5)); }, nullptr,
     "box:提示|数据窗口为空的情况下，不能通过双击打开源文件"},
    {"rb_2",
     [](w_htmtww& w) {
       query(w);
       harness::dialogs().answerModal([](QDialog* d) { d->close(); });
     },
     [](w_htmtww& w) {
       EXPECT_TRUE(harness::userClick(w.rb_2));
       harness::mouseDoubleClick(table(w)->viewport(), rowPoint(w, 1));
     },
     nullptr, "modal:w_jbz"},
};

class HtmtwwWiring : public HtmtwwWindow, public ::testing::WithParamInterface<Wire> {};

}  // namespace

TEST_P(HtmtwwWiring, ControlRunsItsScript) {
  w->show();
  harness::frame().microHelp.clear();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, HtmtwwWiring, ::testing::ValuesIn(kWires), harness::WireName());

// Tab goes along the two rows of filters, down the buttons on the right, and into the
// list last; the radio pair is one stop.
TEST_F(HtmtwwWindow, TabWalksTheWindow) {
  QStringList expected{"sle_1", "em_srsq1", "em_srsq2", "sle_3", "em_2", "em_3", "cb_1",
                       "cb_4",  "cb_3",     "cb_2",     "rb_1",  "rb_2", "cb_5", "dw_1"};
  EXPECT_EQ(harness::focusChain(w).join(u' '), expected.join(u' '));
  w->show();
  QApplication::setActiveWindow(w);
  expected.removeOne("rb_2");
  EXPECT_EQ(harness::tabWalk(w, w->sle_1, int(expected.size()) + 1).join(u' '),
            (expected + QStringList{"sle_1"}).join(u' '));
}
