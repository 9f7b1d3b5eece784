// The schedule on the fake clock: the day rules, the checks before arming, and the plan
// chain over several simulated days, with the busy guards that keep one chain at a time.

#include "timed_batch/schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "harness.h"

namespace {

using timed_batch::ArmRequest;
using timed_batch::DayRule;
using timed_batch::Schedule;

constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kDay = 24 * 60 * kMinute;
// A real Monday. The weekday digits and the dates in the expected runs below are counted from it.
const QDate kMonday(2026, 1, 5);

// --- day rules --------------------------------------------------------------------

struct DayCase {
  const char* list;
  QDate day;
  bool expected;
};

// Each digit stands for itself wherever it is in the list: "17" holds Sunday because of its 7.
// Other characters, an 8 and an empty list match no day.
TEST(Chweek, WeekdayDigitsMondayOneToSundaySeven) {
  const QDate sunday = kMonday.addDays(6);
  const DayCase cases[] = {
      {"1", kMonday, true}, {"7", sunday, true},       {"1", sunday, false},
      {"17", sunday, true}, {"23456", kMonday, false}, {"1234567", sunday, true},
      {"", kMonday, false}, {"x#0 ", kMonday, false},  {"8", kMonday.addDays(1), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(timed_batch::chweek(QString::fromUtf8(c.list), c.day), c.expected)
        << c.list << " on " << c.day.toString(Qt::ISODate).toStdString();
}

// Entries are compared whole. "11#" contains the text "1#", yet day 1 must not match it, and "21#"
// must not match day 1 either. An empty entry, as in "#1#", does no harm to the one after it.
TEST(Chdate, EachDayNumberIsCutOutWholeAtItsHash) {
  auto day = [](int d) { return QDate(2026, 1, d); };
  const DayCase cases[] = {
      {"11#", day(1), false},
      {"1#11#", day(1), true},
      {"1#11#", day(11), true},
      {"1#", day(11), false},
      {"21#", day(1), false},
      {"1#21#", day(2), false},
      {"5#15#25#", day(15), true},
      {"5#15#25#", day(25), true},
      {"5#15#25#", day(20), false},
      {"31#", day(31), true},
      {"", day(1), false},
      {"ab#", day(1), false},
      // Text after the last "#" did not come from the picker and is no entry.
      {"3#1", day(1), false},
      {"1", day(1), false},
      {"#1#", day(1), true},
      {"1#2#3#4#5#6#7#8#9#10#11#12#13#14#15#16#17#18#19#20#21#22#23#24#25#26#27#28#29#30#31#",
       day(30), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(timed_batch::chdate(QString::fromUtf8(c.list), c.day), c.expected)
        << c.list << " on day " << c.day.day();
}

// --- checks before arming -----------------------------------------------------------

struct ArmCase {
  const char* name;
  const char* time;
  DayRule::Kind rule;
  const char* date;
  bool automatic;
  bool anyPlan;
  // For the title and text form, the text is what the window would put in its message box.
  const char* expected;  // "ok hh:mm [date]" or "title|text", "+untick" when cbx_8 goes off
};

// Packs a check result into one string, so that a table row can state the outcome, the message and
// the untick together. The date appears only when the check filled one in, which in the table is
// the one-date rule.
QString describe(const timed_batch::ArmCheck& c) {
  if (c.ok)
    return QStringLiteral("ok ") + c.armedMinute +
           (c.rwrq.isValid() ? u' ' + c.rwrq.toString(Qt::ISODate) : QString());
  return c.title + u'|' + c.text + (c.untickDate ? QStringLiteral("+untick") : QString());
}

// Several rows break more than one rule to pin down the order: "empty time" also has a bad date
// and no plan, yet the time is reported; a bad date is reported before a missing plan. The "must
// be later than now" check binds only the every-day rule without automatic mode, so 00:10 passes
// under the weekday and month rules.
TEST(CheckArming, EachCheckInItsOrderWithItsMessage) {
  // Twenty seconds into the minute: 10:00 is already refused as the current minute, while 10:01 is
  // accepted although it is less than a minute away.
  const QDateTime now(kMonday, QTime(10, 0, 20));
  const ArmCase cases[] = {
      {"bad time", "25:00", DayRule::EveryDay, "", false, true, "错误|这是无效的时间: 25:00"},
      {"empty time", "", DayRule::OneDate, "bad", false, false, "错误|这是无效的时间: "},
      {"this minute", "10:00", DayRule::EveryDay, "", false, true,
       "提示|输入的时间必须大于当前时间。"},
      {"earlier", "09:59", DayRule::EveryDay, "", false, true, "提示|输入的时间必须大于当前时间。"},
      {"after midnight", "00:10", DayRule::EveryDay, "", false, true,
       "提示|输入的时间必须大于当前时间。"},
      {"next minute", "10:01", DayRule::EveryDay, "", false, true, "ok 10:01"},
      {"no leading zero", "8:5", DayRule::Weekdays, "", false, true, "ok 08:05"},
      {"automatic, past", "08:00", DayRule::EveryDay, "", true, true, "ok 08:00"},
      {"weekday rule, past", "00:10", DayRule::Weekdays, "", false, true, "ok 00:10"},
      {"month rule, past", "00:10", DayRule::MonthDays, "", false, true, "ok 00:10"},
      {"date today", "23:00", DayRule::OneDate, "2026-01-05", false, true,
       "提示|输入的日期必须大于当前日期。+untick"},
      {"no such date", "23:00", DayRule::OneDate, "2014-02-30", false, true,
       "错误|这是无效的日期: 2014-02-30+untick"},
      {"date unfilled", "23:00", DayRule::OneDate, "    -  -  ", false, true,
       "错误|这是无效的日期:     -  -  +untick"},
      {"date tomorrow, earlier time", "08:00", DayRule::OneDate, "2026-01-06", false, true,
       "ok 08:00 2026-01-06"},
      {"no plan", "11:00", DayRule::EveryDay, "", false, false, "提示|没计划任务"},
      {"bad date before no plan", "11:00", DayRule::OneDate, "x", false, false,
       "错误|这是无效的日期: x+untick"},
  };
  for (const auto& c : cases) {
    ArmRequest r;
    r.time = QString::fromUtf8(c.time);
    r.rule.kind = c.rule;
    r.rule.dateText = QString::fromUtf8(c.date);
    r.automatic = c.automatic;
    // Plan 5 stands for any ticked plan; the check asks only whether there is one.
    r.plans[4] = c.anyPlan;
    // The current time is passed in, so these cases need neither the fake clock nor a schedule.
    EXPECT_EQ(describe(timed_batch::checkArming(r, now)), QString::fromUtf8(c.expected)) << c.name;
  }
}

// --- the engine -----------------------------------------------------------------------

// The window's side: records the plans as they run and what the window would show.
struct Host : timed_batch::ScheduleHost {
  QStringList runs;                 // "plan1 2026-01-05 09:05"
  // The key alone makes a plan fail; the stored value is not looked at.
  std::map<int, bool> fails;        // plans that return false
  // Called after the run has been noted, so a handler already finds the current plan in runs.
  std::function<void(int)> during;  // acts while a plan runs
  std::function<void(const QString&)> onClockLine;
  QString clockLine, status;
  bool statusVisible = false, armed = false, busy = false;
  bool manual = false;  // a plan runs by its button
  bool manualPlanRunning() const override { return manual; }

  // Stamps the entry with the fake clock's time, cut to the minute, so the expected lists do not
  // depend on the second at which a tick falls.
  void note(const QString& what) {
    runs << what + u' ' + harness::clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
  }
  bool runPlan(int plan) override {
    note(QStringLiteral("plan%1").arg(plan));
    if (during) during(plan);
    // False makes the schedule break off the chain and stop ticking.
    return !fails.count(plan);
  }
  // Plan 5 arrives here and not in runPlan. It returns nothing, so it cannot report a failure.
  void runShutdown() override { note(QStringLiteral("shutdown")); }
  void showClockLine(const QString& text) override {
    // Stored before the handler runs, so that the handler and the field agree.
    clockLine = text;
    if (onClockLine) onClockLine(text);
  }
  void showStatusLine(const QString& text, bool visible) override {
    status = text;
    statusVisible = visible;
  }
  void scheduleStateChanged(bool a, bool b) override {
    armed = a;
    busy = b;
  }
};

class ScheduleTest : public ::testing::Test {
 protected:
  void at(const QDate& d, const QTime& t) { harness::clock().setNow(QDateTime(d, t)); }
  // Takes plan numbers as the window shows them, from 1, and ticks the slot one lower: {1, 5} sets
  // plans[0] and plans[4].
  ArmRequest request(const char* time, std::initializer_list<int> plans,
                     DayRule::Kind kind = DayRule::EveryDay) {
    ArmRequest r;
    r.time = QString::fromUtf8(time);
    r.rule.kind = kind;
    for (int p : plans) r.plans[p - 1] = true;
    return r;
  }
  void arm(const ArmRequest& r) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and its own checks fail as well.
    ASSERT_TRUE(schedule.arm(r).ok) << harness::dialogs().boxes().join(u'\n').toStdString();
  }

  // Declared before the schedule, which refers to it from construction to destruction.
  Host host;
  Schedule schedule{host};
};

TEST_F(ScheduleTest, EveryDayRunsTheChainOncePerDayAndCounts) {
  at(kMonday, QTime(23, 0));
  arm(request("23:59", {1, 5}));
  // The line is there as soon as arming succeeds, before any tick.
  EXPECT_EQ(host.clockLine, "现在时间:23:00");
  EXPECT_TRUE(host.armed);
  // From Monday 23:00 to Thursday 23:00, which takes in 23:59 three times.
  harness::clock().advance(3 * kDay);
  EXPECT_EQ(host.runs, (QStringList{"plan1 2026-01-05 23:59", "shutdown 2026-01-05 23:59",
                                    "plan1 2026-01-06 23:59", "shutdown 2026-01-06 23:59",
                                    "plan1 2026-01-07 23:59", "shutdown 2026-01-07 23:59"}));
  EXPECT_EQ(schedule.completedChains(), 3);
  EXPECT_EQ(host.status, "计划完成次数:3次");
  EXPECT_TRUE(host.statusVisible);
  EXPECT_FALSE(schedule.busy());
  EXPECT_TRUE(schedule.ticking());
}

TEST_F(ScheduleTest, RefusedArmingShowsItsMessageAndStaysDisarmed) {
  at(kMonday, QTime(10, 0));
  const auto check = schedule.arm(request("10:00", {1}));
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.title + u'|' + check.text, "提示|输入的时间必须大于当前时间。");
  EXPECT_TRUE(harness::dialogs().shown().empty());  // the window shows it
  EXPECT_FALSE(schedule.armed());
  // A refused arming must leave no timer behind, or ticks would go on for a schedule that is not
  // armed.
  EXPECT_EQ(harness::clock().timerCount(), 0u);
  harness::clock().advance(2 * kDay);
  EXPECT_TRUE(host.runs.isEmpty());
}

struct RuleCase {
  const char* name;
  DayRule rule;
  QDate start;
  int days;
  QStringList expected;
};

// Every span starts at midnight, so the first day's 08:00 is included. For the 31st, 62 days from
// 30 January reach 2 April: 31 January and 31 March run, and February is passed over without a
// substitute day.
TEST_F(ScheduleTest, DayRulesOverSeveralDays) {
  const RuleCase cases[] = {
      {"one date",
       {DayRule::OneDate, "2026-01-07", {}, {}},
       kMonday,
       6,
       {"plan2 2026-01-07 08:00"}},
      {"weekdays 135",
       {DayRule::Weekdays, {}, "135", {}},
       kMonday,
       8,
       {"plan2 2026-01-05 08:00", "plan2 2026-01-07 08:00", "plan2 2026-01-09 08:00",
        "plan2 2026-01-12 08:00"}},
      {"sunday",
       {DayRule::Weekdays, {}, "7", {}},
       kMonday,
       14,
       {"plan2 2026-01-11 08:00", "plan2 2026-01-18 08:00"}},
      {"days 1 and 11",
       {DayRule::MonthDays, {}, {}, "1#11#"},
       QDate(2025, 12, 30),
       45,
       {"plan2 2026-01-01 08:00", "plan2 2026-01-11 08:00", "plan2 2026-02-01 08:00",
        "plan2 2026-02-11 08:00"}},
      {"31st skips short months",
       {DayRule::MonthDays, {}, {}, "31#"},
       QDate(2026, 1, 30),
       62,
       {"plan2 2026-01-31 08:00", "plan2 2026-03-31 08:00"}},
  };
  for (const auto& c : cases) {
    // A fresh host and schedule for each case, so that no run, count or remembered minute carries
    // over.
    Host h;
    Schedule s(h);
    at(c.start, QTime(0, 0));
    ArmRequest r = request("08:00", {2});
    // Replaces the whole rule, the every-day kind set by request() included.
    r.rule = c.rule;
    ASSERT_TRUE(s.arm(r).ok) << c.name;
    harness::clock().advance(c.days * kDay);
    EXPECT_EQ(h.runs, c.expected) << c.name;
  }
}

TEST_F(ScheduleTest, AutomaticModeArmsAPastTimeForTomorrow) {
  // Ticks come every 30 seconds from arming, so the next one falls at 10:01:15, past the armed
  // minute. The first chain is therefore Tuesday's.
  at(kMonday, QTime(10, 0, 45));
  ArmRequest r = request("10:00", {5});
  r.automatic = true;
  arm(r);
  harness::clock().advance(kDay);
  EXPECT_EQ(host.runs, QStringList{"shutdown 2026-01-06 10:00"});
  EXPECT_EQ(host.status, "计划完成次数:1次");
}

TEST_F(ScheduleTest, ChainRunsTickedPlansInOrderAndStopsAtAFailure) {
  at(kMonday, QTime(9, 0));
  arm(request("09:05", {1, 3, 4}));
  // The ten extra minutes reach past the second day's 09:05, which gives two chains.
  harness::clock().advance(kDay + 10 * kMinute);
  EXPECT_EQ(host.runs, (QStringList{"plan1 2026-01-05 09:05", "plan3 2026-01-05 09:05",
                                    "plan4 2026-01-05 09:05", "plan1 2026-01-06 09:05",
                                    "plan3 2026-01-06 09:05", "plan4 2026-01-06 09:05"}));

  // Each plan in turn fails, with plan 5 ticked as well: a failure must also keep the power-off
  // from happening.
  for (int failing : {1, 3, 4}) {
    Host h;
    h.fails[failing] = true;
    Schedule s(h);
    at(kMonday, QTime(9, 0));
    ASSERT_TRUE(s.arm(request("09:05", {1, 3, 4, 5})).ok);
    // Three days, to show that a failure ends the ticking for good and does not merely skip one
    // day.
    harness::clock().advance(3 * kDay);
    QStringList expected;
    for (int p : {1, 3, 4})
      if (p <= failing) expected << QStringLiteral("plan%1 2026-01-05 09:05").arg(p);
    EXPECT_EQ(h.runs, expected) << failing;
    EXPECT_EQ(h.status, timed_batch::planFailureText(failing));
    EXPECT_TRUE(h.statusVisible);
    EXPECT_FALSE(s.ticking());
    EXPECT_FALSE(s.busy());
    // Still armed although nothing ticks any more; only disarming takes that state away.
    EXPECT_TRUE(s.armed());
    EXPECT_EQ(s.completedChains(), 0);
  }
  EXPECT_EQ(timed_batch::planFailureText(4), "因执行计划4出错，余下计划任务中止执行。10001");
}

// Without the wait, the tick at 09:05:30 would find the armed minute still current and the chain
// could start again.
TEST_F(ScheduleTest, CompletedChainStaysBusyUntilTheMinuteTurns) {
  at(kMonday, QTime(9, 0));
  arm(request("09:05", {1}));
  QStringList linesWhileBusy;
  // Clock lines that arrive while the schedule is busy come from ticks during the wait, since the
  // only plan here shows none.
  host.onClockLine = [&](const QString& line) {
    if (schedule.busy()) linesWhileBusy << line;
  };
  harness::clock().advance(5 * kMinute);  // the tick at 09:05:00 runs the chain
  // Five minutes from 09:00 would end at 09:05. The chain waits for the minute to turn inside that
  // advance and so takes the clock on to 09:06.
  EXPECT_EQ(harness::clock().now().time(), QTime(9, 6));
  ASSERT_FALSE(linesWhileBusy.isEmpty());
  // The dots are added to the line while a chain is busy.
  EXPECT_EQ(linesWhileBusy.first(), "现在时间:09:05 ...");  // the tick at 09:05:30
  EXPECT_EQ(host.clockLine, "现在时间:09:06");
  EXPECT_FALSE(schedule.busy());
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.runs.size(), 1);
}

TEST_F(ScheduleTest, DisarmDuringAPlanRunsNoLaterPlan) {
  at(kMonday, QTime(9, 0));
  arm(request("09:05", {1, 2, 5}));
  // Disarms from inside plan 1, so the schedule must look at its state again after each plan
  // returns. Plan 2 and the power-off are dropped, and the broken chain is not counted.
  host.during = [&](int) { schedule.disarm(); };
  harness::clock().advance(2 * kDay);
  EXPECT_EQ(host.runs, QStringList{"plan1 2026-01-05 09:05"});
  EXPECT_EQ(schedule.completedChains(), 0);
  EXPECT_FALSE(host.statusVisible);
  EXPECT_EQ(host.clockLine, "现在时间:");
  EXPECT_FALSE(host.armed);
  EXPECT_FALSE(schedule.busy());
  // No timer may outlive the disarming, even when it came from inside a chain.
  EXPECT_EQ(harness::clock().timerCount(), 0u);
}

TEST_F(ScheduleTest, ArmingAgainWhileAChainRunsStartsNoSecondChain) {
  ArmRequest r = request("09:05", {1});
  // Without automatic mode, arming at 09:05 for 09:05 would be refused as not later than now.
  r.automatic = true;  // arming at 09:05 for 09:05
  at(kMonday, QTime(9, 0));
  arm(r);
  bool busyAfterRearm = false;
  // Disarm and arm again inside the plan, and once more in the wait after the chain.
  host.during = [&](int) {
    // The current run is already noted, so a size of 1 means the first chain. Later chains pass
    // without re-arming here.
    if (host.runs.size() > 1) return;
    schedule.disarm();
    arm(r);
    // The schedule must still be busy after the new arming, and the window must have been told so:
    // the old chain has not returned yet.
    busyAfterRearm = schedule.busy() && host.busy;
  };
  harness::clock().advance(10 * kMinute);
  EXPECT_TRUE(busyAfterRearm);
  EXPECT_EQ(host.runs, QStringList{"plan1 2026-01-05 09:05"});

  // The next day the chain runs, and re-arming during its wait starts nothing more.
  bool rearmedInWait = false;
  host.onClockLine = [&](const QString& line) {
    if (!line.endsWith(QStringLiteral(" ...")) || rearmedInWait) return;
    // Set before the re-arming, because arming shows a clock line itself and would call this
    // handler again from within.
    rearmedInWait = true;
    schedule.disarm();
    arm(r);
    EXPECT_TRUE(schedule.busy());
  };
  harness::clock().advance(kDay);
  EXPECT_TRUE(rearmedInWait);
  EXPECT_EQ(host.runs, (QStringList{"plan1 2026-01-05 09:05", "plan1 2026-01-06 09:05"}));
}

TEST_F(ScheduleTest, AChainDueWhileAPlanRunsByHandStartsWhenThatPlanEnds) {
  at(kMonday, QTime(9, 0));
  arm(request("09:05", {1}));
  host.manual = true;
  // The clock goes to 09:08. The ticks from 09:05 on find the plan run by hand and start nothing.
  harness::clock().advance(8 * 60 * 1000);  // past the minute, the plan by hand still running
  EXPECT_TRUE(host.runs.isEmpty());
  host.manual = false;
  harness::clock().advance(30 * 1000);
  // The chain is put off, not lost: it starts at the first tick after the plan by hand has ended,
  // and is noted with that later minute.
  EXPECT_EQ(host.runs, QStringList{"plan1 2026-01-05 09:08"});
  harness::clock().advance(kDay);  // and the next day at its own minute, once
  EXPECT_EQ(host.runs.size(), 2);
}

// The minute that has run must be remembered across disarming; otherwise a quick off and on within
// it would run the plans twice.
TEST_F(ScheduleTest, DisarmAndArmWithinTheMinuteRunsOnce) {
  ArmRequest r = request("09:05", {1});
  r.automatic = true;
  at(kMonday, QTime(9, 4, 50));
  arm(r);  // ticks at 09:05:20 and 09:05:50
  // Ends just after the tick at 09:05:20, the first one inside the armed minute.
  harness::clock().advance(31 * 1000);
  ASSERT_EQ(host.runs.size(), 1);
  // Back in the same minute by a clock set back, disarmed and armed again: no second run.
  at(kMonday, QTime(9, 5, 0));
  schedule.disarm();
  arm(r);
  // Ends at 09:05:50, still inside the minute, so the ticks after the new arming did meet 09:05
  // and ran nothing.
  harness::clock().advance(50 * 1000);
  EXPECT_EQ(host.runs, QStringList{"plan1 2026-01-05 09:05"});
  EXPECT_EQ(host.clockLine, "现在时间:09:05");
}

// As when summer time ends: the clock passes 02:30 twice on one date, and only the first pass may
// run the plan.
TEST_F(ScheduleTest, AClockSetBackAnHourDoesNotRunTheMinuteAgain) {
  at(kMonday, QTime(1, 0));
  ArmRequest r = request("02:30", {1}, DayRule::Weekdays);
  r.rule.weekdays = QStringLiteral("1234567");
  arm(r);
  harness::clock().advance(90 * kMinute);  // 02:30
  ASSERT_EQ(host.runs.size(), 1);
  at(kMonday, harness::clock().now().time().addSecs(-3600));  // 01:30 again
  // Two hours from about 01:30 go through 02:30 a second time.
  harness::clock().advance(2 * 60 * kMinute);
  EXPECT_EQ(host.runs.size(), 1);
  // The remembered minute includes its date, so the same time on the next day runs again.
  harness::clock().advance(kDay);
  EXPECT_EQ(host.runs, (QStringList{"plan1 2026-01-05 02:30", "plan1 2026-01-06 02:30"}));
}

TEST_F(ScheduleTest, DisarmingResetsTheCountAndTheLines) {
  at(kMonday, QTime(9, 0));
  arm(request("09:05", {2}));
  harness::clock().advance(2 * kDay);
  EXPECT_EQ(host.status, "计划完成次数:2次");
  schedule.disarm();
  EXPECT_FALSE(host.statusVisible);
  EXPECT_EQ(host.clockLine, "现在时间:");
  EXPECT_EQ(schedule.completedChains(), 0);
  arm(request("09:05", {2}));
  harness::clock().advance(kDay);
  // One and not three: the count starts over with the new arming.
  EXPECT_EQ(host.status, "计划完成次数:1次");
}

// --- automatic mode ---------------------------------------------------------------------

TEST(AutomaticArming, OnlyOncePerRunAndOnlyWithAValidTime) {
  // All three conditions must hold, and each line below breaks just one of them. 24:00 is refused
  // because the hours end at 23.
  EXPECT_TRUE(timed_batch::wantsAutomaticArming(true, true, QStringLiteral("22:30")));
  EXPECT_FALSE(timed_batch::wantsAutomaticArming(false, true, QStringLiteral("22:30")));
  EXPECT_FALSE(timed_batch::wantsAutomaticArming(true, false, QStringLiteral("22:30")));
  EXPECT_FALSE(timed_batch::wantsAutomaticArming(true, true, QStringLiteral("24:00")));
  EXPECT_FALSE(timed_batch::wantsAutomaticArming(true, true, QString()));
}

TEST(AutomaticArming, FrameHidesOnlyWhenArmedAndTheIconIsThere) {
  auto& frame = harness::frame();
  // When arming failed the frame stays, and no tray icon is even asked for.
  EXPECT_FALSE(timed_batch::hideFrameWhenArmed(false));
  EXPECT_EQ(frame.trayAdds, 0);
  EXPECT_TRUE(frame.frameVisible());

  frame.trayAvailable = false;
  // Without an icon the user would have no way back to a hidden frame, so it stays visible
  // although the schedule is armed.
  EXPECT_FALSE(timed_batch::hideFrameWhenArmed(true));
  EXPECT_TRUE(frame.frameVisible());

  frame.trayAvailable = true;
  EXPECT_TRUE(timed_batch::hideFrameWhenArmed(true));
  EXPECT_FALSE(frame.frameVisible());
  EXPECT_TRUE(frame.inTray);
}

}  // namespace
