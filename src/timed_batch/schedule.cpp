#include "timed_batch/schedule.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/services.h"
#include "platform/text.h"
#include "platform/time_of_day.h"

namespace timed_batch {

namespace {

constexpr qint64 kTickMs = 30000;
const QString kClockPrefix = QStringLiteral("现在时间:");

// "yyyy-mm-dd" as the date mask gives it; one-digit months and days are taken too.
QDate dateOf(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return QDate();
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

ArmCheck refused(const QString& title, const QString& text, bool untickDate = false) {
  ArmCheck c;
  c.title = title;
  c.text = text;
  c.untickDate = untickDate;
  return c;
}

}  // namespace

bool chweek(const QString& weekdays, const QDate& today) {
  const int w = today.dayOfWeek();  // Qt counts Monday 1 .. Sunday 7 already
  for (QChar c : weekdays)
    if (platform::Integer(QString(c)) == w) return true;
  return false;
}

bool chdate(const QString& days, const QDate& today) {
  const int d = today.day();
  const QString hash = QStringLiteral("#");
  for (qsizetype i = 1; i <= days.size();) {
    const qsizetype p = platform::Pos(days, hash, i);
    if (p == 0) break;  // text after the last "#" is no entry
    QString piece = p > 2 ? platform::Mid(days, p - 2, 2) : platform::Mid(days, p - 1, 1);
    if (piece.startsWith(u'#')) piece = platform::Right(piece, 1);
    if (platform::Integer(piece) == d) return true;
    i = p + 1;
  }
  return false;
}

QString clockMinute(const QDateTime& t) { return t.time().toString(QStringLiteral("hh:mm")); }

ArmCheck checkArming(const ArmRequest& request, const QDateTime& now) {
  const QTime time = platform::timeOfDay(request.time);
  if (!time.isValid())
    return refused(QStringLiteral("错误"), QStringLiteral("这是无效的时间: ") + request.time);
  // The tick compares "hh:mm" texts, so a time typed without its leading zeros is armed
  // in that form; otherwise it would never equal the clock minute.
  const QString minute = time.toString(QStringLiteral("hh:mm"));
  if (request.rule.kind == DayRule::EveryDay && minute <= clockMinute(now) && !request.automatic)
    return refused(QStringLiteral("提示"), QStringLiteral("输入的时间必须大于当前时间。"));
  QDate rwrq;
  if (request.rule.kind == DayRule::OneDate) {
    rwrq = dateOf(request.rule.dateText);
    if (!rwrq.isValid())
      return refused(QStringLiteral("错误"),
                     QStringLiteral("这是无效的日期: ") + request.rule.dateText, true);
    if (rwrq <= now.date())
      return refused(QStringLiteral("提示"), QStringLiteral("输入的日期必须大于当前日期。"), true);
  }
  if (std::none_of(request.plans.begin(), request.plans.end(), [](bool b) { return b; }))
    return refused(QStringLiteral("提示"), QStringLiteral("没计划任务"));
  ArmCheck ok;
  ok.ok = true;
  ok.armedMinute = minute;
  ok.rwrq = rwrq;
  return ok;
}

QString planFailureText(int plan) {
  QString text = QStringLiteral("因执行计划%1出错，余下计划任务中止执行。").arg(plan);
  if (plan == 4) text += QStringLiteral("10001");
  return text;
}

QString completedText(int count) {
  return QStringLiteral("计划完成次数:") + QString::number(count) + QStringLiteral("次");
}

Schedule::~Schedule() { stopTimer(); }

void Schedule::stopTimer() {
  if (timer_ != 0) platform::Services::clock().stopTimer(timer_);
  timer_ = 0;
}

void Schedule::notify() { host_.scheduleStateChanged(armed_, rwing_); }

QString Schedule::clockLine() const {
  return kClockPrefix + clockMinute(platform::Services::clock().now()) +
         (rwing_ ? QStringLiteral(" ...") : QString());
}

ArmCheck Schedule::arm(const ArmRequest& request) {
  if (armed_) return ArmCheck{};
  auto& clock = platform::Services::clock();
  const ArmCheck check = checkArming(request, clock.now());
  if (!check.ok) {
    stopTimer();
    return check;
  }
  // A chain that still runs from an earlier arming keeps its busy state: clearing it
  // here would let the next tick start a second chain inside the first.
  armed_ = true;
  ++arming_;
  minute_ = check.armedMinute;
  rule_ = request.rule;
  rwrq_ = check.rwrq;
  plans_ = request.plans;
  stopTimer();
  timer_ = clock.startTimer(kTickMs, [this] { tick(); });
  host_.showClockLine(kClockPrefix + clockMinute(clock.now()));
  notify();
  return check;
}

void Schedule::disarm() {
  if (!armed_) return;
  rwcs_ = 0;
  stopTimer();
  host_.showStatusLine(QString(), false);
  host_.showClockLine(kClockPrefix);
  armed_ = false;
  pending_ = false;
  ++arming_;
  notify();
}

bool Schedule::runDay(const QDate& today) const {
  switch (rule_.kind) {
    case DayRule::OneDate:
      return rwrq_ == today;
    case DayRule::Weekdays:
      return chweek(rule_.weekdays, today);
    case DayRule::MonthDays:
      return chdate(rule_.monthDays, today);
    case DayRule::EveryDay:
      break;
  }
  return true;
}

void Schedule::tick() {
  const QDateTime now = platform::Services::clock().now();
  const bool stoday = runDay(now.date());
  host_.showClockLine(clockLine());
  const QString sj1 = clockMinute(now);
  if (!armed_ || rwing_) return;
  if (pending_) {
    if (host_.manualPlanRunning()) return;
    pending_ = false;
    return runChain();
  }
  if (sj1 != minute_ || !stoday) return;
  const QString key = now.date().toString(Qt::ISODate) + u' ' + sj1;
  if (fired_.contains(key)) return;
  fired_.insert(key);
  // Two plans at once would work on one list: the chain waits for the one running.
  if (host_.manualPlanRunning()) {
    pending_ = true;
    return;
  }
  runChain();
}

void Schedule::runChain() {
  const quint64 arming = arming_;
  const auto stillArmed = [&] { return armed_ && arming_ == arming; };
  rwing_ = true;
  chainOver_ = false;
  notify();
  const auto finish = [&] {
    rwing_ = false;
    chainOver_ = false;
    notify();
  };
  for (int plan = 1; plan <= 4; ++plan) {
    if (!plans_[plan - 1]) continue;
    // "撤销" during the chain: the plan that ran has ended, no later one starts.
    if (!stillArmed()) return finish();
    if (host_.runPlan(plan)) continue;
    if (stillArmed()) {
      stopTimer();
      host_.showStatusLine(host_.failureText(plan), true);
    }
    return finish();
  }
  if (!stillArmed()) return finish();
  if (plans_[4]) host_.runShutdown();
  if (!stillArmed()) return finish();
  ++rwcs_;
  host_.showStatusLine(completedText(rwcs_), true);
  // Stay busy until the armed minute is over, so that its later ticks show the chain as
  // running; the clock's wait lets the window's events run meanwhile. No plan runs any
  // more, so a plan may be started by hand.
  chainOver_ = true;
  notify();
  auto& clock = platform::Services::clock();
  for (QDateTime now = clock.now(); stillArmed() && clockMinute(now) == minute_;
       now = clock.now()) {
    const qint64 toNextMinute = 60000 - (now.time().second() * 1000 + now.time().msec());
    clock.wait(std::clamp<qint64>(toNextMinute, 1, 1000));
  }
  finish();
  // A tick at the turn of the minute showed the chain as still running.
  if (stillArmed()) host_.showClockLine(clockLine());
}

bool wantsAutomaticArming(bool zdqd, bool scdk, const QString& gjsj) {
  return zdqd && scdk && platform::isTimeOfDay(gjsj);
}

bool hideFrameWhenArmed(bool armed) {
  if (!armed) return false;
  platform::Frame* frame = platform::Services::frame();
  if (!frame || !frame->addtotray()) return false;
  frame->setFrameVisible(false);
  return true;
}

}  // namespace timed_batch
