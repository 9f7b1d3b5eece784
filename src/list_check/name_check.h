#pragma once
// The check of two name lists against each other ("核对名单"), and the name cut of a
// list ("名单字符截取"), apart from the windows that show the lists.
//
// The check works on the rows the lists show; rows hidden by the result filter take no
// part and keep their result. Names are compared as they stand: code points, case and
// blanks count, and a null name (or, in the two-key check, a null second key) equals
// nothing. No name ever becomes part of a find or filter expression.

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class DataWindow;
}

namespace list_check {

enum class CheckKeys {
  Name,           // the single-list window: `md` alone
  NameAndSecond,  // the two-column window: `md` and `zs`, then `md` alone
};

// The result every row brings from its import and gets again at the start of a check.
QString initialResult(CheckKeys keys);
// Every result a check of these keys writes.
QStringList checkResults(CheckKeys keys);

struct CheckOutcome {
  qsizetype setAside1 = 0;   // rows of list 1 moved to its duplicate list
  qsizetype setAside2 = 0;
  qsizetype pairedFull = 0;  // pairs "相同" / "全相同"
  qsizetype pairedName = 0;  // pairs "前列同" (two keys only)
};

// The whole check, in one update of each grid:
// 1. every shown row of both lists gets the initial result;
// 2. each list is sorted by its keys ("md A" or "md A, zs A", the grid's stable sort), and
//    of every run of equal keys (none null) the first row stays while the others move, in
//    list order, to the end of that list's duplicate list (`dmd`, `zs`, `dxh` = `xh`);
// 3. each list-1 row whose keys all occur in list 2 is paired with that row: both read
//    "相同" ("全相同");
// 4. two keys only: each list-1 row still "全不同" whose name is not null is paired with the
//    first list-2 row of the same name still "全不同": both read "前列同".
// `list1`/`list2` have the columns md, [zs,] xh, jg; `dup1`/`dup2` dmd, [zs,] dxh.
CheckOutcome checkLists(platform::DataWindow& list1, platform::DataWindow& list2,
                        platform::DataWindow& dup1, platform::DataWindow& dup2, CheckKeys keys);

// A name cut to its part from character `start` (1 = the first) on; with `trimFirst`
// the blanks (code 32) around it go first. A start below 1 keeps the whole name, a start
// past its end leaves "". A null name stays null.
std::optional<QString> cutName(const std::optional<QString>& name, int start, bool trimFirst);

}  // namespace list_check
