// Each control of the single-list check window used through Qt as a user uses it,
// expecting the first thing its script shows: these fail when a control is no longer wired
// to its script.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "check_window_fixture.h"
#include "list_check/w_htmd.h"
#include "check_wiring.h"
#include "wiring.h"

using list_check::w_htmd;
using Wire = harness::Wire<w_htmd>;

namespace {

const auto click = list_check_test::click<w_htmd>;
const auto rowCounts = list_check_test::rowCounts<w_htmd>;
const auto firstNames = list_check_test::firstNames<w_htmd>;
const auto header = list_check_test::header<w_htmd>;

void rowIn(platform::DataWindow* dw, const char* md, const char* jg = "不同") {
  list_check_test::rowIn(dw, md, jg);
}
void twoRows(w_htmd& w) {
  rowIn(w.dw_1, "a", "相同");
  rowIn(w.dw_1, "b");
  rowIn(w.dw_2, "a", "相同");
}

const Wire kWires[] = {
    {"rb_2", nullptr, click("rb_2"), [](w_htmd& w) { return w.em_1->cleanText(); }, "2"},
    {"rb_1", [](w_htmd& w) { w.rb_2->setChecked(true); }, click("rb_1"),
     [](w_htmd& w) { return w.em_1->cleanText(); }, "1"},
    {"cb_1", [](w_htmd&) { harness::dialogs().answerOpen(QString()); }, click("cb_1"), nullptr,
     "open:打开文件"},
    {"cb_10", [](w_htmd&) { QGuiApplication::clipboard()->setText(QString()); }, click("cb_10"), nullptr,
     "box:提示|剪贴板中没有内容或不能粘贴"},
    {"cb_3", [](w_htmd&) { harness::dialogs().answerFolder(QString()); }, click("cb_3"), nullptr,
     "folder:选择欲批量更名的源文件所在文件夹"},
    {"cb_4", nullptr, click("cb_4"), nullptr, "box:提示|核对结束"},
    {"cb_11", nullptr, click("cb_11"), nullptr, "box:信息提示|数据窗口1无数据，不能进行截取操作!"},
    {"ddlb_1",
     twoRows,
     list_check_test::pickResult<w_htmd>(2),
     rowCounts, "1|0"},
    {"cb_5", [](w_htmd&) { harness::dialogs().answerSave(QString()); }, click("cb_5"), nullptr,
     "save:另存为"},
    {"cb_7", [](w_htmd&) { harness::dialogs().answerSave(QString()); }, click("cb_7"), nullptr,
     "save:另存为"},
    {"cb_8", [](w_htmd&) { harness::dialogs().answerSave(QString()); }, click("cb_8"), nullptr,
     "save:另存为"},
    {"cb_2", twoRows, click("cb_2"), rowCounts, "0|1"},
    // No database is connected here: the save says so and keeps the list.
    {"cb_6", twoRows, click("cb_6"), nullptr, "box:插入htt1表失败|出错信息:数据库未连接"},
    {"cb_9", nullptr, click("cb_9"), [](w_htmd& w) { return w.isVisible() ? "open" : "closed"; }, "closed"},
    {"dw_1_header", twoRows, header(&w_htmd::dw_1, "md"), firstNames, "b|a"},
    {"dw_2_header",
     [](w_htmd& w) {
       rowIn(w.dw_2, "a");
       rowIn(w.dw_2, "c");
     },
     header(&w_htmd::dw_2, "md"), firstNames, "-|c"},
};

class HtmdWiring : public list_check_test::CheckWindow<w_htmd>,
                   public ::testing::WithParamInterface<Wire> {};

}  // namespace

TEST_P(HtmdWiring, ControlRunsItsScript) {
  harness::frame().microHelp.clear();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, HtmdWiring, ::testing::ValuesIn(kWires), harness::WireName());

// Both lists share one direction: the first header click sorts descending, the next one,
// on the other list, ascending.
TEST_F(HtmdWiring, HeaderClicksShareOneDirection) {
  rowIn(w->dw_1, "a");
  rowIn(w->dw_1, "b");
  rowIn(w->dw_2, "2");
  rowIn(w->dw_2, "1");
  header(&w_htmd::dw_1, "md")(*w);
  header(&w_htmd::dw_2, "xh")(*w);
  EXPECT_EQ(firstNames(*w), "b|2");
}
