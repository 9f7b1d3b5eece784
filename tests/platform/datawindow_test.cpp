#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/resize.h"
#include "platform/text.h"

using namespace platform;


namespace {

std::vector<ColumnDef> frn1() {
  return {
      {"xh", ColumnType::Long, "序号", 165, 0, false},
      {"ypath", ColumnType::String, "源文件路径", 681, 260, false},
      {"filey", ColumnType::String, "源文件名", 485, 260, false},
      {"filen", ColumnType::String, "目标文件名", 517, 260, true},
      {"npath", ColumnType::String, "目标文件路径", 544, 260, false},
      {"jg", ColumnType::String, "结果", 197, 4, false},
      {"zml", ColumnType::String, "源文件夹子目录", 1143, 200, false},
  };
}

// A grid with one row per name: xh = its number, filey = the name.
std::unique_ptr<DataWindow> gridOf(const QStringList& names) {
  auto dw = std::make_unique<DataWindow>();
  dw->setDataObject("frn1", frn1());
  for (const QString& n : names) {
    const qsizetype r = dw->InsertRow(0);
    dw->SetItem(r, "xh", r);
    dw->SetItem(r, "filey", n);
  }
  return dw;
}

QStringList column(const DataWindow& dw, const QString& col) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    out << dw.GetItemString(r, col).value_or(QStringLiteral("<null>"));
  return out;
}

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = {}) {
  const QPointF global = w->mapToGlobal(QPointF(pos));
  QMouseEvent e(type, QPointF(pos), global, Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
  QApplication::sendEvent(w, &e);
}
void click(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = {}) {
  mouse(w, QEvent::MouseButtonPress, pos, mods);
  mouse(w, QEvent::MouseButtonRelease, pos, mods);
}

struct Click { qsizetype row; QString dwo; Qt::KeyboardModifiers mods; };

}  // namespace

TEST(DataWindow, ARedrawPauseGivesBackTheDrawingStateItFound) {
  auto dw = gridOf({"a"});
  {
    const RedrawPause outer(*dw);
    EXPECT_FALSE(dw->redraw());
    {
      // A routine that pauses inside a caller's pause leaves the caller's pause alone.
      const RedrawPause inner(*dw);
      dw->SetItem(1, "filey", "b");
    }
    EXPECT_FALSE(dw->redraw());
  }
  EXPECT_TRUE(dw->redraw());
  EXPECT_EQ(column(*dw, "filey"), QStringList({"b"}));
}

TEST(DataWindow, RowsInsertDeleteResetAndCountsBeyond16Bits) {
  auto dw = gridOf({"a", "b", "c"});
  EXPECT_EQ(dw->InsertRow(2), 2);  // before row 2
  dw->SetItem(2, "filey", "new");
  EXPECT_EQ(column(*dw, "filey"), QStringList({"a", "new", "b", "c"}));
  EXPECT_EQ(dw->InsertRow(9), -1);
  EXPECT_EQ(dw->DeleteRow(1), 1);
  EXPECT_EQ(dw->DeleteRow(9), -1);
  EXPECT_EQ(column(*dw, "filey"), QStringList({"new", "b", "c"}));

  // Row numbers and counts are not 16-bit.
  dw->Reset();
  dw->SetRedraw(false);
  for (int i = 1; i <= 70000; ++i) {
    const qsizetype r = dw->InsertRow(0);
    dw->SetItem(r, "xh", r);
  }
  dw->SetRedraw(true);
  EXPECT_EQ(dw->RowCount(), 70000);
  EXPECT_EQ(dw->GetItemNumber(65537, "xh"), 65537.0);
  EXPECT_EQ(dw->view()->model()->rowCount(), 70000);
  dw->SetFilter(RowFilter::equals("xh", qint64(40000)));
  dw->Filter();
  EXPECT_EQ(dw->RowCount(), 1);
  EXPECT_EQ(dw->FilteredCount(), 69999);
  EXPECT_EQ(dw->Reset(), 1);  // both buffers
  EXPECT_EQ(dw->RowCount(), 0);
  EXPECT_EQ(dw->FilteredCount(), 0);
}

TEST(DataWindow, NullCellsAndTypedValues) {
  auto dw = gridOf({"a"});
  const qsizetype r = dw->InsertRow(0);
  EXPECT_FALSE(dw->GetItemString(r, "filey").has_value());  // a new row is null
  EXPECT_FALSE(dw->GetItemNumber(r, "xh").has_value());
  dw->SetItem(r, "filey", "");
  ASSERT_TRUE(dw->GetItemString(r, "filey").has_value());
  EXPECT_EQ(*dw->GetItemString(r, "filey"), "");
  dw->SetItemNull(r, "filey");
  EXPECT_FALSE(dw->GetItemString(r, "filey").has_value());

  struct Case { const char* column; CellValue value; int rc; const char* text; };
  const Case cases[] = {
      {"xh", CellValue(qint64(5000000000)), 1, "5000000000"},
      {"xh", CellValue(QString("12")), 1, "12"},
      {"xh", CellValue(QString("abc")), -1, "12"},   // refused: the cell keeps its value
      {"jg", CellValue(QString("找到")), 1, "找到"},
      {"jg", CellValue(QString("成功失败了")), -1, "找到"},  // five characters in char(4)
      {"filey", CellValue(qint64(123)), 1, "123"},
      {"nosuch", CellValue(QString("x")), -1, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dw->SetItem(r, c.column, c.value), c.rc) << c.column;
    if (c.text) { EXPECT_EQ(dw->GetItemString(r, c.column).value_or("<null>"), c.text) << c.column; }
  }
  EXPECT_EQ(dw->SetItem(99, "xh", 1), -1);
  EXPECT_FALSE(dw->GetItemString(99, "xh").has_value());
}

TEST(DataWindow, FilterHidesAndBringsRowsBackInPlace) {
  auto dw = gridOf({"a.jpg", "b.txt", "ab.doc", "xab"});
  dw->SetFilter(RowFilter::like("filey", "%ab%"));
  EXPECT_EQ(dw->RowCount(), 4);  // only applied by Filter()
  dw->Filter();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"ab.doc", "xab"}));
  EXPECT_EQ(dw->FilteredCount(), 2);

  // Rows added or changed afterwards show until the filter is applied again.
  const qsizetype r = dw->InsertRow(0);
  dw->SetItem(r, "filey", "zzz");
  EXPECT_EQ(column(*dw, "filey"), QStringList({"ab.doc", "xab", "zzz"}));
  dw->DeleteRow(1);  // ab.doc goes for good
  dw->SetFilter(RowFilter());
  dw->Filter();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"a.jpg", "b.txt", "xab", "zzz"}));

  // An unknown column leaves the stored filter as it was.
  dw->SetFilter(RowFilter::equals("filey", QString("b.txt")));
  EXPECT_EQ(dw->SetFilter(RowFilter::like("nosuch", "%")), -1);
  dw->Filter();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"b.txt"}));
}

TEST(DataWindow, LikeAndEqualsTakeUserTextLiterally) {
  const QStringList names = {"it's.jpg", "a~b.txt", "abc.txt", "a_c.txt", "x50%y",
                             "x50y",     "ABC.txt", "",        "𠀀x.txt"};
  struct Case { QString pattern; QStringList expected; };
  const Case cases[] = {
      {"%'%", {"it's.jpg"}},
      {"%it's%", {"it's.jpg"}},
      {"%~%", {"a~b.txt"}},
      {"%a_c%", {"abc.txt", "a_c.txt"}},  // "_" is one character
      {"%50%%", {"x50%y", "x50y"}},       // "%" any run
      {"abc%", {"abc.txt"}},              // case counts
      {"%.txt", {"a~b.txt", "abc.txt", "a_c.txt", "ABC.txt", "𠀀x.txt"}},
      {"_x.txt", {"𠀀x.txt"}},            // a character outside the BMP is one character
      {"", {""}},
      {"%", names},
      {"a%c%t", {"abc.txt", "a_c.txt"}},
  };
  for (const auto& c : cases) {
    auto dw = gridOf(names);
    dw->SetFilter(RowFilter::like("filey", c.pattern));
    dw->Filter();
    EXPECT_EQ(column(*dw, "filey"), c.expected) << c.pattern.toStdString();
  }
  auto dw = gridOf(names);
  EXPECT_EQ(dw->Find(RowFilter::equals("filey", QString("it's.jpg")), 1, dw->RowCount()), 1);
  EXPECT_EQ(dw->Find(RowFilter::equals("filey", QString("it~'s.jpg")), 1, dw->RowCount()), 0);
}

TEST(DataWindow, FindRangesDirectionsAndCombinations) {
  auto dw = gridOf({"a", "b", "a", "c", "a"});
  const auto isA = RowFilter::equals("filey", QString("a"));
  struct Case { qsizetype start, end, found; };
  const Case cases[] = {{1, 5, 1}, {2, 5, 3}, {4, 5, 5}, {5, 1, 5}, {4, 2, 3},
                        {2, 2, 0}, {1, 99, 1}, {99, 4, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(dw->Find(isA, c.start, c.end), c.found) << c.start << ".." << c.end;
  EXPECT_EQ(dw->Find(RowFilter::equals("nosuch", QString("a")), 1, 5), -1);
  EXPECT_EQ(dw->Find(isA && RowFilter::equals("xh", qint64(3)), 1, 5), 3);
  EXPECT_EQ(dw->Find(RowFilter::equals("filey", QString("c")) || isA, 2, 5), 3);
  EXPECT_EQ(dw->Find(!isA, 1, 5), 2);
  EXPECT_EQ(dw->Find(RowFilter::equals("jg", CellValue()), 1, 5), 1);  // null equals null
  EXPECT_EQ(dw->Find(RowFilter::equals("xh", QString("4")), 1, 5), 4);  // text as number
}

TEST(DataWindow, SortIsStableByCollationWithNullsLowest) {
  auto dw = gridOf({"张三", "b", "李四", "B", "a", "阿", "b"});
  const qsizetype n = dw->InsertRow(0);  // null filey, xh 8
  dw->SetItem(n, "xh", 8);
  ASSERT_EQ(dw->SetSort("filey A"), 1);
  dw->Sort();
  // Chinese order: Han characters by pinyin (a, li, zhang) ahead of Latin letters; lower
  // case before upper case on a tie of letters; equal texts keep their order (the two
  // "b" rows: xh 2 before 7), also when descending.
  EXPECT_EQ(column(*dw, "filey"),
            QStringList({"<null>", "阿", "李四", "张三", "a", "b", "b", "B"}));
  EXPECT_EQ(column(*dw, "xh"), QStringList({"8", "6", "3", "1", "5", "2", "7", "4"}));
  dw->SetSort("filey D");
  dw->Sort();
  EXPECT_EQ(column(*dw, "filey"),
            QStringList({"B", "b", "b", "a", "张三", "李四", "阿", "<null>"}));
  EXPECT_EQ(column(*dw, "xh"), QStringList({"4", "2", "7", "5", "1", "3", "6", "8"}));

  // Several keys; numbers as numbers.
  auto g = gridOf({"x", "y", "x", "y"});
  g->SetItem(1, "xh", 10);
  g->SetItem(2, "xh", 9);
  g->SetItem(3, "xh", 100);
  g->SetItem(4, "xh", 9);
  g->SetItem(2, "jg", "2");
  g->SetItem(4, "jg", "1");
  ASSERT_EQ(g->SetSort("xh A, jg D"), 1);
  g->Sort();
  EXPECT_EQ(column(*g, "xh"), QStringList({"9", "9", "10", "100"}));
  EXPECT_EQ(column(*g, "jg"), QStringList({"2", "1", "<null>", "<null>"}));
  EXPECT_EQ(g->SetSort("nosuch A"), -1);
  EXPECT_EQ(g->SetSort("xh Q"), -1);
}

// Sorting compares keys past the beginning they all share: a text that is that beginning
// alone, texts equal to it and to each other, and nulls must keep their places.
TEST(DataWindow, SortOfTextsThatAllBeginAlike) {
  const QString p = QStringLiteral("客户名单_");
  const struct {
    QStringList values;  // a null row goes last before sorting
    QStringList ascending;
  } cases[] = {
      {{p + "2", p + "B", p + "10", p, p + "b", p + "1", p + "a", p + "2"},
       {"<null>", p, p + "1", p + "10", p + "2", p + "2", p + "a", p + "b", p + "B"}},
      {{"同", "同", "同"}, {"<null>", "同", "同", "同"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.join(u' ').toStdString());
    auto dw = gridOf(c.values);
    dw->InsertRow(0);
    dw->SetSort("filey A");
    dw->Sort();
    EXPECT_EQ(column(*dw, "filey"), c.ascending);
    dw->SetSort("filey D");
    dw->Sort();
    QStringList descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(column(*dw, "filey"), descending);
  }
}

// Large grids are sorted in runs side by side and merged: the result must be the order a
// small grid gives the same values, with equal rows in their first order.
TEST(DataWindow, LargeSortsMatchTheSmallOrderAndStayStable) {
  const QStringList values = {"张三", "b", "李四", "B", "a", "阿", "", "b ", "照片_1.jpg", "照片_10.jpg",
                              "照片_2.jpg", "report", "Report", "合同", "z"};
  auto reference = gridOf(values);
  reference->InsertRow(0);  // a null
  for (const char* spec : {"filey A", "filey D"}) {
    reference->SetSort(spec);
    reference->Sort();
    const QStringList expected = column(*reference, "filey");

    std::vector<std::vector<std::optional<QString>>> rows;
    const int n = 120001;
    for (int i = 0; i < n; ++i) {
      const int v = (i * 7919) % (values.size() + 1);
      rows.push_back({QString::number(i), std::nullopt,
                      v == values.size() ? std::nullopt : std::optional<QString>(values[v])});
    }
    DataWindow dw;
    dw.setDataObject("frn1", frn1());
    ASSERT_EQ(dw.ImportRows(std::move(rows)), n);
    dw.SetSort(spec);
    dw.Sort();
    QStringList distinct;
    qint64 lastXh = -1;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r) {
      const QString v = dw.GetItemString(r, "filey").value_or("<null>");
      const qint64 xh = static_cast<qint64>(*dw.GetItemNumber(r, "xh"));
      if (distinct.isEmpty() || distinct.last() != v) {
        distinct << v;
      } else {
        ASSERT_LT(lastXh, xh) << "row " << r << " of " << spec;  // equal rows keep their order
      }
      lastXh = xh;
    }
    EXPECT_EQ(distinct, expected) << spec;
  }
}

// Several keys on a large grid: rows are sorted by the first key, then the runs it leaves
// tied by the others. Few ties (keys for those rows only) and many (all rows again) must
// both give the order of every key compared in turn, equal rows in their first order.
TEST(DataWindow, LargeSortsBySeveralKeysCompareEachKeyInTurn) {
  const QStringList values = {"张三", "b", "李四", "B", "a", "阿", "", "b ", "照片_1.jpg", "照片_10.jpg",
                              "照片_2.jpg", "report", "Report", "合同", "z"};
  auto reference = gridOf(values);
  reference->InsertRow(0);  // a null
  reference->SetSort("filey A");
  reference->Sort();
  const QStringList order = column(*reference, "filey");

  const int n = 60000;
  std::vector<std::vector<std::optional<QString>>> rows;
  std::vector<int> code(n), name(n);  // ypath's number, filey's place in `order`
  for (int i = 0; i < n; ++i) {
    // One row in twenty shares its path with the row after it; numbers padded to one
    // width sort as numbers whatever the collation.
    code[i] = int((qint64(i + (i % 20 == 0 ? 1 : 0)) * 7919) % n);
    const int v = (i * 31) % (values.size() + 1);
    const std::optional<QString> f =
        v == values.size() ? std::nullopt : std::optional<QString>(values[v]);
    name[i] = order.indexOf(f.value_or(QStringLiteral("<null>")));
    rows.push_back({QString::number(i), QStringLiteral("p%1").arg(code[i], 6, 10, QLatin1Char('0')), f});
  }
  DataWindow dw;
  dw.setDataObject("frn1", frn1());
  ASSERT_EQ(dw.ImportRows(std::move(rows)), n);
  struct Case {
    const char* spec;
    std::function<bool(int, int)> less;  // by xh
  };
  const std::vector<Case> cases = {
      {"ypath A, filey D",
       [&](int a, int b) { return code[a] != code[b] ? code[a] < code[b] : name[a] > name[b]; }},
      {"filey A, xh D", [&](int a, int b) { return name[a] != name[b] ? name[a] < name[b] : a > b; }},
      {"filey D, ypath A",
       [&](int a, int b) { return name[a] != name[b] ? name[a] > name[b] : code[a] < code[b]; }},
  };
  for (const Case& c : cases) {
    std::vector<int> expected(n);
    for (int i = 0; i < n; ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), c.less);
    // Each case starts from xh order, so that "first order" means the same for all.
    dw.SetSort("xh A");
    dw.Sort();
    ASSERT_EQ(dw.SetSort(c.spec), 1);
    dw.Sort();
    std::vector<int> got;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r) got.push_back(int(*dw.GetItemNumber(r, "xh")));
    EXPECT_EQ(got, expected) << c.spec;
  }
}

TEST(DataWindow, SortKeepsHiddenRowsForWhenTheFilterGoes) {
  auto dw = gridOf({"c", "a", "d", "b"});
  dw->SetFilter(RowFilter::notEquals("filey", QString("a")));
  dw->Filter();
  dw->SetSort("filey D");
  dw->Sort();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"d", "c", "b"}));
  dw->SetFilter(RowFilter());
  dw->Filter();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"d", "c", "b", "a"}));
}

TEST(DataWindow, DuplicateFilterKeepsFirstOfEachRun) {
  auto dw = gridOf({"x", "y", "x", "z", "y"});
  dw->SetFilter(RowFilter());
  dw->Filter();
  dw->SetSort("filey A");
  dw->Sort();
  dw->SetFilter(RowFilter::firstOfRun("filey"));
  dw->Filter();
  EXPECT_EQ(column(*dw, "filey"), QStringList({"x", "y", "z"}));
  EXPECT_EQ(column(*dw, "xh"), QStringList({"1", "2", "4"}));
  dw->SetFilter(RowFilter());
  dw->Filter();
  EXPECT_EQ(dw->RowCount(), 5);
}

TEST(DataWindow, SelectionFlagsApartFromCurrentRow) {
  QStringList names;
  for (int i = 1; i <= 10; ++i) names << QString::number(i);
  auto dw = gridOf(names);
  dw->SetRow(4);
  for (qsizetype r : {2, 5, 7}) dw->SelectRow(r, true);
  EXPECT_EQ(dw->GetRow(), 4);
  EXPECT_FALSE(dw->IsSelected(4));
  EXPECT_EQ(dw->GetSelectedRow(0), 2);
  EXPECT_EQ(dw->GetSelectedRow(2), 5);
  EXPECT_EQ(dw->GetSelectedRow(7), 0);

  // The delete loop of the list windows: from the last row up.
  dw->SetRedraw(false);
  for (qsizetype i = dw->RowCount(); i >= 1; --i)
    if (dw->IsSelected(i)) dw->DeleteRow(i);
  dw->SetRedraw(true);
  EXPECT_EQ(column(*dw, "xh"), QStringList({"1", "3", "4", "6", "8", "9", "10"}));
  EXPECT_EQ(dw->GetRow(), 3);  // the current row moved with its row
  EXPECT_EQ(dw->GetSelectedRow(0), 0);

  dw->SelectRow(0, true);
  EXPECT_EQ(dw->GetSelectedRow(6), 7);
  dw->SelectRow(0, false);
  EXPECT_EQ(dw->GetSelectedRow(0), 0);
  EXPECT_EQ(dw->SelectRow(99, true), -1);
}

TEST(DataWindow, ImportRulesTable) {
  struct Case {
    const char* name;
    QString text;
    qsizetype result;
    QStringList rows;  // each row's columns joined by "|", null as "<n>"
  };
  const Case cases[] = {
      {"one line per row, final empty line dropped", "1\ta\tb\n2\tc\td\n", 2,
       {"1|a|b|<n>|<n>|<n>|<n>", "2|c|d|<n>|<n>|<n>|<n>"}},
      {"CRLF", "1\ta\r\n2\tb\r\n", 2, {"1|a|<n>|<n>|<n>|<n>|<n>", "2|b|<n>|<n>|<n>|<n>|<n>"}},
      {"empty fields: text empty, number null", "\t\t\n", 1, {"<n>|||<n>|<n>|<n>|<n>"}},
      {"not a number refuses the import", "1\tp\nx1\tq\n", -4, {}},
      {"extra fields ignored", "1\t2\t3\t4\t5\t6\t7\t8\t9\n", 1, {"1|2|3|4|5|6|7"}},
      {"inner empty line is a row", "1\n\n3", 3,
       {"1|<n>|<n>|<n>|<n>|<n>|<n>", "<n>|<n>|<n>|<n>|<n>|<n>|<n>",
        "3|<n>|<n>|<n>|<n>|<n>|<n>"}},
      {"quotes and tildes stay", "1\t'a\"~b\n", 1, {"1|'a\"~b|<n>|<n>|<n>|<n>|<n>"}},
  };
  for (const auto& c : cases) {
    auto dw = gridOf({});
    EXPECT_EQ(dw->ImportString(c.text), c.result) << c.name;
    QStringList rows;
    for (qsizetype r = 1; r <= dw->RowCount(); ++r) {
      QStringList f;
      for (int col = 1; col <= 7; ++col) f << dw->GetItemString(r, col).value_or("<n>");
      rows << f.join('|');
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(DataWindow, ImportThatDoesNotFitChangesNothing) {
  auto dw = gridOf({"keep1", "keep2"});
  // Line 3 holds five characters for the four of jg.
  const QString bad = "1\ta\n2\tb\n3\tc\td\te\tf\t成功失败了\n";
  EXPECT_LT(dw->ImportString(bad, 1, true), 0);
  EXPECT_EQ(dw->lastImportError().kind, ImportError::TooLong);
  EXPECT_EQ(dw->lastImportError().line, 3);
  EXPECT_EQ(dw->lastImportError().column, 6);
  EXPECT_FALSE(dw->lastImportError().describe().isEmpty());
  EXPECT_EQ(column(*dw, "filey"), QStringList({"keep1", "keep2"}));

  EXPECT_LT(dw->ImportString(QString(), 1, true), 0);
  EXPECT_EQ(dw->lastImportError().kind, ImportError::NoText);
  EXPECT_LT(dw->ImportFile(harness::home() + "/missing.txt", 1, true), 0);
  EXPECT_EQ(dw->lastImportError().kind, ImportError::CannotRead);
  EXPECT_EQ(dw->RowCount(), 2);

  // A fitting import with replace swaps the rows; without it, it appends.
  EXPECT_EQ(dw->ImportString("7\tp\tq\n", 1, true), 1);
  EXPECT_EQ(column(*dw, "ypath"), QStringList({"p"}));
  EXPECT_EQ(dw->ImportString("head\n9\ty\n", 2), 1);
  EXPECT_EQ(column(*dw, "ypath"), QStringList({"p", "y"}));
  EXPECT_LT(dw->ImportString("a\n", 3), 0);
  EXPECT_EQ(dw->lastImportError().kind, ImportError::StartBeyondEnd);
}

// A plain list of names pasted into a grid whose first column is a number: refused whole,
// wherever the text comes from, and nothing changes.
TEST(DataWindow, TextInANumberColumnRefusesTheImport) {
  QTemporaryDir dir;
  const QString txt = dir.filePath("names.txt"), csv = dir.filePath("names.csv");
  ASSERT_TRUE(writeTextFile(txt, "head\n3\ta\n张三\n"));
  ASSERT_TRUE(writeTextFile(csv, "head\n3,a\n\"4\",b\n李四,c\n"));
  std::vector<ColumnDef> decimal = frn1();
  decimal[1].type = ColumnType::Number;  // ypath holds numbers here
  struct Case {
    const char* what;
    std::function<qsizetype(DataWindow&)> import;
    qsizetype line;
    int column;
    std::vector<ColumnDef> layout = frn1();
  };
  const Case cases[] = {
      {"string", [](DataWindow& dw) { return dw.ImportString("张三\n李四\n", 1, true); }, 1, 1},
      {"start line", [](DataWindow& dw) { return dw.ImportString("x\n1\ta\n1a\tb\n", 2); }, 3, 1},
      {"text file", [&](DataWindow& dw) { return dw.ImportFile(txt, 2, true); }, 3, 1},
      {"csv file", [&](DataWindow& dw) { return dw.ImportFile(csv, 2, true); }, 4, 1},
      {"clipboard",
       [](DataWindow& dw) {
         QGuiApplication::clipboard()->setText("a.jpg\n");
         return dw.ImportClipboard(1, true);
       },
       1, 1},
      {"a decimal column",
       [](DataWindow& dw) { return dw.ImportString("2\t1,5\n", 1, true); }, 1, 2, decimal},
  };
  for (const Case& c : cases) {
    DataWindow dw;
    dw.setDataObject("frn1", c.layout);
    ASSERT_EQ(dw.ImportString("1\t2.5\n2\t3\n"), 2);
    const QString before = dw.exportText(false);
    EXPECT_EQ(c.import(dw), -4) << c.what;
    EXPECT_EQ(dw.lastImportError().kind, ImportError::NotNumber) << c.what;
    EXPECT_EQ(dw.lastImportError().describe(),
              QString("第%1行第%2列不是数字，未导入任何行").arg(c.line).arg(c.column))
        << c.what;
    EXPECT_EQ(dw.exportText(false), before) << c.what;
  }

  // Rows a window puts together cell by cell keep going: the cell is left empty.
  auto dw = gridOf({});
  EXPECT_EQ(dw->ImportRows({{QString("张三"), QString("p")}}), 1);
  EXPECT_EQ(column(*dw, "xh"), QStringList({"<null>"}));
}

TEST(DataWindow, ImportFileAndClipboard) {
  QTemporaryDir dir;
  const QString gbk = dir.path() + "/list.txt";
  {
    QFile f(gbk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "1\t照片\n" in GB18030.
    f.write(QByteArray("1\t\xD5\xD5\xC6\xAC\r\n"));
  }
  auto dw = gridOf({});
  EXPECT_EQ(dw->ImportFile(gbk), 1);
  EXPECT_EQ(dw->GetItemString(1, "ypath").value_or(""), "照片");

  const QString csv = dir.path() + "/list.CSV";
  ASSERT_TRUE(writeTextFile(csv, "2,\"a,b\",\"say \"\"hi\"\"\"\n"));
  EXPECT_EQ(dw->ImportFile(csv), 1);
  EXPECT_EQ(dw->GetItemString(2, "ypath").value_or(""), "a,b");
  EXPECT_EQ(dw->GetItemString(2, "filey").value_or(""), "say \"hi\"");

  QGuiApplication::clipboard()->setText("5\tc1\n6\tc2\n");
  EXPECT_EQ(dw->ImportClipboard(), 2);
  EXPECT_EQ(column(*dw, "xh"), QStringList({"1", "2", "5", "6"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "5\tc1\n6\tc2\n");  // left as it was
}

// The program's own CSV comes back as it went out: a quoted field may hold commas, quotes
// and line breaks, so a record may span lines. Start rows count records; a refusal names
// the line its record begins on.
TEST(DataWindow, CsvRecordsMayHoldLineBreaks) {
  QTemporaryDir dir;
  auto dw = gridOf({"two\nlines.jpg", "say \"hi\", ok", "plain"});
  const QString csv = dir.filePath("rows.csv");
  ASSERT_EQ(dw->SaveAs(csv, SaveAsType::CSV, true), 1);
  auto copy = gridOf({});
  EXPECT_EQ(copy->ImportFile(csv, 2), 3);
  EXPECT_EQ(column(*copy, "filey"), column(*dw, "filey"));
  EXPECT_EQ(column(*copy, "xh"), QStringList({"1", "2", "3"}));

  ASSERT_TRUE(writeTextFile(csv, "1,\"a\nb\"\n2,c\nx,d\n"));
  EXPECT_EQ(copy->ImportFile(csv, 2, true), -4);  // record 3 begins on line 4
  EXPECT_EQ(copy->lastImportError().describe(), "第4行第1列不是数字，未导入任何行");
  EXPECT_EQ(copy->RowCount(), 3);
}

// A pasted text with a quoted cell over several lines: the cell is one field, and a refusal
// names the line its row begins on.
TEST(DataWindow, ImportedQuotedCellsKeepTheirLineBreaksAndRefusalsCountLines) {
  auto dw = gridOf({});
  EXPECT_EQ(dw->ImportString("1\t/d/\t\"two\nlines\"\n2\t/d/\t\"T\".\"ID\"\n"), 2);
  EXPECT_EQ(column(*dw, "filey"), QStringList({"two\nlines", "\"T\".\"ID\""}));
  EXPECT_EQ(dw->ImportString("1\t\t\"a\nb\nc\"\nx\t\tc\n"), -4);
  EXPECT_EQ(dw->lastImportError().describe(), "第4行第1列不是数字，未导入任何行");
  EXPECT_EQ(dw->RowCount(), 2);

  // Large texts are read in pieces cut at line ends: a quoted line break, wherever a cut
  // would fall, still stays inside its cell, from a string and from a file alike.
  QString big;
  const int lines = 300000;
  for (int i = 1; i <= lines; ++i)
    big += QStringLiteral("%1\t/d/\t\"x\ny\"\n").arg(i);
  QTemporaryDir dir;
  const QString file = dir.path() + "/big.txt";
  ASSERT_TRUE(writeTextFile(file, big));
  for (bool fromFile : {false, true}) {
    auto many = gridOf({});
    ASSERT_EQ(fromFile ? many->ImportFile(file) : many->ImportString(big), lines) << fromFile;
    EXPECT_EQ(column(*many, "filey"), QStringList(lines, "x\ny")) << fromFile;
    EXPECT_EQ(many->GetItemString(lines, "xh"), QString::number(lines)) << fromFile;
  }
}

// A large file is read in rounds of a few megabytes, yet it is still judged whole: a
// GB18030 name, a double quote or a refused cell in a late round decides how every line is
// read, and a refusal counts its line from the file's start. A UTF-8 mark makes it UTF-8
// throughout, and a character the file's end cuts short leaves it UTF-8, as in a small one,
// unless that character's bytes are the file's only ones outside ASCII and read as GB18030.
TEST(DataWindow, LargeFilesAreJudgedWhole) {
  QByteArray head;
  const int lines = 250000;  // about 5 MB, several rounds
  for (int i = 2; i <= lines; ++i) head += QByteArray::number(i) + "\t/d/\tphoto.jpg\n";
  const QString bad(QChar::ReplacementCharacter);
  struct Case {
    const char* what;
    QByteArray tail;
    qsizetype result;
    QString last;  // filey of the last row, or the refusal
    bool marked = false;  // the file begins with the UTF-8 mark
    const char* first = "photo.jpg";  // filey of the first line, in UTF-8
  };
  const Case cases[] = {
      {"GB18030 only at the end", "0\t/d/\t\xD5\xD5\xC6\xAC\n", lines + 1, "照片"},
      {"a quoted line break at the end", "0\t/d/\t\"x\ny\"\n", lines + 1, "x\ny"},
      {"a refusal at the end", "x\t/d/\ty\n", -4,
       QString("第%1行第1列不是数字，未导入任何行").arg(lines + 1)},
      {"a line longer than a round", "0\t/d/\t" + QByteArray(9 << 20, 'a') + "\n", -4,
       QString("第%1行第3列的内容超出列宽，未导入任何行").arg(lines + 1)},
      {"no line end at all", "0\t/d/\tlast.jpg", lines + 1, "last.jpg"},
      {"its last character cut short", "0\t/d/\t\xE7\xAC\xAC\xE7\xAC", lines + 1, "第" + bad},
      {"a mark and its last character cut short", "0\t/d/\t\xE7\xAC\xAC\xE7\xAC", lines + 1, "第" + bad, true},
      {"a mark and GB18030 at the end", "0\t/d/\t\xD6\xD0\n", lines + 1, bad + bad, true},
      {"ASCII, then GB18030 like UTF-8 cut short", "0\t/d/\t\xEE\xA3", lines + 1, "睿"},
      {"UTF-8 in the first round, then GB18030 like UTF-8 cut short", "0\t/d/\t\xEE\xA3", lines + 1,
       bad, false, "名.jpg"},
      {"a mark, then GB18030 like UTF-8 cut short", "0\t/d/\t\xEE\xA3", lines + 1, bad, true},
      {"ASCII, then UTF-8 cut after one byte", "0\t/d/\tab\xC3", lines + 1, "ab" + bad},
      {"ASCII, then UTF-8 cut after three bytes of four", "0\t/d/\t\xF0\x9F\x98", lines + 1, bad},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const QString file = dir.filePath("big.txt");
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      const QByteArray bytes = (c.marked ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "1\t/d/\t" +
                               c.first + "\n" + head + c.tail;
      ASSERT_EQ(f.write(bytes), bytes.size());
    }
    auto dw = gridOf({"kept.jpg"});
    ASSERT_EQ(dw->ImportFile(file), c.result) << c.what;
    if (c.result < 0) {
      EXPECT_EQ(dw->lastImportError().describe(), c.last) << c.what;
      EXPECT_EQ(column(*dw, "filey"), QStringList({"kept.jpg"})) << c.what;
      continue;
    }
    EXPECT_EQ(dw->RowCount(), c.result + 1) << c.what;
    EXPECT_EQ(dw->GetItemString(2, "filey"), QString::fromUtf8(c.first)) << c.what;
    EXPECT_EQ(dw->GetItemString(3, "filey"), "photo.jpg") << c.what;
    EXPECT_EQ(dw->GetItemString(lines + 1, "xh"), QString::number(lines)) << c.what;
    EXPECT_EQ(dw->GetItemString(lines + 2, "filey"), c.last) << c.what;
  }
}

TEST(DataWindow, SaveAsWritesShownRows) {
  QTemporaryDir dir;
  auto dw = gridOf({"a.jpg", "b\tc", "d"});
  dw->SetItem(1, "jg", "找到");
  dw->SetFilter(RowFilter::notEquals("filey", QString("d")));
  dw->Filter();

  ASSERT_EQ(dw->SaveAs(QString(), SaveAsType::Clipboard, false), 1);
  // A value holding a tab goes in quotes, as spreadsheets copy it.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t\ta.jpg\t\t\t找到\t\n2\t\t\"b\tc\"\t\t\t\t\n");

  // Copy and paste back gives the same rows.
  auto copy = gridOf({});
  EXPECT_EQ(copy->ImportClipboard(), 2);
  EXPECT_EQ(column(*copy, "jg"), QStringList({"找到", ""}));
  EXPECT_EQ(column(*copy, "filey"), QStringList({"a.jpg", "b\tc"}));

  const QString txt = dir.path() + "/out.txt";
  ASSERT_EQ(dw->SaveAs(txt, SaveAsType::Text, true), 1);
  QString text;
  ASSERT_TRUE(readTextFile(txt, &text));
  EXPECT_TRUE(text.startsWith("序号\t源文件路径\t源文件名\t目标文件名\t"));
  EXPECT_EQ(splitLines(text).size(), 3);

  // The dialog decides the format by the chosen extension; cancel writes nothing.
  const QString csv = dir.path() + "/out.csv";
  harness::dialogs().answerSave(csv);
  EXPECT_EQ(dw->SaveAs(), 1);
  ASSERT_TRUE(readTextFile(csv, &text));
  EXPECT_EQ(text, "序号,源文件路径,源文件名,目标文件名,目标文件路径,结果,源文件夹子目录\r\n"
                  "1,,a.jpg,,,找到,\r\n2,,b\tc,,,,\r\n");
  harness::dialogs().answerSave(QString());
  EXPECT_EQ(dw->SaveAs(), 0);

  harness::dialogs().answerSave(dir.path() + "/no/such/folder/x.txt");
  EXPECT_EQ(dw->SaveAs(), -1);
  EXPECT_EQ(harness::dialogs().boxes().last(), "错误|保存失败：" + dir.path() + "/no/such/folder/x.txt");
}

TEST(DataWindow, HeaderObjectsClicksAndZoom) {
  QWidget window;
  window.resize(800, 600);
  auto* dw = new DataWindow(&window);
  dw->setObjectName("dw_1");
  dw->setDataObject("frn1", frn1());
  dw->setGeometry(0, 0, 700, 500);
  dw->ImportString("1\ta\n2\tb\n");
  window.show();

  ASSERT_NE(dw->headerObject("filey_t"), nullptr);
  EXPECT_EQ(dw->headerObject("nosuch_t"), nullptr);
  int headerClicks = 0;
  QObject::connect(dw->headerObject("filey_t"), &HeaderObject::clicked, [&] { ++headerClicks; });
  std::vector<Click> clicks;
  QObject::connect(dw, &DataWindow::clicked,
                   [&](qsizetype r, const QString& o, Qt::KeyboardModifiers m) {
                     clicks.push_back({r, o, m});
                   });
  std::vector<Click> doubles;
  QObject::connect(dw, &DataWindow::doubleClicked,
                   [&](qsizetype r, const QString& o) { doubles.push_back({r, o, {}}); });

  QHeaderView* h = dw->view()->horizontalHeader();
  click(h->viewport(), QPoint(h->sectionViewportPosition(2) + 5, 5));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].row, 0);
  EXPECT_EQ(clicks[0].dwo, "filey_t");
  EXPECT_EQ(headerClicks, 1);

  QTableView* v = dw->view();
  const QRect cell = v->visualRect(v->model()->index(1, 0));
  click(v->viewport(), cell.center(), Qt::ControlModifier);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].row, 2);
  EXPECT_EQ(clicks[1].dwo, "xh");
  EXPECT_TRUE(clicks[1].mods & Qt::ControlModifier);
  EXPECT_EQ(dw->GetRow(), 2);
  click(v->viewport(), QPoint(5, v->viewport()->height() - 3));  // below the rows
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[2].row, 0);
  EXPECT_EQ(clicks[2].dwo, "");
  mouse(v->viewport(), QEvent::MouseButtonDblClick, cell.center());
  ASSERT_EQ(doubles.size(), 1u);
  EXPECT_EQ(doubles[0].row, 2);

  // The window scaling sets the grid's zoom.
  const int before = v->columnWidth(2);
  f_resize(&window, 1290, true, QSize(1920, 1080));
  EXPECT_EQ(dw->zoom(), 140);
  EXPECT_GT(v->columnWidth(2), before);
}

TEST(DataWindow, AcceptTextStoresTheEditAndRefusesBadNumbers) {
  std::vector<ColumnDef> cols = {{"al", ColumnType::String, "A列", 500, 1000, true},
                                 {"n", ColumnType::Long, "N", 300, 0, true}};
  QWidget window;
  auto* dw = new DataWindow(&window);
  dw->setDataObject("hmal", cols);
  dw->setGeometry(0, 0, 400, 300);
  dw->InsertRow(0);
  window.show();
  int changed = 0;
  QObject::connect(dw, &DataWindow::itemChanged, [&] { ++changed; });
  QTableView* v = dw->view();
  v->setCurrentIndex(v->model()->index(0, 0));
  v->edit(v->currentIndex());
  auto* editor = v->indexWidget(v->currentIndex());
  ASSERT_NE(editor, nullptr);
  editor->setProperty("text", "typed");
  EXPECT_EQ(dw->AcceptText(), 1);
  EXPECT_EQ(dw->GetItemString(1, "al").value_or(""), "typed");
  EXPECT_EQ(changed, 1);

  v->setCurrentIndex(v->model()->index(0, 1));
  v->edit(v->currentIndex());
  editor = v->indexWidget(v->currentIndex());
  ASSERT_NE(editor, nullptr);
  editor->setProperty("text", "abc");
  EXPECT_EQ(dw->AcceptText(), -1);
  EXPECT_FALSE(dw->GetItemNumber(1, "n").has_value());
  EXPECT_EQ(dw->AcceptText(), -1);  // still open
  editor->setProperty("text", "42");
  EXPECT_EQ(dw->AcceptText(), 1);
  EXPECT_EQ(dw->GetItemNumber(1, "n"), 42.0);
}

TEST(DataWindow, RedrawOffDefersTheViewUntilOn) {
  auto dw = gridOf({"a"});
  QAbstractItemModel* m = dw->view()->model();
  dw->SetRedraw(false);
  dw->ImportString("1\tx\n2\ty\n");
  dw->DeleteRow(1);
  EXPECT_EQ(dw->RowCount(), 2);
  // The model answers out-of-range questions safely while the view waits.
  EXPECT_FALSE(m->data(m->index(5, 0)).isValid());
  dw->SetRedraw(true);
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), "y");
}
