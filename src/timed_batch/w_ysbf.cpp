// The timed batch window's scripts: the source list, the plans by their buttons and in the
// chain, and the window's side of the schedule. Its controls are in w_ysbf_layout.cpp.

#include "timed_batch/w_ysbf.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/buttons.h"
#include "platform/clock.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/file_ops.h"
#include "platform/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/resize.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/time_of_day.h"
#include "timed_batch/archiver.h"
#include "timed_batch/drive_plan.h"
#include "timed_batch/file_plan.h"
#include "timed_batch/passwords.h"
#include "timed_batch/program_plan.h"
#include "timed_batch/sizes.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"

namespace timed_batch {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kInfo = QStringLiteral("信息提示");
const QString kDone = QStringLiteral("导入成功");

QString filey() { return QStringLiteral("filey"); }

void tell(const QString& title, const QString& text) { Services::dialogs().MessageBox(title, text); }

// What an engine had to say, one box after the other.
void tellAll(const Notices& told) {
  for (const Notice& n : told) tell(n.title, n.text);
}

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

// The button's caption in italics while its loop runs: the only sign of a long loop.
class ItalicWhile {
 public:
  explicit ItalicWhile(QPushButton* b) : button_(b), upright_(b->font()) {
    QFont italic = upright_;
    italic.setItalic(true);
    button_->setFont(italic);
  }
  ~ItalicWhile() { button_->setFont(upright_); }
  ItalicWhile(const ItalicWhile&) = delete;
  ItalicWhile& operator=(const ItalicWhile&) = delete;

 private:
  QPushButton* button_;
  QFont upright_;
};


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

w_ysbf::~w_ysbf() = default;

QString w_ysbf::passwordMask() { return QStringLiteral("********"); }

bool w_ysbf::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    const QVariant hint = watched->property(kFocusHint);
    if (hint.isValid()) platform::SetMicroHelp(hint.toString());
  } else if (e->type() == QEvent::FocusOut) {
    if (watched == sle_1) platform::SetMicroHelp(QString());
  } else if (e->type() == QEvent::MouseMove && watched == cbx_2) {
    platform::SetMicroHelp(cbx_2->property("tag").toString());
  }
  return platform::SheetWindow::eventFilter(watched, e);
}

void w_ysbf::mouseMoveEvent(QMouseEvent* e) {
  // The window's own tag is empty: the free surface clears the status line.
  if (!childAt(e->position().toPoint())) platform::SetMicroHelp(QString());
  platform::SheetWindow::mouseMoveEvent(e);
}

void w_ysbf::onOpen() {
  platform::f_resize(this, 1366, true);
  const auto& g = platform::globals();
  const QString other = QStringLiteral("other");
  const auto key = [&](const char* name) {
    return platform::ProfileString(g.profile, other, QLatin1String(name), QString());
  };
  pfile0 = key("Pfile");
  sle_5->setText(key("gxmc"));
  sle_6->setText(key("yspf"));
  sle_9->setText(key("gxyf"));
  gjsj = key("gjsj");
  readPasswordFiles();
  st_7->hide();
  auto& gm = platform::globals();
  if (wantsAutomaticArming(gm.g_zdqd, gm.g_scdk, gjsj)) {
    // Once per run of the program, whatever the arming below does.
    gm.g_scdk = false;
    em_1->setText(gjsj);
    rw_5->setChecked(true);
    cb_4_clicked();
    // A refused arming leaves the frame in sight, with the message that explains it.
    hideFrameWhenArmed(schedule_->armed());
  } else {
    em_1->setText(Services::clock().now().toString(QStringLiteral("hh:mm")));
  }
  st_10->hide();
  lb_1->hide();
}

void w_ysbf::readPasswordFiles() {
  const QString& folder = platform::globals().ls_path;
  profilemm = platform::joinPath(folder, QStringLiteral("mima1.gig"));
  const StoredPassword archive = readPasswordFile(profilemm, kArchiveKey);
  if (archive.exists) {
    yspw = archive.password;
    sle_4->setText(yspw.isEmpty() ? QString() : passwordMask());
  } else {
    sle_4->clear();
    rb_1->setChecked(true);
  }
  sle_4->setModified(false);

  profilemm2 = platform::joinPath(folder, QStringLiteral("mima2.gig"));
  const StoredPassword share = readPasswordFile(profilemm2, kShareKey);
  if (share.exists) {
    webpw = share.password;
    sle_7->setText(webpw.isEmpty() ? QString() : passwordMask());
  }
  sle_7->setModified(false);
}

void w_ysbf::closeEvent(QCloseEvent* e) {
  if (!xhjs) {
    tell(kTip, QStringLiteral("导入或导出操作未结束，不能关闭窗口。"));
    e->ignore();
    return;
  }
  // A waiting chain or plan resumes inside this window: it must outlive the wait.
  if (manualRun || schedule_->busy()) {
    tell(kTip, QStringLiteral("计划任务正在执行，不能关闭窗口。"));
    e->ignore();
    return;
  }
  platform::SheetWindow::closeEvent(e);
}

// --- loading the list ---

void w_ysbf::cb_1_clicked() {
  const bool append = cbx_1->isChecked();
  const bool recursive = cbx_2->isChecked();
  const bool measure = cbx_11->isChecked();
  common::FolderImport spec;
  spec.dw = dw_1;
  spec.window = this;
  spec.dialogTitle = QStringLiteral("选择欲压缩或备份的文件所在文件夹");
  spec.seqColumn.clear();
  spec.folderColumn.clear();
  spec.subfolderColumn.clear();
  spec.nameColumn = filey();
  spec.fullPath = true;
  spec.cancelText = QStringLiteral("文件夹选择被取消。");
  spec.doneText.clear();
  spec.append = append;
  spec.recursive = recursive;
  spec.includeHidden = cbx_4->isChecked();
  spec.measureSizes = measure;
  spec.clearStatus = !recursive;

  common::FolderImportTotals totals;
  {
    const QScopedValueRollback<bool> busy(xhjs, false);
    if (!common::f_folder_import(spec, ls_path1, &totals)) return;
  }
  // A flat scan without sizes leaves the remembered total alone, as a whole-tree scan
  // without sizes sets it to nothing measured.
  if (measure)
    filelu = (append ? filelu : 0) + double(totals.bytes);
  else if (recursive && !append)
    filelu = 0;
  if (measure)
    tell(kTip, sizeMessage(QStringLiteral("导入成功。文件总大小："), filelu, totals.unmeasured));
  else
    tell(kTip, QStringLiteral("导入成功。"));
}

void w_ysbf::cb_16_clicked() {
  const platform::FileChoice choice = Services::dialogs().GetFileOpenName(
      QStringLiteral("打开文件"), QStringLiteral("TXT"),
      QStringLiteral("文本文件 (*.TXT),*.TXT,Excel文件(*.xls;*.xlsx),*.xls;*.xlsx"));
  if (choice.rc != 1 || choice.path.isEmpty()) {
    tell(kInfo, QStringLiteral("没有指定导入文件!"));
    return;
  }
  const QString& path = choice.path;
  qsizetype added = 0;
  if (path.right(3).toLower() == QLatin1String("txt")) {
    // A text list adds to the rows already listed, whatever "累加" says.
    const QScopedValueRollback<bool> busy(xhjs, false);
    dw_1->SetRedraw(false);
    added = dw_1->ImportFile(path, 1, false);
    dw_1->SetRedraw(true);
    if (added < 0) {
      tell(kTip, dw_1->lastImportError().describe());
      return;
    }
  } else {
    // The first column of the active sheet, every cell of it a path. The file is read
    // whole before the list changes.
    std::optional<common::SheetRows> read;
    {
      const QScopedValueRollback<bool> busy(xhjs, false);
      read = common::readListRows(path, common::sheetColumns(1, 1, 1), this, false);
    }
    if (!read) {
      common::sayCannotOpen(path);
      return;
    }
    std::vector<common::GridFields>& rows = read->rows;
    for (common::GridFields& row : rows)
      if (!row[0]) row[0] = QString();
    if (common::allBlank(rows)) {
      tell(kTip, QStringLiteral("没有可导入的内容"));
      return;
    }
    dw_1->SetRedraw(false);
    added = dw_1->ImportRows(std::move(rows), !cbx_1->isChecked());
    dw_1->SetRedraw(true);
    if (added < 0) {
      tell(kTip, dw_1->lastImportError().describe());
      return;
    }
  }
  if (added == 0) {
    tell(kTip, QStringLiteral("没有可导入的内容"));
    return;
  }
  if (cbx_11->isChecked()) cb_21_clicked();
  tell(kTip, kDone);
}

void w_ysbf::cb_17_clicked() {
  if (!common::f_paste_import(*dw_1, cbx_1->isChecked())) return;
  if (cbx_11->isChecked()) cb_21_clicked();
  tell(kTip, kDone);
}

void w_ysbf::cb_8_clicked() {
  common::f_clear_grid(*dw_1);
  sle_1->clear();
}

void w_ysbf::cb_21_clicked() { reportTotal(); }

void w_ysbf::reportTotal() {
  const qsizetype n = dw_1->RowCount();
  if (n < 1) {
    tell(kTip, QStringLiteral("还没有导入,不能计算总文件大小"));
    return;
  }
  ListTotal total;
  {
    const QScopedValueRollback<bool> busy(xhjs, false);
    platform::EscMonitor quiet(this);
    total = measureRows(*dw_1, filey());
  }
  filelu = double(total.bytes);
  tell(kTip, sizeMessage(QString::number(n) + QStringLiteral("个文件，总大小："), filelu,
                         total.unmeasured));
  cbx_11->setChecked(true);
}

// --- working on the list ---

void w_ysbf::cb_2_clicked() {
  if (dw_1->RowCount() < 1) {
    platform::SetMicroHelp(QStringLiteral("数据窗口中无数据"));
    return;
  }
  ItalicWhile busy(cb_2);
  dw_1->SetRedraw(false);
  for (qsizetype i = 1; i <= dw_1->RowCount(); ++i) dw_1->SelectRow(i, !dw_1->IsSelected(i));
  dw_1->SetRedraw(true);
}

void w_ysbf::cb_14_clicked() { common::f_delete_selected(*dw_1, cb_14); }

void w_ysbf::rb_4_clicked() {
  if (dw_1->RowCount() < 1) {
    tell(kTip, QStringLiteral("还没有源文件"));
    return;
  }
  const QString text = platform::Trim(sle_1->text());
  if (text.isEmpty()) {
    platform::SetMicroHelp(QStringLiteral("提示在过滤的文件名为空的情况下，不能过滤丢"));
    return;
  }
  dw_1->SetFilter(platform::RowFilter::like(filey(), QLatin1Char('%') + text + QLatin1Char('%')));
  dw_1->Filter();
}

void w_ysbf::rb_3_clicked() {
  if (!rb_3->isChecked()) return;
  dw_1->SetFilter(platform::RowFilter());
  dw_1->Filter();
}

void w_ysbf::cb_6_clicked() { common::f_copy_clipboard(*dw_1); }

void w_ysbf::cb_11_clicked() {
  if (dw_1->RowCount() < 1) {
    tell(kTip, QStringLiteral("数据窗口中无数据可存。"));
    return;
  }
  if (rw_1->isChecked()) {
    if (slistf())
      tell(QStringLiteral("成功"), QStringLiteral("文件名及路径为:") +
                                      platform::joinPath(platform::globals().ls_path,
                                                         QStringLiteral("listfile.lst")));
    else
      tell(kTip, QStringLiteral("另存为listfile.lst失败！"));
    return;
  }
  dw_1->SaveAs(QString(), platform::SaveAsType::Text, false);
}

bool w_ysbf::slistf() {
  Notices told;
  const bool saved = timed_batch::slistf(platform::globals().ls_path, shownPaths(), &told);
  tellAll(told);
  return saved;
}

void w_ysbf::cb_12_clicked() { common::f_open_explorer(ls_path2, ls_path1); }

void w_ysbf::cb_9_clicked() { common::f_target_folder(ls_path3); }

void w_ysbf::dw_1_doubleclicked(qsizetype row) {
  common::f_open_file(*dw_1, row, QString(), filey(),
                      QStringLiteral("数据窗口为空，或双击的地方不在记录区内"));
}

// --- the name search ---

void w_ysbf::cb_23_clicked() {
  const QString text = platform::Trim(sle_12->text());
  const qsizetype last = dw_1->RowCount();
  // After a hit on the last row the search has nothing left below it.
  const qsizetype row =
      il_found > last
          ? 0
          : dw_1->Find(platform::RowFilter::like(filey(), QLatin1Char('%') + text + QLatin1Char('%')),
                       il_found, last);
  if (row > 0) {
    dw_1->SetRow(row);
    dw_1->ScrollToRow(row);
    il_found = row + 1;
    cb_23->setText(QStringLiteral("继续查找"));
    return;
  }
  if (cb_23->text() == QStringLiteral("查找"))
    tell(kTip, QStringLiteral("没找到符合条件的记录。"));
  else
    tell(kTip, QStringLiteral("往下找，已找不到符合条件的记录。"));
}

void w_ysbf::cb_24_clicked() {
  il_found = 1;
  sle_12->clear();
  cb_23->setText(QStringLiteral("查找"));
}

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
  if (!writePasswordFile(profilemm2, password, kShareKey)) {
    tell(kTip, QStringLiteral("打开密码文件时出错"));
    return;
  }
  webpw = password;
  webuser = platform::Trim(sle_9->text());
  sle_7->setText(webpw.isEmpty() ? QString() : passwordMask());
  sle_7->setModified(false);
  tell(QStringLiteral("请记住"), QStringLiteral("你输入的密码是:") + webpw);
  const QString& ini = platform::globals().profile;
  if (!saveDriveKeys(ini, sle_5->text(), sle_6->text(), sle_9->text()))
    Services::dialogs().MessageBox(QStringLiteral("错误"), QStringLiteral("保存失败：") + ini,
                                   platform::Icon::StopSign);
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
