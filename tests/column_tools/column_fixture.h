#pragma once
// Rows put into an `hmal` grid and read back as text ("<null>" for no value, "A|B" a row),
// and the two column-tool windows opened as the menu opens them, closed after each test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

#include "column_tools/column_grid.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "platform/window.h"

namespace columnfix {

// A row of a case table: A and B, nullptr for no value.
struct Row {
  const char* a;
  const char* b;
};

inline std::optional<QString> field(const char* s) {
  return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

// Appends the rows after the grid's rows.
inline void fill(platform::DataWindow& dw, std::initializer_list<Row> rows) {
  std::vector<std::vector<std::optional<QString>>> fields;
  for (const Row& r : rows) fields.push_back({field(r.a), field(r.b)});
  ASSERT_EQ(dw.ImportRows(std::move(fields)), qsizetype(rows.size()));
}

// Counts the emissions of one signal for as long as it lives.
class SignalCount {
 public:
  template <class Obj, class Signal>
  SignalCount(Obj* sender, Signal signal)
      : c_(QObject::connect(sender, signal, [this] { ++n_; })) {}
  ~SignalCount() { QObject::disconnect(c_); }
  int count() const { return n_; }

 private:
  int n_ = 0;
  QMetaObject::Connection c_;
};

inline QString text(const std::optional<QString>& s) { return s.value_or(QStringLiteral("<null>")); }

// The shown rows as "A|B".
inline QStringList rows(const platform::DataWindow& dw) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    out << text(dw.GetItemString(r, QStringLiteral("al"))) + u'|' + text(dw.GetItemString(r, QStringLiteral("bl")));
  return out;
}

// Every row, shown or hidden, after bringing the hidden ones back.
inline QStringList allRows(platform::DataWindow& dw) {
  column_tools::f_unfilter(dw);
  return rows(dw);
}

// A grid of layout hmal on its own.
class HmalGrid : public ::testing::Test {
 protected:
  void SetUp() override { column_tools::setUpHmal(dw); }
  platform::DataWindow dw;
};

// A column-tool window opened through platform::open, as the menu opens it.
template <class W>
class ToolWindow : public ::testing::Test {
 protected:
  void SetUp() override { w = platform::open<W>(); }
  void TearDown() override {
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QPointer<W> w;
};

}  // namespace columnfix
