#pragma once
// The timed batch schedule without its window: the day rules, the checks made before
// arming, and the engine that ticks every 30 seconds and runs the ticked plans as one
// chain at the armed minute. The window shows what the engine reports through
// `ScheduleHost` and runs the plans for it.

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <array>

namespace timed_batch {

// Today's weekday (Monday 1 .. Sunday 7) is one of the digits of `weekdays` ("135").
// A character that is not a digit never matches; an empty list gives false.
bool chweek(const QString& weekdays, const QDate& today);
// Today's day of the month is one of the numbers of `days` ("1#15#31#"), each cut out
// whole at its own "#": on the 1st, "11#" gives false. Text after the last "#" is no
// entry; an empty list gives false.
bool chdate(const QString& days, const QDate& today);

// The clock minute as the schedule compares it, "hh:mm" on the 24-hour clock.
QString clockMinute(const QDateTime& t);

// Which of "启用日期", "每周", "每月" is ticked (at most one is), and their texts.
struct DayRule {
  enum Kind { EveryDay, OneDate, Weekdays, MonthDays } kind = EveryDay;
  QString dateText;   // em_2, "yyyy-mm-dd"; read with OneDate
  QString weekdays;   // sle_10; read with Weekdays
  QString monthDays;  // sle_11; read with MonthDays
};

struct ArmRequest {
  QString time;  // em_1, "hh:mm"
  DayRule rule;
  std::array<bool, 5> plans{};  // rw_1 .. rw_5 ticked
  bool automatic = false;       // g_zdqd
};

// The outcome of the checks made before arming. When `ok` is false, `title` and `text`
// are the message to show and `untickDate` says that "启用日期" must be unticked.
struct ArmCheck {
  bool ok = false;
  QString armedMinute;  // the armed time as "hh:mm" (also "8:5" arms as "08:05")
  QDate rwrq;           // the run date with DayRule::OneDate
  QString title;
  QString text;
  bool untickDate = false;
};

ArmCheck checkArming(const ArmRequest& request, const QDateTime& now);

// The text "因执行计划N出错，余下计划任务中止执行。" a failed plan leaves in st_7
// (plan 4's ends with the count its search used to give).
QString planFailureText(int plan);
// "计划完成次数:" N "次".
QString completedText(int count);

// What the schedule needs of its window.
class ScheduleHost {
 public:
  virtual ~ScheduleHost() = default;
  // Plans 1 to 4; true when done. They run inside the tick, and may wait (yielding).
  virtual bool runPlan(int plan) = 0;
  // Plan 5, the shutdown; it has no result.
  virtual void runShutdown() = 0;
  // The st_7 text of a plan that failed in the chain.
  virtual QString failureText(int plan) { return planFailureText(plan); }

  // st_2: "现在时间:" with the clock minute, and " ..." while a chain runs.
  virtual void showClockLine(const QString& text) = 0;
  // st_7: its text, and whether it is shown.
  virtual void showStatusLine(const QString& text, bool visible) = 0;
  // Armed: the schedule inputs are locked (ynuse(false)) and cb_4 reads "撤销".
  // Busy: a chain runs (until its minute is over); the window may not close. The manual
  // plan buttons rest only while Schedule::plansRunning().
  virtual void scheduleStateChanged(bool armed, bool busy) = 0;
  // A plan started by its own button is still running: a chain due now waits for it.
  virtual bool manualPlanRunning() const { return false; }
};

// The armed schedule and its plan chain. One per window; it lives as long as the window.
class Schedule {
 public:
  explicit Schedule(ScheduleHost& host) : host_(host) {}
  ~Schedule();
  Schedule(const Schedule&) = delete;
  Schedule& operator=(const Schedule&) = delete;

  // The click of cb_4 with the schedule disarmed: checks the request, else arms the
  // 30-second tick. The caller shows the message of a refused one and unticks "启用日期"
  // when the result says so. Arming while armed changes nothing and returns a refused
  // check without a message.
  ArmCheck arm(const ArmRequest& request);
  // The click of cb_4 with the schedule armed (also after a failed plan stopped it).
  // A chain that runs lets its current plan end and then runs no later plan.
  void disarm();

  bool armed() const { return armed_; }  // !sfqd
  bool busy() const { return rwing_; }   // rwing: a chain runs
  // A plan of the chain runs, or is about to: false once the chain is over and only
  // waits for its minute to end.
  bool plansRunning() const { return rwing_ && !chainOver_; }
  bool ticking() const { return timer_ != 0; }
  int completedChains() const { return rwcs_; }
  // The 30-second tick (the window's timer event); the clock's timer calls it.
  void tick();

 private:
  void runChain();
  void stopTimer();
  bool runDay(const QDate& today) const;
  void notify();
  QString clockLine() const;

  ScheduleHost& host_;
  bool armed_ = false;
  bool rwing_ = false;
  bool chainOver_ = false;  // the chain has run; rwing_ holds only for the rest of its minute
  int timer_ = 0;
  int rwcs_ = 0;
  quint64 arming_ = 0;  // counts armings: a chain ends early when its arming is gone
  QString minute_;      // armed "hh:mm"
  DayRule rule_;
  QDate rwrq_;
  std::array<bool, 5> plans_{};
  // Local dates and minutes that already started a chain: after a clock change the same
  // minute comes again, and so does it after disarming and arming within one minute.
  QSet<QString> fired_;
  // The chain came due while a plan ran by its button; it starts once that plan ends.
  bool pending_ = false;
};

// The open event's automatic arming is tried once per run of the program, and only with
// a valid shutdown time.
bool wantsAutomaticArming(bool zdqd, bool scdk, const QString& gjsj);
// After the automatic arming: the frame goes into the notification area only when the
// schedule was armed and the icon could be added. True when the frame was hidden.
bool hideFrameWhenArmed(bool armed);

}  // namespace timed_batch
