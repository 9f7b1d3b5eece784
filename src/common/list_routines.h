#pragma once
// The buttons and grid handlers that every list window repeats with its own grid,
// columns and texts: the folder import, opening a listed file by double click, emptying
// the grid and writing one column as lines of text.

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

namespace platform {
class DataWindow;
}

namespace common {

// Where a folder import writes and how it lists.
struct FolderImport {
  platform::DataWindow* dw = nullptr;
  QWidget* window = nullptr;       // takes no input while the scan runs
  QString dialogTitle;
  QString seqColumn = QStringLiteral("xh");
  QString folderColumn = QStringLiteral("ypath");
  QString nameColumn = QStringLiteral("filey");
  QString subfolderColumn = QStringLiteral("zml");  // empty: the grid has none
  bool append = false;             // "累加": keep the rows already listed
  bool recursive = false;          // "包括子文件夹"
  bool includeHidden = false;      // "包括隐藏文件"
  bool fullPath = false;           // the name column takes the full path (FolderRows)
  bool measureSizes = false;       // measure every listed file (FolderImportTotals)
  QString sizeColumn;              // with measureSizes: takes each file's size (FolderRows)
  bool clearStatus = true;         // false: the status line keeps the scan's last text
  QString cancelText = QStringLiteral("文件夹选择被取消");     // "提示" when the dialog is cancelled
  QString doneText = QStringLiteral("源文件夹的相关信息已导入");  // "提示" after the import; empty: none
};

// What a successful folder import listed.
struct FolderImportTotals {
  qint64 files = 0;       // rows added
  qint64 bytes = 0;       // with measureSizes: the sum of the sizes measured
  qint64 unmeasured = 0;  // with measureSizes: files listed whose size could not be read
};

// Asks for a folder and lists it into the grid, one row per file, numbering on from the
// rows shown. The chosen folder goes into `folder` (kept as it was when the dialog is
// cancelled). False when the dialog was cancelled ("提示" / cancelText; the grid is then
// untouched), or when a listed field is longer than its column ("提示" / "第%1行第%2列的内容
// 超出列宽，未导入任何行"; no scanned row is added). On success `totals`, when given, takes
// the scan's figures.
bool f_folder_import(const FolderImport& spec, QString& folder,
                     FolderImportTotals* totals = nullptr);

// The file a row lists, as a file operation on that row reaches it. Folder and name are
// taken as platform::asListed takes them (a name read from disk exactly as it stands
// there, a typed or imported one without its outer blanks) and joined directly.
struct ListedFile {
  QString shown;                   // the path as the row's messages show it
  // The bytes of that very file on disk (also when its name is not UTF-8). None for a
  // path that is not absolute, which would be looked for wherever the program happens
  // to run, and for a name that two files of its folder show alike.
  std::optional<QByteArray> path;
};
ListedFile listedFile(QString folder, QString name);

// Opens the file of shown row `row`, made of `folderColumn` and `nameColumn` joined
// directly (without the folder column, the name column alone holds the full path).
// Only a regular file (or a link to one) is handed to the opener. `emptyGridText` is the
// message for a double click off the rows.
void f_open_file(const platform::DataWindow& dw, qsizetype row, const QString& folderColumn,
                 const QString& nameColumn, const QString& emptyGridText);

// Empties the grid, shown and hidden rows alike.
void f_clear_grid(platform::DataWindow& dw);

enum class LinesWritten { Ok, CannotOpen, WriteError };
// Writes the shown rows' values of one column, one per line, each ending in CR LF, as
// UTF-8. The file is replaced whole or not at all. `kept`, where given, names the file a
// failed save kept the lines in (SaveFile::keptPath).
LinesWritten writeColumnLines(const platform::DataWindow& dw, const QString& column,
                              const QString& path, QByteArray* kept = nullptr);

}  // namespace common
