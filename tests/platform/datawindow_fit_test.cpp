// A width the user gives a grid's column on its header stays through what the grid does
// after (fills, a narrower grid, a scroll bar that comes); numbers widen it for as long as
// they need and no longer, the zoom scales it, and a width the program set is no user's.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "column_fit_checks.h"
#include "harness.h"
#include "platform/datawindow.h"

using namespace platform;

namespace {

// Names that give way to the numbers and results right of them, in a grid narrower than
// its columns.
std::vector<ColumnDef> listColumns() {
  return {{"md", ColumnType::String, "名单", 1600, 255, true, {}, false, /*givesWay=*/true},
          {"xh", ColumnType::Long, "序号", 150, 0, true, {}, /*fitsNumbers=*/true},
          {"jg", ColumnType::String, "结果", 183, 4, true, {"相同", "不同"}}};
}

struct ListGrid {
  QWidget window;
  DataWindow* dw;
  ListGrid() : dw(new DataWindow(&window)) {
    dw->setDataObject("list", listColumns());
    dw->setGeometry(0, 0, 300, 200);
    window.resize(320, 220);
    window.show();
    column_fit::settle();
  }
  QTableView* view() const { return dw->view(); }
  int width(const QString& name) const { return view()->columnWidth(dw->columnNumber(name) - 1); }
  // `rows` rows numbered on from `first`.
  void fill(qsizetype rows, qint64 first = 1) {
    ASSERT_NO_FATAL_FAILURE(column_fit::fillGrid(dw, {"rows", rows, first}, QStringLiteral("xh")));
  }
};

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// Each way a column's width changes, then a fill that brings the vertical scroll bar and a
// grid made narrower: what the user set stays, what the program set fits the room again.
TEST(DataWindowFit, WidthsTheUserSetsStayAndOnlyThose) {
  struct Case {
    const char* name;
    std::function<void(ListGrid&)> change;
    bool users;
  };
  auto edge = [](ListGrid& g) {
    QHeaderView* h = g.view()->horizontalHeader();
    return QPoint(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
  };
  const std::vector<Case> cases = {
      {"dragged wider", [](ListGrid& g) { column_fit::dragEdge(g.dw, "md", 30); }, true},
      {"dragged narrower", [](ListGrid& g) { column_fit::dragEdge(g.dw, "md", -40); }, true},
      {"edge double-clicked",
       [&](ListGrid& g) {
         // Fits the names, shorter than the column, to their texts.
         QWidget* surface = g.view()->horizontalHeader()->viewport();
         const QPoint at = edge(g);
         send(surface, QEvent::MouseButtonPress, at, Qt::LeftButton);
         send(surface, QEvent::MouseButtonRelease, at, Qt::NoButton);
         send(surface, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
         send(surface, QEvent::MouseButtonRelease, at, Qt::NoButton);
         column_fit::settle();
       },
       true},
      {"resized by the program",
       [](ListGrid& g) {
         g.view()->horizontalHeader()->resizeSection(0, g.width("md") + 30);
         column_fit::settle();
       },
       false},
  };
  for (const Case& c : cases) {
    ListGrid g;
    g.fill(3);
    const int fitted = g.width("md");
    c.change(g);
    const int set = g.width("md");
    ASSERT_NE(set, fitted) << c.name;
    g.fill(300);
    ASSERT_TRUE(g.view()->verticalScrollBar()->isVisible()) << c.name;
    EXPECT_EQ(g.width("md") == set, c.users) << c.name << " after the fill: " << g.width("md") << " px";
    g.dw->resize(260, 200);
    column_fit::settle();
    EXPECT_EQ(g.width("md") == set, c.users) << c.name << " narrower: " << g.width("md") << " px";
    // The user's width only makes the numbers and results leave the view when it has to.
    const int others = g.width("xh") + g.width("jg");
    column_fit::expectLastColumn(g.dw, c.users && set + others > g.view()->viewport()->width(), c.name);
  }
}

// A number column the user widened or narrowed grows with numbers that would not show
// whole in it, and comes back to the user's width, never below, when they go; a drag
// below the numbers it holds comes back to them as the user lets go.
TEST(DataWindowFit, NumbersWidenTheUsersWidthForAsLongAsTheyNeed) {
  struct Case {
    qint64 first;  // the numbers the column holds as the user drags it
    int dx;
    bool stays;
  };
  for (const Case& c : {Case{1, 20, true}, Case{1, -2, true}, Case{9999997, -20, false}}) {
    ListGrid g;
    g.fill(3, c.first);
    const int fitted = g.width("xh");
    const int dragged = column_fit::dragEdge(g.dw, "xh", c.dx);
    const std::string at = "序号 at " + std::to_string(c.first) + " dragged " + std::to_string(c.dx) + " px";
    // The header lets no drag narrow a column below its least width, which follows the font
    // (its widest glyph): with a CJK font that may be the fitted width itself.
    const int least = g.view()->horizontalHeader()->minimumSectionSize();
    const int kept = c.stays ? std::max(dragged, least) : fitted;
    EXPECT_EQ(g.width("xh"), kept) << at;
    if (!c.stays) column_fit::expectWhole(g.dw, "xh", {QString::number(c.first + 2)}, false, at);
    g.fill(3, 999999999999997);
    EXPECT_GT(g.width("xh"), kept) << at;
    column_fit::expectWhole(g.dw, "xh", {"999999999999999"}, false, at);
    g.fill(3, c.first);
    EXPECT_EQ(g.width("xh"), kept) << at << ", its numbers again";
    column_fit::expectLastColumn(g.dw, false, at);
  }
}

// The widths the grid fits while the user's button is held are its own: a text that gave
// way then takes its room back when the room comes back, as if the grid had not changed.
TEST(DataWindowFit, WidthsFittedDuringTheDragAreNoUsers) {
  std::vector<ColumnDef> columns = listColumns();
  columns.insert(columns.begin() + 1, {"zs", ColumnType::String, "住所", 1100, 255, true, {}, false, true});
  std::vector<int> widths[2];
  for (int resized : {0, 1}) {
    QWidget window;
    auto* dw = new DataWindow(&window);
    dw->setDataObject("list", columns);
    dw->setGeometry(0, 0, 300, 200);
    window.show();
    column_fit::settle();
    column_fit::dragEdge(dw, "md", 10, [&] {
      if (!resized) return;
      dw->resize(200, 200);
      column_fit::settle();
      dw->resize(300, 200);
      column_fit::settle();
    });
    for (int i = 0; i < dw->columnCount(); ++i) widths[resized].push_back(dw->view()->columnWidth(i));
  }
  EXPECT_EQ(widths[1], widths[0]);
}

// The zoom scales the user's width as it scales the others, and gives it back as it was.
TEST(DataWindowFit, TheZoomScalesTheUsersWidth) {
  ListGrid g;
  g.dw->resize(600, 200);
  const int dragged = column_fit::dragEdge(g.dw, "md", -60);
  g.dw->setZoom(150);
  column_fit::settle();
  EXPECT_EQ(g.width("md"), (dragged * 3 + 1) / 2);
  g.dw->setZoom(100);
  column_fit::settle();
  EXPECT_EQ(g.width("md"), dragged);
}
