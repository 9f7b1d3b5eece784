// Each control of the two-column check window used through Qt as a user uses it,
// expecting the first thing its script shows: these fail when a control is no longer wired
// to its script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>

#include "check_window_fixture.h"
#include "list_check/w_htmd1.h"
#include "platform/buttons.h"
#include "check_wiring.h"
#include "wiring.h"

using list_check::w_htmd1;
using Wire = harness::Wire<w_htmd1>;

namespace {

const auto click = list_check_test::click<w_htmd1>;
const auto rowCounts = list_check_test::rowCounts<w_htmd1>;
const auto firstNames = list_check_test::firstNames<w_htmd1>;
const auto header = list_check_test::header<w_htmd1>;

void rowIn(platform::DataWindow* dw, const char* md, const char* jg = "全不同") {
  list_check_test::rowIn(dw, md, jg);
}
void twoRows(w_htmd1& w) {
  rowIn(w.dw_1, "a", "全相同");
  rowIn(w.dw_1, "b");
  rowIn(w.dw_2, "a", "全相同");
}

const Wire kWires[] = {
    // The radio buttons only mark the list the next button acts on.
    {"rb_2", twoRows, [](w_htmd1& w) {
       click("rb_2")(w);
       w.cb_2->click();
     }, rowCounts, "2|0"},
    {"rb_1", [](w_htmd1& w) {
       twoRows(w);
       w.rb_2->setChecked(true);
     }, [](w_htmd1& w) {
       click("rb_1")(w);
       w.cb_2->click();
     }, rowCounts, "0|1"},
    {"cb_1", [](w_htmd1&) { harness::dialogs().answerOpen(QString()); }, click("cb_1"), nullptr,
     "open:打开文件"},
    {"cb_10", [](w_htmd1&) { QGuiApplication::clipboard()->setText(QString()); }, click("cb_10"), nullptr,
     "box:提示|剪贴板中没有内容或不能粘贴"},
    {"cb_6", [](w_htmd1&) { harness::dialogs().answerFolder(QString()); }, click("cb_6"), nullptr,
     "folder:选择欲批量更名的源文件所在文件夹"},
    {"cb_4", nullptr, click("cb_4"), nullptr, "box:提示|核对结束"},
    {"cb_11", nullptr, click("cb_11"), nullptr, "box:信息提示|数据窗口1无数据，不能进行截取操作!"},
    {"ddlb_1",
     twoRows,
     list_check_test::pickResult<w_htmd1>(3),
     rowCounts, "1|0"},
    {"cb_5", [](w_htmd1&) { harness::dialogs().answerSave(QString()); }, click("cb_5"), nullptr,
     "save:另存为"},
    {"cb_7", [](w_htmd1&) { harness::dialogs().answerSave(QString()); }, click("cb_7"), nullptr,
     "save:另存为"},
    {"cb_8", [](w_htmd1&) { harness::dialogs().answerSave(QString()); }, click("cb_8"), nullptr,
     "save:另存为"},
    {"cb_2", twoRows, click("cb_2"), rowCounts, "0|1"},
    {"cb_6_pointer", nullptr, [](w_htmd1& w) { harness::mouseEnter(w.cb_6); },
     [](w_htmd1&) { return harness::frame().microHelp; }, "可导入文件名（含路径）及文件大小（字节）信息"},
    {"cb_9", nullptr, click("cb_9"), [](w_htmd1& w) { return w.isVisible() ? "open" : "closed"; }, "closed"},
    {"dw_1_header", twoRows, header(&w_htmd1::dw_1, "md"), firstNames, "b|a"},
    {"dw_2_header",
     [](w_htmd1& w) {
       rowIn(w.dw_2, "a");
       rowIn(w.dw_2, "c");
     },
     header(&w_htmd1::dw_2, "md"), firstNames, "-|c"},
};

class Htmd1Wiring : public list_check_test::CheckWindow<w_htmd1>,
                   public ::testing::WithParamInterface<Wire> {};

}  // namespace

TEST_P(Htmd1Wiring, ControlRunsItsScript) {
  harness::frame().microHelp.clear();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, Htmd1Wiring, ::testing::ValuesIn(kWires), harness::WireName());

// Both lists share one direction: the first header click sorts descending, the next one,
// on the other list, ascending.
TEST_F(Htmd1Wiring, HeaderClicksShareOneDirection) {
  rowIn(w->dw_1, "a");
  rowIn(w->dw_1, "b");
  rowIn(w->dw_2, "2");
  rowIn(w->dw_2, "1");
  header(&w_htmd1::dw_1, "md")(*w);
  header(&w_htmd1::dw_2, "xh")(*w);
  EXPECT_EQ(firstNames(*w), "b|2");
}

// A header click sorts by the column clicked, also when the grid is scrolled sideways.
TEST_F(Htmd1Wiring, HeaderClickOnAScrolledGrid) {
  rowIn(w->dw_1, "b");  // numbered 1
  rowIn(w->dw_1, "a");  // numbered 2
  w->show();
  QTableView* table = w->dw_1->findChild<QTableView*>();
  // The columns fit the grid's width: the user widens the name until the grid scrolls.
  table->horizontalHeader()->resizeSection(0, table->viewport()->width());
  QApplication::processEvents();
  table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
  ASSERT_GT(table->horizontalScrollBar()->value(), 0);
  // Descending by "序号" puts "a" first; by the name it would put "b" first.
  header(&w_htmd1::dw_1, "xh")(*w);
  EXPECT_EQ(firstNames(*w), "a|-");
}
