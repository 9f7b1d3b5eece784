/*
 * Turns one click on a grid into a header sort, a row selection or nothing, depending on the mode
 * and the keys held. The sort direction and the anchor row for Shift live with the caller and are
 * updated through references, so they carry over from click to click.
 */
#include "common/f_dw_sort_select.h"

#include "platform/datawindow.h"

namespace common {

namespace {

// The column whose header object is `dwo`, or "" when it is no header.
QString headerColumn(const QString& dwo) {
  // Needs at least one character before the suffix: "al_t" gives "al", "_t" alone gives nothing.
  if (dwo.size() < 3 || !dwo.right(2).toLower().endsWith(QLatin1String("_t"))) return QString();
  return dwo.left(dwo.size() - 2);
}

void headerSort(platform::DataWindow& dw, bool& ib_flag, const QString& column) {
  const QString spec = column + (ib_flag ? QStringLiteral(" A") : QStringLiteral(" D"));
  // One flag serves all columns, so a click on another header also reverses the direction.
  ib_flag = !ib_flag;
  if (dw.SetSort(spec) == 1) dw.Sort();
}

}  // namespace

void f_dw_sort_select(platform::DataWindow& dw, bool& ib_flag, qsizetype& i_lng_lastrow,
                      qsizetype row, const QString& dwo, Qt::KeyboardModifiers mods,
                      SortSelectMode mode) {
  const bool ctrl = mods & Qt::ControlModifier;
  const bool shift = mods & Qt::ShiftModifier;
  const QString column = headerColumn(dwo);

  if (mode == SortSelectMode::SortOnly) {
    if (!column.isEmpty()) headerSort(dw, ib_flag, column);
    return;
  }
  if (!ctrl && !shift) {
    if (!column.isEmpty()) headerSort(dw, ib_flag, column);
    else if (mode == SortSelectMode::SortAndKeyMarks) return;
  }
  // A sort does not return above, so a header click reporting row 0 ends here with the selection
  // kept.
  if (row <= 0) return;

  // Shift wins when Ctrl is held too. The anchor does not move, so a further Shift click spans
  // from the same row.
  if (shift) {
    if (i_lng_lastrow == 0) {
      dw.SelectRow(row, true);
      i_lng_lastrow = row;
      return;
    }
    dw.SelectRow(0, false);
    // The range runs either way: anchor 5 and row 2 select 5, 4, 3, 2.
    const qsizetype step = row >= i_lng_lastrow ? 1 : -1;
    for (qsizetype j = i_lng_lastrow;; j += step) {
      dw.SelectRow(j, true);  // rows beyond the last one select nothing
      if (j == row) break;
    }
    return;
  }
  i_lng_lastrow = row;
  if (ctrl) {
    dw.SelectRow(row, !dw.IsSelected(row));
  } else {
    dw.SelectRow(0, false);
    dw.SelectRow(row, true);
  }
}

QMetaObject::Connection attachSortSelect(platform::DataWindow* dw, bool* ib_flag,
                                         qsizetype* i_lng_lastrow, SortSelectMode mode) {
  return QObject::connect(dw, &platform::DataWindow::clicked, dw,
                          [dw, ib_flag, i_lng_lastrow, mode](qsizetype row, const QString& dwo,
                                                             Qt::KeyboardModifiers mods) {
                            // Without a caller's anchor each click starts from 0, so Shift just
                            // adds the clicked row. Pointers that are passed must outlive the
                            // connection.
                            qsizetype unused = 0;
                            f_dw_sort_select(*dw, *ib_flag,
                                             i_lng_lastrow ? *i_lng_lastrow : unused, row, dwo,
                                             mods, mode);
                          });
}

}  // namespace common
