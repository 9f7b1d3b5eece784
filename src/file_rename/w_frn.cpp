/*
 * Connects the window's buttons and fields to the renaming routines, with the grid dw_1 holding
 * the data in between. An import fills the rows, the preview writes `filen`, the folder choice
 * writes `npath`, and the run reads both with the source columns and puts its result word in `jg`.
 * A run stops at the first row lacking a target name or folder, so both steps come before it. Name
 * lists can also supply `filen` or mark rows for filtering. ls_path2 keeps the chosen target
 * folder between handlers, while xhjs and running decide whether the window may close.
 */
#include "file_rename/w_frn.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <array>
#include <optional>
#include <QSpinBox>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "file_rename/list_match.h"
#include "file_rename/name_ops.h"
#include "file_rename/rename_run.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/file_ops.h"
#include "platform/resize.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/workbook.h"

namespace file_rename {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kNoSource = QStringLiteral("还没有源文件");

}  // namespace

// Shows a control's kFocusHint text in the status line when it gets the focus. Leaving sle_1
// clears the line, and leaving rb_5 or rb_6 enables cb_3 again. The event is passed on in every
// case, so the controls still react as usual.
bool w_frn::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    const QVariant hint = watched->property(kFocusHint);
    if (hint.isValid()) platform::SetMicroHelp(hint.toString());
  } else if (e->type() == QEvent::FocusOut) {
    if (watched == sle_1) platform::SetMicroHelp(QString());
    if (watched == rb_5 || watched == rb_6) cb_3->setEnabled(true);
  } else if (e->type() == QEvent::MouseMove && watched == cbx_2) {
    platform::SetMicroHelp(cbx_2->property("tag").toString());
  }
  return platform::SheetWindow::eventFilter(watched, e);
}

void w_frn::mouseMoveEvent(QMouseEvent* e) {
  // The window's own tag is empty: the free surface clears the status line. Moves that
  // a control let through to the window leave that control's hint in place.
  if (!childAt(e->position().toPoint())) platform::SetMicroHelp(QString());
  platform::SheetWindow::mouseMoveEvent(e);
}

void w_frn::onOpen() {
  platform::f_resize(this, 1290, true);
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3, em_1, em_2, em_3, cb_5, lb_1})
    w->hide();
  ddlb_1->setCurrentIndex(0);
  // Taken after f_resize and before any operation is chosen: ddlb_1_modified moves st_3 and em_3
  // to the height of st_1 and em_1 for items 2 and 7 and needs these values to put them back for
  // item 3.
  oldy1 = st_3->y();
  oldy2 = em_3->y();
}

void w_frn::closeEvent(QCloseEvent* e) {
  // xhjs works the other way round from running: false means that an import or export is still
  // busy. importList hands its address to the import routine.
  if (!xhjs) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("导入或导出操作未结束，不能关闭窗口。"));
    e->ignore();
    return;
  }
  // A close that went through now would leave the user guessing which files were done.
  if (running) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("文件操作正在执行，不能关闭窗口。"));
    e->ignore();
    return;
  }
  platform::SheetWindow::closeEvent(e);
}

void w_frn::cb_1_clicked() {
  vpb_1->setValue(0);
  common::FolderImport spec;
  spec.dw = dw_1;
  spec.window = this;
  spec.dialogTitle = QStringLiteral("选择欲批量更名的源文件所在文件夹");
  spec.append = cbx_1->isChecked();
  spec.recursive = cbx_2->isChecked();
  spec.includeHidden = cbx_4->isChecked();
  if (!common::f_folder_import(spec, ls_path1)) return;
  // With the source name as basis the preview can follow an import directly, so its button appears
  // unless the item still starts with ".", the entry for no operation.
  if (rb_1->isChecked()) cb_5->setVisible(!ddlb_1->currentText().startsWith(u'.'));
}

void w_frn::cb_2_clicked() {
  if (dw_1->RowCount() < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const platform::FileChoice choice = Services::dialogs().GetFileSaveName(
      QStringLiteral("打开文件"), QStringLiteral("TXT"),
      QStringLiteral("文本文件 (*.TXT),*.TXT,Excel文件 (*.xls),*.xls"));
  if (choice.rc != 1) return;
  QByteArray kept;
  switch (common::writeColumnLines(*dw_1, QStringLiteral("filey"), choice.path, &kept)) {
    case common::LinesWritten::Ok: break;
    case common::LinesWritten::CannotOpen:
      Services::dialogs().MessageBox(kTip, QStringLiteral("文件不能打开"));
      break;
    case common::LinesWritten::WriteError:
      Services::dialogs().MessageBox(kTip, platform::withKeptLine(QStringLiteral("文件写入错误"), kept));
      break;
  }
}

void w_frn::cb_8_clicked() {
  common::f_clear_grid(*dw_1);
  vpb_1->setValue(0);
  sle_1->clear();
}

void w_frn::dw_1_doubleclicked(qsizetype row) {
  common::f_open_file(*dw_1, row, QStringLiteral("ypath"), QStringLiteral("filey"),
                      QStringLiteral("数据窗口为空的情况下，不能通过双击打开源文件"));
}

// Fits the parameter fields to the operation, told by the item's first character as in
// nameOpFromItem. Only labels, visibility and place change; typed values stay. So em_1 is a start
// position for 1 and 3 but the step for 9, and em_3 is the marker for 2, the replacement for 3 and
// the extension for 7.
void w_frn::ddlb_1_modified() {
  const QString mode = ddlb_1->currentText().left(1);
  cb_5->setVisible(mode != QLatin1String("."));
  vpb_1->setValue(0);
  const auto show = [](std::initializer_list<QWidget*> ws, bool on) {
    for (QWidget* w : ws) w->setVisible(on);
  };
  if (mode == QLatin1String(".") || mode == QLatin1String("4") || mode == QLatin1String("5") ||
      mode == QLatin1String("6") || mode == QLatin1String("8")) {
    show({st_1, st_2, st_3, em_1, em_2, em_3}, false);
  } else if (mode == QLatin1String("1")) {
    st_1->setText(QStringLiteral("从第几个开始截取"));
    st_2->setText(QStringLiteral("字符截取总个数"));
    show({st_1, em_1, st_2, em_2}, true);
    show({st_3, em_3}, false);
  } else if (mode == QLatin1String("2")) {
    st_3->move(st_3->x(), st_1->y());
    em_3->move(em_3->x(), em_1->y());
    st_3->setText(QStringLiteral("标致位置的字符"));
    st_2->setText(QStringLiteral("字符截取总个数"));
    show({st_2, em_2, st_3, em_3}, true);
    show({st_1, em_1}, false);
  } else if (mode == QLatin1String("7")) {
    st_3->move(st_3->x(), st_1->y());
    em_3->move(em_3->x(), em_1->y());
    st_3->setText(QStringLiteral("新文件扩展名"));
    show({st_3, em_3}, true);
    show({st_1, em_1, st_2, em_2}, false);
  } else if (mode == QLatin1String("3")) {
    st_1->setText(QStringLiteral("从第几个开始替换"));
    st_2->setText(QStringLiteral("要替换字符个数"));
    st_3->setText(QStringLiteral("用来替换的字符"));
    // All three pairs show here, so st_3 and em_3 must leave the place of st_1 and em_1, where
    // item 2 or 7 may have put them.
    st_3->move(st_3->x(), oldy1);
    em_3->move(em_3->x(), oldy2);
    show({st_1, st_2, st_3, em_1, em_2, em_3}, true);
  } else if (mode == QLatin1String("9")) {
    st_1->setText(QStringLiteral("等差数列的公差"));
    show({st_1, em_1}, true);
    show({st_2, em_2, st_3, em_3}, false);
  }
  orderParameterFields();
}

// Fills `filen` of the shown rows in three passes: read them into a snapshot, compute with
// previewNames, write back. Nothing on disk is renamed; the names take effect in cb_3_clicked.
// Rows whose basis name is empty leave the grid.
void w_frn::cb_5_clicked() {
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const NameOp op = nameOpFromItem(ddlb_1->currentText());
  if (op == NameOp::None) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("请在1至9中选择字符串操作方式"));
    return;
  }
  NameOpParams params;
  params.start = platform::Integer(em_1->text());
  params.count = platform::Integer(em_2->text());
  // Taken untrimmed, so a blank can serve as marker or as part of a replacement.
  params.text = em_3->text();
  const bool fromSource = rb_1->isChecked();

  std::vector<PreviewRow> input;
  input.reserve(static_cast<size_t>(rows));
  for (qsizetype r = 1; r <= rows; ++r) {
    const std::optional<QString> filey = dw_1->GetItemString(r, QStringLiteral("filey"));
    QString folder = dw_1->GetItemString(r, QStringLiteral("ypath")).value_or(QString());
    QString name = filey.value_or(QString());
    // asListed works on the two copies. If the name comes back unchanged, the row counts as
    // standing exactly as listed, and operation 8 keeps its outer blanks; a null `filey` never
    // counts.
    platform::asListed(&folder, &name);
    input.push_back({filey, dw_1->GetItemString(r, QStringLiteral("filen")), filey && name == *filey});
  }
  const auto names = previewNames(input, op, params, fromSource);

  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));
  dw_1->SetRedraw(false);
  // Deleting from the last row backwards keeps the numbers of the rows still to visit.
  for (qsizetype r = rows; r >= 1; --r) {
    const auto& name = names[static_cast<size_t>(r - 1)];
    if (name)
      dw_1->SetItem(r, QStringLiteral("filen"), *name);
    else
      dw_1->DeleteRow(r);
  }
  dw_1->SetRedraw(true);
  vpb_1->setValue(vpb_1->maximum());
  cb_3->setEnabled(true);
}

void w_frn::pb_1_clicked() {
  vpb_1->setValue(0);
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  // The dialog gets a copy, so a cancelled choice leaves ls_path2 and the rows' target folders as
  // they were.
  QString chosen = ls_path2;
  if (Services::dialogs().GetFolder(QStringLiteral("选择欲放置更名后的文件所在的目标文件夹\r\n"
                                                   "（目标文件夹允许和源文件夹相同）"),
                                    chosen) != 1) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("目标文件夹选择被取消"));
    return;
  }
  ls_path2 = chosen;
  const bool keep = cbx_3->isChecked();
  dw_1->SetRedraw(false);
  for (qsizetype r = 1; r <= rows; ++r) {
    // With subfolders kept, a row without `zml` gets no folder. Its `npath` is then set to null
    // rather than left with an older folder, and a run that reaches the row stops there.
    const auto folder = targetFolderFor(ls_path2, keep, dw_1->GetItemString(r, QStringLiteral("zml")));
    if (folder)
      dw_1->SetItem(r, QStringLiteral("npath"), *folder);
    else
      dw_1->SetItemNull(r, QStringLiteral("npath"));
  }
  dw_1->SetRedraw(true);
  cb_3->setEnabled(true);
}

// Runs the copy or move over a snapshot of the shown rows and writes each result back by row
// number. The numbers match only while the grid keeps its rows and their order until runRename
// returns.
void w_frn::cb_3_clicked() {
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  cb_3->setEnabled(false);
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));

  // The values go as the grid holds them: the run itself tells a name read from disk,
  // used exactly as it stands, from a typed one that loses its outer blanks.
  const auto value = [this](qsizetype r, const char* column) {
    return dw_1->GetItemString(r, QLatin1String(column));
  };
  std::vector<RunRow> input;
  input.reserve(static_cast<size_t>(rows));
  for (qsizetype r = 1; r <= rows; ++r)
    input.push_back({value(r, "ypath"), value(r, "filey"), value(r, "filen"), value(r, "npath")});

  RunOptions options;
  options.move = rb_5->isChecked();
  // Allows replacing only for a copy into another folder. For a move into another folder it merely
  // picks the word when the move fails and the target exists: "无效" if checked, "取消" if not.
  options.overwrite = rb_7->isChecked();
  options.targetFolder = ls_path2;

  RunOutcome outcome;
  {
    running = true;
    // Clears running on every way out of the block, an exception included; left set, it would make
    // closeEvent refuse for good.
    const auto ended = qScopeGuard([this] { running = false; });
    // escPressed refers to this object, so it must live until runRename returns; it is gone before
    // the message boxes below.
    platform::EscMonitor esc(this);
    RunCallbacks callbacks;
    callbacks.beforeRow = [](qint64 row) {
      platform::SetMicroHelp(QStringLiteral("正在执行：") + QString::number(row));
    };
    callbacks.escPressed = [&esc] { return esc.pressed(); };
    callbacks.afterRow = [this](qint64 row, RowResult result) {
      dw_1->SetItem(row, QStringLiteral("jg"), resultWord(result));
      vpb_1->setValue(static_cast<int>(std::min<qint64>(row, INT_MAX)));
    };
    outcome = runRename(input, options, callbacks);
  }

  // However the run ends, the button works again: a stopped run used to leave the
  // window without a way to start another one.
  cb_3->setEnabled(true);
  const QString message = stopMessage(outcome.end, outcome.stopRow);
  if (!message.isEmpty()) Services::dialogs().MessageBox(kTip, message);
  // After Esc the message is empty, so the handler ends silently, with the filter and the finished
  // rows' words left in place.
  if (outcome.end != RunEnd::Completed) return;
  // An empty filter brings back rows hidden by an earlier one; they took no part in the run, which
  // read the shown rows only.
  dw_1->SetFilter(platform::RowFilter());
  dw_1->Filter();
  Services::dialogs().MessageBox(kTip, QStringLiteral("操作完成"));
}

void w_frn::setBar(qint64 position) {
  // Clamped before the cast, so a position beyond int cannot wrap to a wrong or negative value.
  vpb_1->setValue(static_cast<int>(std::clamp<qint64>(position, 0, INT_MAX)));
}

void w_frn::importList(common::SheetRowReader readRow) {
  common::ListImport spec;
  spec.dw = dw_1;
  spec.window = this;
  spec.running = &xhjs;
  spec.append = cbx_1->isChecked();
  spec.readRow = std::move(readRow);
  common::f_import_excel(spec);
}

void w_frn::cb_15_clicked() { importList(rowFromSheet); }

void w_frn::cb_16_clicked() { importList(pathRowFromSheet); }

void w_frn::cb_17_clicked() { common::f_paste_import(*dw_1, cbx_1->isChecked()); }

void w_frn::cb_6_clicked() { common::f_copy_clipboard(*dw_1); }

void w_frn::cb_11_clicked() { common::f_saveas_dialog(*dw_1); }

// Marks the rows whose source names appear in a name list, then filters or deletes the others. The
// text in sle_1 goes to the match as its suffix. A stopped match or one without hits skips the
// question, so no filter is set and keepFoundRows is not called.
void w_frn::cb_10_clicked() {
  auto& dialogs = Services::dialogs();
  const qsizetype n = dw_1->RowCount();
  if (n < 1) {
    dialogs.MessageBox(kTip, kNoSource);
    return;
  }
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(n, INT_MAX)));
  const QString suffix = platform::Trim(sle_1->text());
  const std::optional<QString> path =
      common::askListFile(QStringLiteral("TXT"), common::nameListFilter());
  if (!path) return;
  // The list is read whole first: nothing of it stays open, however the match ends.
  const std::optional<NameList> list = readNameList(*path);
  if (!list) {
    common::sayCannotOpen(*path);
    return;
  }

  MatchOutcome outcome;
  {
    platform::EscMonitor esc(this);
    MatchCallbacks callbacks;
    qint64 entries = 0;
    callbacks.stop = [&esc, &entries] {
      // Pending key presses are looked at every few hundred entries; an Esc that has
      // already arrived is seen at once.
      return (++entries % 256 == 0) ? esc.pressed() : esc.latched();
    };
    callbacks.progress = [this](qint64 position) { setBar(position); };
    outcome = markListedRows(*dw_1, *list, suffix, callbacks);
  }
  if (outcome.stopped) return;
  if (outcome.hits < 1) {
    dialogs.MessageBox(kTip, QStringLiteral("没有和名单相同的源文件"));
    return;
  }
  const int answer = dialogs.MessageBox(
      kTip, QStringLiteral("按确定将过滤丢未找到的记录，否则将删除未找到的记录(只在数据窗口中删除)"),
      platform::Icon::Exclamation, platform::Buttons::OKCancel, 2);
  // Cancel is no way out here: any answer but 1 goes on to keepFoundRows, which drops the unmarked
  // rows from the grid, while OK only hides them behind a filter that rb_3_clicked lifts.
  if (answer == 1) {
    dw_1->SetFilter(foundRows());
    dw_1->Filter();
    setBar(n);
    rb_3->setChecked(false);
    rb_4->setChecked(true);
    return;
  }
  keepFoundRows(*dw_1);
  setBar(n);
}

// Takes target names from a workbook or text list, row by row in grid order. With an empty grid
// sle_1 holds the number of rows wanted instead of a name text, and only a workbook then creates
// those rows.
void w_frn::cb_4_clicked() {
  auto& dialogs = Services::dialogs();
  const int columns = std::clamp(em_4->value(), 1, 3);
  qsizetype rows = dw_1->RowCount();
  bool append = false;
  if (rows < 1) {
    rows = platform::Long(sle_1->text());
    if (rows < 1) {
      dialogs.MessageBox(kTip, QStringLiteral("还没有源文件。如想用于合并Excel文件的列，请在“源文件名包含”后输入总行数"));
      return;
    }
    append = true;
  }
  const std::optional<QString> path =
      common::askListFile(QStringLiteral("TXT"), common::nameListFilter());
  if (!path) return;
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));
  const QString filen = QStringLiteral("filen");

  // Held in an optional so that the failure paths can end the pause early: the grid should draw
  // again before a message box waits for the user.
  std::optional<platform::RedrawPause> quiet(std::in_place, *dw_1);
  if (common::isWorkbookFile(*path)) {
    platform::Workbook book;
    if (!book.open(*path) || !book.firstSheet()) {
      quiet.reset();
      common::sayCannotOpen(*path);
      return;
    }
    const platform::Worksheet& sheet = *book.firstSheet();
    for (qsizetype r = 1; r <= rows; ++r) {
      if (append) dw_1->InsertRow(0);
      // Rows past the sheet's last one get an empty name, like empty rows of the sheet.
      const QString name = r <= sheet.rowCount() ? joinedCells(sheet, static_cast<int>(r), columns)
                                                 : QString();
      // With 5 rows and 3 in the sheet, rows 4 and 5 get "", and a run would stop at row 4 at the
      // latest.
      dw_1->SetItem(r, filen, name);
    }
  } else {
    QStringList lines;
    if (!platform::readTextLines(*path, &lines)) {
      quiet.reset();
      common::sayCannotOpen(*path);
      return;
    }
    const std::vector<QString> names = namesFromLines(lines, rows);
    // With an empty grid there is no row to take a name from a text list.
    for (qsizetype r = 1; r <= static_cast<qsizetype>(names.size()); ++r)
      dw_1->SetItem(r, filen, names[static_cast<size_t>(r - 1)]);
  }
  quiet.reset();
  cb_3->setEnabled(true);
  setBar(rows);
}

void w_frn::cb_14_clicked() { common::f_delete_selected(*dw_1, cb_14); }

// Deletes the selected source files from disk, asking before each one, and takes a row out only
// when removeFile succeeds. A refused, declined or failed row stays, and the loop goes on with the
// next.
void w_frn::cb_13_clicked() {
  auto& dialogs = Services::dialogs();
  if (dw_1->RowCount() < 1) {
    dialogs.MessageBox(kTip, kNoSource);
    return;
  }
  // A name holding U+0000 would be cut there on its way to the file system, another
  // file: nothing is asked or deleted then.
  const auto nulRow = platform::firstNulRow(dw_1->RowCount(), [this](qsizetype row) {
    // Unselected rows answer with two empty strings, which hold no U+0000, so only selected rows
    // can block the deletion.
    if (!dw_1->IsSelected(row)) return std::array<QString, 2>{};
    return std::array{dw_1->GetItemString(row, QStringLiteral("ypath")).value_or(QString()),
                      dw_1->GetItemString(row, QStringLiteral("filey")).value_or(QString())};
  });
  if (nulRow) {
    dialogs.MessageBox(kTip, platform::nulNameRefusal(*nulRow));
    return;
  }
  qint64 selected = 0;
  // Runs upwards because DeleteRow shifts the rows behind it: after row 5 is deleted, rows 4 to 1
  // still have their numbers.
  for (qsizetype i = dw_1->RowCount(); i >= 1; --i) {
    if (!dw_1->IsSelected(i)) continue;
    // Counted before the checks, so the hint at the end appears only when nothing was selected,
    // not when every file was refused.
    ++selected;
    const common::ListedFile file =
        common::listedFile(dw_1->GetItemString(i, QStringLiteral("ypath")).value_or(QString()),
                           dw_1->GetItemString(i, QStringLiteral("filey")).value_or(QString()));
    // A bare name from a list is no file of ours: it would be looked for wherever the
    // program happens to run.
    if (!file.path || !platform::isRemovableFile(*file.path)) {
      dialogs.MessageBox(kTip, QStringLiteral("不存在文件") + file.shown);
      continue;
    }
    const int answer = dialogs.MessageBox(
        kTip,
        QStringLiteral("按确定将删除文件，而且不能从回收站还原文件（") + file.shown + QStringLiteral("。）"),
        platform::Icon::Question, platform::Buttons::OKCancel);
    if (answer != 1) continue;
    if (platform::removeFile(*file.path))
      dw_1->DeleteRow(i);
    else
      dialogs.MessageBox(kTip, QStringLiteral("删除失败"));
  }
  if (selected < 1)
    dialogs.MessageBox(QStringLiteral("没有选择要删除的文件"),
                       QStringLiteral("请按住Ctrl键或Shift键后，用鼠标左键选择"));
}

void w_frn::cb_12_clicked() { common::f_open_explorer(ls_path2, ls_path1); }

void w_frn::cb_9_clicked() { common::f_target_folder(ls_path2); }

// Filters by the text in sle_1 or, without one, by the marks of the list match, as the OK answer
// in cb_10_clicked does. The preview and the run read only shown rows, so this also narrows what
// they work on.
void w_frn::rb_4_clicked() {
  if (dw_1->RowCount() < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const QString t = platform::Trim(sle_1->text());
  if (t.isEmpty()) {
    dw_1->SetFilter(foundRows());
    dw_1->Filter();
    platform::SetMicroHelp(QStringLiteral("提示在过滤的文件名为空的情况下，就过滤丢未找到的记录"));
    return;
  }
  // The text "ab" becomes the pattern "%ab%", a match anywhere in the source name.
  dw_1->SetFilter(platform::RowFilter::like(QStringLiteral("filey"), u'%' + t + u'%'));
  dw_1->Filter();
}

void w_frn::rb_3_clicked() {
  rb_4->setChecked(false);
  // Lifts either kind of filter, so the hidden rows count again for the preview and the run.
  dw_1->SetFilter(platform::RowFilter());
  dw_1->Filter();
}

}  // namespace file_rename
