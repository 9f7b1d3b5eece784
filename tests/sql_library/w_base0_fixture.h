#pragma once
// The dictionary browser opened as the menu opens it, over the small dictionary of
// DictionaryDb; with the window's selection and statement read back as text.

#include <QApplication>
#include <QPointer>
#include <QTableView>

#include "dictionary_fixture.h"
#include "sql_library/w_base0.h"
#include "sql_library/w_ssql.h"

namespace dictionary_test {

class Base0Window : public DictionaryDb {
 protected:
  void SetUp() override {
    DictionaryDb::SetUp();
    fill();
    connect();
    w = platform::open<sql_library::w_base0>();
  }
  void TearDown() override {
    if (w) w->close();
    if (QWidget* s = platform::openWindow(sql_library::w_ssql::windowClassName())) s->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DictionaryDb::TearDown();
  }
  // Shown rows of a grid that are selected, by number.
  static QString selected(const platform::DataWindow& dw) {
    QStringList out;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r)
      if (dw.IsSelected(r)) out << QString::number(r);
    return out.join(u' ');
  }
  // The table list's row of `table` made current, as a click on it does.
  void focus(const char* table) {
    for (qsizetype r = 1; r <= w->dw_2->RowCount(); ++r)
      if (w->dw_2->GetItemString(r, "table_name") == QLatin1String(table)) {
        w->dw_2->SetRow(r);
        return;
      }
    ADD_FAILURE() << "not listed: " << table;
  }
  static QTableView* table(platform::DataWindow* dw) { return dw->findChild<QTableView*>(); }
  static QPoint rowPoint(platform::DataWindow* dw, int row0) {
    QTableView* t = table(dw);
    return QPoint(t->columnViewportPosition(0) + 5, t->rowViewportPosition(row0) + 3);
  }

  QPointer<sql_library::w_base0> w;
};

}  // namespace dictionary_test
