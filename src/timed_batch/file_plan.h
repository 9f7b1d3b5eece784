#pragma once
// Plan 2 of the timed batch without its window: the listed files go to the trash, or are
// moved or copied into one folder, with the free-space check before a move or copy. The
// questions come through the hooks and what is to be said comes back: nothing here opens
// a dialog.
//
// Every listed path is handled in list order; a row that is empty after trimming is
// skipped, never an end of the list. A delete goes to the freedesktop trash and only
// there: a file that cannot be trashed is a failure, never deleted for good. A move or
// copy never puts a file onto itself (however its path is spelt), asks before replacing
// an existing file, and writes every copy beside its target before putting it in place.
// A move within one file system is a rename; across file systems the copy is checked
// against the source's size before the source goes.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "timed_batch/notice.h"

namespace timed_batch {

enum class FileOperation { Delete, Move, Copy };

// The answers of the question "确认文件替换".
enum class ReplaceAnswer { Yes, YesToAll, No, Cancel };

enum class FileOpEnd {
  Finished,   // every listed file went its way (a target the user chose to keep included)
  Cancelled,  // the user stopped the run: "操作被中途取消。"
  Failed,     // at least one listed file could not be handled
  NulName,    // a row's name holds U+0000: nothing was asked or done
};

struct FileOpHooks {
  // Asked before an existing file in the target folder is replaced; `name` is its name
  // (the window asks "确认文件替换"). Unset: the run is cancelled there.
  std::function<ReplaceAnswer(const QString& name)> askReplace;
  // Asked once before a delete that is not silent, with the number of files; false
  // cancels (the window asks "确认删除"). Unset: the delete is cancelled.
  std::function<bool(qint64 files)> confirmDelete;
  // Before each file: its 1-based number among the listed files, their count, its path.
  // Not called for a silent delete.
  std::function<void(qint64 number, qint64 total, const QString& path)> progress;
  // Polled before each file; true stops the run there (files already handled stay so).
  std::function<bool()> cancelRequested;
};

struct FileOpOutcome {
  FileOpEnd end = FileOpEnd::Finished;
  qint64 listed = 0;    // rows that name a path
  qint64 handled = 0;   // files deleted, moved or copied
  qint64 declined = 0;  // existing targets kept by the answer "否"
  QStringList failed;   // the listed paths that could not be handled, in list order
  qint64 stopRow = 0;   // NulName: the 1-based row among the paths given
  // True when every listed file was deleted, moved or copied.
  bool allHandled() const { return end == FileOpEnd::Finished && handled == listed; }
};

// fileop9: runs `op` over `paths` (the `filey` of the shown rows, in order). The target
// folder is not used by a delete; a move or copy without an existing target folder fails
// every file. `silentDelete` (plan 2 selected, `rw_2`) deletes without the confirmation
// and without progress. A row whose name holds U+0000 names no file the system can reach
// (the kernel would take the name only up to it, another file): the run is then refused
// whole before anything is asked or touched.
FileOpOutcome fileop9(const QStringList& paths, FileOperation op, const QString& targetFolder,
                      bool silentDelete, const FileOpHooks& hooks = {});

// The text of a failed run: "有N个文件未能处理：" and the first such path.
QString failureText(const FileOpOutcome& outcome);

// The free space in bytes of the file system holding `folder`; none when it cannot be
// told. Tests put their own figure in its place.
using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& folder)>;
std::optional<qint64> storageFreeBytes(const QString& folder);

// jckj: what to tell when the file system of `folder` has too little room for the listed
// files, measured now ("可用空间不足。" with both sizes in MB); none when there is room.
// A file system that cannot be asked counts as having no room.
std::optional<Notice> jckj(const QString& folder, const QStringList& paths,
                           const FreeSpaceProbe& probe = storageFreeBytes);

// The folder dialog "请选择目标文件夹", opened at `start`: the folder confirmed, or none
// when it was cancelled. The window shows it.
using FolderChooser = std::function<std::optional<QString>(const QString& start)>;

// rw2zb: prepares a run. Returns the target folder of a move or copy, or "" when there is
// none (empty list, delete chosen, folder dialog cancelled, too little room); `told` gets
// what is to be said, in order. `lsPath2` (the plan's folder, `ls_path2`) is where the
// folder dialog starts and receives the folder it confirms, also when that folder is then
// refused for room. `checkSpace` is "计算总文件大小" (`cbx_11`).
QString rw2zb(const QStringList& paths, FileOperation op, bool checkSpace, QString* lsPath2,
              const FolderChooser& chooseFolder, Notices* told,
              const FreeSpaceProbe& probe = storageFreeBytes);

// "目标文件夹" (`cb_3`): what the button makes of the plan's selection.
struct FolderButtonResult {
  bool planSelected = false;       // the new state of `rw_2`
  std::optional<QString> shown;    // the new text of `sle_8`; none: it keeps its text
  Notices told;                    // what is to be said, in order
};
// For a delete it only tells whether the list has files; otherwise `lsPath2` becomes the
// result of rw2zb.
FolderButtonResult chooseTargetFolder(const QStringList& paths, FileOperation op,
                                      bool checkSpace, QString* lsPath2,
                                      const FolderChooser& chooseFolder,
                                      const FreeSpaceProbe& probe = storageFreeBytes);

// "2、执行" (`cb_18`) once rw2zb has given `target`: runs unless a move or copy has no
// target, and `told` gets the outcome ("删除成功", "成功", "操作被中途取消。", the
// refusal of a row holding U+0000, or the failure). True when the grid is to be emptied: a delete that trashed every listed file.
bool runByHand(const QStringList& paths, FileOperation op, const QString& target,
               bool silentDelete, const FileOpHooks& hooks, Notices* told);

// rw2, plan 2 in the chain. A delete while the plan has no folder empties the grid when
// every file went; with a folder the grid stays, whichever operation ran. A move or copy
// without a folder fails. On failure the chain shows planFailureText(2).
struct Plan2Result {
  bool done = false;
  bool emptyGrid = false;
};
Plan2Result rw2(const QStringList& paths, FileOperation op, const QString& lsPath2,
                bool silentDelete, const FileOpHooks& hooks = {});

}  // namespace timed_batch
