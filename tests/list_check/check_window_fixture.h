#pragma once
// A check window opened as the menu opens it and closed again after each test, with its
// lists read back as text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/window.h"

namespace list_check_test {

template <class W>
class CheckWindow : public ::testing::Test {
 protected:
  void SetUp() override { w = platform::open<W>(); }
  void TearDown() override {
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Shown rows of a grid, each "md[|zs]|xh|jg" ("<null>" for an empty cell), one a line.
  static QString rows(const platform::DataWindow& dw) { return rowList(dw).join(u'\n'); }
  static QStringList rowList(const platform::DataWindow& dw) {
    QStringList out;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r) {
      QStringList cells;
      for (int c = 1; c <= dw.columnCount(); ++c)
        cells << dw.GetItemString(r, c).value_or(QStringLiteral("<null>"));
      out << cells.join(u'|');
    }
    return out;
  }
  // A file under the test's home folder, and the open dialog's answer that picks it.
  static QString pickFile(const QString& name, const QByteArray& bytes) {
    const QString path = harness::home() + QStringLiteral("/lists/") + name;
    harness::writeFile(path, bytes);
    harness::dialogs().answerOpen(path);
    return path;
  }
  static QString boxes() { return harness::dialogs().boxes().join(u';'); }

  QPointer<W> w;
};

}  // namespace list_check_test
