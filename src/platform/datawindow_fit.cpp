// The widths of a grid's columns: each as its layout says at the zoom, widened for the
// values and numbers it must show whole, or as the user dragged it; and the text columns
// that give way narrowed so that the columns after them end inside the visible width.

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/datawindow.h"
#include "platform/datawindow_view.h"
#include "platform/layout.h"

namespace platform {

namespace {

int wholeTextWidth(const QFontMetricsF& metrics, const QString& text) {
  // A glyph's advance is a fraction of a pixel at most sizes ("15000" takes 33.36 px at
  // 9 points): the text is drawn at its fractional width and elided beyond it.
  return int(std::ceil(metrics.horizontalAdvance(text)));
}

// The widths of columns that want `wanted` in a room `room` wide: when they are more, the
// columns that give way narrow in proportion to their widths, none below `narrowest`.
std::vector<int> widthsInRoom(const std::vector<int>& wanted, const std::vector<bool>& givesWay, int room,
                              int narrowest) {
  std::vector<int> px = wanted;
  qint64 total = 0, yielding = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    total += px[i];
    if (givesWay[i]) yielding += px[i];
  }
  const qint64 over = total - room;
  if (over <= 0 || yielding <= 0) return px;
  // Each gives in proportion to its width, rounded up, so that together they give enough.
  for (size_t i = 0; i < px.size(); ++i)
    if (givesWay[i]) px[i] = std::max(narrowest, int(px[i] - (over * px[i] + yielding - 1) / yielding));
  return px;
}

}  // namespace

int DataWindow::widestNumber(int column, const QFontMetricsF& metrics) const {
  const grid_detail::Column& cells = grid_.cells()[size_t(column - 1)];
  const std::vector<qsizetype>& rows = grid_.shownStorageRows();
  if (cells.type == ColumnType::Long) {
    // Digits are alike in width: the widest number is the largest or, with its sign, the
    // smallest.
    std::optional<qint64> lo, hi;
    for (qsizetype id : rows) {
      if (cells.null[size_t(id)]) continue;
      const qint64 v = cells.lng[size_t(id)];
      if (!lo || v < *lo) lo = v;
      if (!hi || v > *hi) hi = v;
    }
    if (!lo) return 0;
    return std::max(wholeTextWidth(metrics, QString::number(*lo)), wholeTextWidth(metrics, QString::number(*hi)));
  }
  int widest = 0;
  for (qsizetype id : rows)
    if (!cells.null[size_t(id)]) widest = std::max(widest, wholeTextWidth(metrics, cells.textAt(id)));
  return widest;
}

void DataWindow::fitColumns(bool all) {
  const int n = columnCount();
  const QFontMetricsF metrics(view_->font());
  // What a cell needs beside its text: the delegate's margin on either side and the grid line.
  const int margins = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) +
                      (view_->showGrid() ? 1 : 0);
  userWidths_.resize(size_t(n));
  std::vector<int> wanted(size_t(n), 0);
  std::vector<bool> givesWay(size_t(n), false);
  for (int i = 0; i < n; ++i) {
    const ColumnDef& def = columnDef(i + 1);
    const UserWidth& mine = userWidths_[size_t(i)];
    int w = 0;
    if (mine.px > 0) {
      // The user's width, which the numbers may widen but nothing narrows, nor gives way.
      w = std::max(4, int(std::lround(double(mine.px) * zoom_ / mine.zoom)));
      if (def.fitsNumbers) w = std::max(w, widestNumber(i + 1, metrics) + margins);
    } else {
      w = std::max(4, unitsToPxX(def.width) * zoom_ / 100);
      for (const QString& value : def.fits) w = std::max(w, wholeTextWidth(metrics, value) + margins);
      if (def.fitsNumbers)
        w = std::max(widestNumber(i + 1, metrics) + margins, view_->horizontalHeader()->sectionSizeHint(i));
      givesWay[size_t(i)] = def.givesWay;
    }
    wanted[size_t(i)] = w;
  }
  // The width the viewport has as it stands, left of the vertical scroll bar where that
  // shows: the view tells when it changes, and the columns fit again.
  std::vector<int> px = widthsInRoom(wanted, givesWay, view_->viewport()->width(), 4);
  if (all || fitted_.size() != px.size()) fitted_.assign(px.size(), -1);
  fitting_ = true;
  for (int i = 0; i < n; ++i)
    if (px[size_t(i)] != fitted_[size_t(i)]) view_->setColumnWidth(i, px[size_t(i)]);
  fitting_ = false;
  fitted_ = std::move(px);
}

void DataWindow::fitDue() {
  if (fitPending_) return;
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    if (redraw_) fitColumns(false);  // else SetRedraw(true) brings it up to date
  });
}

void DataWindow::viewportWidthChanged() {
  if (redraw_) fitColumns(false);  // else SetRedraw(true) brings it up to date
}

void DataWindow::sectionResized(int column0, int width) {
  if (fitting_ || !static_cast<GridHeader*>(view_->horizontalHeader())->held()) return;
  if (column0 < 0 || size_t(column0) >= userWidths_.size()) return;
  userWidths_[size_t(column0)] = {width, zoom_};
  // The next fit sets what differs from the width the column has now.
  if (size_t(column0) < fitted_.size()) fitted_[size_t(column0)] = width;
  userResized_ = true;
}

void DataWindow::headerReleased() {
  if (!userResized_) return;
  userResized_ = false;
  if (redraw_) fitColumns(false);  // else SetRedraw(true) brings it up to date
}

}  // namespace platform
