#pragma once
// Whether a grid's sequence numbers and results show whole, and in view, as a user sees
// them on a screen that scales the window: the grid filled with few rows (no vertical
// scroll bar) and with many (the bar shows), with five- and seven-digit numbers, each
// fill after the one before as a user's fills follow each other.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "platform/datawindow.h"
#include "platform/resize.h"

namespace column_fit {

inline const int kZooms[] = {75, 100, 150};

// Lets the grid and its scroll bars settle as the event loop does after a script: the
// view lays out its rows and shows or hides its bars in steps posted one after another.
inline void settle() {
  for (int i = 0; i < 8; ++i) QApplication::processEvents();
}

// Scales `window`, laid out for a screen `designWidth` wide, as it opens on the screen
// whose ratio to the design is `zoom` percent (100: the 1366x768 screen, nothing scales).
inline void scaleTo(QWidget* window, int designWidth, int zoom) {
  window->show();
  // Rounded up, so that the width's ratio is not the smaller by a truncated pixel.
  platform::f_resize(window, designWidth, true,
                     QSize((designWidth * zoom + 99) / 100, platform::kDesignHeight * zoom / 100));
  settle();
  ASSERT_EQ(window->findChildren<platform::DataWindow*>().front()->zoom(), zoom);
}

struct Fill {
  const char* name;
  qsizetype rows;
  qint64 first;  // the first row's number; the others count on from it
};

// Few rows and many, five digits and seven: the bar comes and goes, the numbers widen and
// narrow again. Ten thousand rows numbered from 1 reach five digits; seven digits come from
// the first number, on rows enough for the bar.
inline const Fill kFills[] = {{"few, 5 digits", 3, 99997},
                              {"many, 5 digits", 10000, 1},
                              {"few, 7 digits", 3, 9999997},
                              {"many, 7 digits", 300, 1000000},
                              {"few, 5 digits again", 3, 99997}};

// Fills `dw` with `fill.rows` rows, column `numbered` holding the numbers, a column with a
// fixed set of values each of them in turn, any other number column the row, a date
// column nothing, a text column a short text.
inline void fillGrid(platform::DataWindow* dw, const Fill& fill, const QString& numbered) {
  const int xh = dw->columnNumber(numbered);
  QString text;
  for (qsizetype r = 0; r < fill.rows; ++r) {
    QStringList fields;
    for (int c = 1; c <= dw->columnCount(); ++c) {
      const platform::ColumnDef& def = dw->columnDef(c);
      if (c == xh)
        fields << QString::number(fill.first + r);
      else if (!def.fits.isEmpty())
        fields << def.fits[int(r % def.fits.size())];
      else if (def.type == platform::ColumnType::Long)
        fields << QString::number(r + 1);
      else if (def.type == platform::ColumnType::DateTime)
        fields << QString();  // a date each would only slow the fill
      else
        fields << QStringLiteral("名单%1").arg(r + 1);
    }
    text += fields.join(u'\t') + u'\n';
  }
  ASSERT_EQ(dw->ImportString(text, 1, true), fill.rows) << dw->lastImportError().describe().toStdString();
  settle();
}

// Column `name` shows each of `texts` whole (the delegate, which leaves a margin on either
// side of a cell's text, would not elide it) and, `inView`, lies wholly inside the grid's
// visible width, left of the vertical scroll bar, without scrolling; its header reads whole.
inline void expectWhole(const platform::DataWindow* dw, const QString& name, const QStringList& texts,
                        bool inView, const std::string& where) {
  QTableView* view = dw->view();
  const int col = dw->columnNumber(name) - 1;
  ASSERT_GE(col, 0) << where << " " << name.toStdString();
  const std::string at = where + " " + name.toStdString();
  // The cell as the view lays it out: the column less its grid line.
  const QRect cell = view->visualRect(view->model()->index(0, col));
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QFontMetrics metrics(view->font());
  for (const QString& text : texts)
    EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, cell.width() - 2 * margin).toStdString(),
              text.toStdString())
        << at << ": column " << view->columnWidth(col) << " px";
  if (inView) {
    EXPECT_GE(cell.left(), 0) << at << " out of view";
    EXPECT_LE(cell.right(), view->viewport()->width() - 1)
        << at << " out of view, viewport " << view->viewport()->width() << " px";
  }
  const QHeaderView* header = view->horizontalHeader();
  const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  EXPECT_GE(header->sectionSize(col),
            header->fontMetrics().horizontalAdvance(dw->columnDef(col + 1).header) + 2 * headerMargin)
      << at << " header";
}

// A column to check: its name, and whether it must show without scrolling.
struct Column {
  QString name;
  bool inView;
};

// The checks of one grid after each fill: the number column `numbered` shows its last
// row's number whole; every other column of `columns` its fixed values. The number column
// follows its numbers: wider for more digits, as before for as many.
inline void checkGrid(platform::DataWindow* dw, const QString& numbered, const std::vector<Column>& columns,
                      const std::string& where) {
  std::vector<int> widths;
  for (const Fill& fill : kFills) {
    fillGrid(dw, fill, numbered);
    const std::string at = where + " " + dw->objectName().toStdString() + ", " + fill.name;
    // Few rows need no vertical bar, many do: both cases are what they claim to be.
    EXPECT_EQ(dw->view()->verticalScrollBar()->isVisible(), fill.rows > 100) << at << " vertical bar";
    for (const Column& c : columns) {
      const QStringList texts = c.name == numbered ? QStringList{QString::number(fill.first + fill.rows - 1)}
                                                   : dw->columnDef(dw->columnNumber(c.name)).fits;
      ASSERT_FALSE(texts.isEmpty()) << at << " " << c.name.toStdString();
      expectWhole(dw, c.name, texts, c.inView, at);
    }
    widths.push_back(dw->view()->columnWidth(dw->columnNumber(numbered) - 1));
  }
  const std::string at = where + " " + dw->objectName().toStdString() + " " + numbered.toStdString();
  EXPECT_GT(widths[2], widths[0]) << at << " is no wider for seven digits than for five";
  EXPECT_EQ(widths[4], widths[0]) << at << " does not narrow again";
}

// A drag of column `name`'s right edge on the grid's header by `dx` pixels, as a user's
// mouse makes it: the left button pressed on the edge, moved with the button held while
// the event loop runs, and released, `whileHeld` done just before. Gives the width the
// column was dragged to.
inline int dragEdge(platform::DataWindow* dw, const QString& name, int dx,
                    const std::function<void()>& whileHeld = {}) {
  QHeaderView* header = dw->view()->horizontalHeader();
  QWidget* surface = header->viewport();
  const int col = dw->columnNumber(name) - 1;
  const int edge = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
  const int wanted = header->sectionSize(col) + dx;
  const int y = header->height() / 2;
  auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(x, y), surface->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
  };
  send(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 2; ++step) {
    send(QEvent::MouseMove, edge + dx * step / 2, Qt::NoButton, Qt::LeftButton);
    settle();
  }
  if (whileHeld) whileHeld();
  send(QEvent::MouseButtonRelease, edge + dx, Qt::LeftButton, Qt::NoButton);
  settle();
  return wanted;
}

// The last column of `dw` lies inside its visible width, left of the vertical scroll bar,
// and no horizontal bar shows; or, where the user's `exceeds` the view, the bar shows.
inline void expectLastColumn(const platform::DataWindow* dw, bool exceeds, const std::string& where) {
  QTableView* view = dw->view();
  const QString last = dw->columnDef(dw->columnCount()).name;
  const int right = view->columnViewportPosition(dw->columnCount() - 1) + view->columnWidth(dw->columnCount() - 1);
  const std::string at = where + " " + last.toStdString();
  if (exceeds) {
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible()) << at << ": no horizontal bar";
    return;
  }
  EXPECT_LE(right, view->viewport()->width()) << at << " out of view, viewport " << view->viewport()->width()
                                              << " px";
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << at << ": a horizontal bar";
}

}  // namespace column_fit
