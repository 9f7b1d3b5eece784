#pragma once
// The renaming window opened as the menu opens it, closed again after each test, with
// the grid's columns read as text ("<null>" for an empty cell).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include "file_rename/w_frn.h"
#include "harness.h"
#include "platform/datawindow.h"

class FrnWindow : public ::testing::Test {
 protected:
  void SetUp() override { w = platform::open<file_rename::w_frn>(); }
  void TearDown() override {
    if (w) {
      w->xhjs = true;
      w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QString cell(qsizetype row, const char* column) const {
    return w->dw_1->GetItemString(row, QLatin1String(column)).value_or(QStringLiteral("<null>"));
  }
  QStringList column(const char* name) const {
    QStringList out;
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r) out << cell(r, name);
    return out;
  }

  QPointer<file_rename::w_frn> w;
  QTemporaryDir tmp;
};
