/*
 * Carries rows into and out of list grids: folder scans, workbooks, clipboard text and saved
 * files, with small row and folder tools beside them. FolderRows and f_import_excel both gather
 * everything first and hand it to the grid in one call, so an unreadable workbook or a refused
 * scan field never reaches the grid. A folder scan builds a FolderRows, may name a size column,
 * calls add for each file and ends with appendTo; when that returns false, refusal gives the text
 * to show. A workbook import runs from askListFile through readListRows and the caller's row
 * reader to ImportRows.
 */
#include "common/list_import.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>

#include "common/w_cjwjj.h"
#include "platform/clock.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/services.h"
#include "platform/window.h"
#include "platform/workbook.h"

namespace common {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kInfo = QStringLiteral("信息提示");

// The status line counts every row of a short list, and every thousandth of a long one:
// writing it a million times would cost more than the import.
bool showCount(qsizetype k) { return k <= 100 || k % 1000 == 0; }

}  // namespace

// Commas separate captions from patterns in alternation, and semicolons separate the patterns of
// one entry, so a caption must not contain a comma.
QString listFileFilter() {
  return QStringLiteral("Excel文件(*.xls;*.xlsx),*.xls;*.xlsx,文本文件 (*.TXT;*.CSV),*.TXT;*.CSV");
}

// The text after the last dot decides, not the content: "a.b.XLS" is a workbook, "list.xls.txt" is
// not.
bool isWorkbookFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

QString nameListFilter() {
  return QStringLiteral("Excel文件 (*.xls;*.xlsx),*.xls;*.xlsx,文本文件 (*.TXT),*.TXT");
}

void sayCannotOpen(const QString& path) {
  Services::dialogs().MessageBox(kTip, QStringLiteral("文件不能打开：") + path);
}

// The initialisers depend on the member order in the class: roles_ takes its length from rows_,
// and limits_ from roles_.
FolderRows::FolderRows(const platform::DataWindow& dw, const QString& seqColumn,
                       const QString& folderColumn, const QString& nameColumn,
                       const QString& subfolderColumn, bool fullPath)
    : rows_(dw.grid().newRows()),
      roles_(size_t(rows_.columnCount()), Role::None),
      limits_(roles_.size(), 0),
      fullPath_(fullPath) {
  // Grid columns count from 1 and these vectors from 0, hence the shift by one here and wherever
  // the two meet.
  for (size_t c = 0; c < limits_.size(); ++c) limits_[c] = dw.columnDef(int(c) + 1).limit;
  // In this order, so that a column named twice takes the later field.
  const std::pair<const QString*, Role> named[] = {{&seqColumn, Role::Seq},
                                                   {&folderColumn, Role::Folder},
                                                   {&nameColumn, Role::Name},
                                                   {&subfolderColumn, Role::Subfolder}};
  for (const auto& [name, role] : named) {
    if (fullPath && (role == Role::Folder || role == Role::Subfolder)) continue;
    const int c = name->isEmpty() ? 0 : dw.columnNumber(*name);
    if (c > 0) roles_[size_t(c - 1)] = role;
  }
}

// add has already counted the current row, so count_ is its number from 1.
void FolderRows::refuse(size_t column) {
  refused_ = true;
  refusedRow_ = count_;
  refusedColumn_ = column + 1;
}

QString FolderRows::refusal() const {
  if (!refused_) return {};
  return QStringLiteral("第%1行第%2列的内容超出列宽，未导入任何行").arg(refusedRow_).arg(refusedColumn_);
}

// A null field has no length to check and goes in as null. A refused field is not appended, which
// leaves its column shorter than the others; refused_ then keeps appendTo from handing over such
// uneven columns.
void FolderRows::field(size_t column, std::optional<QStringView> f) {
  if (f && platform::overLimit(*f, limits_[column])) {
    refuse(column);
    return;
  }
  // The rows of one folder repeat its text; the column keeps that text once.
  rows_.append(int(column) + 1, f);
}

// Replaces any role the column had, and affects only rows added afterwards, so it belongs before
// the first add.
void FolderRows::setSizeColumn(const platform::DataWindow& dw, const QString& column) {
  const int c = column.isEmpty() ? 0 : dw.columnNumber(column);
  if (c > 0) roles_[size_t(c - 1)] = Role::Size;
}

void FolderRows::add(qint64 xh, const QString& ypath, const std::optional<QString>& zml,
                     QStringView filey, qint64 size) {
  // After a refusal the scan may go on calling, but its rows are dropped and count_ stays at the
  // refused row.
  if (refused_) return;
  ++count_;
  // Every column gets one cell per row, null included, unless its field is refused; skipping one
  // would shift that column's later values to the wrong rows.
  for (size_t c = 0; c < roles_.size(); ++c) {
    const int column = int(c) + 1;
    switch (roles_[c]) {
      case Role::None: rows_.appendNull(column); break;
      case Role::Seq: {
        // A number column takes the number as it would take its text; only a column with
        // a limit needs to see that text.
        if (rows_.isNumber(column) && limits_[c] == 0) {
          rows_.appendNumber(column, xh);
          break;
        }
        // The number as the text a window would put in, without a string per row.
        char16_t digits[24];
        // Digits are written backwards from the end of the buffer. A 64-bit number needs at most
        // 19 digits and a sign, so 24 units suffice.
        char16_t* end = digits + 24;
        char16_t* p = end;
        // Negating after the conversion to unsigned also works for the lowest qint64, whose
        // positive value does not fit in qint64. For -42 this gives 42, and the sign is put in
        // front after the digits.
        quint64 v = xh < 0 ? 0 - quint64(xh) : quint64(xh);
        do {
          *--p = char16_t(u'0' + v % 10);
          v /= 10;
        } while (v);
        if (xh < 0) *--p = u'-';
        const QStringView text(p, end);
        if (platform::overLimit(text, limits_[c]))
          refuse(c);
        else
          rows_.append(column, text);
        break;
      }
      case Role::Folder: field(c, QStringView(ypath)); break;
      case Role::Name:
        if (fullPath_) {
          // The folder ends in "/" already.
          path_.resize(0);
          path_ += ypath;
          path_ += filey;
          field(c, QStringView(path_));
        } else {
          field(c, filey);
        }
        break;
      // A flat listing gives a null cell, while a file directly in the chosen folder gives an
      // empty text.
      case Role::Subfolder: field(c, zml ? std::optional<QStringView>(*zml) : std::nullopt); break;
      case Role::Size:
        // An empty file gives "0"; only a negative size means unmeasured and becomes null.
        if (size < 0) {
          rows_.appendNull(column);
        } else {
          const QString digits = QString::number(size);
          field(c, QStringView(digits));
        }
        break;
    }
  }
}

// The rows are moved out, so a fresh set replaces them and the object can take another batch with
// the same column roles. A refusal is never cleared: from then on each call returns false.
bool FolderRows::appendTo(platform::DataWindow& dw, bool replace) {
  if (refused_) return false;
  dw.appendRows(std::move(rows_), replace);
  rows_ = dw.grid().newRows();
  count_ = 0;
  return true;
}

std::optional<QString> askListFile(const QString& extension, const QString& filter) {
  const platform::FileChoice choice =
      Services::dialogs().GetFileOpenName(QStringLiteral("打开文件"), extension, filter);
  if (choice.rc != 1) {
    Services::dialogs().MessageBox(kInfo, QStringLiteral("没有指定导入文件!"));
    return std::nullopt;
  }
  if (choice.path.isEmpty()) return std::nullopt;
  return choice.path;
}

// The reader decides where the list ends, so it must give no value at some k or the loop does not
// finish.
std::optional<SheetRows> readListRows(const QString& path, const SheetRowReader& readRow,
                                      QWidget* window, bool countInStatus) {
  platform::EscMonitor busy(window);
  platform::Workbook book;
  if (!book.open(path) || !book.activeSheet()) return std::nullopt;
  const platform::Worksheet& sheet = *book.activeSheet();
  SheetRows out;
  out.sheetRows = sheet.rowCount();
  const QString counting = QStringLiteral("正在导入...");
  for (int k = 1;; ++k) {
    std::optional<GridFields> row = readRow(sheet, k);
    if (!row) break;
    out.rows.push_back(std::move(*row));
    if (countInStatus && showCount(k)) platform::SetMicroHelp(counting + QString::number(k));
    if (k % 4096 == 0) platform::yieldEvents();
  }
  return out;
}

// The numbers are captured by value, so the reader may outlive this call. With firstRow 2, column
// 1 and count 3, k = 1 reads A2 to C2; on a sheet of 10 rows, k = 9 is the last row and k = 10
// ends the import.
SheetRowReader sheetColumns(int firstRow, int column, int count) {
  return [=](const platform::Worksheet& sheet, int k) -> std::optional<GridFields> {
    const int r = firstRow + k - 1;
    if (r > sheet.rowCount()) return std::nullopt;
    GridFields row;
    row.reserve(size_t(count));
    for (int c = column; c < column + count; ++c) row.push_back(sheet.text(r, c));
    return row;
  };
}

// Null and empty fields both count as blank, a single space does not, and a list without rows is
// blank.
bool allBlank(const std::vector<GridFields>& rows) {
  for (const GridFields& row : rows)
    for (const std::optional<QString>& f : row)
      if (f && !f->isEmpty()) return false;
  return true;
}

qsizetype f_import_excel(const ListImport& spec) {
  auto& dialogs = Services::dialogs();
  const std::optional<QString> path = askListFile(QStringLiteral("xls"), listFileFilter());
  if (!path) return -1;

  bool noGuard = true;
  // Without a caller's flag the local one stands in. The old value comes back on every return,
  // after the message boxes have closed.
  const QScopedValueRollback<bool> running(spec.running ? *spec.running : noGuard, false);
  std::optional<SheetRows> read = readListRows(*path, spec.readRow, spec.window, true);
  if (!read) {
    sayCannotOpen(*path);
    return -1;
  }
  std::vector<GridFields>* rows = &read->rows;

  platform::DataWindow& dw = *spec.dw;
  // Counted before the import, because the rows are moved away by it.
  const qsizetype count = static_cast<qsizetype>(rows->size());
  // The pause ends with the lambda, so the grid draws again before a message box opens.
  const qsizetype added = [&] {
    const platform::RedrawPause quiet(dw);
    return dw.ImportRows(std::move(*rows), !spec.append);
  }();
  platform::SetMicroHelp(QString());
  if (added < 0) {
    dialogs.MessageBox(kTip, dw.lastImportError().describe());
    return -1;
  }
  dialogs.MessageBox(kInfo, QStringLiteral("共导入行数：") + QString::number(count));
  return count;
}

bool f_paste_import(platform::DataWindow& dw, bool append) {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("剪贴板中没有内容或不能粘贴"));
    return false;
  }
  const qsizetype added = [&] {
    const platform::RedrawPause quiet(dw);
    return dw.ImportString(text, 1, !append);
  }();
  if (added < 0) {
    Services::dialogs().MessageBox(kTip, dw.lastImportError().describe());
    return false;
  }
  return true;
}

void f_copy_clipboard(platform::DataWindow& dw) {
  dw.SaveAs(QString(), platform::SaveAsType::Clipboard, false);
}

void f_saveas_dialog(platform::DataWindow& dw) { dw.SaveAs(); }

void f_delete_selected(platform::DataWindow& dw, QPushButton* button) {
  if (dw.RowCount() < 1) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("还没有导入"));
    return;
  }
  const platform::RedrawPause quiet(dw);
  // Kept so that the button gets back exactly this font at the end; without a button it goes
  // unused.
  QFont upright = button ? button->font() : QFont();
  if (button) {
    QFont italic = upright;
    italic.setItalic(true);
    button->setFont(italic);
  }
  // From the last row up, so that a removal never moves a row still to be visited.
  for (qsizetype i = dw.RowCount(); i >= 1; --i)
    if (dw.IsSelected(i)) dw.DeleteRow(i);
  platform::SetMicroHelp(QStringLiteral("删除结束"));
  if (button) button->setFont(upright);
}

void f_open_explorer(const QString& targetFolder, const QString& sourceFolder) {
  QString folder = !targetFolder.isEmpty() ? targetFolder : sourceFolder;
  if (folder.isEmpty()) folder = QDir::homePath();
  Services::opener().openFolder(folder);
}

void f_target_folder(QString& folder) {
  // The dialog works on a copy, so a cancelled choice leaves the caller's folder as it was.
  QString chosen = folder;
  if (Services::dialogs().GetFolder(QStringLiteral("选择文件夹（新文件夹在该文件夹下创建）"),
                                    chosen) != 1) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("目标文件夹选择被取消"));
    return;
  }
  folder = chosen;
  platform::openResponse<w_cjwjj>(folder);
}

}  // namespace common
