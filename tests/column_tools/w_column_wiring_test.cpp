// Each control of the two column-tool windows used through Qt as a user uses it (a click,
// a key, the pointer), expecting what its script does. The window tests call the scripts
// directly; these fail when a control is no longer wired to its script.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "column_fixture.h"
#include "column_tools/w_cfal.h"
#include "column_tools/w_hbbl.h"
#include "harness.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "wiring.h"

using column_tools::ColumnToolWindow;
using column_tools::w_cfal;
using column_tools::w_hbbl;

namespace {

// --- what the user does

template <class W>
std::function<void(W&)> click(const char* control) {
  // Only the name is kept, because the tables are built before there is a window. The control is
  // looked up when the row runs, in that row's own window. The pointer is stored as it is, so the
  // name must be a string literal or something else that outlives the table.
  return [control](W& w) {
    EXPECT_TRUE(harness::userClick(platform::control(&w, QString::fromLatin1(control)))) << "no button to click";
  };
}
template <class W>
void pointOnto(W& w) {
  harness::mouseEnter(w.cb_17);
}
// The key goes to the separator's edit and not to the window, so the row also needs Esc to get
// from a child control to whatever closes the window.
template <class W>
void pressEsc(W& w) {
  harness::keyPress(w.sle_1, Qt::Key_Escape);
}
template <class W>
void clickHeader(W& w) {
  // The header is a scroll area, so the mouse has to hit its viewport. The point lies 5 pixels
  // inside the first column and halfway down, away from the column's edge.
  QHeaderView* h = w.dw_1->template findChild<QTableView*>()->horizontalHeader();
  harness::mouseClick(h->viewport(), QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
}

// --- the window made ready

template <class W>
void xyx(W& w) {
  // The two x rows are kept apart by y, so filtering, merging and clearing each leave rows that
  // differ from these.
  columnfix::fill(*w.dw_1, {{"x", "1"}, {"y", "2"}, {"x", "3"}});
}
template <class W>
void xyxFiltered(W& w) {
  xyx(w);
  // Filtered by the routine itself and not through cb_3, so the cb_4 row does not depend on the
  // wiring of another button.
  column_tools::f_dup_filter(*w.dw_1);
}
template <class W>
void cancelSave(W& w) {
  xyx(w);
  harness::dialogs().answerSave({});
}
template <class W>
void cancelOpen(W&) {
  harness::dialogs().answerOpen({});
}
template <class W>
void emptyClipboard(W&) {
  QGuiApplication::clipboard()->setText(QString());
}

// --- what is seen

template <class W>
QString gridOne(W& w) {
  return columnfix::rows(*w.dw_1).join(u';');
}
template <class W>
QString openOrClosed(W& w) {
  // The window is read after it was closed, so closing must not delete it.
  return w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
}
QString clipboard() { return QGuiApplication::clipboard()->text(); }
QString status() { return harness::frame().microHelp; }

// The rows every window shares, for window type W.
template <class W>
std::vector<harness::Wire<W>> toolbarWires() {
  using Wire = harness::Wire<W>;
  // A row holds its name, what makes the window ready, the user's action, what is read afterwards
  // and the text expected. Where nothing is read, the expected text names the dialog or box that
  // came up.
  return {
      Wire{"cb_1", cancelOpen<W>, click<W>("cb_1"), nullptr, "open:选择文件"},
      Wire{"cb_17", emptyClipboard<W>, click<W>("cb_17"), nullptr, "box:提示|剪贴板中没有内容或不能粘贴"},
      Wire{"cb_8", xyx<W>, click<W>("cb_8"), gridOne<W>, ""},
      Wire{"cb_3", xyx<W>, click<W>("cb_3"), gridOne<W>, "x|1;y|2"},
      Wire{"cb_4", xyxFiltered<W>, click<W>("cb_4"), gridOne<W>, "x|1;x|3;y|2"},
      Wire{"cb_2", cancelSave<W>, click<W>("cb_2"), nullptr, "save:另存为"},
      Wire{"cb_6", xyx<W>, click<W>("cb_6"), [](W&) { return clipboard(); }, "x\t1\ny\t2\nx\t3\n"},
      Wire{"cb_7", nullptr, click<W>("cb_7"), openOrClosed<W>, "closed"},
      Wire{"esc", nullptr, pressEsc<W>, openOrClosed<W>, "closed"},
      Wire{"cb_17_pointer", nullptr, pointOnto<W>, [](W&) { return status(); },
           "粘贴的内容与顺序与数据窗口列名要一致"},
      // The grid does not sort on a header click.
      Wire{"dw_1_header", xyx<W>, clickHeader<W>, gridOne<W>, "x|1;y|2;x|3"},
  };
}

std::vector<harness::Wire<w_hbbl>> hbblWires() {
  using Wire = harness::Wire<w_hbbl>;
  auto wires = toolbarWires<w_hbbl>();
  // The window's initial separator joins the B of both x rows, 1 and 3, and each of them shows the
  // result; y keeps its 2.
  wires.push_back(Wire{"cb_11", xyx<w_hbbl>, click<w_hbbl>("cb_11"), gridOne<w_hbbl>,
                       "x|1；3;x|1；3;y|2"});
  return wires;
}

// In the split window the filter and copy rows above find grid one chosen.
std::vector<harness::Wire<w_cfal>> cfalWires() {
  using Wire = harness::Wire<w_cfal>;
  auto wires = toolbarWires<w_cfal>();
  for (Wire& wire : wires) {
    // The old step is copied first and captured by value, since the new one replaces it in the
    // same row. Some rows have none, hence the test before the call.
    auto arrange = wire.arrange;
    wire.arrange = [arrange](w_cfal& w) {
      w.rb_1->setChecked(true);
      if (arrange) arrange(w);
    };
  }
  const auto gridTwo = [](w_cfal& w) { return columnfix::rows(*w.dw_2).join(u';'); };
  // These rows are added after the loop, so they start with grid two chosen as the window opens.
  // The rb_1 row needs that: with grid one already chosen, its click would prove nothing.
  wires.push_back(Wire{"cb_11",
                       [](w_cfal& w) { columnfix::fill(*w.dw_1, {{"p,q", "1"}}); },
                       click<w_cfal>("cb_11"), gridTwo, "p|1;q|1"});
  const auto chosen = [](w_cfal& w) { return w.chosenGrid()->objectName(); };
  wires.push_back(Wire{"rb_1", nullptr, click<w_cfal>("rb_1"), chosen, "dw_1"});
  // Grid two is the initial choice, so grid one is chosen first; otherwise the row would pass
  // without the click doing anything.
  wires.push_back(Wire{"rb_2", [](w_cfal& w) { w.rb_1->setChecked(true); }, click<w_cfal>("rb_2"),
                       chosen, "dw_2"});
  return wires;
}

class HbblWiring : public columnfix::ToolWindow<w_hbbl>,
                   public ::testing::WithParamInterface<harness::Wire<w_hbbl>> {};
class CfalWiring : public columnfix::ToolWindow<w_cfal>,
                   public ::testing::WithParamInterface<harness::Wire<w_cfal>> {};

}  // namespace

TEST_P(HbblWiring, ControlRunsItsScript) {
  // The status text belongs to the shared frame and outlasts a window, so a text left by an
  // earlier test could pass for this one's.
  harness::frame().microHelp.clear();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(EachControl, HbblWiring, ::testing::ValuesIn(hbblWires()), harness::WireName());

TEST_P(CfalWiring, ControlRunsItsScript) {
  harness::frame().microHelp.clear();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(EachControl, CfalWiring, ::testing::ValuesIn(cfalWires()), harness::WireName());
