#pragma once
// Name lists against the renaming grid: narrowing the source files down to those a list
// names (marked "找到" and numbered in the list's order), and taking target names from a
// list. Lists are workbooks (.xls, .xlsx: column 1 of the first sheet) or text files (a
// name per line).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/list_import.h"

namespace platform {
class DataWindow;
class RowFilter;
class Worksheet;
}  // namespace platform

namespace file_rename {

// The name a text list line gives: blanks (code 32) around it removed, then cut before
// its first tab. Empty when the line names nothing.
QString lineName(const QString& line);

// The file name a listed name stands for: a name without any "." gets "." and the suffix
// (when there is one); any other name stands as it is.
QString matchKey(const QString& name, const QString& suffix);

struct NameList {
  std::vector<QString> names;
  bool fromWorkbook = false;  // list rows count as progress; for text lists the hits do
  // The characters the names of a text list stand on: a million names are not a million
  // heap blocks. A copy of the list shares them.
  QString storage{};
};

// Reads a name list whole. Workbook: column 1 of the first sheet from row 1 down to the
// first cell without a value, each value's text unchanged. Text: the non-empty lineName
// of every line. Empty when the file cannot be read.
std::optional<NameList> readNameList(const QString& path);

// The rows a match marked "找到".
platform::RowFilter foundRows();

struct MatchCallbacks {
  // Asked before every entry; true stops the match at once.
  std::function<bool()> stop;
  // The progress after an entry: the list row for workbooks, the hits for text lists.
  std::function<void(qint64 position)> progress;
};

struct MatchOutcome {
  qint64 hits = 0;
  bool stopped = false;
};

// Looks every listed name up in `filey` of the shown rows and marks the row found:
// `xh` = the running number of the hit, `jg` = "找到". Of rows sharing a name the upper
// one is found. Marks of earlier matches stay.
MatchOutcome markListedRows(platform::DataWindow& dw, const NameList& list,
                            const QString& suffix, const MatchCallbacks& callbacks = {});

// Removes every shown row whose `jg` (blanks around it removed) is not "找到", then
// sorts the grid by `xh`, which puts the rows in the order of the list.
void keepFoundRows(platform::DataWindow& dw);

// Grid rows of the list imports, from sheet row `k`; no value ends the list.
// Whole rows: the first seven cells go into `xh`, `ypath`, `filey`, `filen`, `npath`, `jg`,
// `zml`; a row without a folder in its second cell ends the list.
std::optional<common::GridFields> rowFromSheet(const platform::Worksheet& sheet, int k);
// Paths: the first cell, blanks around it removed, cut after its last "/" into `ypath` and
// `filey` (a folder ending in "/" fills `ypath` alone, a bare name `filey` alone); `xh` is
// the list row. An empty cell ends the list.
std::optional<common::GridFields> pathRowFromSheet(const platform::Worksheet& sheet, int k);

// Target names from a text list for `rows` grid rows: the non-empty lineName of each
// line in turn, no more than `rows`.
std::vector<QString> namesFromLines(const QStringList& lines, qsizetype rows);

// One target name from a sheet row: the texts of columns 1 to `columns`, each with its
// blanks around it removed, joined without a separator ("" for a row without values).
QString joinedCells(const platform::Worksheet& sheet, int row, int columns);

}  // namespace file_rename
