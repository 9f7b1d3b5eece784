#pragma once
// The two list operations of the column tools, as plain functions over the cells of the
// rows a grid shows: the merge of B over runs of equal A, and the split of compound A
// values into one row per part. They read views of the cells and change nothing; the
// windows write what they return into their grids in one step (column_grid.h).
//
// Counts and positions are qsizetype and texts are searched as Unicode text: a separator
// is found only where whole characters of the text match it.

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace column_tools {

// A cell as the operations read it: no value is nullopt; an empty text is an empty view.
using TextCell = std::optional<QStringView>;

// The platform's Trim on a view: ASCII blanks (code 32) only; tabs and full-width blanks
// stay.
QStringView trimBlanks(QStringView s);

// A run of at least two adjacent rows with equal A and the text its rows' B become.
struct MergedRun {
  qsizetype first = 0;  // 0-based position of the run's first row
  qsizetype count = 0;  // rows in the run
  QString text;         // the rows' B values in row order, `separator` between them
};

// The runs of `a` (rows in their present order) and their merged B. A values are equal
// when both have a value and the texts are identical (case and blanks count); a row
// without A belongs to no run. A B without value counts as the empty text. Rows in runs
// of one are not listed: they keep their B. `a` and `b` have one cell per row.
std::vector<MergedRun> mergeRuns(std::span<const TextCell> a, std::span<const TextCell> b,
                                 QStringView separator);

// The parts of `text` between the separators, each trimmed, empty ones left out, from left
// to right; views into `text`. An empty separator cuts nothing: the trimmed text is the
// one part (when it is not empty).
std::vector<QStringView> splitParts(QStringView text, QStringView separator);

// One row the split makes: a part of a source row's A and that row's trimmed B (no value
// stays no value); views into the cells handed in.
struct SplitRow {
  QStringView a;
  TextCell b;
};

// Every shown row's A cut into its parts (splitParts), in row order, each part carrying
// the row's trimmed B. A row without A gives no part.
std::vector<SplitRow> splitRows(std::span<const TextCell> a, std::span<const TextCell> b,
                                QStringView separator);
// The same rows handed to `sink` one by one as they are made, none of them kept: a list of
// a million rows splits without a second list of its parts.
void splitRows(std::span<const TextCell> a, std::span<const TextCell> b, QStringView separator,
               const std::function<void(const SplitRow&)>& sink);

}  // namespace column_tools
