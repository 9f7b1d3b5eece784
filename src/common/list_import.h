#pragma once
// The list windows' ways in and out of a grid: the rows of a folder scan, importing rows
// from a workbook or a text list, pasting rows from the clipboard, copying the shown rows
// to the clipboard and saving them to a file; and the row tools beside the grid: removing
// the selected rows, showing a folder in the file manager, and the create-folder button.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/datawindow_core.h"

class QPushButton;
class QWidget;

namespace platform {
class DataWindow;
class Worksheet;
}  // namespace platform

namespace common {

// One row for the grid: a field per grid column, in the grid's order (null: empty cell).
using GridFields = std::vector<std::optional<QString>>;

// Reads sheet row `k` (from 1) into grid fields; no value ends the import there.
using SheetRowReader = std::function<std::optional<GridFields>(const platform::Worksheet&, int k)>;

// The rows a reader gave, and how many rows the sheet has.
struct SheetRows {
  std::vector<GridFields> rows;
  int sheetRows = 0;
};
// The one reader of a list workbook: its active sheet read through `readRow` from k = 1
// until it gives no value, the whole file before any grid changes. The window takes no
// input meanwhile; with `countInStatus` the status line counts the rows read. Nothing when
// the file cannot be read.
std::optional<SheetRows> readListRows(const QString& path, const SheetRowReader& readRow,
                                      QWidget* window, bool countInStatus);
// A reader of `count` adjacent columns from `column` on (1 = A), sheet row `firstRow` and
// below, to the sheet's last row; an empty cell is a null field.
SheetRowReader sheetColumns(int firstRow, int column, int count);
// True when no field of `rows` holds a character: a sheet column empty from the start row
// on has nothing to import.
bool allBlank(const std::vector<GridFields>& rows);

// The file dialog's filter of the list imports: workbooks first, then text lists.
QString listFileFilter();
// True when the file is read as a workbook (.xls or .xlsx, in any case) rather than as
// lines of text.
bool isWorkbookFile(const QString& path);

// The rows of a folder scan (scanFolderRows) put into columns of the grid's layout as the
// scan finds them, then added to the grid in one step: a scan of 100,000 files makes no
// row of its own on the way.
class FolderRows {
 public:
  // The grid columns that take the running number, the folder, the file name and the
  // subfolder; an empty or unknown name takes nothing. Every other column stays null.
  // With `fullPath` the name column takes the file's full path (folder and name) and
  // the folder and subfolder columns take nothing: a list of one path per row.
  FolderRows(const platform::DataWindow& dw, const QString& seqColumn,
             const QString& folderColumn, const QString& nameColumn,
             const QString& subfolderColumn, bool fullPath = false);

  // The grid column that takes each file's size in bytes as text (null for a file whose
  // size could not be read); none unless set.
  void setSizeColumn(const platform::DataWindow& dw, const QString& column);

  // One row, as scanFolderRows hands it over (`size` -1: not measured).
  void add(qint64 xh, const QString& ypath, const std::optional<QString>& zml, QStringView filey,
           qint64 size = -1);
  // Adds the rows after the grid's rows, as a window's rows go in: a field longer than its
  // column refuses them all (false, the grid unchanged); a text that is no number leaves a
  // number cell null.
  // With `replace` the new rows take the place of every row there, shown or hidden.
  bool appendTo(platform::DataWindow& dw, bool replace = false);
  // Why appendTo refused: "第%1行第%2列的内容超出列宽，未导入任何行" for the first field too
  // long, counted among the new rows and the grid's columns; empty when nothing was refused.
  QString refusal() const;

 private:
  enum class Role { None, Seq, Folder, Name, Subfolder, Size };
  void field(size_t column, std::optional<QStringView> f);
  void refuse(size_t column);

  platform::NewRows rows_;
  std::vector<Role> roles_;
  std::vector<int> limits_;
  bool fullPath_ = false;
  QString path_;  // the full path of the row being added, its memory kept row to row
  qsizetype count_ = 0;
  bool refused_ = false;
  qsizetype refusedRow_ = 0;
  size_t refusedColumn_ = 0;
};

// Asks for a list file with the file dialog. Empty after "没有指定导入文件!" when the
// dialog was cancelled, and (silently) when it gave no path.
std::optional<QString> askListFile(const QString& extension, const QString& filter);
// The filter of the name lists: workbooks first, then text lists.
QString nameListFilter();
// "提示" / "文件不能打开：" + path: a list that could not be read.
void sayCannotOpen(const QString& path);

struct ListImport {
  platform::DataWindow* dw = nullptr;
  QWidget* window = nullptr;   // takes no input while the rows go in
  bool* running = nullptr;     // false while the import runs (the window's close guard)
  bool append = false;         // "累加": keep the rows already listed
  SheetRowReader readRow;
};

// Asks for a list file and imports its active sheet row by row through `readRow`. The file
// is read whole before the grid changes: a file that cannot be read is reported and
// leaves the grid as it was. Returns the number of rows imported, or -1 when nothing was
// imported (cancelled, unreadable).
qsizetype f_import_excel(const ListImport& spec);

// Rows from the clipboard's text, one per line, tab-separated, in the grid's column
// order. Returns false (after saying why: no text, a refused field)
// when nothing was imported; the grid is then as it was.
bool f_paste_import(platform::DataWindow& dw, bool append);
// The shown rows onto the clipboard as tab-separated lines without a header.
void f_copy_clipboard(platform::DataWindow& dw);
// The shown rows into a file the user chooses (text, CSV or Excel by its extension).
void f_saveas_dialog(platform::DataWindow& dw);

// Removes the selected shown rows from the grid; nothing on disk changes. `button` shows
// its caption in italics while it works.
void f_delete_selected(platform::DataWindow& dw, QPushButton* button);
// Shows the target folder in the file manager, else the source folder, else the home
// folder.
void f_open_explorer(const QString& targetFolder, const QString& sourceFolder);
// Asks for a parent folder into `folder` and opens the create-folder dialog on it.
void f_target_folder(QString& folder);

}  // namespace common
