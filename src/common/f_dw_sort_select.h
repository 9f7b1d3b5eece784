#pragma once
// The list windows' click handling of a grid: a click on a column's header sorts by that
// column, alternating descending and ascending with one flag per window; clicks on rows
// select them, Ctrl toggling one row and Shift selecting the range from an anchor row.

#include <QMetaObject>
#include <QString>
#include <Qt>

namespace platform {
class DataWindow;
}

namespace common {

enum class SortSelectMode {
  // Header sort without Ctrl or Shift; a plain click selects the clicked row alone,
  // Ctrl toggles it, Shift selects from the anchor.
  SortAndSelect,
  // As above, but a plain click on a row changes no selection and no anchor: rows are
  // marked with Ctrl and Shift only.
  SortAndKeyMarks,
  // Header sort only, whatever keys are held; rows are never selected.
  SortOnly,
};

// One click of the grid: `row` the clicked row (0 off the rows), `dwo` the object under
// the pointer ("<column>_t" on a header), `mods` the keys held. `ib_flag` false sorts the
// next header click descending, true ascending, and flips; `i_lng_lastrow` is the Shift
// anchor (0: none).
void f_dw_sort_select(platform::DataWindow& dw, bool& ib_flag, qsizetype& i_lng_lastrow,
                      qsizetype row, const QString& dwo, Qt::KeyboardModifiers mods,
                      SortSelectMode mode = SortSelectMode::SortAndSelect);

// Runs the above on every click of `dw`, with the window's own flag and anchor (which
// must outlive the grid). Several grids of one window may share one flag.
QMetaObject::Connection attachSortSelect(platform::DataWindow* dw, bool* ib_flag,
                                         qsizetype* i_lng_lastrow,
                                         SortSelectMode mode = SortSelectMode::SortAndSelect);

}  // namespace common
