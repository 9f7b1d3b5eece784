#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/file_ops.h"

using platform::firstNulRow;

namespace {

const QChar kNul(0);

// Every file operation refuses a list by the row this names, so it must be the first row
// in list order, whichever of the row's texts holds the character and wherever in it.
TEST(FirstNulRow, NamesTheFirstRowOfAListThatHoldsU0000) {
  struct Case {
    const char* what;
    QStringList paths;
    std::optional<qsizetype> row;
  } cases[] = {
      {"empty list", {}, std::nullopt},
      {"no such row", {"/a.txt", "", QStringLiteral("/中文.txt")}, std::nullopt},
      // Look-alikes of the character are names like any other.
      {"look-alikes", {QStringLiteral("/a\\0.txt"), QStringLiteral("/a\u2400.txt"), "/a0.txt"}, std::nullopt},
      {"last row, in the middle", {"/a.txt", "", QString("/keep.txt") + kNul + ".bak"}, 3},
      {"first character", {"/a.txt", kNul + QString("/a.txt")}, 2},
      {"last character", {QString("/a.txt") + kNul}, 1},
      {"the character alone", {"/a.txt", QString(kNul)}, 2},
      {"two rows: the first", {"/a.txt", QString("/b") + kNul, "/c.txt", QString("/d") + kNul}, 2},
      {"after a character beyond the basic plane", {"/a.txt", QStringLiteral("/\U00020BB7") + kNul}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(firstNulRow(c.paths), c.row);
  }
}

// A row of a grid gives several texts (folder and name of source and target), or none
// when it is not taken (a row not selected): the row counts whichever text holds it, and
// the rows are asked from the first on, none past the one found nor past the count.
TEST(FirstNulRow, LooksAtEveryTextOfARowInRowOrder) {
  const std::vector<std::array<QString, 3>> grid = {
      {"/a/", "x.txt", "y.txt"},
      {},  // not taken
      {"/b/", "x.txt", QString("y") + kNul + ".txt"},
      {QString("/c") + kNul, "x.txt", "y.txt"},
      {"/d/", "x.txt", "y.txt"},
  };
  using Case = std::tuple<qsizetype, std::optional<qsizetype>, qsizetype>;  // rows, found, rows asked
  for (const auto& [rows, want, asked] :
       std::vector<Case>{{0, std::nullopt, 0}, {2, std::nullopt, 2}, {3, 3, 3}, {5, 3, 3}}) {
    SCOPED_TRACE(rows);
    std::vector<qsizetype> seen;
    const auto got = firstNulRow(rows, [&](qsizetype row) {
      seen.push_back(row);
      return grid.at(size_t(row - 1));
    });
    EXPECT_EQ(got, want);
    std::vector<qsizetype> inOrder;
    for (qsizetype row = 1; row <= asked; ++row) inOrder.push_back(row);
    EXPECT_EQ(seen, inOrder);
  }
}

}  // namespace
