// The plans that act on the list: archiving, delete/move/copy, the network drive, with
// their buttons and the password and settings they keep.

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <algorithm>

#include "platform/buttons.h"
#include "platform/clock.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/file_ops.h"
#include "platform/globals.h"
#include "platform/services.h"
#include "platform/text.h"
#include "timed_batch/archiver.h"
#include "timed_batch/drive_plan.h"
#include "timed_batch/file_plan.h"
#include "timed_batch/passwords.h"
#include "timed_batch/w_ysbf.h"

namespace timed_batch {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");

void tell(const QString& title, const QString& text) { Services::dialogs().MessageBox(title, text); }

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

}  // namespace

void w_ysbf::manualPlanRunning(bool running) {
  // One plan at a time: a plan waiting for its program lets other clicks through, so the
  // other plan buttons rest until it ends, and then follow the schedule's state again.
  manualRun = running;
  const bool armed = schedule_->armed(), busy = schedule_->busy();
  cb_22->setEnabled(!running && !busy);
  cb_18->setEnabled(!running && !busy);
  cb_19->setEnabled(!running && !armed && !busy);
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

void w_ysbf::cb_15_clicked() {
  rw_1->setChecked(true);
  pfile1 = resolveArchiver(pfile0, platform::globals().ls_path);
  sle_2->setText(ysqzb(pfile1, namedRows(),
                       QFileInfo::exists(listFilePath(platform::globals().ls_path)), true));
}

bool w_ysbf::runArchive(const QString& target, bool byHand) {
  ArchiveJob job;
  job.program = pfile1;
  job.target = completeTarget(target, archiverKind(pfile1), Services::clock().now());
  job.files = shownPaths();
  // The password goes with the archive only when it is asked for and there is one.
  if (rb_2->isChecked()) job.password = yspw;
  job.lsPath = platform::globals().ls_path;
  job.onPacked = [this](qsizetype first, qsizetype count) { markPacked(first, count); };
  const ListLocked locked{dw_1, cb_14, cb_2, cb_8, cb_16, cb_17, cb_1};
  const ArchiveOutcome outcome = runArchiver(job);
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
  const QString& folder = platform::globals().ls_path;
  pfile1 = resolveArchiver(pfile0, folder);
  const QString target = ysqzb(pfile1, namedRows(), QFileInfo::exists(listFilePath(folder)),
                               rw_1->isChecked());
  if (target.isEmpty()) return;
  runArchive(target, true);
}

bool w_ysbf::rw1() {
  const QString target = sle_2->text();
  if (target.isEmpty() || archiverKind(pfile1) == ArchiverKind::Unknown) return false;
  return runArchive(target, false);
}

void w_ysbf::cb_10_clicked() {
  // The box shows a mask for the stored password: only a password typed since is new.
  const QString password = sle_4->isModified() ? platform::Trim(sle_4->text()) : yspw;
  if (!writePasswordFile(profilemm, password, kArchiveKey)) {
    tell(kTip, QStringLiteral("打开密码文件时出错"));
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
                                                  cbx_11->isChecked(), &ls_path2);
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
  const ListLocked locked{dw_1, cb_14, cb_2, cb_8, cb_16, cb_17, cb_1};
  bool done = false;
  bool empty = false;
  if (byHand) {
    empty = runByHand(paths, op, target, rw_2->isChecked(), hooks);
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
  const QString target = rw2zb(shownPaths(), FileOperation(fileOperation()), cbx_11->isChecked(), &ls_path2);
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
  mapByHand(sle_5->text(), sle_6->text(), sle_7->isModified() ? sle_7->text() : QString(), sle_9->text(),
            &state);
  webpw = state.webpw;
  webuser = state.webuser;
  lsbf = state.lsbf;
}

void w_ysbf::cb_5_clicked() { disconnectByHand(lsbf.isEmpty() ? platform::Trim(sle_6->text()) : lsbf); }

void w_ysbf::sle_7_modified() {
  if (sle_7->isModified()) webpw = platform::Trim(sle_7->text());
}

void w_ysbf::cb_13_clicked() {
  const QString password = sle_7->isModified() ? platform::Trim(sle_7->text()) : webpw;
  if (!writePasswordFile(profilemm2, password, kShareKey)) {
    tell(kTip, QStringLiteral("打开密码文件时出错"));
    return;
  }
  webpw = password;
  webuser = platform::Trim(sle_9->text());
  sle_7->setText(webpw.isEmpty() ? QString() : passwordMask());
  sle_7->setModified(false);
  tell(QStringLiteral("请记住"), QStringLiteral("你输入的密码是:") + webpw);
  saveDriveKeys(platform::globals().profile, sle_5->text(), sle_6->text(), sle_9->text());
}

}  // namespace timed_batch
