// The schedule as the timed batch window runs it, on the fake clock: arming and its
// refusals, the chain at the armed minute, the busy window, the day options with their
// pickers, the program of plan 4 and the automatic arming at open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "platform/buttons.h"
#include "platform/globals.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "timed_batch/program_plan.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"
#include "wiring.h"
#include "ysbf_fixture.h"

namespace {

using timed_batch::w_ysbf;

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kDay = 24 * 60 * kMinute;
const QString kBusyText = QStringLiteral("提示|计划任务正在执行，不能关闭窗口。");

void advanceTo(const QDateTime& t) {
  harness::clock().advance(harness::clock().now().msecsTo(t));
}

// Runs `fn` once, `ms` from now on the clock, whatever script is waiting at that moment.
void after(qint64 ms, std::function<void()> fn) {
  auto id = std::make_shared<int>(0);
  *id = harness::clock().startTimer(ms, [id, fn] {
    harness::clock().stopTimer(*id);
    fn();
  });
}

// Plays the user in a picker: ticks the boxes given, then "确定".
template <class W>
void pick(std::initializer_list<int> list) {
  harness::dialogs().answerModal([boxes = std::vector<int>(list)](QDialog* d) {
    auto* picker = static_cast<W*>(d);
    for (int n : boxes) EXPECT_TRUE(harness::userClick(picker->cbx[n - 1]));
    EXPECT_TRUE(harness::userClick(picker->cb_1));
  });
}

QString onOff(const QList<QWidget*>& controls) {
  QString out;
  for (QWidget* c : controls) out += c->isEnabled() ? u'1' : u'0';
  return out;
}

// The fixture's clock stands on Saturday 2026-12-12, 09:41:30.
class YsbfSchedule : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    open();
    ASSERT_TRUE(w);
  }
  // Types the time, ticks the plans given and clicks cb_4.
  bool arm(const QString& time, std::initializer_list<QCheckBox*> plans) {
    w->em_1->setText(time);
    for (QCheckBox* p : plans) p->setChecked(true);
    EXPECT_TRUE(harness::userClick(w->cb_4));
    return w->schedule().armed();
  }
  QList<QWidget*> manualPlanButtons() const { return {w->cb_22, w->cb_18, w->cb_19, w->cb_5}; }
};

TEST_F(YsbfSchedule, ArmingRefusedWithItsMessageStaysDisarmed) {
  const struct {
    const char* name;
    QString time;
    bool plan;
    const char* dateText;  // ticks "启用日期" with this date
    QString box;
    bool dateStaysTicked;
  } cases[] = {
      {"not a time", "25:00", true, nullptr, "错误|这是无效的时间: 25:00", false},
      {"this minute", "09:41", true, nullptr, "提示|输入的时间必须大于当前时间。", false},
      {"earlier today", "08:00", true, nullptr, "提示|输入的时间必须大于当前时间。", false},
      {"today's date", "10:00", true, "2026-12-12", "提示|输入的日期必须大于当前日期。", false},
      {"no such date", "10:00", true, "2026-02-30", "错误|这是无效的日期: 2026-02-30", false},
      {"no plan", "10:00", false, nullptr, "提示|没计划任务", false},
      {"no plan on a later date", "10:00", false, "2026-12-13", "提示|没计划任务", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::dialogs().clear();
    w->rw_5->setChecked(c.plan);
    w->cbx_8->setChecked(c.dateText != nullptr);
    w->em_2->setText(c.dateText ? QString::fromLatin1(c.dateText) : QString());
    EXPECT_FALSE(arm(c.time, {}));
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{c.box});
    EXPECT_EQ(w->cbx_8->isChecked(), c.dateStaysTicked);
    EXPECT_EQ(w->cb_4->text(), "确定");
    EXPECT_TRUE(w->em_1->isEnabled());
    EXPECT_FALSE(w->schedule().ticking());
  }
}

TEST_F(YsbfSchedule, ArmingLocksTheScheduleInputsAndDisarmingFreesThem) {
  ASSERT_TRUE(arm("09:45", {w->rw_5}));
  EXPECT_EQ(w->cb_4->text(), "撤销");
  EXPECT_EQ(w->st_2->text(), "现在时间:09:41");
  EXPECT_FALSE(w->sfqd);
  QStringList locked;
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!c->isEnabled()) locked << c->objectName();
  locked.sort();
  QStringList expected{"cb_19", "sle_5", "sle_6", "sle_7",  "sle_9", "cb_13", "rw_1",
                       "rw_2",  "rw_3",  "rw_4",  "rw_5",   "cb_15", "cb_3",  "cb_20",
                       "cb_5",  "em_1",  "cbx_8", "cbx_9", "cbx_10", "em_2"};
  expected.sort();
  EXPECT_EQ(locked, expected);

  EXPECT_TRUE(harness::userClick(w->cb_4));
  EXPECT_FALSE(w->schedule().armed());
  EXPECT_EQ(w->cb_4->text(), "确定");
  EXPECT_EQ(w->st_2->text(), "现在时间:");
  EXPECT_TRUE(w->sfqd);
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(w->schedule().ticking());
}

TEST_F(YsbfSchedule, ChainRunsTheTickedPlansInOrderAtTheMinuteAndCounts) {
  w->sle_3->setText("/opt/jobs/nightly.sh --all");
  harness::processes().answerExit(3);  // a bad exit status shows, and the chain goes on
  int powerOffsWhenPlan4Ended = -1;
  harness::frame().onMicroHelp = [&](const QString&) {
    powerOffsWhenPlan4Ended = harness::power().calls;
  };
  ASSERT_TRUE(arm("09:43", {w->rw_4, w->rw_5}));

  advanceTo(QDateTime(QDate(2026, 12, 12), QTime(9, 42, 59)));
  EXPECT_TRUE(harness::processes().calls().empty());
  EXPECT_EQ(w->st_2->text(), "现在时间:09:42");
  QString clockLineInTheWait;
  after(40 * kSecond, [&] { clockLineInTheWait = w->st_2->text(); });  // after the tick at 09:43:30
  advanceTo(QDateTime(QDate(2026, 12, 12), QTime(9, 44, 1)));
  harness::frame().onMicroHelp = nullptr;

  EXPECT_EQ(harness::processes().commandLines(), QStringList{"/bin/sh /opt/jobs/nightly.sh --all"});
  EXPECT_EQ(harness::frame().microHelp, "程序结束，返回值：3");
  EXPECT_EQ(powerOffsWhenPlan4Ended, 0);
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_EQ(w->st_7->text(), "计划完成次数:1次");
  EXPECT_TRUE(w->st_7->isVisibleTo(w));
  EXPECT_EQ(clockLineInTheWait, "现在时间:09:43 ...");
  EXPECT_EQ(w->st_2->text(), "现在时间:09:44");
  EXPECT_FALSE(w->rwing);

  // The next day at the same minute, once.
  harness::processes().answerExit(0);
  harness::clock().advance(kDay);
  EXPECT_EQ(harness::power().calls, 2);
  EXPECT_EQ(w->st_7->text(), "计划完成次数:2次");
  EXPECT_EQ(w->rwcs, 2);

  EXPECT_TRUE(harness::userClick(w->cb_4));
  EXPECT_FALSE(w->st_7->isVisibleTo(w));
  EXPECT_EQ(w->rwcs, 0);
}

TEST_F(YsbfSchedule, PlanThatCannotStartStopsTheChainUntilDisarmed) {
  w->sle_3->setText("/no/such/program");
  harness::processes().answerNotStarted();
  ASSERT_TRUE(arm("09:42", {w->rw_4, w->rw_5}));
  harness::clock().advance(3 * kDay);
  EXPECT_EQ(harness::processes().calls().size(), 1u);
  EXPECT_EQ(harness::power().calls, 0);
  EXPECT_EQ(w->st_7->text(), "因执行计划4出错，余下计划任务中止执行。10001");
  EXPECT_TRUE(w->st_7->isVisibleTo(w));
  EXPECT_FALSE(w->schedule().ticking());
  EXPECT_EQ(w->cb_4->text(), "撤销");
  EXPECT_FALSE(w->rw_4->isEnabled());
  EXPECT_FALSE(w->rwing);

  EXPECT_TRUE(harness::userClick(w->cb_4));
  EXPECT_FALSE(w->st_7->isVisibleTo(w));
  EXPECT_TRUE(w->rw_4->isEnabled());
}

TEST_F(YsbfSchedule, BusyWindowKeepsItsPlanButtonsOffAndRefusesToClose) {
  EXPECT_EQ(onOff(manualPlanButtons()), "1111");
  ASSERT_TRUE(arm("09:42", {w->rw_5}));
  EXPECT_EQ(onOff(manualPlanButtons()), "1100");  // "映射" and "断开" are schedule inputs
  QString during, afterDisarm;
  bool closed = true;
  after(35 * kSecond, [&] {  // 09:42:05, in the wait after the chain
    during = onOff(manualPlanButtons());
    closed = w->close();
    EXPECT_TRUE(harness::userClick(w->cb_4));  // "撤销" while the chain waits
    afterDisarm = onOff(manualPlanButtons());
  });
  harness::clock().advance(2 * kMinute);
  // The chain is over and only waits for its minute to end: "2、压缩" and "2、执行" work.
  EXPECT_EQ(during, "1100");
  EXPECT_FALSE(closed);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{kBusyText});
  EXPECT_EQ(afterDisarm, "1100");  // disarmed, but the chain has not ended yet
  EXPECT_EQ(onOff(manualPlanButtons()), "1111");
  EXPECT_FALSE(w->schedule().busy());
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_TRUE(w->close());
}

TEST_F(YsbfSchedule, PlanButtonsRestWhileAPlanOfTheChainRunsAndNotAfter) {
  w->sle_5->setText(QStringLiteral("//server/share"));
  w->sle_6->setText(tmp.filePath(QStringLiteral("drive")));
  harness::netDrive().answer(false);  // the first try fails: plan 3 waits a minute
  harness::netDrive().answer(true);
  ASSERT_TRUE(arm("09:42", {w->rw_3, w->rw_5}));
  QString inPlan3, afterChain;
  after(35 * kSecond, [&] { inPlan3 = onOff(manualPlanButtons()); });  // 09:42:05
  after(95 * kSecond, [&] { afterChain = onOff(manualPlanButtons()); });  // 09:43:05
  harness::clock().advance(3 * kMinute);
  EXPECT_EQ(harness::netDrive().calls().size(), 2u);
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_EQ(inPlan3, "0000");
  EXPECT_EQ(afterChain, "1100");
  EXPECT_EQ(onOff(manualPlanButtons()), "1100");
}

// "使用密码" with no saved password: arming by hand is refused with the reason; in the
// chain (where nobody may be at the screen) plan 1 fails with its text and archives
// nothing (no archiver is scripted).
TEST_F(YsbfSchedule, PlanOneNeverArchivesWithoutThePasswordAskedFor) {
  const QString needPassword =
      "提示|已选择“使用密码”，但密码还没有保存：请输入密码并点击“保存”，或选择“不使用密码”。";
  setRows({tmp.filePath("a.txt")});
  harness::writeFile(tmp.filePath("a.txt"));
  w->pfile1 = QStringLiteral("/usr/bin/7zz");
  w->sle_2->setText(tmp.path() + u'/');
  w->rb_2->setChecked(true);
  w->yspw.clear();
  EXPECT_FALSE(arm("09:45", {w->rw_1}));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{needPassword});

  // Armed with a saved password, which is then typed over and not saved; then a saved
  // Chinese password, which 7-Zip cannot take.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"typed over, not saved", [&] {
         w->sle_4->setText(QStringLiteral("new"));
         w->sle_4->setModified(true);
       }},
      {"Chinese password", [&] { w->yspw = QStringLiteral("密码"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (w->schedule().armed()) {
      EXPECT_TRUE(harness::userClick(w->cb_4));
    }
    w->yspw = QStringLiteral("saved");
    w->sle_4->setModified(false);
    harness::dialogs().clear();
    const QTime now = harness::clock().now().time();
    const QString minute = now.addSecs(120).toString(QStringLiteral("hh:mm"));
    ASSERT_TRUE(arm(minute, {w->rw_1}));
    c.change();
    harness::clock().advance(3 * kMinute);
    EXPECT_EQ(w->st_7->text(), "因执行计划1出错，余下计划任务中止执行。");
    EXPECT_TRUE(w->st_7->isVisibleTo(w));
    EXPECT_FALSE(w->schedule().ticking());
    EXPECT_TRUE(harness::dialogs().shown().empty());
  }
  EXPECT_TRUE(harness::processes().calls().empty());
}

TEST_F(YsbfSchedule, DayOptionsExcludeEachOtherAndTakeThePickersAnswers) {
  w->cbx_8->setChecked(true);
  pick<timed_batch::w_week>({5, 1, 3});
  EXPECT_TRUE(harness::userClick(w->cbx_9));
  EXPECT_EQ(w->sle_10->text(), "135");
  EXPECT_TRUE(w->cbx_9->isChecked());
  EXPECT_FALSE(w->cbx_8->isChecked());

  pick<timed_batch::w_date>({15, 1});
  EXPECT_TRUE(harness::userClick(w->cbx_10));
  EXPECT_EQ(w->sle_11->text(), "1#15#");
  EXPECT_FALSE(w->cbx_9->isChecked());
  EXPECT_EQ(w->sle_10->text(), "135");  // an unticked option keeps its list

  // Unticking opens no picker.
  EXPECT_TRUE(harness::userClick(w->cbx_10));
  EXPECT_EQ(w->sle_11->text(), "1#15#");

  // A picker closed by its title bar, or "确定" with nothing ticked: no choice.
  harness::dialogs().answerModal([](QDialog* d) {
    static_cast<timed_batch::w_week*>(d)->cbx[2]->setChecked(true);
    d->close();
  });
  EXPECT_TRUE(harness::userClick(w->cbx_9));
  EXPECT_FALSE(w->cbx_9->isChecked());
  EXPECT_EQ(w->sle_10->text(), "");
  pick<timed_batch::w_date>({});
  EXPECT_TRUE(harness::userClick(w->cbx_10));
  EXPECT_FALSE(w->cbx_10->isChecked());
  EXPECT_EQ(w->sle_11->text(), "");

  pick<timed_batch::w_week>({7});
  EXPECT_TRUE(harness::userClick(w->cbx_9));
  EXPECT_TRUE(harness::userClick(w->cbx_8));  // no picker for the date
  EXPECT_FALSE(w->cbx_9->isChecked());
  EXPECT_EQ(harness::dialogs().shown().size(), 5u);
}

// From Saturday 2026-12-12 09:41:30, armed for 09:41 (already past today: accepted with a
// day option), the chains counted at the end of each of the next seven days.
TEST_F(YsbfSchedule, DayOptionsChooseTheRunDays) {
  const struct {
    const char* name;
    std::function<void(w_ysbf&)> choose;
    QList<int> counts;  // Sunday .. Saturday
  } cases[] = {
      {"weekdays Monday and Saturday",
       [](w_ysbf& w) {
         pick<timed_batch::w_week>({1, 6});
         EXPECT_TRUE(harness::userClick(w.cbx_9));
       },
       {0, 1, 1, 1, 1, 1, 2}},
      {"days 13 and 15",
       [](w_ysbf& w) {
         pick<timed_batch::w_date>({13, 15});
         EXPECT_TRUE(harness::userClick(w.cbx_10));
       },
       {1, 1, 2, 2, 2, 2, 2}},
      {"one date, Tuesday",
       [](w_ysbf& w) {
         w.em_2->setText("2026-12-15");
         EXPECT_TRUE(harness::userClick(w.cbx_8));
       },
       {0, 0, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A window of its own: its schedule remembers the minutes it has run.
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness::clock().setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 41, 30)));
    harness::power().calls = 0;
    open();
    c.choose(*w);
    ASSERT_TRUE(arm("09:41", {w->rw_5}));
    QList<int> counts;
    for (int day = 0; day < 7; ++day) {
      harness::clock().advance(kDay);
      counts << harness::power().calls;
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// "可执行文件" puts a chosen path with a blank into sle_3 so that plan 4 runs that very
// file: a real script, which has left its marker before plan 5 asks for the power-off.
TEST_F(YsbfSchedule, ProgramChosenThroughTheDialogRunsWholeBeforeThePowerOff) {
  const QString script = harness::home() + "/my jobs/mark.sh";
  const QString marker = harness::home() + "/marker.txt";
  harness::writeFile(script, "echo ran > '" + marker.toUtf8() + "'\nexit 4\n");

  w->sle_3->setText("old");
  harness::dialogs().answerOpen("");
  EXPECT_TRUE(harness::userClick(w->cb_20));
  EXPECT_EQ(w->sle_3->text(), "old");
  EXPECT_FALSE(w->rw_4->isChecked());

  // A tab in the path is a separator to the splitting too: it comes back whole.
  const QString tabbed = harness::home() + "/tab\there.sh";
  harness::dialogs().answerOpen(tabbed);
  EXPECT_TRUE(harness::userClick(w->cb_20));
  const auto call = timed_batch::programCall(w->sle_3->text());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->arguments, QStringList{tabbed});

  harness::dialogs().answerOpen(script);
  EXPECT_TRUE(harness::userClick(w->cb_20));
  EXPECT_EQ(w->sle_3->text(), "\"" + script + "\"");
  EXPECT_TRUE(w->rw_4->isChecked());
  EXPECT_EQ(harness::dialogs().shown().back().title, "打开文件");
  EXPECT_EQ(harness::dialogs().shown().back().text, "批处理文件 (*.sh),*.sh,全部文件(*.*),*.*");

  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  QByteArray markerWhenPlan4Ended;
  int powerOffsWhenPlan4Ended = -1;
  harness::frame().onMicroHelp = [&](const QString&) {
    markerWhenPlan4Ended = harness::readFile(marker);
    powerOffsWhenPlan4Ended = harness::power().calls;
  };
  ASSERT_TRUE(arm("09:42", {w->rw_5}));
  harness::clock().advance(2 * kMinute);
  harness::frame().onMicroHelp = nullptr;
  EXPECT_EQ(markerWhenPlan4Ended, "ran\n");
  EXPECT_EQ(powerOffsWhenPlan4Ended, 0);
  EXPECT_EQ(harness::frame().microHelp, "程序结束，返回值：4");
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_EQ(w->st_7->text(), "计划完成次数:1次");
}

TEST_F(YsbfSchedule, PlanFourReleasesTheDriveOnlyWithPlanThree) {
  w->sle_3->setText("job");
  w->sle_6->setText(" /home/u/share ");
  harness::processes().answerExit(0);
  EXPECT_TRUE(w->rw4());
  EXPECT_TRUE(harness::netDrive().calls().empty());
  EXPECT_EQ(w->lsbf, "");

  w->rw_3->setChecked(true);
  harness::processes().answerExit(0);
  harness::netDrive().answer(true);
  EXPECT_TRUE(w->rw4());
  ASSERT_EQ(harness::netDrive().calls().size(), 1u);
  EXPECT_FALSE(harness::netDrive().calls()[0].map);
  EXPECT_EQ(w->lsbf, "/home/u/share");
}

// --- automatic mode at open ---

class YsbfAutomatic : public YsbfWindow {};

TEST_F(YsbfAutomatic, ArmsForTheShutdownTimeAndHidesTheFrameOnlyWhenArmed) {
  const struct {
    const char* name;
    QString gjsj;
    bool tray;
    bool armed;
    bool frameVisible;
    QString em_1;
  } cases[] = {
      {"later today", "23:30", true, true, false, "23:30"},
      {"not a time", "30:00", true, false, true, "09:41"},
      {"already past today", "08:00", true, true, false, "08:00"},
      {"no notification area", "23:30", false, true, true, "23:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& g = platform::globals();
    g.g_zdqd = true;
    g.g_scdk = true;
    harness::frame().setFrameVisible(true);
    harness::frame().trayAvailable = c.tray;
    platform::SetProfileString(g.profile, "other", "gjsj", c.gjsj);
    open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->schedule().armed(), c.armed);
    EXPECT_EQ(w->cb_4->text(), c.armed ? "撤销" : "确定");
    EXPECT_EQ(harness::frame().frameVisible(), c.frameVisible);
    EXPECT_EQ(w->em_1->text(), c.em_1);
    EXPECT_EQ(g.g_scdk, !c.armed);
    EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(YsbfAutomatic, ShutdownTimePastTodayFiresTomorrow) {
  platform::globals().g_zdqd = true;
  platform::SetProfileString(platform::globals().profile, "other", "gjsj", "08:00");
  open();
  ASSERT_TRUE(w->schedule().armed());
  advanceTo(QDateTime(QDate(2026, 12, 13), QTime(7, 59, 50)));
  EXPECT_EQ(harness::power().calls, 0);
  advanceTo(QDateTime(QDate(2026, 12, 13), QTime(8, 1)));
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_TRUE(harness::power().lastForce);
}

}  // namespace
