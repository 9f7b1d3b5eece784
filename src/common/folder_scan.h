#pragma once
// Listing a source folder into grid rows, flat or with every folder below it.
//
// Entries are judged by their real type, never by their name. A name whose bytes are not
// UTF-8 (names unpacked from Windows archives) shows decoded as GB18030; the file
// operations find exactly that file again from the shown text (platform/file_ops.h). Only regular files (and
// links to regular files) become rows; links to folders are not entered, so a link loop
// cannot make the walk endless. Hidden means the name starts with "."; read-only means
// the owner's write bit is clear. Both are listed only when hidden files are asked for,
// and a hidden folder is entered only then.
//
// Rows come in the order of a sorted folder list: names compared without regard to case,
// a folder placed as if its name were written "[name]", code point order breaking ties;
// the files of a folder stand where that folder's "[name]" stands among its parent's
// entries (depth first).
//
// The scan runs on the caller's thread and keeps nothing between calls. It reports its
// progress through a callback every few hundred entries (never once per file), in which
// the caller may write the status line and let pending events run; returning false from
// the callback stops the scan.
//
// Asked to, the scan also measures every listed file (links followed, as the file
// operations' fileSize does), with no more than one look at the file system per file: the
// look that judged a link or a read-only file serves as its measure too.

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace common {

// One listed file, with the columns a list grid takes from a scan.
struct ScanRow {
  qint64 xh = 0;                // running number: first number of the scan + index
  QString ypath;                // the file's folder with a trailing "/"
  QString filey;                // the file name without folder
  std::optional<QString> zml;   // the folder below the chosen folder with a trailing "/",
                                // "" directly in it; absent for a flat listing
  qint64 size = -1;             // bytes; -1 when not measured or not measurable
};

struct ScanOptions {
  bool includeSubfolders = false;  // walk every folder below the chosen one
  bool includeHidden = false;      // also hidden and read-only files (and hidden folders)
  qint64 firstNumber = 1;          // `xh` of the first row: the grid's row count + 1
  qint64 progressEvery = 512;      // entries between two progress reports (at least 1)
  bool measureSizes = false;       // hand every row its file's size
};

struct ScanProgress {
  qint64 entries = 0;  // entries looked at so far
  qint64 files = 0;    // rows made so far
  QString folder;      // the folder being listed, without a trailing "/"
};

// Returns false to stop the scan; the rows made so far are kept.
using ScanProgressFn = std::function<bool(const ScanProgress&)>;

// How a scan went.
struct ScanStatus {
  bool listed = false;   // the chosen folder itself could be listed
  bool stopped = false;  // the progress callback asked to stop
  qint64 folders = 0;    // folders listed, the chosen one included
  qint64 unreadableFolders = 0;  // folders below the chosen one that could not be listed
  qint64 files = 0;      // rows made
  qint64 bytes = 0;      // measuring: the sum of the sizes measured
  qint64 unmeasured = 0; // measuring: rows whose file could not be measured (not in `bytes`)
};

struct ScanResult : ScanStatus {
  std::vector<ScanRow> rows;
};

// Takes each listed file as the scan finds it, in list order, with the fields of a
// ScanRow. The folder texts are shared by the rows of one folder; the name is a view
// good only for the call.
using ScanRowFn = std::function<void(qint64 xh, const QString& ypath,
                                     const std::optional<QString>& zml, QStringView filey,
                                     qint64 size)>;

// The chosen folder as the scan keeps it: without a trailing "/" (the root stays "/").
QString sourceFolderValue(const QString& chosen);

// Lists `folder` (flat, or with its subfolders) into rows. A folder that cannot be
// listed yields no rows; below the chosen folder such a folder is skipped and the walk
// goes on with the next entry.
ScanResult scanFolder(const QString& folder, const ScanOptions& options,
                      const ScanProgressFn& progress = {});
// The same scan handing each row to `onRow` instead of keeping it: a caller that puts the
// rows elsewhere (the grid's columns) makes no row of its own.
ScanStatus scanFolderRows(const QString& folder, const ScanOptions& options,
                          const ScanRowFn& onRow, const ScanProgressFn& progress = {});

// The order of the sorted folder list for two entries of one folder.
bool listOrderLess(const QString& a, bool aIsFolder, const QString& b, bool bIsFolder);

}  // namespace common
