// The timed batch window's side of the schedule: arming and disarming with cb_4, the day
// options and their pickers, plans 4 and 5, and what the window shows of the schedule's
// state. The schedule itself (ticks, day rules, the chain) is timed_batch::Schedule.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/buttons.h"
#include "platform/globals.h"
#include "timed_batch/program_plan.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"
#include "timed_batch/w_ysbf.h"

namespace timed_batch {

namespace {

// A day option that opens a picker: ticking it unticks the other two and asks for the
// days; no answer (nothing ticked, or the picker closed by its title bar) unticks it
// again, so a ticked option always comes with a list the schedule can read.
void pickDays(QCheckBox* option, std::initializer_list<QCheckBox*> others, QLineEdit* list,
              QString (*choose)()) {
  if (!option->isChecked()) return;
  for (QCheckBox* other : others) other->setChecked(false);
  const QString answer = choose();
  if (answer.isEmpty()) option->setChecked(false);
  list->setText(answer);
}

}  // namespace

void w_ysbf::cb_4_clicked() {
  if (schedule_->armed()) {
    schedule_->disarm();
    return;
  }
  ArmRequest request;
  request.time = em_1->text();
  if (cbx_8->isChecked()) {
    request.rule.kind = DayRule::OneDate;
    request.rule.dateText = em_2->text();
  } else if (cbx_9->isChecked()) {
    request.rule.kind = DayRule::Weekdays;
    request.rule.weekdays = sle_10->text();
  } else if (cbx_10->isChecked()) {
    request.rule.kind = DayRule::MonthDays;
    request.rule.monthDays = sle_11->text();
  }
  request.plans = {rw_1->isChecked(), rw_2->isChecked(), rw_3->isChecked(), rw_4->isChecked(),
                   rw_5->isChecked()};
  request.automatic = platform::globals().g_zdqd;
  const ArmCheck check = schedule_->arm(request);
  if (check.ok)
    rwrq = check.rwrq;
  else if (check.untickDate)
    cbx_8->setChecked(false);
}

void w_ysbf::cbx_8_clicked() {
  if (!cbx_8->isChecked()) return;
  cbx_9->setChecked(false);
  cbx_10->setChecked(false);
}

void w_ysbf::cbx_9_clicked() { pickDays(cbx_9, {cbx_8, cbx_10}, sle_10, &w_week::choose); }

void w_ysbf::cbx_10_clicked() { pickDays(cbx_10, {cbx_9, cbx_8}, sle_11, &w_date::choose); }

void w_ysbf::cb_20_clicked() {
  const std::optional<QString> command = chooseProgram();
  if (!command) return;
  sle_3->setText(*command);
  rw_4->setChecked(!sle_3->text().isEmpty());
}

bool w_ysbf::rw4() {
  // The drive is released only when plan 3 mapped it in this chain.
  const ProgramOutcome outcome =
      runProgramPlan(sle_3->text(), rw_3->isChecked() ? sle_6->text() : QString());
  if (!outcome.releasedDrive.isEmpty()) lsbf = outcome.releasedDrive;
  return outcome.done;
}

void w_ysbf::rw5() { runShutdownPlan(); }

void w_ysbf::ynuse(bool ynen) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           cb_19, sle_5, sle_6, sle_7, sle_9, cb_13, rw_1, rw_2, rw_3, rw_4,
           rw_5,  cb_15, cb_3,  cb_20, cb_5,  em_1,  cbx_8, cbx_9, cbx_10, em_2})
    w->setEnabled(ynen);
}

// --- the schedule's host ---

bool w_ysbf::ScheduleSide::runPlan(int plan) {
  switch (plan) {
    case 1:
      return w_.rw1();
    case 2:
      return w_.rw2();
    case 3:
      return w_.rw3();
    case 4:
      return w_.rw4();
    default:
      return false;
  }
}

void w_ysbf::ScheduleSide::runShutdown() { w_.rw5(); }

void w_ysbf::ScheduleSide::showClockLine(const QString& text) { w_.st_2->setText(text); }

void w_ysbf::ScheduleSide::showStatusLine(const QString& text, bool visible) {
  w_.rwcs = w_.schedule_->completedChains();
  w_.st_7->setText(text);
  w_.st_7->setVisible(visible);
}

void w_ysbf::ScheduleSide::scheduleStateChanged(bool armed, bool busy) {
  w_.sfqd = !armed;
  w_.rwing = busy;
  w_.rwcs = w_.schedule_->completedChains();
  w_.ynuse(!armed);
  w_.cb_4->setText(armed ? QStringLiteral("撤销") : QStringLiteral("确定"));
  // A plan started by hand while the chain runs would work on the same list, folder or
  // drive as the chain's own plans.
  for (QWidget* b : std::initializer_list<QWidget*>{w_.cb_22, w_.cb_18}) b->setEnabled(!busy);
  for (QWidget* b : std::initializer_list<QWidget*>{w_.cb_19, w_.cb_5}) b->setEnabled(!armed && !busy);
}

}  // namespace timed_batch
