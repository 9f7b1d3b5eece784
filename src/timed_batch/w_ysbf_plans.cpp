// The timed batch window's scripts for its plans, by their buttons and in the chain, and
// the window's side of the schedule. The source list is in w_ysbf.cpp.

#include "timed_batch/w_ysbf.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/globals.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "timed_batch/archiver.h"
#include "timed_batch/drive_plan.h"
#include "timed_batch/file_plan.h"
#include "timed_batch/passwords.h"
#include "timed_batch/program_plan.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"

namespace timed_batch {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");

std::optional<QString> chooseFolder(const QString& start) {
  QString folder = start;
  if (Services::dialogs().GetFolder(QStringLiteral("请选择目标文件夹"), folder) != 1) return std::nullopt;
  return folder;
}

ReplaceAnswer askReplace(const QString& name) {
  const int button = Services::dialogs().MessageBox(
      QStringLiteral("确认文件替换"),
      QStringLiteral("目标文件夹中已有“") + name + QStringLiteral("”，是否替换？"),
      platform::Icon::Question, platform::Buttons::YesYesToAllNoCancel, 1);
  switch (button) {
    case 1: return ReplaceAnswer::Yes;
    case 2: return ReplaceAnswer::YesToAll;
    case 3: return ReplaceAnswer::No;
    default: return ReplaceAnswer::Cancel;
  }
}

bool confirmDelete(qint64 files) {
  return Services::dialogs().MessageBox(
             QStringLiteral("确认删除"),
             QStringLiteral("确实要把这%1个文件放入回收站吗？").arg(files),
             platform::Icon::Question, platform::Buttons::YesNo, 1) == 1;
}

// While a plan runs by its button the list stays as it is: the rows it works on are not
// removed, marked anew or replaced under it.
class ListLocked {
 public:
  explicit ListLocked(std::initializer_list<QWidget*> controls) : controls_(controls) {
    for (QWidget* c : controls_) c->setEnabled(false);
  }
  ~ListLocked() {
    for (QWidget* c : controls_) c->setEnabled(true);
  }
  ListLocked(const ListLocked&) = delete;
  ListLocked& operator=(const ListLocked&) = delete;

 private:
  std::vector<QWidget*> controls_;
};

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

// --- the plans ---

void w_ysbf::manualPlanRunning(bool running) {
  // One plan at a time: a plan waiting for its program lets other clicks through, so the
  // other plan buttons rest until it ends, and then follow the schedule's state again.
  manualRun = running;
  const bool armed = schedule_->armed(), busy = schedule_->plansRunning();
  cb_22->setEnabled(!running && !busy);
  cb_18->setEnabled(!running && !busy);
  cb_19->setEnabled(!running && !armed && !schedule_->busy());
}

QStringList w_ysbf::shownPaths() const {
  QStringList paths;
  const qsizetype rows = dw_1->RowCount();
  paths.reserve(rows);
  const int c = dw_1->columnNumber(QStringLiteral("filey"));
  for (qsizetype r = 1; r <= rows; ++r) paths << dw_1->GetItemString(r, c).value_or(QString());
  return paths;
}

qsizetype w_ysbf::namedRows() const {
  // Blank rows name no file: a list of them has nothing to archive.
  const QStringList paths = shownPaths();
  return std::count_if(paths.begin(), paths.end(),
                       [](const QString& p) { return !platform::Trim(p).isEmpty(); });
}

void w_ysbf::markPacked(qsizetype first, qsizetype count) {
  for (qsizetype i = 0; i < count; ++i) dw_1->SelectRow(first + i + 1, true);
}

// --- plan 1: the archive ---

QString w_ysbf::ysqzb(bool planTicked) {
  const QString& folder = platform::globals().ls_path;
  pfile1 = resolveArchiver(pfile0, folder);
  const TargetProposal p = proposeTarget(pfile1, namedRows(), QFileInfo::exists(listFilePath(folder)),
                                         Services::clock().now());
  if (!p.message.isEmpty()) {
    tell(kTip, p.message);
    return {};
  }
  // The proposed name stands where the dialog starts, so it is the preselected name.
  const platform::FileChoice choice =
      Services::dialogs().GetFileSaveName(QStringLiteral("选择文件"), p.extension, p.filter, p.name);
  if (choice.rc != 1) return {};
  QString message;
  const QString target = targetFromChoice(choice.path, p.name, planTicked, &message);
  if (target.isEmpty()) tell(kTip, message);
  return target;
}

QString w_ysbf::archivePasswordProblem() const {
  return passwordProblem(rb_2->isChecked(), sle_4->isModified(), yspw, archiverKind(pfile1));
}

void w_ysbf::cb_15_clicked() {
  rw_1->setChecked(true);
  sle_2->setText(ysqzb(true));
}

bool w_ysbf::runArchive(const QString& target, bool byHand) {
  ArchiveJob job;
  job.program = pfile1;
  job.target = completeTarget(target, archiverKind(pfile1), Services::clock().now());
  job.files = shownPaths();
  // With "使用密码" the archive gets the saved password or is not made at all.
  job.passwordRequired = rb_2->isChecked();
  if (job.passwordRequired) job.password = yspw;
  job.lsPath = platform::globals().ls_path;
  job.onPacked = [this](qsizetype first, qsizetype count) { markPacked(first, count); };
  const ListLocked locked{dw_1, cb_14, cb_2, cb_8, cb_16, cb_17, cb_1};
  const ArchiveOutcome outcome = runArchiver(job);
  tellAll(outcome.told);
  if (byHand) {
    if (outcome.ok())
      tell(kTip, QStringLiteral("成功"));
    else if (const QString text = manualFailureText(outcome, pfile1); !text.isEmpty())
      tell(kTip, text);
  }
  return outcome.ok();
}

void w_ysbf::cb_22_clicked() {
  if (manualRun) return;
  manualPlanRunning(true);
  const auto done = qScopeGuard([this] { manualPlanRunning(false); });
  pfile1 = resolveArchiver(pfile0, platform::globals().ls_path);
  // Said before the archive is named: the run could only make no archive, or one
  // without the password the user asked for.
  if (const QString problem = archivePasswordProblem(); !problem.isEmpty()) {
    tell(kTip, problem);
    return;
  }
  const QString target = ysqzb(rw_1->isChecked());
  if (target.isEmpty()) return;
  runArchive(target, true);
}

bool w_ysbf::rw1() {
  const QString target = sle_2->text();
  if (target.isEmpty() || archiverKind(pfile1) == ArchiverKind::Unknown) return false;
  // Nobody may be at the screen: a password that cannot be used fails the plan.
  if (!archivePasswordProblem().isEmpty()) return false;
  return runArchive(target, false);
}

void w_ysbf::cb_10_clicked() {
  // The box shows a mask for the stored password: only a password typed since is new.
  const QString password = sle_4->isModified() ? platform::Trim(sle_4->text()) : yspw;
  const QString rule =
      passwordRuleProblem(password, archiverKind(resolveArchiver(pfile0, platform::globals().ls_path)));
  if (!rule.isEmpty()) {
    tell(kTip, rule);
    return;
  }
  QByteArray kept;
  if (!writePasswordFile(profilemm, password, kArchiveKey, &kept)) {
    tell(kTip, platform::withKeptLine(QStringLiteral("打开密码文件时出错"), kept));
    return;
  }
  yspw = password;
  sle_4->setText(yspw.isEmpty() ? QString() : passwordMask());
  sle_4->setModified(false);
  tell(QStringLiteral("请记住"), QStringLiteral("你输入的密码是:") + yspw);
}

// --- plan 2: delete, move or copy ---

int w_ysbf::fileOperation() const {
  if (rb_5->isChecked()) return int(FileOperation::Delete);
  return int(rb_7->isChecked() ? FileOperation::Copy : FileOperation::Move);
}

void w_ysbf::cb_3_clicked() {
  const FolderButtonResult r = chooseTargetFolder(shownPaths(), FileOperation(fileOperation()),
                                                  cbx_11->isChecked(), &ls_path2, chooseFolder);
  tellAll(r.told);
  rw_2->setChecked(r.planSelected);
  if (r.shown) sle_8->setText(*r.shown);
}

bool w_ysbf::runFilePlan(bool byHand, const QString& target) {
  const QStringList paths = shownPaths();
  const FileOperation op = FileOperation(fileOperation());
  platform::EscMonitor esc(this);
  FileOpHooks hooks;
  hooks.progress = [](qint64 number, qint64 total, const QString&) {
    platform::SetMicroHelp(QStringLiteral("正在处理第%1个文件，共%2个（按Esc键中止）").arg(number).arg(total));
    platform::yieldEvents();
  };
  hooks.cancelRequested = [&esc] { return esc.pressed(); };
  hooks.askReplace = askReplace;
  hooks.confirmDelete = confirmDelete;
  const ListLocked locked{dw_1, cb_14, cb_2, cb_8, cb_16, cb_17, cb_1};
  bool done = false;
  bool empty = false;
  if (byHand) {
    Notices told;
    empty = runByHand(paths, op, target, rw_2->isChecked(), hooks, &told);
    tellAll(told);
    done = true;
  } else {
    const Plan2Result r = timed_batch::rw2(paths, op, target, rw_2->isChecked(), hooks);
    done = r.done;
    empty = r.emptyGrid;
  }
  platform::SetMicroHelp(QString());
  if (empty) dw_1->Reset();
  return done;
}

void w_ysbf::cb_18_clicked() {
  if (manualRun) return;
  manualPlanRunning(true);
  const auto done = qScopeGuard([this] { manualPlanRunning(false); });
  Notices told;
  const QString target = rw2zb(shownPaths(), FileOperation(fileOperation()), cbx_11->isChecked(),
                               &ls_path2, chooseFolder, &told);
  tellAll(told);
  if (dw_1->RowCount() < 1) return;
  runFilePlan(true, target);
}

bool w_ysbf::rw2() { return runFilePlan(false, ls_path2); }

// --- plan 3: the network drive ---

bool w_ysbf::rw3() {
  DriveState state{webpw, webuser, lsbf};
  const bool mapped = timed_batch::rw3(sle_5->text(), sle_6->text(), sle_7->isModified() ? sle_7->text() : QString(),
                                       sle_9->text(), &state);
  webpw = state.webpw;
  webuser = state.webuser;
  lsbf = state.lsbf;
  return mapped;
}

void w_ysbf::cb_19_clicked() {
  if (manualRun) return;
  manualPlanRunning(true);
  const auto done = qScopeGuard([this] { manualPlanRunning(false); });
  DriveState state{webpw, webuser, lsbf};
  const bool mapped = mapByHand(sle_5->text(), sle_6->text(),
                                sle_7->isModified() ? sle_7->text() : QString(), sle_9->text(), &state);
  tell(kTip, mapped ? QStringLiteral("映射成功") : QStringLiteral("映射失败"));
  webpw = state.webpw;
  webuser = state.webuser;
  lsbf = state.lsbf;
}

void w_ysbf::cb_5_clicked() {
  QString refusal;
  const bool done = disconnectByHand(lsbf.isEmpty() ? platform::Trim(sle_6->text()) : lsbf, &refusal);
  tell(kTip, done ? QStringLiteral("断开成功！") : QStringLiteral("断开不成功！"));
  if (!refusal.isEmpty()) tell(kTip, refusal);
}

void w_ysbf::sle_7_modified() {
  if (sle_7->isModified()) webpw = platform::Trim(sle_7->text());
}

void w_ysbf::cb_13_clicked() {
  const QString password = sle_7->isModified() ? platform::Trim(sle_7->text()) : webpw;
  QByteArray kept;
  if (!writePasswordFile(profilemm2, password, kShareKey, &kept)) {
    tell(kTip, platform::withKeptLine(QStringLiteral("打开密码文件时出错"), kept));
    return;
  }
  webpw = password;
  webuser = platform::Trim(sle_9->text());
  sle_7->setText(webpw.isEmpty() ? QString() : passwordMask());
  sle_7->setModified(false);
  // Told only once the whole "保存" landed: a box that the password was kept, followed by
  // one that the settings were not, would read as a save that worked.
  const QString& ini = platform::globals().profile;
  if (!saveDriveKeys(ini, sle_5->text(), sle_6->text(), sle_9->text(), &kept)) {
    Services::dialogs().MessageBox(QStringLiteral("错误"), platform::saveFailedText(ini, kept),
                                   platform::Icon::StopSign);
    return;
  }
  tell(QStringLiteral("请记住"), QStringLiteral("你输入的密码是:") + webpw);
}

// --- the schedule ---

void w_ysbf::cb_4_clicked() {
  if (schedule_->armed()) {
    schedule_->disarm();
    return;
  }
  // Plan 1 in the chain would fail on it, perhaps with nobody at the screen: say it now.
  if (rw_1->isChecked()) {
    if (const QString problem = archivePasswordProblem(); !problem.isEmpty()) {
      tell(kTip, problem);
      return;
    }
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
  if (!check.ok && !check.text.isEmpty()) tell(check.title, check.text);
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
  const platform::FileChoice choice = Services::dialogs().GetFileOpenName(
      QStringLiteral("打开文件"), QStringLiteral("sh"),
      QStringLiteral("批处理文件 (*.sh),*.sh,全部文件(*.*),*.*"));
  if (choice.rc != 1) return;
  sle_3->setText(commandTextForPath(choice.path));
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
  const bool plansRun = w_.schedule_->plansRunning();
  for (QWidget* b : std::initializer_list<QWidget*>{w_.cb_22, w_.cb_18}) b->setEnabled(!plansRun && !w_.manualRun);
  for (QWidget* b : std::initializer_list<QWidget*>{w_.cb_19, w_.cb_5}) b->setEnabled(!armed && !busy);
}

}  // namespace timed_batch
