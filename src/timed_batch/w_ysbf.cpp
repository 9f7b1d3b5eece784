// The timed batch window's scripts for its source list: imports, totals, marks, filter,
// search and the list file. The plans and the schedule are in w_ysbf_plans.cpp, the
// controls in w_ysbf_layout.cpp.

#include "timed_batch/w_ysbf.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "timed_batch/archiver.h"
#include "timed_batch/passwords.h"
#include "timed_batch/sizes.h"

namespace timed_batch {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kInfo = QStringLiteral("信息提示");
const QString kDone = QStringLiteral("导入成功");

// The list column holding each file's full path; the imports, totals, filter and search below name
// it through this one function.
QString filey() { return QStringLiteral("filey"); }

// The button's caption in italics while its loop runs: the only sign of a long loop.
class ItalicWhile {
 public:
  // Remembers the button's own font and gives it back in the destructor, so an early return
  // restores it too. The button must outlive this object.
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


}  // namespace

void w_ysbf::tell(const QString& title, const QString& text) { Services::dialogs().MessageBox(title, text); }

void w_ysbf::tellAll(const Notices& told) {
  for (const Notice& n : told) tell(n.title, n.text);
}

w_ysbf::~w_ysbf() = default;

// Fixed text shown in place of a stored password. Its length says nothing about the real one,
// which is kept in yspw or webpw.
QString w_ysbf::passwordMask() { return QStringLiteral("********"); }

// Only looks at the events and hands each one on to the base class. A control without the focus
// hint property leaves the status line as it was, and losing the focus clears it only for sle_1.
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

// Fills the window from the profile and the password files first, and only then decides about
// automatic arming, so that the plans find their settings in place.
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
    // Both must be set before cb_4_clicked: an arm request takes its time from em_1 and its plans
    // from rw_1 to rw_5.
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

// Loads both passwords into their members and shows only the mask in the fields. A file that
// exists but gives an empty password leaves its field empty; a missing archive file also ticks
// rb_1, while a missing share file changes neither webpw nor the text of sle_7.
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
  // The mask was put there by the program, so the modified flag is reset and from here on stands
  // for a later edit of the field.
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
  // xhjs is false while an import or a measuring loop runs. Those let events through, so a close
  // request can arrive in the middle of work that still uses this window and its list.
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
  // The ticks are read once, so that the import and the total worked out after it follow the same
  // choices even if a box changes meanwhile.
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
  // The list takes one value per file, its full path, so the other column names are emptied above.
  spec.nameColumn = filey();
  spec.fullPath = true;
  spec.cancelText = QStringLiteral("文件夹选择被取消。");
  spec.doneText.clear();
  spec.append = append;
  spec.recursive = recursive;
  spec.includeHidden = cbx_4->isChecked();
  spec.measureSizes = measure;
  spec.clearStatus = !recursive;

  // Receives the bytes of this import alone. With 1000 bytes remembered and 500 measured, filelu
  // becomes 1500 when appending and 500 otherwise.
  common::FolderImportTotals totals;
  {
    // The inner block puts xhjs back before the messages below appear, and also on the early
    // return. That return leaves filelu untouched.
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
  // Only the last three letters decide, in either case; a path with any other ending is read as a
  // sheet.
  if (path.right(3).toLower() == QLatin1String("txt")) {
    // A text list adds to the rows already listed, whatever "累加" says.
    const QScopedValueRollback<bool> busy(xhjs, false);
    dw_1->SetRedraw(false);
    added = dw_1->ImportFile(path, 1, false);
    // Redraw comes back on before the result is looked at, so the error return cannot leave the
    // list without repainting.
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
    // An empty cell may come as null; it is turned into empty text so that its row holds a path
    // value like the others. Each row must have its first field.
    for (common::GridFields& row : rows)
      if (!row[0]) row[0] = QString();
    // Tested before ImportRows, which may replace the list: a sheet of blanks leaves the present
    // rows alone.
    if (common::allBlank(rows)) {
      tell(kTip, QStringLiteral("没有可导入的内容"));
      return;
    }
    dw_1->SetRedraw(false);
    // The rows are moved away here and must not be used afterwards. Without the append tick they
    // replace the list.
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
  // Measures the whole list, not just the added rows, and shows its own message before the one for
  // the import.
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

// Measures all shown rows anew and replaces filelu, whereas a folder import in append mode adds to
// it.
void w_ysbf::reportTotal() {
  const qsizetype n = dw_1->RowCount();
  if (n < 1) {
    tell(kTip, QStringLiteral("还没有导入,不能计算总文件大小"));
    return;
  }
  ListTotal total;
  {
    // measureRows lets events run, so closeEvent has to refuse until the loop over dw_1 has ended.
    const QScopedValueRollback<bool> busy(xhjs, false);
    platform::EscMonitor quiet(this);
    total = measureRows(*dw_1, filey());
  }
  filelu = double(total.bytes);
  tell(kTip, sizeMessage(QString::number(n) + QStringLiteral("个文件，总大小："), filelu,
                         total.unmeasured));
  // From now on imports measure their files as well, because they look at this tick.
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
  // Rows count from 1. Each one's mark is inverted, with redraw off so that a long list is not
  // repainted row by row.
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
  // The text may stand anywhere in the path: "abc" becomes the pattern %abc%. SetFilter stores the
  // condition and Filter applies it.
  dw_1->SetFilter(platform::RowFilter::like(filey(), QLatin1Char('%') + text + QLatin1Char('%')));
  dw_1->Filter();
}

void w_ysbf::rb_3_clicked() {
  // Acts only when the button ends up checked; the empty filter then brings back the rows that
  // rb_4_clicked hid.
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
  // With plan 1 ticked the list goes to listfile.lst in ls_path; otherwise SaveAs is called
  // without a file name. When a failed save kept its data in another file, the message names that
  // file.
  if (rw_1->isChecked()) {
    QByteArray kept;
    if (slistf(&kept))
      tell(QStringLiteral("成功"), QStringLiteral("文件名及路径为:") +
                                      platform::joinPath(platform::globals().ls_path,
                                                         QStringLiteral("listfile.lst")));
    else
      tell(kTip, platform::withKeptLine(QStringLiteral("另存为listfile.lst失败！"), kept));
    return;
  }
  dw_1->SaveAs(QString(), platform::SaveAsType::Text, false);
}

bool w_ysbf::slistf(QByteArray* kept) {
  Notices told;
  // The namespace must be written out, since the bare name would find this method. Notices are
  // gathered during the save and shown once it has returned, whether it succeeded or not.
  const bool saved = timed_batch::slistf(platform::globals().ls_path, shownPaths(), &told, kept);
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
  // il_found is the row the next search starts from. In a list of 10 rows a hit on row 4 sets it
  // to 5, so the next click looks at rows 5 to 10; a hit on row 10 sets it to 11, past the end,
  // and Find is skipped. An empty list, with last at 0, skips it too.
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
  // The caption doubles as the search state: it still reads "查找" only when there has been no hit
  // since the last reset. A miss leaves il_found alone, so another click searches the same rows
  // again until cb_24_clicked starts over.
  if (cb_23->text() == QStringLiteral("查找"))
    tell(kTip, QStringLiteral("没找到符合条件的记录。"));
  else
    tell(kTip, QStringLiteral("往下找，已找不到符合条件的记录。"));
}

void w_ysbf::cb_24_clicked() {
  il_found = 1;
  sle_12->clear();
  // Must be exactly the text cb_23_clicked compares with, or a first miss would get the message
  // for a continued search.
  cb_23->setText(QStringLiteral("查找"));
}

}  // namespace timed_batch
