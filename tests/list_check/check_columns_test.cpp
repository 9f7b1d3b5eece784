// Columns whose values come from a fixed set (the check results) or are row and sequence
// numbers show their values whole where the view lays out their cells, at every zoom. The
// duplicate grids are narrower than their columns: their numbers also show in view, at the
// grid's right edge, without scrolling. Windows are built at their design size, as they
// stand on a 1366x768 screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include "harness.h"
#include "list_check/htt1_store.h"
#include "list_check/w_htmd.h"
#include "list_check/w_htmd1.h"
#include "platform/datawindow.h"

namespace {

const int kZooms[] = {75, 100, 150};

// Lets the grid fit its columns to what a script just put in, as the event loop does.
void settle() { QApplication::processEvents(); }

std::string where(const platform::DataWindow* dw, qsizetype row, const char* column) {
  return dw->objectName().toStdString() + "." + column + " row " + std::to_string(row) + " zoom " +
         std::to_string(dw->zoom());
}

// The text of a cell where the view draws it: inside the cell, the delegate's margin off
// the edge it is aligned to. It must lie whole inside the cell and, `inView`, inside the
// visible width of the grid as it stands, without scrolling.
void expectShown(const platform::DataWindow* dw, qsizetype row, const char* column, bool inView) {
  QTableView* view = dw->view();
  const int col = dw->columnNumber(QString::fromLatin1(column)) - 1;
  ASSERT_GE(col, 0) << column;
  const QString text = dw->displayText(row, col + 1);
  ASSERT_FALSE(text.isEmpty()) << where(dw, row, column);
  const QModelIndex index = view->model()->index(int(row - 1), col);
  const QRect cell = view->visualRect(index);
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const int width = view->fontMetrics().horizontalAdvance(text);
  const bool right = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
  const int left = right ? cell.right() - margin - width + 1 : cell.left() + margin;
  const int end = left + width - 1;
  EXPECT_GE(left, cell.left() + margin) << where(dw, row, column) << " " << text.toStdString();
  EXPECT_LE(end, cell.right() - margin) << where(dw, row, column) << " " << text.toStdString();
  if (inView) {
    const QRect shown = view->viewport()->rect();
    EXPECT_GE(left, shown.left()) << where(dw, row, column) << " out of view";
    EXPECT_LE(end, shown.right()) << where(dw, row, column) << " out of view: " << end << " > "
                                  << shown.right();
  }
  // The header reads whole over its column.
  const QHeaderView* header = view->horizontalHeader();
  const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  EXPECT_GE(header->sectionSize(col),
            header->fontMetrics().horizontalAdvance(dw->columnDef(col + 1).header) + 2 * headerMargin)
      << where(dw, row, column) << " header";
}

// `rows` rows of tab-separated fields, the number column `numbered` (1-based) holding the
// row's number and the column `result`, if any, the results in turn.
void fill(platform::DataWindow* dw, qsizetype rows, int numbered, int result = 0,
          const QStringList& results = {}) {
  QString text;
  for (qsizetype r = 1; r <= rows; ++r) {
    QStringList fields;
    for (int c = 1; c <= dw->columnCount(); ++c) {
      if (c == numbered)
        fields << QString::number(r);
      else if (c == result)
        fields << results[int(r % results.size())];
      else
        fields << QStringLiteral("名单%1").arg(r);
    }
    text += fields.join(u'\t') + u'\n';
  }
  ASSERT_EQ(dw->ImportString(text, 1, true), rows) << dw->lastImportError().describe().toStdString();
  settle();
}

template <class W>
void checkLists(const QStringList& results) {
  W w;
  w.resize(1366, 768);
  w.show();
  for (platform::DataWindow* dw : {w.dw_1, w.dw_2}) {
    const int xh = dw->columnNumber(QStringLiteral("xh"));
    fill(dw, 12345, xh, dw->columnNumber(QStringLiteral("jg")), results);
    for (int zoom : kZooms) {
      dw->setZoom(zoom);
      settle();
      expectShown(dw, 12345, "xh", false);
      for (qsizetype r = 1; r <= results.size(); ++r) expectShown(dw, r, "jg", false);
    }
  }
}

// The numbers of both duplicate grids, with few rows and with many, then few again: in
// view at every zoom, and the column no wider than its widest number needs.
template <class W>
void checkDuplicates() {
  W w;
  w.resize(1366, 768);
  w.show();
  for (platform::DataWindow* dw : {w.dw_3, w.dw_4}) {
    const int dxh = dw->columnNumber(QStringLiteral("dxh"));
    for (int zoom : kZooms) {
      dw->setZoom(zoom);
      std::vector<int> widths;
      for (qsizetype rows : {3, 12345, 3}) {
        fill(dw, rows, dxh);
        expectShown(dw, rows, "dxh", true);
        expectShown(dw, 1, "dxh", true);
        widths.push_back(dw->view()->columnWidth(dxh - 1));
      }
      EXPECT_LT(widths[0], widths[1]) << dw->objectName().toStdString() << " zoom " << zoom;
      EXPECT_EQ(widths[2], widths[0]) << dw->objectName().toStdString() << " zoom " << zoom;
    }
  }
}

}  // namespace

TEST(CheckColumns, ResultsAndRowNumbersShowWhole) {
  checkLists<list_check::w_htmd>({QStringLiteral("相同"), QStringLiteral("不同")});
  checkLists<list_check::w_htmd1>(
      {QStringLiteral("全相同"), QStringLiteral("前列同"), QStringLiteral("全不同")});
}

TEST(CheckColumns, DuplicateNumbersShowInViewWithoutScrolling) {
  checkDuplicates<list_check::w_htmd>();
  checkDuplicates<list_check::w_htmd1>();
}

TEST(CheckColumns, SavedResultsShowWhole) {
  platform::DataWindow dw;
  dw.resize(800, 300);
  dw.show();
  list_check::setupHtmdcx(dw);
  // A full workbook sheet's last row number.
  ASSERT_EQ(dw.ImportString(QStringLiteral("1\t1048576\t1\t2026-01-02 03:04:05\tname\t相同\tx\n"
                                           "2\t7\t1\t2026-01-02 03:04:05\tname\t不同\tx\n")),
            2);
  settle();
  for (int zoom : kZooms) {
    dw.setZoom(zoom);
    settle();
    for (qsizetype r : {1, 2}) {
      expectShown(&dw, r, "xh", false);
      expectShown(&dw, r, "jg", false);
    }
  }
}
