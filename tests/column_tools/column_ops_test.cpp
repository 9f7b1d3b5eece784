// The merge and the split as plain functions over rows, case by case. The cells are
// texts or no value; what the merge hands back is applied to the B column as a window
// applies it, and compared as the grid would show it ("<null>" for no value).

#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <vector>

#include "column_tools/column_ops.h"
#include "harness.h"

using column_tools::MergedRun;
using column_tools::TextCell;

namespace {

// A cell given in a case table: a text, or nullptr for no value.
TextCell cell(const char16_t* s) { return s ? TextCell(QStringView(s)) : std::nullopt; }

std::vector<TextCell> cells(std::initializer_list<const char16_t*> list) {
  std::vector<TextCell> out;
  for (const char16_t* s : list) out.push_back(cell(s));
  return out;
}

QString shown(const TextCell& c) { return c ? c->toString() : QStringLiteral("<null>"); }
QString shown(const std::optional<QString>& c) { return c ? *c : QStringLiteral("<null>"); }

// The B column after the merge's runs are written into it.
QStringList merged(const std::vector<TextCell>& a, const std::vector<TextCell>& b, QStringView sep) {
  std::vector<std::optional<QString>> out;
  for (const TextCell& c : b) out.push_back(c ? std::optional<QString>(c->toString()) : std::nullopt);
  for (const MergedRun& run : column_tools::mergeRuns(a, b, sep))
    for (qsizetype r = run.first; r < run.first + run.count; ++r) out[size_t(r)] = run.text;
  QStringList list;
  for (const auto& c : out) list << shown(c);
  return list;
}

}  // namespace

TEST(MergeRuns, JoinsTheBOfEveryRunOfEqualA) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> a, b;
    const char16_t* separator;
    QStringList expected;
  } cases[] = {
      {"two runs", {u"a", u"a", u"b"}, {u"1", u"3", u"2"}, u"；", {"1；3", "1；3", "2"}},
      {"one row", {u"a"}, {u"1"}, u"；", {"1"}},
      {"no row", {}, {}, u"；", {}},
      {"all differ", {u"a", u"b", u"c"}, {u"1", u"2", u"3"}, u"；", {"1", "2", "3"}},
      {"all equal", {u"x", u"x", u"x"}, {u"1", u"2", u"3"}, u"；", {"1；2；3", "1；2；3", "1；2；3"}},
      {"empty separator", {u"a", u"a"}, {u"1", u"2"}, u"", {"12", "12"}},
      {"full-width blank separator", {u"a", u"a"}, {u"1", u"2"}, u"　", {"1　2", "1　2"}},
      {"several characters", {u"a", u"a"}, {u"1", u"2"}, u" - ", {"1 - 2", "1 - 2"}},
      {"empty B keeps its separators", {u"a", u"a", u"a"}, {u"1", u"", u"3"}, u"；", {"1；；3", "1；；3", "1；；3"}},
      // A B without value counts as the empty text: it never wipes the run's values.
      {"null B in a run", {u"a", u"a", u"a"}, {u"1", nullptr, u"3"}, u"；", {"1；；3", "1；；3", "1；；3"}},
      {"run of null B", {u"a", u"a"}, {nullptr, nullptr}, u",", {",", ","}},
      {"null B alone stays null", {u"a", u"b"}, {nullptr, u"2"}, u"；", {"<null>", "2"}},
      {"case and trailing blanks count", {u"a", u"A", u"a ", u"a"}, {u"1", u"2", u"3", u"4"}, u"；",
       {"1", "2", "3", "4"}},
      {"rows without A are never merged", {nullptr, nullptr, u"a"}, {u"1", u"2", u"3"}, u"；",
       {"1", "2", "3"}},
      {"empty A is a value", {u"", u""}, {u"1", u"2"}, u"；", {"1；2", "1；2"}},
      {"last A is #", {u"a", u"#", u"#"}, {u"1", u"2", u"3"}, u"；", {"1", "2；3", "2；3"}},
      {"last A is #2", {u"#", u"#2", u"#2"}, {u"1", u"2", u"3"}, u"；", {"1", "2；3", "2；3"}},
      {"beyond the basic plane", {u"𠀀", u"𠀀", u"😀"}, {u"𠀁", u"😀", u"x"}, u"；",
       {"𠀁；😀", "𠀁；😀", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(merged(cells(c.a), cells(c.b), c.separator), c.expected);
  }
}

TEST(MergeRuns, ReportsOnlyRunsOfTwoOrMore) {
  const auto a = cells({u"a", u"b", u"b", u"c", u"d", u"d", u"d"});
  const auto b = cells({u"1", u"2", u"3", u"4", u"5", u"6", u"7"});
  const std::vector<MergedRun> runs = column_tools::mergeRuns(a, b, u",");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 1);
  EXPECT_EQ(runs[0].count, 2);
  EXPECT_EQ(runs[0].text, "2,3");
  EXPECT_EQ(runs[1].first, 4);
  EXPECT_EQ(runs[1].count, 3);
  EXPECT_EQ(runs[1].text, "5,6,7");
}

// A second merge joins the merged texts again: the merge is not idempotent.
TEST(MergeRuns, RepeatedMergeJoinsAgain) {
  const auto a = cells({u"a", u"a"});
  std::vector<QString> b{QStringLiteral("1"), QStringLiteral("2")};
  for (const char* expected : {"1；2", "1；2；1；2"}) {
    std::vector<TextCell> view(b.begin(), b.end());
    const auto runs = column_tools::mergeRuns(a, view, u"；");
    ASSERT_EQ(runs.size(), 1u);
    b.assign(2, runs[0].text);
    EXPECT_EQ(b[0], QString::fromUtf8(expected));
  }
}

// Runs far beyond what 16-bit counters reach: one run of 40,000 rows and 40,000 runs of one.
TEST(MergeRuns, HasNoLimitOnRows) {
  const qsizetype n = 40000;
  std::vector<QString> texts;
  for (qsizetype i = 0; i < n; ++i) texts.push_back(QString::number(i));
  const std::vector<TextCell> same(size_t(n), TextCell(u"k"));
  const std::vector<TextCell> b(texts.begin(), texts.end());
  auto runs = column_tools::mergeRuns(same, b, u",");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].count, n);
  EXPECT_TRUE(runs[0].text.startsWith("0,1,2,"));
  EXPECT_TRUE(runs[0].text.endsWith(",39998,39999"));
  runs = column_tools::mergeRuns(b, b, u",");  // every A differs
  EXPECT_TRUE(runs.empty());
}

TEST(SplitParts, CutsAtTheSeparatorTrimsAndDropsEmptyParts) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* separator;
    QStringList expected;
  } cases[] = {
      {"three parts", u"甲,乙,丙", u",", {"甲", "乙", "丙"}},
      {"leading, trailing and doubled separators", u",a,,b,", u",", {"a", "b"}},
      {"parts trimmed", u" a , b ", u",", {"a", "b"}},
      {"no separator", u"  abc ", u",", {"abc"}},
      {"empty", u"", u",", {}},
      {"blank", u"   ", u",", {}},
      {"only separators and blanks", u" , ,", u",", {}},
      {"full-width semicolon", u"甲；乙", u"；", {"甲", "乙"}},
      {"ends in full-width semicolon", u"甲；", u"；", {"甲"}},
      {"full-width blank separator", u"甲　乙", u"　", {"甲", "乙"}},
      {"full-width blanks are not trimmed", u"　甲,乙\t", u",", {"　甲", "乙\t"}},
      {"several characters", u"a--b", u"--", {"a", "b"}},
      {"several characters at the end", u"a--", u"--", {"a"}},
      {"half a long separator", u"a-b", u"--", {"a-b"}},
      {"overlapping separators", u"a---b", u"--", {"a", "-b"}},
      // Nothing to cut at: the whole trimmed text is the one part.
      {"empty separator", u" a,b ", u"", {"a,b"}},
      {"empty separator, blank text", u"  ", u"", {}},
      // In the GBK code page "億" and "亅" end in the byte of "|": a byte search cut them.
      {"separator byte inside double-byte characters", u"億|亅倈", u"|", {"億", "亅倈"}},
      {"beyond the basic plane", u"𠀀,😀", u",", {"𠀀", "😀"}},
      {"separator beyond the basic plane", u"a𠀀b", u"𠀀", {"a", "b"}},
      // Half a character is never a match, at either end of the separator.
      {"low half of a character", u"x𠀀y", u"\xDC00", {"x𠀀y"}},
      {"high half of a character", u"x𠀀y", u"\xD840", {"x𠀀y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList parts;
    for (QStringView p : column_tools::splitParts(c.text, c.separator)) parts << p.toString();
    EXPECT_EQ(parts, c.expected);
  }
}

TEST(SplitRows, GivesEachPartTheTrimmedBOfItsRow) {
  const auto a = cells({u"甲,乙", nullptr, u"  ", u"丙", u"丁,,戊"});
  const auto b = cells({u" x ", u"lost", u"y", nullptr, u""});
  QStringList rows;
  for (const auto& r : column_tools::splitRows(a, b, u","))
    rows << r.a.toString() + u'|' + shown(r.b);
  EXPECT_EQ(rows, (QStringList{"甲|x", "乙|x", "丙|<null>", "丁|", "戊|"}));
}

TEST(SplitRows, HasNoLimitOnRowsOrParts) {
  const qsizetype n = 40000;
  const std::vector<TextCell> a(size_t(n), TextCell(u"p,q"));
  const std::vector<TextCell> b(size_t(n), TextCell(u"v"));
  const auto rows = column_tools::splitRows(a, b, u",");
  ASSERT_EQ(qsizetype(rows.size()), 2 * n);
  EXPECT_EQ(rows.back().a.toString(), "q");
}

TEST(TrimBlanks, RemovesAsciiBlanksOnly) {
  EXPECT_EQ(column_tools::trimBlanks(u"  a b  ").toString(), "a b");
  EXPECT_EQ(column_tools::trimBlanks(u"\ta\t").toString(), "\ta\t");
  EXPECT_EQ(column_tools::trimBlanks(u"　a　").toString(), "　a　");
  EXPECT_TRUE(column_tools::trimBlanks(u"   ").isEmpty());
}
