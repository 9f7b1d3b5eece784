// The merge, the split and the duplicate filter on real grids: what the rows show
// afterwards, rows hidden by a filter, the count line, and lists far beyond 32,767 rows.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>

#include "column_fixture.h"
#include "column_tools/column_grid.h"
#include "harness.h"
#include "platform/datawindow.h"

using columnfix::fill;
using columnfix::HmalGrid;
using columnfix::rows;
using column_tools::f_dup_filter;
using column_tools::f_merge_b;
using column_tools::f_split_a;
using column_tools::f_unfilter;

namespace {

// Hides the rows whose B is `b`, as a filter set by the user would.
void hideB(platform::DataWindow& dw, const char* b) {
  dw.SetFilter(platform::RowFilter::notEquals(QStringLiteral("bl"), QString::fromUtf8(b)));
  dw.Filter();
}

}  // namespace

using MergeGrid = HmalGrid;

TEST_F(MergeGrid, SortsByAMergesEachRunAndEndsWithItsMessage) {
  fill(dw, {{"a", "1"}, {"b", "2"}, {"a", "3"}});
  EXPECT_TRUE(f_merge_b(dw, QStringLiteral("；")));
  EXPECT_EQ(rows(dw), (QStringList{"a|1；3", "a|1；3", "b|2"}));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"|合并结束"});
  f_dup_filter(dw);
  EXPECT_EQ(rows(dw), (QStringList{"a|1；3", "b|2"}));
}

TEST_F(MergeGrid, UsesTheSeparatorWithoutItsBlanks) {
  struct Case {
    const char* edit;
    const char* merged;
  } cases[] = {{"  -  ", "1-2"}, {"   ", "12"}, {"", "12"}, {"\t", "1\t2"}, {" 　", "1　2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    dw.Reset();
    fill(dw, {{"k", "1"}, {"k", "2"}});
    f_merge_b(dw, QString::fromUtf8(c.edit));
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("bl")), QString::fromUtf8(c.merged));
  }
}

// Rows without A come first in the sort and keep their B; the list ends with no row of
// the merge's own, whatever its last A is.
TEST_F(MergeGrid, LeavesRowsWithoutAAndAddsNoRow) {
  fill(dw, {{"#", "1"}, {nullptr, "n1"}, {"#2", "2"}, {"#", "3"}, {nullptr, "n2"}, {"#2", "4"}});
  f_merge_b(dw, QStringLiteral(","));
  EXPECT_EQ(rows(dw), (QStringList{"<null>|n1", "<null>|n2", "#|1,3", "#|1,3", "#2|2,4", "#2|2,4"}));
}

TEST_F(MergeGrid, NeitherReadsNorChangesHiddenRows) {
  fill(dw, {{"a", "1"}, {"a", "hidden"}, {"a", "2"}, {"b", "3"}});
  hideB(dw, "hidden");
  f_merge_b(dw, QStringLiteral("；"));
  EXPECT_EQ(rows(dw), (QStringList{"a|1；2", "a|1；2", "b|3"}));
  EXPECT_EQ(dw.FilteredCount(), 1);
  EXPECT_TRUE(columnfix::allRows(dw).contains("a|hidden"));

  // Under the duplicate filter every shown A differs: nothing is merged.
  dw.Reset();
  fill(dw, {{"x", "1"}, {"x", "2"}});
  f_dup_filter(dw);
  f_merge_b(dw, QStringLiteral("；"));
  EXPECT_EQ(columnfix::allRows(dw), (QStringList{"x|1", "x|2"}));
}

TEST_F(MergeGrid, RepeatedClicksJoinAgain) {
  fill(dw, {{"a", "1"}, {"a", "2"}});
  f_merge_b(dw, QStringLiteral("；"));
  f_merge_b(dw, QStringLiteral("；"));
  EXPECT_EQ(rows(dw), (QStringList{"a|1；2；1；2", "a|1；2；1；2"}));
  EXPECT_EQ(harness::dialogs().boxes(), (QStringList{"|合并结束", "|合并结束"}));
}

TEST_F(MergeGrid, EmptyGridStaysEmpty) {
  EXPECT_TRUE(f_merge_b(dw, QStringLiteral("；")));
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"|合并结束"});
}

// A merged text longer than the B column takes would be cut or lost: nothing is written.
TEST_F(MergeGrid, RefusesATextLongerThanColumnB) {
  const QString half(1500, u'x');
  std::vector<std::vector<std::optional<QString>>> fields{
      {QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), half}, {QStringLiteral("b"), half}};
  dw.ImportRows(std::move(fields));
  EXPECT_FALSE(f_merge_b(dw, QStringLiteral("；")));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|合并后第2行第2列的内容超出列宽，未合并任何行"});
  EXPECT_EQ(dw.GetItemString(2, QStringLiteral("bl")), half);
  EXPECT_EQ(dw.GetItemString(3, QStringLiteral("bl")), half);
  // Exactly as long as the column takes is fine.
  dw.SetItem(2, QStringLiteral("bl"), QString(1499, u'y'));
  EXPECT_TRUE(f_merge_b(dw, QStringLiteral("；")));
  EXPECT_EQ(dw.GetItemString(3, QStringLiteral("bl"))->size(), 3000);
}

// The grid learns of the whole merge at once, not cell by cell.
TEST_F(MergeGrid, WritesInOneUpdate) {
  fill(dw, {{"a", "1"}, {"a", "2"}, {"b", "3"}, {"b", "4"}});
  QAbstractItemModel* model = dw.view()->model();
  columnfix::SignalCount cells(model, &QAbstractItemModel::dataChanged);
  columnfix::SignalCount resets(model, &QAbstractItemModel::modelReset);
  f_merge_b(dw, QStringLiteral(","));
  EXPECT_EQ(cells.count(), 0);
  EXPECT_EQ(resets.count(), 2);  // the sort, then the merged texts
  EXPECT_EQ(rows(dw), (QStringList{"a|1,2", "a|1,2", "b|3,4", "b|3,4"}));
  EXPECT_TRUE(dw.redraw());
}

// Far beyond the 16-bit counters: every pair merges and no row is added or left behind.
TEST_F(MergeGrid, MergesFortyThousandRows) {
  const qsizetype n = 40000;
  std::vector<std::vector<std::optional<QString>>> fields;
  for (qsizetype i = 0; i < n; ++i)
    fields.push_back({QStringLiteral("k%1").arg(i / 2, 5, 10, QLatin1Char('0')), QString::number(i)});
  dw.ImportRows(std::move(fields));
  f_merge_b(dw, QStringLiteral(","));
  ASSERT_EQ(dw.RowCount(), n);
  EXPECT_EQ(dw.GetItemString(1, QStringLiteral("bl")), "0,1");
  EXPECT_EQ(dw.GetItemString(32766, QStringLiteral("bl")), "32764,32765");
  EXPECT_EQ(dw.GetItemString(n, QStringLiteral("al")), "k19999");
  EXPECT_EQ(dw.GetItemString(n, QStringLiteral("bl")), "39998,39999");
}

using SplitGrid = HmalGrid;

TEST_F(SplitGrid, ReplacesGridTwoWithThePartsOfGridOne) {
  platform::DataWindow two;
  column_tools::setUpHmal(two);
  fill(two, {{"old", "row"}});
  fill(dw, {{"甲,乙,丙", "x"}, {",a,,b,", " y "}, {"", "none"}, {nullptr, "none"}, {"c", nullptr}});
  f_split_a(dw, two, QStringLiteral(" , "));
  EXPECT_EQ(rows(two), (QStringList{"甲|x", "乙|x", "丙|x", "a|y", "b|y", "c|<null>"}));
  EXPECT_EQ(rows(dw).size(), 5);  // grid one as it was
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());

  // The same click again gives the same grid two.
  f_split_a(dw, two, QStringLiteral(","));
  EXPECT_EQ(rows(two).size(), 6);
}

TEST_F(SplitGrid, GridOneWithoutShownRowsLeavesGridTwo) {
  platform::DataWindow two;
  column_tools::setUpHmal(two);
  fill(two, {{"old", "row"}});
  f_split_a(dw, two, QStringLiteral(","));
  EXPECT_EQ(rows(two), QStringList{"old|row"});

  // Rows hidden by a filter are not split; rows that give no part empty grid two.
  fill(dw, {{"p,q", "hidden"}, {" , ", "shown"}});
  hideB(dw, "hidden");
  f_split_a(dw, two, QStringLiteral(","));
  EXPECT_EQ(two.RowCount(), 0);
  dw.SetFilter(platform::RowFilter::equals(QStringLiteral("bl"), QStringLiteral("nothing")));
  dw.Filter();
  fill(two, {{"kept", ""}});
  f_split_a(dw, two, QStringLiteral(","));
  EXPECT_EQ(rows(two), QStringList{"kept|"});
}

TEST_F(SplitGrid, SplitsFortyThousandRowsInOneUpdate) {
  platform::DataWindow two;
  column_tools::setUpHmal(two);
  std::vector<std::vector<std::optional<QString>>> fields;
  for (int i = 0; i < 40000; ++i) fields.push_back({QStringLiteral("%1；%1b").arg(i), QStringLiteral("v")});
  dw.ImportRows(std::move(fields));
  columnfix::SignalCount resets(two.view()->model(), &QAbstractItemModel::modelReset);
  columnfix::SignalCount inserted(two.view()->model(), &QAbstractItemModel::rowsInserted);
  f_split_a(dw, two, QStringLiteral("；"));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserted.count(), 0);
  ASSERT_EQ(two.RowCount(), 80000);
  EXPECT_EQ(two.GetItemString(80000, QStringLiteral("al")), "39999b");
}

using DupFilter = HmalGrid;

TEST_F(DupFilter, KeepsTheFirstRowOfEachAInSortedOrder) {
  struct Case {
    const char* name;
    std::initializer_list<columnfix::Row> rows;
    QStringList shown;
    const char* count;
  } cases[] = {
      {"x y x", {{"x", "1"}, {"y", "2"}, {"x", "3"}}, {"x|1", "y|2"}, "总数2"},
      // Rows without A are one run among themselves, and the first real value after them
      // stays in view.
      {"rows without A", {{"a", "1"}, {nullptr, "n1"}, {nullptr, "n2"}, {"a", "2"}, {"b", "3"}},
       {"<null>|n1", "a|1", "b|3"}, "总数2"},
      {"empty A differs from no A", {{"", "e1"}, {nullptr, "n"}, {"", "e2"}}, {"<null>|n", "|e1"}, "总数1"},
      {"case and blanks count", {{"a", "1"}, {"A", "2"}, {"a ", "3"}, {"a", "4"}},
       {"a|1", "A|2", "a |3"}, "总数3"},
      {"empty grid", {}, {}, "总数0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dw.Reset();
    if (c.rows.size()) fill(dw, c.rows);
    f_dup_filter(dw);
    EXPECT_EQ(rows(dw), c.shown);
    QApplication::processEvents();
    EXPECT_EQ(dw.footerText(), QString::fromUtf8(c.count));
  }
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

TEST_F(DupFilter, UnfilterBringsTheRowsBackAndCopyTakesOnlyShownRows) {
  fill(dw, {{"x", "1"}, {"y", "2"}, {"x", "3"}});
  f_dup_filter(dw);
  dw.SaveAs(QString(), platform::SaveAsType::Clipboard, false);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "x\t1\ny\t2\n");
  f_unfilter(dw);
  EXPECT_EQ(rows(dw), (QStringList{"x|1", "x|3", "y|2"}));  // the sort stays
  f_unfilter(dw);  // without a filter: nothing changes
  EXPECT_EQ(rows(dw).size(), 3);
  // A second duplicate filter starts from every row again.
  fill(dw, {{"z", "4"}});
  f_dup_filter(dw);
  EXPECT_EQ(rows(dw), (QStringList{"x|1", "y|2", "z|4"}));
}
