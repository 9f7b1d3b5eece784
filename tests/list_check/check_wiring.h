#pragma once
// What the wiring tests of both check windows do to a window and read from it.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <functional>

#include "platform/datawindow.h"
#include "platform/window.h"
#include "wiring.h"

namespace list_check_test {

template <class W>
std::function<void(W&)> click(const char* control) {
  return [control](W& w) {
    EXPECT_TRUE(harness::userClick(platform::control(&w, QString::fromLatin1(control)))) << "no button";
  };
}

inline void rowIn(platform::DataWindow* dw, const char* md, const char* jg) {
  const qsizetype r = dw->InsertRow(0);
  dw->SetItem(r, "md", QString::fromUtf8(md));
  dw->SetItem(r, "xh", qint64(r));
  dw->SetItem(r, "jg", QString::fromUtf8(jg));
}

template <class W>
QString rowCounts(W& w) {
  return QString::number(w.dw_1->RowCount()) + u'|' + QString::number(w.dw_2->RowCount());
}

template <class W>
QString firstNames(W& w) {
  return w.dw_1->GetItemString(1, "md").value_or("-") + u'|' + w.dw_2->GetItemString(1, "md").value_or("-");
}

// A click on the middle of a column's header in a grid.
template <class W>
std::function<void(W&)> header(platform::DataWindow* W::*grid, const char* column) {
  return [grid, column](W& w) {
    platform::DataWindow* dw = w.*grid;
    QHeaderView* h = dw->findChild<QTableView*>()->horizontalHeader();
    const int col = dw->columnNumber(QString::fromLatin1(column)) - 1;
    harness::mouseClick(h->viewport(), QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2,
                                              h->height() / 2));
  };
}

// Picks an item of the result filter as the user does.
template <class W>
std::function<void(W&)> pickResult(int item) {
  return [item](W& w) {
    w.ddlb_1->setCurrentIndex(item);
    emit w.ddlb_1->activated(item);
  };
}

}  // namespace list_check_test
