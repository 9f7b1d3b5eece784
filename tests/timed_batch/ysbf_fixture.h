#pragma once
// The timed batch window opened as the menu opens it, on a program folder of its own in
// the temporary home (settings, password files, listfile.lst), closed after each test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/globals.h"
#include "platform/window.h"
#include "timed_batch/w_ysbf.h"

class YsbfWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program = harness::home() + QStringLiteral("/program");
    QDir().mkpath(program);
    auto& g = platform::globals();
    g.ls_path = program;
    g.profile = program + QStringLiteral("/tavo.ini");
    harness::clock().setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 41, 30)));
  }
  void TearDown() override {
    if (w) {
      w->xhjs = true;
      w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness::removeTree(program);
  }

  void open() { w = platform::open<timed_batch::w_ysbf>(); }

  QString cell(qsizetype row) const {
    return w->dw_1->GetItemString(row, QStringLiteral("filey")).value_or(QStringLiteral("<null>"));
  }
  QStringList rows() const {
    QStringList out;
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r) out << cell(r);
    return out;
  }
  void setRows(const QStringList& paths) {
    w->dw_1->Reset();
    w->dw_1->ImportString(paths.join(QLatin1Char('\n')));
  }

  QString program;  // the program folder: tavo.ini, mima1.gig, mima2.gig, listfile.lst
  QPointer<timed_batch::w_ysbf> w;
  QTemporaryDir tmp;
};
