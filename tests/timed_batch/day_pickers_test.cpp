// The pickers "选择星期" and "选择日期" used through Qt: their answers, an empty answer when
// closed by the title bar, each control's first effect, and the Tab order.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <vector>

#include "harness.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"
#include "wiring.h"

namespace {

using timed_batch::w_date;
using timed_batch::w_week;

// Plays the user: ticks the boxes given (in that order), then presses "确定".
template <class W>
void answerWith(std::initializer_list<int> ticks) {
  // A copy: the list's own array ends with the call, before the dialog plays it.
  harness::dialogs().answerModal([boxes = std::vector<int>(ticks)](QDialog* d) {
    // The cast is unchecked, so W must be the class whose choose() opens the next dialog.
    auto* w = static_cast<W*>(d);
    // Boxes are numbered from 1 and the array from 0, so 7 means cbx[6]. Each click toggles, so a
    // number given twice ends unticked.
    for (int n : boxes) EXPECT_TRUE(harness::userClick(w->cbx[n - 1]));
    EXPECT_TRUE(harness::userClick(w->cb_1));
  });
}

TEST(WeekPicker, AnswersAscendingDigitsWhateverTheClickOrder) {
  // choose() does not return before the dialog is answered, so the answer is queued first, one for
  // each call.
  answerWith<w_week>({7, 1});
  EXPECT_EQ(w_week::choose(), "17");
  answerWith<w_week>({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(w_week::choose(), "1234567");
  answerWith<w_week>({3, 3});  // ticked and unticked again
  EXPECT_EQ(w_week::choose(), "");
  answerWith<w_week>({});
  EXPECT_EQ(w_week::choose(), "");
}

TEST(DatePicker, AnswersAscendingDaysEachEndedByHash) {
  // The "#" ends each day, the last one too, and keeps 2 and 31 apart from 23 and 1. The order
  // comes from the boxes, not from the clicks.
  answerWith<w_date>({31, 2});
  EXPECT_EQ(w_date::choose(), "2#31#");
  answerWith<w_date>({1, 15, 31});
  EXPECT_EQ(w_date::choose(), "1#15#31#");
  std::initializer_list<int> all = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  answerWith<w_date>(all);
  const QString every = w_date::choose();
  // Nine days of one digit take 2 characters each and 22 days of two digits take 3: 18 + 66 = 84.
  EXPECT_EQ(every.size(), 84);
  EXPECT_TRUE(every.startsWith("1#2#3#"));
  EXPECT_TRUE(every.endsWith("30#31#"));
}

TEST(DayPickers, ClosedByTheTitleBarAnswerNothingAndStartUnticked) {
  // An earlier choice is neither shown again nor handed back by a later close.
  answerWith<w_week>({2});
  EXPECT_EQ(w_week::choose(), "2");
  harness::dialogs().answerModal([](QDialog* d) {
    auto* w = static_cast<w_week*>(d);
    // The week picker answered "2" just before, so a box still ticked here would be a choice
    // carried over.
    for (QCheckBox* b : w->cbx) EXPECT_FALSE(b->isChecked());
    // Ticked but not confirmed: closing must drop it and give "", neither "5" nor the earlier "2".
    w->cbx[4]->setChecked(true);
    d->close();
  });
  EXPECT_EQ(w_week::choose(), "");
  harness::dialogs().answerModal([](QDialog* d) {
    static_cast<w_date*>(d)->cbx[0]->setChecked(true);
    d->close();
  });
  EXPECT_EQ(w_date::choose(), "");
}

// Holds both windows, so that one table can drive them; each row gets fresh ones.
struct PickerCtx {
  w_week week;
  w_date date;
};
using Wire = harness::Wire<PickerCtx>;

QString checked(QCheckBox* b) {
  return b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
}

std::vector<Wire> wires() {
  std::vector<Wire> rows;
  static const char* const kWeek[] = {"week_cbx_1", "week_cbx_2", "week_cbx_3", "week_cbx_4",
                                      "week_cbx_5", "week_cbx_6", "week_cbx_7"};
  // The lambdas run long after this loop has ended, so they take `i` by value.
  for (int i = 0; i < 7; ++i)
    rows.push_back({kWeek[i], nullptr,
                    [i](PickerCtx& c) { EXPECT_TRUE(harness::userClick(c.week.cbx[i])); },
                    [i](PickerCtx& c) { return checked(c.week.cbx[i]); }, "checked"});
  rows.push_back({"week_cb_1", [](PickerCtx& c) { c.week.cbx[5]->setChecked(true); },
                  [](PickerCtx& c) { EXPECT_TRUE(harness::userClick(c.week.cb_1)); },
                  [](PickerCtx& c) { return c.week.result().value_or("<none>"); }, "6"});
  // Wire keeps only a char pointer, so the strings must outlive this function. All of them are
  // added before the first c_str(), because a growing vector moves its strings and would leave
  // earlier pointers dangling.
  static std::vector<std::string> dateNames;
  dateNames.clear();
  for (int i = 1; i <= 31; ++i) dateNames.push_back("date_cbx_" + std::to_string(i));
  for (int i = 0; i < 31; ++i)
    rows.push_back({dateNames[i].c_str(), nullptr,
                    [i](PickerCtx& c) { EXPECT_TRUE(harness::userClick(c.date.cbx[i])); },
                    [i](PickerCtx& c) { return checked(c.date.cbx[i]); }, "checked"});
  // cbx[9] is day 10, and its answer carries the ending "#".
  rows.push_back({"date_cb_1", [](PickerCtx& c) { c.date.cbx[9]->setChecked(true); },
                  [](PickerCtx& c) { EXPECT_TRUE(harness::userClick(c.date.cb_1)); },
                  [](PickerCtx& c) { return c.date.result().value_or("<none>"); }, "10#"});
  return rows;
}

class DayPickerWiring : public ::testing::TestWithParam<Wire> {};

TEST_P(DayPickerWiring, ControlRunsItsScript) {
  PickerCtx ctx;
  ctx.week.show();
  ctx.date.show();
  EXPECT_EQ(harness::runWire(GetParam(), ctx), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, DayPickerWiring, ::testing::ValuesIn(wires()),
                         harness::WireName());

TEST(DayPickerTabOrder, BoxesInDayOrderThenOk) {
  w_week week;
  // The window need not be shown, since focusChain asks whether a control is visible relative to
  // its window.
  EXPECT_EQ(harness::focusChain(&week),
            (QStringList{"cbx_1", "cbx_2", "cbx_3", "cbx_4", "cbx_5", "cbx_6", "cbx_7", "cb_1"}));
  w_date date;
  QStringList expected;
  for (int i = 1; i <= 31; ++i) expected << QStringLiteral("cbx_%1").arg(i);
  expected << "cb_1";
  EXPECT_EQ(harness::focusChain(&date), expected);
}

TEST(DayPickers, EveryControlLiesInsideItsWindowAndNoneOverlap) {
  w_week week;
  w_date date;
  for (QWidget* w : {static_cast<QWidget*>(&week), static_cast<QWidget*>(&date)}) {
    // Direct children only: their geometry is in the window's own coordinates, as w->rect() is,
    // and can be compared with it and with each other.
    const auto controls = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < controls.size(); ++i) {
      EXPECT_TRUE(w->rect().contains(controls[i]->geometry()))
          << controls[i]->objectName().toStdString();
      // Starting after `i` compares each pair once and no control with itself. Controls that
      // merely touch do not count as intersecting.
      for (qsizetype j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
            << controls[i]->objectName().toStdString() << " "
            << controls[j]->objectName().toStdString();
    }
  }
}

}  // namespace
