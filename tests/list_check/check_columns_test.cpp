// Columns whose values come from a fixed set (the check results) or are row numbers show
// their longest value whole in the grid's font, at every zoom the window scaling sets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <functional>

#include "harness.h"
#include "list_check/htt1_store.h"
#include "list_check/w_htmd.h"
#include "list_check/w_htmd1.h"
#include "platform/datawindow.h"
#include "platform/window.h"

namespace {

struct Column {
  const char* name;
  QStringList longest;
};

// The widest values a column shows: every result of the check, and a row number of a
// full workbook sheet.
const QStringList kRowNumbers{QStringLiteral("1048576")};

void expectWhole(platform::DataWindow* dw, const std::vector<Column>& columns) {
  QTableView* view = dw->view();
  const QFontMetrics metrics(view->font());
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  for (const Column& c : columns) {
    const int col = dw->columnNumber(QString::fromLatin1(c.name)) - 1;
    ASSERT_GE(col, 0) << c.name;
    for (const QString& value : c.longest)
      EXPECT_GE(view->columnWidth(col), metrics.horizontalAdvance(value) + margins)
          << dw->objectName().toStdString() << "." << c.name << " " << value.toStdString() << " zoom "
          << dw->zoom();
  }
}

template <class W>
void checkWindow(const std::function<std::vector<platform::DataWindow*>(W*)>& grids, const QStringList& results) {
  QPointer<W> w = platform::open<W>();
  for (int zoom : {100, 75, 150}) {
    for (platform::DataWindow* dw : grids(w)) {
      dw->setZoom(zoom);
      const bool list = dw->columnNumber(QStringLiteral("jg")) > 0;
      if (list)
        expectWhole(dw, {{"jg", results}, {"xh", kRowNumbers}});
      else
        expectWhole(dw, {{"dxh", kRowNumbers}});
    }
  }
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(CheckColumns, ResultsAndRowNumbersShowWhole) {
  checkWindow<list_check::w_htmd>([](list_check::w_htmd* w) { return std::vector{w->dw_1, w->dw_2, w->dw_3, w->dw_4}; },
                                  {QStringLiteral("相同"), QStringLiteral("不同")});
  checkWindow<list_check::w_htmd1>(
      [](list_check::w_htmd1* w) { return std::vector{w->dw_1, w->dw_2, w->dw_3, w->dw_4}; },
      {QStringLiteral("全相同"), QStringLiteral("前列同"), QStringLiteral("全不同")});
}

TEST(CheckColumns, SavedResultsShowWhole) {
  platform::DataWindow dw;
  list_check::setupHtmdcx(dw);
  for (int zoom : {100, 75, 150}) {
    dw.setZoom(zoom);
    expectWhole(&dw, {{"jg", {QStringLiteral("相同"), QStringLiteral("不同")}}, {"xh", kRowNumbers}});
  }
}
