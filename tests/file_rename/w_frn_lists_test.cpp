// The renaming window's list tools: imports of rows and paths, the name-list match, the
// filter, the deletions and the import of new names, through the window on small lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <variant>

#include "file_rename/list_match.h"
#include "file_rename/w_frn.h"
#include "frn_fixture.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"

using file_rename::w_frn;


namespace {

using harness::writeFile;
using Cell = std::variant<std::monostate, QString, double>;

// A one-sheet workbook; rows and cells as given (monostate: no value).
void writeXlsx(const QString& path, const std::vector<std::vector<Cell>>& rows) {
  platform::XlsxWriter x(path, false);
  x.addSheet();
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (const auto* s = std::get_if<QString>(&rows[r][c])) x.writeString(int(r), int(c), *s);
      if (const auto* d = std::get_if<double>(&rows[r][c])) x.writeNumber(int(r), int(c), *d);
    }
  ASSERT_TRUE(x.ok() && x.close()) << path.toStdString();
}

class FrnLists : public FrnWindow {
 protected:
  void addRows(const QStringList& names, const QString& folder = QStringLiteral("/data/")) {
    for (const QString& n : names) {
      const qsizetype r = w->dw_1->InsertRow(0);
      w->dw_1->SetItem(r, "xh", qint64(r));
      w->dw_1->SetItem(r, "ypath", folder);
      w->dw_1->SetItem(r, "filey", n);
    }
  }
  QString list(const char* name, const QByteArray& text) {
    const QString path = tmp.filePath(QLatin1String(name));
    writeFile(path, text);
    return path;
  }
  // Runs the name-list match on `path`, answering the question (if it comes) with `answer`.
  void match(const QString& path, int answer = 0) {
    harness::dialogs().answerOpen(path);
    if (answer) harness::dialogs().answerBox(answer);
    w->cb_10_clicked();
  }
};

}  // namespace

TEST(ListNames, LinesKeysAndPathRows) {
  using file_rename::lineName;
  using file_rename::matchKey;
  EXPECT_EQ(lineName("  a.jpg  "), "a.jpg");
  EXPECT_EQ(lineName("a.jpg\tmore text"), "a.jpg");
  EXPECT_EQ(lineName("\ta.jpg"), "");   // the name is what stands before the tab
  EXPECT_EQ(lineName(" \t a"), "");
  EXPECT_EQ(lineName("\xE3\x80\x80x"), QString::fromUtf8("\xE3\x80\x80x"));  // only blanks go

  struct KeyCase {
    const char* name;
    const char* suffix;
    const char* key;
  } keys[] = {
      {"c", "jpg", "c.jpg"}, {"a.txt", "jpg", "a.txt"}, {"a", "", "a"},
      {"a", ".jpg", "a..jpg"}, {"it's", "jpg", "it's.jpg"},
  };
  for (const auto& k : keys) EXPECT_EQ(matchKey(k.name, k.suffix), k.key) << k.name;

  QTemporaryDir dir;
  const QString path = dir.filePath("paths.xlsx");
  writeXlsx(path, {{"/photo/2014/a.jpg"}, {"/photo/"}, {"a.jpg"}, {"  /p/照片 1.jpg  "}, {123.0},
                   {"   "}});
  platform::Workbook book;
  ASSERT_TRUE(book.open(path));
  struct PathCase {
    int row;
    const char* ypath;
    const char* filey;
  } paths[] = {
      {1, "/photo/2014/", "a.jpg"}, {2, "/photo/", nullptr}, {3, nullptr, "a.jpg"},
      {4, "/p/", "照片 1.jpg"},       {5, nullptr, "123"},
  };
  for (const auto& p : paths) {
    const auto row = file_rename::pathRowFromSheet(*book.activeSheet(), p.row);
    ASSERT_TRUE(row) << p.row;
    EXPECT_EQ((*row)[0], QString::number(p.row));
    EXPECT_EQ((*row)[1], p.ypath ? std::optional<QString>(QString::fromUtf8(p.ypath)) : std::nullopt)
        << p.row;
    EXPECT_EQ((*row)[2], p.filey ? std::optional<QString>(QString::fromUtf8(p.filey)) : std::nullopt)
        << p.row;
  }
  EXPECT_FALSE(file_rename::pathRowFromSheet(*book.activeSheet(), 6));  // blanks only
  EXPECT_FALSE(file_rename::pathRowFromSheet(*book.activeSheet(), 7));  // past the end
}

TEST_F(FrnLists, PathListFillsFolderAndNameAndNumbersFromOne) {
  const QString path = list("paths.txt", "/photo/2014/a.jpg\n/photo/b.jpg\r\nc.jpg\n   \n/late/d.jpg\n");
  addRows({"k1", "k2"});
  w->cbx_1->setChecked(true);
  harness::dialogs().answerOpen(path);
  w->cb_16_clicked();
  EXPECT_EQ(column("filey"), QStringList({"k1", "k2", "a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(column("ypath"), QStringList({"/data/", "/data/", "/photo/2014/", "/photo/", "<null>"}));
  EXPECT_EQ(column("xh"), QStringList({"1", "2", "1", "2", "3"}));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|共导入行数：3"});
  const QStringList log = harness::frame().microHelpLog;
  EXPECT_TRUE(log.contains("正在导入...3"));
  EXPECT_EQ(log.last(), "");
  EXPECT_TRUE(w->xhjs);
}

TEST_F(FrnLists, RowListTakesSevenCellsAndEndsAtAnEmptyFolder) {
  const QString path = tmp.filePath("rows.xlsx");
  writeXlsx(path, {{7.0, "/a/", "x.jpg", "y.jpg", "/out/", "成功", "sub/", "ignored"},
                   {2.6, 123.0, "n.jpg"},
                   {Cell(), "/c/", "z.jpg"},
                   {4.0, Cell(), "never.jpg"},
                   {5.0, "/e/", "after.jpg"}});
  addRows({"kept"});
  harness::dialogs().answerOpen(path);
  w->cb_15_clicked();  // "累加" is off: the kept row goes
  EXPECT_EQ(column("xh"), QStringList({"7", "3", "<null>"}));
  EXPECT_EQ(column("ypath"), QStringList({"/a/", "123", "/c/"}));
  EXPECT_EQ(column("filey"), QStringList({"x.jpg", "n.jpg", "z.jpg"}));
  EXPECT_EQ(column("zml"), QStringList({"sub/", "<null>", "<null>"}));
  EXPECT_EQ(cell(1, "jg"), "成功");
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|共导入行数：3"});
}

// A spreadsheet's "Unicode text" (UTF-16 with its byte order mark, CRLF lines) gives the
// same rows as UTF-8 to the row import and the list of new names.
TEST_F(FrnLists, Utf16ListsAreReadByTheirMark) {
  const QString rows = QStringLiteral("名单\t一\r\n张三\t二\r\n");
  for (const auto e : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    SCOPED_TRACE(int(e));
    QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(rows);
    const QString path = list("unicode.txt", bytes);
    harness::dialogs().clear();
    harness::dialogs().answerOpen(path);
    w->cb_15_clicked();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|共导入行数：2"});
    EXPECT_EQ(column("ypath"), QStringList({"一", "二"}));

    harness::dialogs().answerOpen(path);
    w->cb_4_clicked();
    EXPECT_EQ(column("filen"), QStringList({"名单", "张三"}));
  }
}

TEST_F(FrnLists, UnreadableListsLeaveTheGridAndTheCloseGuardAlone) {
  addRows({"a.jpg", "b.jpg"});
  const QString damaged = list("damaged.xlsx", "PK\x03\x04 not really a workbook");
  for (auto button : {&w_frn::cb_15_clicked, &w_frn::cb_16_clicked}) {
    harness::dialogs().clear();
    harness::dialogs().answerOpen(damaged);
    (w->*button)();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|文件不能打开：" + damaged});
    EXPECT_EQ(column("filey"), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_TRUE(w->xhjs);
  }
  harness::dialogs().clear();
  harness::dialogs().answerOpen(QString());
  w->cb_15_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|没有指定导入文件!"});
  EXPECT_TRUE(w->close());  // nothing left the window unable to close
}

TEST_F(FrnLists, MatchNumbersHitsInListOrderThenFiltersOrRemoves) {
  const QString names = list("names.txt", "c\na\n");
  for (int answer : {1, 2}) {
    w->dw_1->Reset();
    w->dw_1->SetFilter(platform::RowFilter());
    w->dw_1->Filter();
    addRows({"a.jpg", "b.jpg", "c.jpg"});
    w->sle_1->setText(" jpg ");
    harness::dialogs().clear();
    match(names, answer);
    ASSERT_EQ(harness::dialogs().boxes(),
              QStringList{"提示|按确定将过滤丢未找到的记录，否则将删除未找到的记录(只在数据窗口中删除)"});
    const auto& q = harness::dialogs().shown().back();
    EXPECT_EQ(q.icon, platform::Icon::Exclamation);
    EXPECT_EQ(q.buttons, platform::Buttons::OKCancel);
    if (answer == 1) {  // hidden, in their earlier order
      EXPECT_EQ(column("filey"), QStringList({"a.jpg", "c.jpg"}));
      EXPECT_EQ(column("xh"), QStringList({"2", "1"}));
      EXPECT_EQ(w->dw_1->FilteredCount(), 1);
      EXPECT_TRUE(w->rb_4->isChecked());
      EXPECT_FALSE(w->rb_3->isChecked());
    } else {  // removed, in the list's order
      EXPECT_EQ(column("filey"), QStringList({"c.jpg", "a.jpg"}));
      EXPECT_EQ(w->dw_1->FilteredCount(), 0);
    }
    EXPECT_EQ(column("jg"), QStringList({"找到", "找到"}));
    EXPECT_EQ(w->vpb_1->value(), 3);
  }
}

TEST_F(FrnLists, MatchKeysAndListLines) {
  addRows({"a.txt", "b", "it's.jpg", "x.jpg", "x.jpg", "d.jpg", "e.jpg", "f.jpg"});
  w->sle_1->setText("jpg");
  // A listed dot keeps the name; a quote is an ordinary character; a name listed twice
  // counts twice; of two rows of one name the upper is marked; text after a tab, lines
  // that start with a tab or hold blanks only, and empty lines are passed over.
  match(list("names.txt", "a.txt\nit's\n\nx\n   \n\tf\nd.jpg\tcomment\nx\n"), 2);
  EXPECT_EQ(column("filey"), QStringList({"a.txt", "it's.jpg", "d.jpg", "x.jpg"}));
  EXPECT_EQ(column("xh"), QStringList({"1", "2", "4", "5"}));
}

TEST_F(FrnLists, MatchFindingNothingAsksNothing) {
  addRows({"a.jpg", "b.jpg"});
  w->sle_1->setText(".jpg");  // typed with its dot: a..jpg
  match(list("names.txt", "a\nb\n"));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|没有和名单相同的源文件"});
  EXPECT_EQ(column("jg"), QStringList({"<null>", "<null>"}));
  EXPECT_EQ(w->dw_1->RowCount(), 2);
}

TEST_F(FrnLists, MatchReadsWorkbooksAsWorkbooks) {
  addRows({"a.jpg", " b.jpg ", "123.jpg", "late.jpg", "first.jpg"});
  w->sle_1->setText("jpg");
  // The list is column 1 of the first sheet, up to its first empty cell; values are
  // looked for as they stand, blanks included.
  const QString path = tmp.filePath("names.XLSX");
  {
    platform::XlsxWriter x(path, false);
    x.addSheet();
    x.writeString(0, 0, "a");
    x.writeString(1, 0, " b.jpg ");
    x.writeNumber(2, 0, 123);
    x.writeString(4, 0, "late");
    x.addSheet();  // the active sheet is not the list
    x.writeString(0, 0, "first");
    x.activate();
    ASSERT_TRUE(x.ok() && x.close());
  }
  QList<int> bar;
  QObject::connect(w->vpb_1, &QProgressBar::valueChanged, [&](int v) { bar << v; });
  match(path, 2);
  EXPECT_EQ(column("filey"), QStringList({"a.jpg", " b.jpg ", "123.jpg"}));
  // A workbook's progress is the list row; the bar stands full at the end.
  EXPECT_EQ(bar, QList<int>({1, 2, 3, 5}));
}

TEST_F(FrnLists, MatchSearchesOnlyTheShownRowsAndKeepsEarlierMarks) {
  addRows({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  match(list("first.txt", "d.jpg\n"), 1);  // filter: d.jpg alone is shown
  ASSERT_EQ(column("filey"), QStringList{"d.jpg"});
  w->rb_3->click();  // everything shown again
  w->dw_1->SetFilter(platform::RowFilter::notEquals("filey", QStringLiteral("a.jpg")));
  w->dw_1->Filter();
  match(list("second.txt", "a.jpg\nb.jpg\n"), 2);
  // a.jpg was hidden: neither searched nor removed; d.jpg keeps its first mark.
  EXPECT_EQ(column("filey"), QStringList({"b.jpg", "d.jpg"}));
  EXPECT_EQ(w->dw_1->FilteredCount(), 1);
}

TEST_F(FrnLists, MatchRefusals) {
  w->cb_10_clicked();
  addRows({"a.jpg"});
  harness::dialogs().answerOpen(QString());
  w->cb_10_clicked();
  const QString missing = tmp.filePath("gone.txt");
  match(missing);
  match(tmp.path());  // a folder cannot be read as a list
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList({"提示|还没有源文件", "信息提示|没有指定导入文件!", "提示|文件不能打开：" + missing,
                         "提示|文件不能打开：" + tmp.path()}));
  EXPECT_EQ(column("jg"), QStringList{"<null>"});
}

TEST_F(FrnLists, EscStopsTheMatchWithItsMarksSoFar) {
  addRows({"a", "b", "c", "d"});
  QObject::connect(w->vpb_1, &QProgressBar::valueChanged, [this](int v) {
    if (v == 2) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(w->dw_1, &esc);
    }
  });
  match(list("names.txt", "a\nb\nc\nd\n"));  // no question follows
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  EXPECT_EQ(column("jg"), QStringList({"找到", "找到", "<null>", "<null>"}));
  EXPECT_EQ(w->vpb_1->value(), 2);
  EXPECT_TRUE(w->isVisible());  // the Esc did not close the window
  EXPECT_EQ(w->dw_1->RowCount(), 4);
}

TEST_F(FrnLists, FilterByTextOrByMarks) {
  w->rb_4->click();  // an empty grid: the message, and the button stays on
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|还没有源文件"});
  EXPECT_TRUE(w->rb_4->isChecked());
  w->rb_3->click();
  addRows({"a.jpg", "b.txt", "ab.doc", "abc.txt", "a_c.txt", "x50y", "it's"});

  struct Case {
    const char* text;
    QStringList shown;
  } cases[] = {
      {"  ab  ", {"ab.doc", "abc.txt"}},
      {"a_c", {"abc.txt", "a_c.txt"}},
      {"50%", {"x50y"}},
      {"it's", {"it's"}},
  };
  for (const auto& c : cases) {
    w->sle_1->setText(QString::fromUtf8(c.text));
    w->rb_4->click();
    EXPECT_EQ(column("filey"), c.shown) << c.text;
  }
  w->rb_3->click();
  EXPECT_FALSE(w->rb_4->isChecked());
  EXPECT_EQ(column("filey").size(), 7);
  EXPECT_EQ(column("filey").first(), "a.jpg");

  // An empty text keeps the rows a match found; none is found yet: every row goes.
  w->sle_1->clear();
  w->dw_1->SetItem(2, "jg", QStringLiteral("找到"));
  w->rb_4->click();
  EXPECT_EQ(column("filey"), QStringList{"b.txt"});
  EXPECT_EQ(harness::frame().microHelp, "提示在过滤的文件名为空的情况下，就过滤丢未找到的记录");
}

TEST_F(FrnLists, NewNamesFromATextList) {
  addRows({"1", "2", "3"});
  const QString names =
      list("new.txt", "a.txt\tx\n\nb.txt  \n  \tskipped\n  c.txt\nd.txt\n");
  harness::dialogs().answerOpen(names);
  w->cb_4_clicked();
  EXPECT_EQ(column("filen"), QStringList({"a.txt", "b.txt", "c.txt"}));
  EXPECT_TRUE(w->cb_3->isEnabled());
  EXPECT_EQ(w->vpb_1->value(), 3);
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());

  // Fewer names than rows: the rest keep theirs. The shown rows take them in their order.
  w->dw_1->SetFilter(platform::RowFilter::notEquals("filey", QStringLiteral("2")));
  w->dw_1->Filter();
  harness::dialogs().answerOpen(list("one.txt", "z\n"));
  w->cb_4_clicked();
  EXPECT_EQ(column("filen"), QStringList({"z", "c.txt"}));
}

TEST_F(FrnLists, NewNamesJoinWorkbookColumns) {
  const QString path = tmp.filePath("cols.xlsx");
  writeXlsx(path, {{"x", " y ", "z"}, {Cell(), 5.0}, {}, {"q"}});
  addRows({"1", "2", "3", "4", "5"});
  for (int columns : {2, 3}) {
    w->em_4->setValue(columns);
    harness::dialogs().answerOpen(path);
    w->cb_4_clicked();
  }
  EXPECT_EQ(column("filen"), QStringList({"xyz", "5", "", "q", ""}));

  // An empty grid takes its row count from the text box and grows by one row per row.
  w->dw_1->Reset();
  w->sle_1->setText("3");
  w->em_4->setValue(1);
  harness::dialogs().answerOpen(path);
  w->cb_4_clicked();
  EXPECT_EQ(column("filen"), QStringList({"x", "", ""}));
  EXPECT_EQ(column("filey"), QStringList({"<null>", "<null>", "<null>"}));
}

TEST_F(FrnLists, NewNamesRefusals) {
  w->cb_4_clicked();  // empty grid, no row count
  w->sle_1->setText("2");
  harness::dialogs().answerOpen(list("n.txt", "a\nb\n"));
  w->cb_4_clicked();  // a text list has no row to fill in an empty grid
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_TRUE(w->cb_3->isEnabled());
  w->cb_3->setEnabled(false);

  addRows({"1"});
  harness::dialogs().answerOpen(QString());
  w->cb_4_clicked();
  const QString missing = tmp.filePath("gone.txt");
  harness::dialogs().answerOpen(missing);
  w->cb_4_clicked();
  const QString damaged = list("bad.xls", "not a workbook");
  harness::dialogs().answerOpen(damaged);
  w->cb_4_clicked();
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList({"提示|还没有源文件。如想用于合并Excel文件的列，请在“源文件名包含”后输入总行数",
                         "信息提示|没有指定导入文件!", "提示|文件不能打开：" + missing,
                         "提示|文件不能打开：" + damaged}));
  EXPECT_EQ(column("filen"), QStringList{"<null>"});
  EXPECT_FALSE(w->cb_3->isEnabled());
}

TEST_F(FrnLists, DeleteSelectedFilesAsksForEachFromTheBottomUp) {
  const QString dir = tmp.filePath("files") + u'/';
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) writeFile(dir + f);
  QDir().mkpath(dir + "folder");
  addRows({"a.jpg", "b.jpg", "gone.jpg", "c.jpg", "folder"}, dir);
  addRows({"bare.jpg"}, QString());
  for (qsizetype r : {1, 2, 3, 5, 6}) w->dw_1->SelectRow(r, true);
  auto& d = harness::dialogs();
  for (int i = 0; i < 3; ++i) d.answerBox(1);  // rows 6, 5 and 3: nothing to delete
  d.answerBox(1);  // row 2: delete
  d.answerBox(2);  // row 1: keep
  w->cb_13_clicked();
  EXPECT_EQ(d.boxes(), QStringList({"提示|不存在文件bare.jpg", "提示|不存在文件" + dir + "folder",
                                    "提示|不存在文件" + dir + "gone.jpg",
                                    "提示|按确定将删除文件，而且不能从回收站还原文件（" + dir + "b.jpg。）",
                                    "提示|按确定将删除文件，而且不能从回收站还原文件（" + dir + "a.jpg。）"}));
  EXPECT_EQ(d.shown()[3].icon, platform::Icon::Question);
  EXPECT_EQ(d.shown()[3].buttons, platform::Buttons::OKCancel);
  EXPECT_EQ(column("filey"), QStringList({"a.jpg", "gone.jpg", "c.jpg", "folder", "bare.jpg"}));
  EXPECT_FALSE(QFile::exists(dir + "b.jpg"));
  EXPECT_TRUE(QFile::exists(dir + "a.jpg"));
  EXPECT_TRUE(QFile::exists(dir + "c.jpg"));
  EXPECT_TRUE(QDir(dir + "folder").exists());

  // A read-only file is not deleted, although the file system would let it go.
  d.clear();
  QFile::setPermissions(dir + "c.jpg", QFile::ReadOwner);
  w->dw_1->SelectRow(0, false);
  w->dw_1->SelectRow(3, true);
  d.answerBox(1);
  w->cb_13_clicked();
  EXPECT_EQ(d.boxes().last(), "提示|删除失败");
  EXPECT_TRUE(QFile::exists(dir + "c.jpg"));
  EXPECT_EQ(w->dw_1->RowCount(), 5);

  d.clear();
  w->dw_1->SelectRow(0, false);
  w->cb_13_clicked();
  EXPECT_EQ(d.boxes(), QStringList{"没有选择要删除的文件|请按住Ctrl键或Shift键后，用鼠标左键选择"});
}

TEST_F(FrnLists, TheWindowCannotBeClosedWhileAListGoesIn) {
  const QString path = list("paths.txt", "/a/1.jpg\n/a/2.jpg\n/a/3.jpg\n");
  bool closed = true;
  harness::frame().onMicroHelp = [&](const QString& text) {
    if (text == "正在导入...2") closed = w->close();
  };
  harness::dialogs().answerOpen(path);
  w->cb_16_clicked();
  harness::frame().onMicroHelp = nullptr;
  EXPECT_FALSE(closed);
  ASSERT_TRUE(w);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->dw_1->RowCount(), 3);
  EXPECT_TRUE(w->close());  // and afterwards it can
}

TEST_F(FrnLists, ExplorerShowsTheTargetElseTheSource) {
  w->ls_path1 = "/in";
  w->cb_12_clicked();
  w->ls_path2 = "/out";
  w->cb_12_clicked();
  EXPECT_EQ(harness::opener().opened, QStringList({"folder:/in", "folder:/out"}));
}
