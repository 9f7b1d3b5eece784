#pragma once
// The saved-results window opened as the menu opens it, over a temporary database that
// holds a few saved results; the grid's record numbers and sequence numbers read back.

#include <QApplication>
#include <QPointer>

#include "htt1_fixture.h"
#include "list_check/w_htmtww.h"
#include "platform/datawindow.h"

namespace list_check_test {

class HtmtwwWindow : public Htt1Db {
 protected:
  void SetUp() override {
    Htt1Db::SetUp();
    // xh names the row in the tests; bh is given so that a test can address it.
    sqlite(
        "insert into htt1 (bh, xh, bs, rq, md, jg, bz) values "
        "(1, 1, 0, '1989-01-01 00:00:00', '张三', '相同', '旧备注'),"
        "(2, 2, 5, '2023-02-28 00:00:00', '李四', '不同', null),"
        "(3, 3, 9, '2023-03-01 00:00:00', 'a_b%c', '相同', null),"
        "(4, 4, 10, '2024-01-01 00:00:00', '王五', '不同', null),"
        "(5, 5, 3, '1988-12-31 00:00:00', '赵六', '相同', null),"
        "(6, 6, 2, '2023-03-01 00:00:00', null, '相同', null),"
        "(7, 7, 2, '2023-03-01 00:00:00', 'x', null, null),"
        "(70000, 8, 0, '3000-01-01 00:00:00', '末日', '不同', null);");
    connect(autoCommit());
    w = platform::open<list_check::w_htmtww>();
  }
  void TearDown() override {
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Htt1Db::TearDown();
  }
  virtual bool autoCommit() const { return true; }

  // The listed rows' sequence numbers, in grid order.
  QString listed() const {
    QStringList out;
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r)
      out << w->dw_1->GetItemString(r, QStringLiteral("xh")).value_or(QStringLiteral("<null>"));
    return out.join(u' ');
  }
  QString storedXh() { return sqlite("select group_concat(xh, ' ') from (select xh from htt1 order by xh)"); }

  QPointer<list_check::w_htmtww> w;
};

}  // namespace list_check_test
