// The sequence numbers ("序号") and the check results ("结果") of the list check's grids
// show whole at every zoom the window's scaling gives, with few rows and with many, and
// the lists' and the duplicate lists' columns show without scrolling, left of the vertical
// scroll bar when it shows. The saved results' numbers show whole as well. A width the
// user drags stays, and the texts give way to it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>

#include "column_fit_checks.h"
#include "common/list_routines.h"
#include "harness.h"
#include "list_check/w_htmd.h"
#include "list_check/w_htmd1.h"
#include "list_check/w_htmtww.h"
#include "platform/datawindow.h"

namespace {

using column_fit::Column;

struct GridCase {
  const char* grid;
  QString numbered;
  std::vector<Column> columns;
};

// A check window's two lists (numbers and results in view) and two duplicate lists
// (numbers in view).
const std::vector<GridCase> kCheckGrids = {
    {"dw_1", "xh", {{"xh", true}, {"jg", true}}},
    {"dw_2", "xh", {{"xh", true}, {"jg", true}}},
    {"dw_3", "dxh", {{"dxh", true}}},
    {"dw_4", "dxh", {{"dxh", true}}},
};

template <class W>
void checkWindow(const char* name, const std::vector<GridCase>& grids) {
  for (int zoom : column_fit::kZooms) {
    W w;
    ASSERT_NO_FATAL_FAILURE(column_fit::scaleTo(&w, 1280, zoom));
    const std::string where = std::string(name) + " zoom " + std::to_string(zoom);
    for (const GridCase& g : grids) {
      auto* dw = w.template findChild<platform::DataWindow*>(QLatin1String(g.grid));
      ASSERT_NE(dw, nullptr) << where << " " << g.grid;
      column_fit::checkGrid(dw, g.numbered, g.columns, where);
    }
  }
}

}  // namespace

TEST(CheckColumns, NameCheckNumbersAndResultsShowWholeInView) {
  checkWindow<list_check::w_htmd>("名单核对", kCheckGrids);
}

TEST(CheckColumns, PairCheckNumbersAndResultsShowWholeInView) {
  checkWindow<list_check::w_htmd1>("二二核对", kCheckGrids);
}

// The saved results start with their numbers; their results show whole where they lie.
TEST(CheckColumns, SavedResultsShowWhole) {
  checkWindow<list_check::w_htmtww>("saved results", {{"dw_1", "xh", {{"xh", true}, {"jg", false}}}});
}

namespace {

// A column the user drags `dx` pixels wider (narrower when negative) on one grid; where
// `exceeds`, the user's width leaves the other columns too little room even with the
// texts at their narrowest, and the grid scrolls.
struct DragCase {
  const char* grid;
  QString column;
  int dx;
  bool exceeds;
};

// On a grid holding a few rows, a drag; then a fill that brings the vertical scroll bar,
// "清空" (the duplicate lists, which have no button of their own, are emptied as it
// empties a list) and an import of the same list. After each, the dragged column is as
// wide as the user left it, the numbers show whole and the last column shows without
// scrolling unless the user's width exceeds the view. The grid holds a few rows as the
// user drags: where the drag brings the horizontal bar, that takes the rows' height, the
// vertical bar follows and the columns fit the narrower viewport as the user lets go.
template <class W>
void checkDrags(const char* name, bool twoKeys, const std::vector<DragCase>& cases) {
  QString names;
  for (int r = 1; r <= 300; ++r)
    names += twoKeys ? QStringLiteral("名单%1\t住所%1\n").arg(r) : QStringLiteral("名单%1\n").arg(r);
  const QString file = harness::home() + QStringLiteral("/lists/names.txt");
  harness::writeFile(file, names.toUtf8());
  for (int zoom : column_fit::kZooms) {
    for (const DragCase& c : cases) {
      W w;
      ASSERT_NO_FATAL_FAILURE(column_fit::scaleTo(&w, 1280, zoom));
      auto* dw = w.template findChild<platform::DataWindow*>(QLatin1String(c.grid));
      ASSERT_NE(dw, nullptr) << c.grid;
      const std::string where = std::string(name) + " zoom " + std::to_string(zoom) + " " + c.grid + " " +
                                c.column.toStdString() + " " + std::to_string(c.dx) + " px, ";
      const bool list = dw == w.dw_1 || dw == w.dw_2;
      const QString numbered = list ? QStringLiteral("xh") : QStringLiteral("dxh");
      (dw == w.dw_2 ? w.rb_2 : w.rb_1)->click();
      ASSERT_NO_FATAL_FAILURE(column_fit::fillGrid(dw, {"few", 3, 1}, numbered));
      const int dragged = column_fit::dragEdge(dw, c.column, c.dx);
      const int col = dw->columnNumber(c.column) - 1;
      auto import = [&] {
        if (!list) return column_fit::fillGrid(dw, {"many", 300, 1}, numbered);
        harness::dialogs().answerOpen(file);
        w.cb_1->click();
        column_fit::settle();
      };
      auto clear = [&] {
        if (list)
          w.cb_2->click();
        else
          common::f_clear_grid(*dw);
        column_fit::settle();
      };
      const std::vector<std::pair<const char*, std::function<void()>>> steps = {
          {"dragged", [] {}}, {"filled", import}, {"emptied", clear}, {"imported again", import}};
      for (const auto& [step, act] : steps) {
        ASSERT_NO_FATAL_FAILURE(act());
        const std::string at = where + step;
        const qsizetype rows = dw->RowCount();
        // A few rows may need the vertical bar once a horizontal one takes its height.
        if (rows > 100 || !c.exceeds) {
          EXPECT_EQ(dw->view()->verticalScrollBar()->isVisible(), rows > 100) << at << " vertical bar";
        }
        EXPECT_EQ(dw->view()->columnWidth(col), dragged) << at << " dragged width";
        if (rows > 0) column_fit::expectWhole(dw, numbered, {QString::number(rows)}, false, at);
        column_fit::expectLastColumn(dw, c.exceeds, at);
      }
    }
  }
}

}  // namespace

// The names are the only texts of this window's grids that give way: widened much they
// leave the rest too little room, narrowed they stay narrow, and the numbers and results
// the user widens take their room from them.
TEST(CheckColumns, NameCheckKeepsTheWidthsTheUserDrags) {
  checkDrags<list_check::w_htmd>("名单核对", false,
                                 {{"dw_1", "md", 40, true},
                                  {"dw_2", "md", -20, false},
                                  {"dw_2", "xh", 20, false},
                                  {"dw_1", "jg", 20, false},
                                  {"dw_3", "dmd", 40, true},
                                  {"dw_4", "dmd", -20, false},
                                  {"dw_3", "dxh", 20, false}});
}

// The addresses give way to the names the user widens, and the names to the addresses,
// until the user's name alone is wider than the view.
TEST(CheckColumns, PairCheckKeepsTheWidthsTheUserDrags) {
  checkDrags<list_check::w_htmd1>("二二核对", true,
                                  {{"dw_1", "md", 4, false},
                                   {"dw_2", "zs", 20, false},
                                   {"dw_2", "xh", 20, false},
                                   {"dw_1", "md", 1000, true},
                                   {"dw_3", "dmd", 4, false},
                                   {"dw_4", "dmd", 30, false},
                                   {"dw_4", "dxh", 20, false}});
}
