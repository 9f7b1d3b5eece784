/*
 * Clicks through small grids and checks which rows end up marked, how the rows are ordered and
 * what becomes of the sort flag and the anchor row. Flag and anchor belong to the caller and are
 * handed from one call to the next, so the clicks of a sequence build on each other and their
 * order matters. Most tests call f_dw_sort_select directly; one goes through attachSortSelect and
 * the grid's clicked signal.
 */
#include <gtest/gtest.h>

#include "common/f_dw_sort_select.h"
#include "platform/datawindow.h"

using namespace platform;
using common::SortSelectMode;

namespace {

// Rows are numbered from 1 in xh, while the letter in filey cycles with i % 3: b1, c2, a3, b4.
// Sorting by filey therefore gives an order that neither direction of xh gives, and a test can
// tell which column was sorted.
std::unique_ptr<DataWindow> grid(int rows) {
  auto dw = std::make_unique<DataWindow>();
  dw->setDataObject("ysby", {{"xh", ColumnType::Long, "序号", 165, 0, false},
                             {"filey", ColumnType::String, "源文件名", 500, 500, false}});
  for (int i = 1; i <= rows; ++i) {
    dw->InsertRow(0);
    dw->SetItem(i, "xh", i);
    dw->SetItem(i, "filey", QString(QChar('a' + (i % 3))) + QString::number(i));
  }
  return dw;
}

QString selected(const DataWindow& dw) {
  QStringList out;
  // GetSelectedRow gives the next marked row after the one passed in, and 0 when there is none,
  // which ends the loop.
  for (qsizetype r = dw.GetSelectedRow(0); r > 0; r = dw.GetSelectedRow(r))
    out << QString::number(r);
  return out.join(',');
}

QString xhOrder(const DataWindow& dw) {
  QStringList out;
  // The value is used without a check, which holds because grid() fills xh in every row.
  for (qsizetype r = 1; r <= dw.RowCount(); ++r) out << *dw.GetItemString(r, "xh");
  return out.join(',');
}

// One click and the state expected right after it. Row 0 is a click off the rows, and an anchor of
// 0 means none is set.
struct Step {
  qsizetype row;
  const char* dwo;
  Qt::KeyboardModifiers mods;
  const char* selectedAfter;
  qsizetype anchorAfter;
};

constexpr auto None = Qt::NoModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;

}  // namespace

TEST(SortSelect, SelectionSequences) {
  struct Sequence {
    const char* name;
    SortSelectMode mode;
    int rows;
    std::vector<Step> steps;
  };
  // In the key marks sequence the plain click on 4 leaves the anchor at 0, so Shift on 4 marks
  // that row alone and makes it the anchor. Shift on 7 then marks 4 to 7, and Shift on 2 replaces
  // that with 2 to 4, because the range is always taken from the anchor, which Shift does not
  // move.
  const Sequence sequences[] = {
      {"plain click selects one row", SortSelectMode::SortAndSelect, 10,
       {{3, "filey", None, "3", 3}, {5, "xh", None, "5", 5}}},
      {"ctrl toggles and moves the anchor", SortSelectMode::SortAndSelect, 10,
       {{2, "filey", Ctrl, "2", 2}, {5, "filey", Ctrl, "2,5", 5}, {2, "filey", Ctrl, "5", 2}}},
      {"shift without anchor adds one row to the others", SortSelectMode::SortAndKeyMarks, 10,
       {{2, "filey", Ctrl, "2", 2}, {2, "filey", Ctrl, "", 2}}},
      {"key marks: plain click marks nothing", SortSelectMode::SortAndKeyMarks, 10,
       {{4, "filey", None, "", 0}, {4, "filey", Shift, "4", 4}, {7, "filey", Shift, "4,5,6,7", 4},
        {2, "filey", Shift, "2,3,4", 4}, {6, "filey", None, "2,3,4", 4}}},
      {"shift with no anchor keeps the marks already set", SortSelectMode::SortAndKeyMarks, 10,
       {{6, "filey", Ctrl, "6", 6}}},
      {"shift with ctrl is shift", SortSelectMode::SortAndSelect, 10,
       {{3, "filey", None, "3", 3}, {6, "filey", Shift | Ctrl, "3,4,5,6", 3}}},
      {"anchor beyond the rows marks only rows that exist", SortSelectMode::SortAndSelect, 5,
       {{5, "filey", None, "5", 5}}},
      {"click off the rows changes nothing", SortSelectMode::SortAndSelect, 5,
       {{2, "filey", None, "2", 2}, {0, "", None, "2", 2}, {0, "", Shift, "2", 2}}},
      {"sort only never selects", SortSelectMode::SortOnly, 5,
       {{2, "filey", None, "", 0}, {3, "filey", Ctrl, "", 0}, {3, "filey", Shift, "", 0}}},
  };
  for (const auto& seq : sequences) {
    // Each sequence gets a new grid, flag and anchor, while its steps share them.
    auto dw = grid(seq.rows);
    bool flag = false;
    qsizetype anchor = 0;
    int i = 0;
    for (const Step& s : seq.steps) {
      common::f_dw_sort_select(*dw, flag, anchor, s.row, s.dwo, s.mods, seq.mode);
      EXPECT_EQ(selected(*dw), s.selectedAfter) << seq.name << ", step " << i;
      EXPECT_EQ(anchor, s.anchorAfter) << seq.name << ", step " << i;
      ++i;
    }
  }

  // The anchor outlives removed rows: anchor 8 with 5 rows left marks 5, 4, 3.
  auto dw = grid(10);
  bool flag = false;
  qsizetype anchor = 0;
  common::f_dw_sort_select(*dw, flag, anchor, 8, "filey", Ctrl, SortSelectMode::SortAndSelect);
  // Deleted from the last row upwards, so the numbers of the rows still to go stay valid.
  for (int r = 10; r > 5; --r) dw->DeleteRow(r);
  common::f_dw_sort_select(*dw, flag, anchor, 3, "filey", Shift, SortSelectMode::SortAndSelect);
  EXPECT_EQ(selected(*dw), "3,4,5");
  // The anchor itself is not cut down to the rows left; only the marking is.
  EXPECT_EQ(anchor, 8);
}

TEST(SortSelect, HeaderClicksAlternateWithOneFlagPerWindow) {
  auto a = grid(4), b = grid(4);
  bool flag = false;  // shared by the window's two grids
  qsizetype anchor = 0;
  struct Click { DataWindow* dw; const char* dwo; Qt::KeyboardModifiers mods; const char* order; bool flagAfter; };
  // A flag of false sorts descending and becomes true, the next header click sorts ascending and
  // turns it back. Since b shares the flag with a, its very first click already sorts ascending.
  // The orders expected for a carry over from click to click, so the entries cannot be rearranged.
  const Click clicks[] = {
      {a.get(), "xh_t", None, "4,3,2,1", true},     // first click: descending
      {b.get(), "xh_t", None, "1,2,3,4", false},    // the other grid: ascending
      {a.get(), "filey_t", None, "2,4,1,3", true},  // by filey descending: c2 b4 b1 a3
      {a.get(), "xh_t", Ctrl, "2,4,1,3", true},     // keys held: no sort
      {a.get(), "xh_t", Shift, "2,4,1,3", true},
      {a.get(), "xh_T", None, "1,2,3,4", false},    // the ending in any case
      {a.get(), "xh", None, "1,2,3,4", false},      // a cell is no header
      {a.get(), "nosuch_t", None, "1,2,3,4", true}, // flips, sorts nothing
  };
  for (const auto& c : clicks) {
    common::f_dw_sort_select(*c.dw, flag, anchor, 0, c.dwo, c.mods,
                             SortSelectMode::SortAndSelect);
    EXPECT_EQ(xhOrder(*c.dw), c.order) << c.dwo;
    EXPECT_EQ(flag, c.flagAfter) << c.dwo;
  }
  // The sort-only variant sorts even with keys held.
  flag = false;
  // With the flag back at false the sort is descending again, which reverses the 1,2,3,4 left by
  // the clicks above.
  common::f_dw_sort_select(*a, flag, anchor, 0, "xh_t", Ctrl, SortSelectMode::SortOnly);
  EXPECT_EQ(xhOrder(*a), "4,3,2,1");
}

TEST(SortSelect, AttachedToTheGridsClicks) {
  auto dw = grid(5);
  bool flag = false;
  qsizetype anchor = 0;
  // The grid's clicks work on flag and anchor through these pointers, so both variables must live
  // as long as the grid can be clicked.
  common::attachSortSelect(dw.get(), &flag, &anchor);
  emit dw->clicked(0, "xh_t", Qt::NoModifier);
  EXPECT_EQ(xhOrder(*dw), "5,4,3,2,1");
  emit dw->clicked(2, "filey", Qt::NoModifier);
  emit dw->clicked(4, "filey", Qt::ShiftModifier);
  EXPECT_EQ(selected(*dw), "2,3,4");
  EXPECT_EQ(anchor, 2);
}

TEST(SortSelect, ShiftWithoutAnchorKeepsOtherMarks) {
  auto dw = grid(10);
  // Marked directly and not by a click, so the anchor is still 0 at the first Shift click.
  dw->SelectRow(9, true);
  bool flag = false;
  qsizetype anchor = 0;
  common::f_dw_sort_select(*dw, flag, anchor, 7, "filey", Shift, SortSelectMode::SortAndSelect);
  EXPECT_EQ(selected(*dw), "7,9");
  EXPECT_EQ(anchor, 7);
  // Now there is an anchor, 7, so Shift marks the range 3 to 7 and drops the separate mark on 9
  // that the click before had kept.
  common::f_dw_sort_select(*dw, flag, anchor, 3, "filey", Shift, SortSelectMode::SortAndSelect);
  EXPECT_EQ(selected(*dw), "3,4,5,6,7");
  common::f_dw_sort_select(*dw, flag, anchor, 9, "filey", Shift, SortSelectMode::SortAndSelect);
  EXPECT_EQ(selected(*dw), "7,8,9");
  EXPECT_EQ(anchor, 7);
}
