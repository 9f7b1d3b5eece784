#pragma once
// The copy or move run of the renaming tool, without any window: every row's source
// file (folder + name) goes to its target (folder + name) and gets one result word.
//
// A row's outcome follows from four things: copy or move, whether source and target
// folder are the same folder value, whether something already stands at the target, and
// whether existing targets may be replaced. Nothing is ever moved onto an existing file.
// A replace happens only for a copy into another folder, and never onto the source file
// itself (however its path is spelt) nor onto a file this run has written: such rows
// are left alone as "同名". Files are written beside their target first and put in
// place in one step, so a failed copy never leaves a half-written target behind. Only
// regular files are copied or moved: a FIFO or device fails its row at once.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace file_rename {

enum class RowResult {
  Success,    // "成功"
  Failure,    // "失败"
  SameName,   // "同名"
  Invalid,    // "无效"
  Cancelled,  // "取消"
};
QString resultWord(RowResult r);

// One shown row of the grid as the run reads it. A value is used exactly as it stands
// when it names an existing file or folder that way; otherwise its outer blanks go, as
// for any typed or imported name. A target name that is the source name so found is
// that name too, blanks and all. Names that are not UTF-8 on disk are shown decoded as
// GB18030 and still reach exactly the file they list.
struct RunRow {
  std::optional<QString> ypath;  // source folder, with a trailing "/"
  std::optional<QString> filey;  // source name
  std::optional<QString> filen;  // target name
  std::optional<QString> npath;  // target folder, with a trailing "/"
};

struct RunOptions {
  bool move = false;       // "移动"; otherwise "复制"
  bool overwrite = true;   // "是": an existing target in another folder may be replaced
  QString targetFolder;    // the chosen target folder: missing folders below it are made
};

enum class RunEnd {
  Completed,    // every row has its result
  Escaped,      // Esc was pressed before the stopping row
  EmptyName,    // the stopping row has no target name
  EmptyFolder,  // the stopping row has no target folder
  NulName,      // the row's folder or name holds U+0000: no row was run at all
};

// The message text of an early end at `row` ("" for Completed and Escaped); its title is
// "提示".
QString stopMessage(RunEnd end, qint64 row = 0);

struct RunCallbacks {
  // Before each row, with its 1-based number ("正在执行：" and the progress bar).
  std::function<void(qint64 rowNumber)> beforeRow;
  // Asked once per row, after beforeRow; true stops the run before that row.
  std::function<bool()> escPressed;
  // After each row with its result (the grid's `jg`).
  std::function<void(qint64 rowNumber, RowResult result)> afterRow;
};

struct RunOutcome {
  RunEnd end = RunEnd::Completed;
  qint64 stopRow = 0;              // 1-based row at which the run ended early, else 0
  std::vector<RowResult> results;  // one per finished row, in row order
};

// Runs over the rows in their order. Rows after an early end keep what they had. A row
// whose folder or name holds U+0000 would act on another file: the run then ends there
// before any row is run, so no file is touched.
RunOutcome runRename(const std::vector<RunRow>& rows, const RunOptions& options,
                     const RunCallbacks& callbacks = {});

// A row's target folder after the choice of `chosen`: the chosen folder, or with
// `keepSubfolders` the row's subfolder below it. A row without a subfolder value gets no
// target folder when subfolders are kept. The result ends in "/".
std::optional<QString> targetFolderFor(const QString& chosen, bool keepSubfolders,
                                       const std::optional<QString>& zml);

}  // namespace file_rename
