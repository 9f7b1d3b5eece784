// The sequence numbers ("序号") and the check results ("结果") of the list check's grids
// show whole at every zoom the window's scaling gives, with few rows and with many, and
// the lists' and the duplicate lists' columns show without scrolling, left of the vertical
// scroll bar when it shows. The saved results' numbers show whole as well.

#include <gtest/gtest.h>

#include <QApplication>

#include "column_fit_checks.h"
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
