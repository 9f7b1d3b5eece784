#pragma once
// The grid of the column tools (`hmal`: A and B, both text) and what their toolbar and
// their step buttons do to it: the whole-sheet import, the duplicate filter and its undoing,
// and the merge and the split (column_ops.h) read from the shown rows and written back in
// one step.

#include <QString>
#include <vector>

#include "column_tools/column_ops.h"
#include "platform/datawindow_values.h"

namespace platform {
class DataWindow;
}

namespace column_tools {

// The layout `hmal`: `al` "A列" (1000 characters) and `bl` "B列" (3000), both editable.
std::vector<platform::ColumnDef> hmal();
// Gives a grid the layout and its count line: "总数" and the shown rows that have an A.
void setUpHmal(platform::DataWindow& dw);

// The cells of one column for every shown row, in order; views into the grid, good until
// the grid changes.
std::vector<TextCell> shownCells(const platform::DataWindow& dw, int column);

// "取消过滤": every hidden row back in view; the sort stays.
void f_unfilter(platform::DataWindow& dw);
// "重复过滤": every row in view, sorted by A, then only the first row of each run of equal
// A in view. A row without A differs from every text and equals another row without A.
void f_dup_filter(platform::DataWindow& dw);

// "1、导入文件": asks for a workbook and appends the rows of its active sheet, columns A
// and B, after the grid's rows; within the sheet's columns an empty cell comes in as the
// empty text, as a copy of the sheet's columns would carry it. A file that cannot be read,
// a sheet whose columns A and B hold nothing, and a value too long for its column are reported
// and change nothing.
// Returns the rows added, or -1.
qsizetype f_import_sheet(platform::DataWindow& dw);

// The merge of B over equal A (mergeRuns) on the shown rows of `dw`, after sorting them by
// A; `separatorText` is the edit's text, trimmed here. Writes every merged B in one step
// and ends with "合并结束". A merged text longer than the B column takes is reported and
// nothing is written. True when the merge was written.
bool f_merge_b(platform::DataWindow& dw, const QString& separatorText);

// The split of A (splitRows) of `from`'s shown rows into `to`, whose rows it replaces in
// one step. Without shown rows in `from` nothing changes.
void f_split_a(const platform::DataWindow& from, platform::DataWindow& to,
               const QString& separatorText);

}  // namespace column_tools
