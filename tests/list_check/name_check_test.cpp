// The check of two name lists, apart from the windows: a table of cases for each key kind,
// and the fast check against the row-by-row find it replaces, on random small tables.

#include <gtest/gtest.h>

#include <random>

#include "check_grids.h"
#include "list_check/name_check.h"

using namespace list_check;
using namespace list_check_test;

namespace {

struct Case {
  const char* name;
  std::vector<Entry> l1, l2;
  // Sorted "md[,zs]#xh=jg" of both lists and "dmd[,zs]#dxh" of both duplicate lists.
  QStringList r1, r2, d1, d2;
};

void runCase(CheckKeys keys, const Case& c) {
  SCOPED_TRACE(c.name);
  Grids g(keys);
  g.fill(g.list1, c.l1);
  g.fill(g.list2, c.l2);
  g.check();
  EXPECT_EQ(Grids::sorted(g.rows(g.list1)), Grids::sorted(c.r1));
  EXPECT_EQ(Grids::sorted(g.rows(g.list2)), Grids::sorted(c.r2));
  EXPECT_EQ(Grids::sorted(g.rows(g.dup1)), Grids::sorted(c.d1));
  EXPECT_EQ(Grids::sorted(g.rows(g.dup2)), Grids::sorted(c.d2));
}

}  // namespace

TEST(NameCheck, OneKey) {
  const Case cases[] = {
      {"both empty", {}, {}, {}, {}, {}, {}},
      {"list 2 empty: sorted and cleared of repeats, no result changes",
       {{"b"}, {"a"}, {"b"}}, {}, {"a#2=不同", "b#1=不同"}, {}, {"b#3"}, {}},
      {"list 1 empty", {}, {{"x"}, {"x"}}, {}, {"x#1=不同"}, {}, {"x#2"}},
      {"pairs one to one after the repeats are set aside",
       {{"a"}, {"b"}, {"a"}, {"c"}}, {{"a"}, {"a"}, {"d"}},
       {"a#1=相同", "b#2=不同", "c#4=不同"}, {"a#1=相同", "d#3=不同"}, {"a#3"}, {"a#2"}},
      {"n equal names: one stays, n-1 set aside with their own numbers",
       {{"z"}, {"z"}, {"z"}, {"z"}}, {{"z"}}, {"z#1=相同"}, {"z#1=相同"}, {"z#2", "z#3", "z#4"}, {}},
      {"case and blanks count",
       {{"Ab"}, {"ab "}, {" ab"}}, {{"ab"}, {"AB"}}, {"Ab#1=不同", "ab #2=不同", " ab#3=不同"},
       {"ab#1=不同", "AB#2=不同"}, {}, {}},
      {"null equals nothing, not even null, and is never set aside; \"\" is a name",
       {{kNull}, {kNull}, {""}, {""}}, {{kNull}, {""}},
       {"∅#1=不同", "∅#2=不同", "#3=相同"}, {"∅#1=不同", "#2=相同"}, {"#4"}, {}},
      {"quotes, tildes and expression text are plain characters",
       {{"x' or md <> 'zzz"}, {"o'brien"}, {"~t"}, {"a~~b"}}, {{"o'brien"}, {"~t"}, {"zzz"}, {"x"}},
       {"x' or md <> 'zzz#1=不同", "o'brien#2=相同", "~t#3=相同", "a~~b#4=不同"},
       {"o'brien#1=相同", "~t#2=相同", "zzz#3=不同", "x#4=不同"}, {}, {}},
      {"stale marks are cleared on every shown row",
       {{"a", "", QString("相同")}, {"b", "", QString("相同")}}, {{"c", "", QString("相同")}},
       {"a#1=不同", "b#2=不同"}, {"c#1=不同"}, {}, {}},
  };
  for (const Case& c : cases) runCase(CheckKeys::Name, c);
}

TEST(NameCheck, TwoKeys) {
  const Case cases[] = {
      {"pass 2 pairs by name a row pass 1 left",
       {{"x", "a"}, {"x", "c"}}, {{"x", "b"}},
       {"x,a#1=前列同", "x,c#2=全不同"}, {"x,b#1=前列同"}, {}, {}},
      {"pass 2 leaves rows pass 1 paired alone, and takes no row another pair needs",
       {{"x", "a"}, {"x", "q"}}, {{"x", "a"}, {"x", "b"}},
       {"x,a#1=全相同", "x,q#2=前列同"}, {"x,a#1=全相同", "x,b#2=前列同"}, {}, {}},
      {"of several rows the first in list order pairs",
       {{"n", "9"}}, {{"n", "2"}, {"n", "1"}},
       {"n,9#1=前列同"}, {"n,1#2=前列同", "n,2#1=全不同"}, {}, {}},
      {"repeats need both keys equal and none null",
       {{"m", "1"}, {"m", "1"}, {"m", "2"}, {"m", kNull}, {"m", kNull}}, {},
       {"m,1#1=全不同", "m,2#3=全不同", "m,∅#4=全不同", "m,∅#5=全不同"}, {}, {"m,1#2"}, {}},
      {"a null second key pairs by name only",
       {{"k", kNull}}, {{"k", kNull}}, {"k,∅#1=前列同"}, {"k,∅#1=前列同"}, {}, {}},
      {"a null name pairs never",
       {{kNull, "1"}}, {{kNull, "1"}}, {"∅,1#1=全不同"}, {"∅,1#1=全不同"}, {}, {}},
      {"quotes in either key",
       {{"a'", "b' and zs = '"}}, {{"a'", "b' and zs = '"}},
       {"a',b' and zs = '#1=全相同"}, {"a',b' and zs = '#1=全相同"}, {}, {}},
      {"stale marks are cleared",
       {{"p", "1", QString("全相同")}}, {{"q", "1", QString("前列同")}},
       {"p,1#1=全不同"}, {"q,1#1=全不同"}, {}, {}},
  };
  for (const Case& c : cases) runCase(CheckKeys::NameAndSecond, c);
}

// Rows the result filter hides take no part: they are not sorted away, set aside or
// paired, and keep their result. A second check appends new repeats below the old ones.
TEST(NameCheck, HiddenRowsAndASecondCheck) {
  Grids g(CheckKeys::Name);
  g.fill(g.list1, {{"a"}, {"h", "", QString("相同")}, {"b"}});
  g.fill(g.list2, {{"h"}, {"a"}});
  const auto shownDiffer = platform::RowFilter::equals("jg", QString("不同"));
  g.list1.SetFilter(shownDiffer);
  g.list1.Filter();
  g.check();
  EXPECT_EQ(g.rows(g.list1), QStringList({"a#1=相同", "b#3=不同"}));
  EXPECT_EQ(g.rows(g.list2), QStringList({"a#2=相同", "h#1=不同"}));
  g.list1.SetFilter(platform::RowFilter());
  g.list1.Filter();
  EXPECT_EQ(Grids::sorted(g.rows(g.list1)), QStringList({"a#1=相同", "b#3=不同", "h#2=相同"}));

  g.fill(g.list1, {{"b"}});  // numbered 4: the list shows three rows again
  g.check();
  g.fill(g.list1, {{"b"}, {"a"}});
  g.check();
  EXPECT_EQ(g.rows(g.dup1), QStringList({"b#4", "a#5", "b#4"}));
}

// --- the fast check against the Part's row-by-row find, on random small tables ---

namespace {

using platform::DataWindow;
using platform::RowFilter;

void referenceWalk(DataWindow& list, DataWindow& dup, bool two) {
  list.SetSort(two ? "md A, zs A" : "md A");
  list.Sort();
  qsizetype p = 1;
  while (p < list.RowCount()) {
    const Opt a = list.GetItemString(p, "md"), b = list.GetItemString(p + 1, "md");
    const Opt za = two ? list.GetItemString(p, "zs") : Opt(""), zb = two ? list.GetItemString(p + 1, "zs") : Opt("");
    if (!a || !b || !za || !zb || *a != *b || *za != *zb) {
      ++p;
      continue;
    }
    const qsizetype d = dup.InsertRow(0);
    dup.SetItem(d, "dmd", *b);
    if (two) dup.SetItem(d, "zs", *zb);
    if (const auto xh = list.GetItemNumber(p + 1, "xh")) dup.SetItem(d, "dxh", qint64(*xh));
    list.DeleteRow(p + 1);
  }
}

void referenceCheck(Grids& g) {
  const bool two = g.two();
  for (DataWindow* l : {&g.list1, &g.list2})
    for (qsizetype r = 1; r <= l->RowCount(); ++r) l->SetItem(r, "jg", initialResult(g.keys));
  referenceWalk(g.list1, g.dup1, two);
  referenceWalk(g.list2, g.dup2, two);
  const qsizetype n1 = g.list1.RowCount(), n2 = g.list2.RowCount();
  const QString full = two ? "全相同" : "相同";
  for (qsizetype i = 1; i <= n1; ++i) {
    const Opt md = g.list1.GetItemString(i, "md");
    const Opt zs = two ? g.list1.GetItemString(i, "zs") : Opt("");
    if (!md || !zs) continue;
    RowFilter f = RowFilter::equals("md", *md);
    if (two) f = f && RowFilter::equals("zs", *zs);
    if (const qsizetype r = g.list2.Find(f, 1, n2); r > 0) {
      g.list1.SetItem(i, "jg", full);
      g.list2.SetItem(r, "jg", full);
    }
  }
  if (!two) return;
  for (qsizetype i = 1; i <= n1; ++i) {
    const Opt md = g.list1.GetItemString(i, "md");
    if (!md || g.list1.GetItemString(i, "jg") != Opt("全不同")) continue;
    const auto f = RowFilter::equals("md", *md) && RowFilter::equals("jg", QString("全不同"));
    if (const qsizetype r = g.list2.Find(f, 1, n2); r > 0) {
      g.list1.SetItem(i, "jg", "前列同");
      g.list2.SetItem(r, "jg", "前列同");
    }
  }
}

// Everything the grids hold, hidden rows included, in order.
QString everything(Grids& g) {
  QString out;
  for (DataWindow* dw : {&g.list1, &g.list2, &g.dup1, &g.dup2}) {
    out += g.rows(*dw).join(' ') + " | ";
    dw->SetFilter(RowFilter());
    dw->Filter();
    out += g.rows(*dw).join(' ') + " || ";
  }
  return out;
}

}  // namespace

TEST(NameCheck, MatchesTheRowByRowFindOnRandomTables) {
  std::mt19937 rng(20240229);
  const std::vector<Opt> names{kNull, "", "a", "a ", "A", "b", "b'", "~", "张三", "x' or md <> 'z"};
  const std::vector<Opt> seconds{kNull, "", "1", "2"};
  auto pick = [&](const std::vector<Opt>& from) { return from[rng() % from.size()]; };
  // A fast and a slow set of grids for each key kind, emptied for each table: building
  // their widgets anew took most of the time of the test.
  Grids grids[] = {Grids(CheckKeys::Name), Grids(CheckKeys::Name), Grids(CheckKeys::NameAndSecond),
                   Grids(CheckKeys::NameAndSecond)};
  for (int t = 0; t < 3000; ++t) {
    const CheckKeys keys = t % 2 ? CheckKeys::NameAndSecond : CheckKeys::Name;
    const QStringList marks = keys == CheckKeys::Name ? QStringList{"不同", "相同", "隐"}
                                                      : QStringList{"全不同", "全相同", "前列同", "隐"};
    std::vector<Entry> l1, l2;
    for (auto* l : {&l1, &l2}) {
      const int n = int(rng() % 9);
      for (int i = 0; i < n; ++i) l->push_back({pick(names), pick(seconds), marks[int(rng() % marks.size())]});
    }
    Grids& fast = grids[2 * int(t % 2)];
    Grids& slow = grids[2 * int(t % 2) + 1];
    for (Grids* g : {&fast, &slow}) {
      for (DataWindow* dw : {&g->list1, &g->list2, &g->dup1, &g->dup2}) dw->Reset();
      g->fill(g->list1, l1);
      g->fill(g->list2, l2);
      g->fill(g->dup1, {{"old"}});
      // Rows marked "隐" are hidden by the result filter.
      for (DataWindow* dw : {&g->list1, &g->list2}) {
        dw->SetFilter(RowFilter::notEquals("jg", QString("隐")));
        dw->Filter();
      }
    }
    fast.check();
    referenceCheck(slow);
    ASSERT_EQ(everything(fast), everything(slow)) << "table " << t;
  }
}

// Lists long enough that the check works on several threads: names n0..n79999 against
// n40000..n119999, every 1000th name of list 1 twice, the second key telling some apart.
TEST(NameCheckLarge, ManyThreadsPairExactlyTheSharedNames) {
  for (const CheckKeys keys : {CheckKeys::Name, CheckKeys::NameAndSecond}) {
    SCOPED_TRACE(keys == CheckKeys::Name ? "one key" : "two keys");
    Grids g(keys);
    std::vector<Entry> l1, l2;
    for (int i = 0; i < 80000; ++i) {
      l1.push_back({QStringLiteral("n%1").arg(i), QString::number(i % 7)});
      if (i % 1000 == 0) l1.push_back({QStringLiteral("n%1").arg(i), QString::number(i % 7)});
    }
    // List 2's second key differs for the multiples of 10: only the name is the same there.
    for (int i = 40000; i < 120000; ++i)
      l2.push_back({QStringLiteral("n%1").arg(i), QString::number(i % 10 == 0 ? 9 : i % 7)});
    g.fill(g.list1, l1);
    g.fill(g.list2, l2);
    const CheckOutcome out = g.check();
    EXPECT_EQ(out.setAside1, 80);
    EXPECT_EQ(out.setAside2, 0);
    const bool two = keys == CheckKeys::NameAndSecond;
    EXPECT_EQ(out.pairedFull, two ? 36000 : 40000);
    EXPECT_EQ(out.pairedName, two ? 4000 : 0);
    // Spot checks in the sorted lists: a shared name, a name of list 1 only, one of list 2 only.
    const auto resultOf = [&](const platform::DataWindow& dw, const QString& name) {
      const qsizetype r = dw.Find(platform::RowFilter::equals("md", name), 1, dw.RowCount());
      return r > 0 ? dw.GetItemString(r, "jg").value_or("∅") : QStringLiteral("none");
    };
    EXPECT_EQ(resultOf(g.list1, "n40001"), two ? "全相同" : "相同");
    EXPECT_EQ(resultOf(g.list1, "n40010"), two ? "前列同" : "相同");
    EXPECT_EQ(resultOf(g.list1, "n39999"), two ? "全不同" : "不同");
    EXPECT_EQ(resultOf(g.list2, "n119999"), two ? "全不同" : "不同");
  }
}

TEST(NameCut, CountsCharactersFromTheStart) {
  const struct {
    Opt name;
    int start;
    bool trimFirst;
    Opt expected;
  } cases[] = {
      {"AB张三", 3, false, "张三"},
      {"AB张三", 4, false, "三"},
      {"AB张三", 5, false, ""},
      {"AB张三", 1, false, "AB张三"},
      {"AB张三", 0, false, "AB张三"},  // an empty start box keeps the whole name
      {"  张三 ", 1, false, "  张三 "},
      {"  张三 ", 3, false, "张三 "},
      {"  张三 ", 1, true, "张三"},
      {"  张三 ", 2, true, "三"},
      {"  张三 ", 0, true, "张三"},
      {"\t张三\u3000", 2, true, "张三\u3000"},  // only ASCII blanks are trimmed
      {"😀x", 2, false, "x"},                   // a character beyond the basic plane is one
      {kNull, 2, false, kNull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("<null>").toStdString() + " from " + std::to_string(c.start));
    EXPECT_EQ(cutName(c.name, c.start, c.trimFirst), c.expected);
  }
}
