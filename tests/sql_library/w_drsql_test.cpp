// The statement import over a temporary database: rows from the clipboard and from a
// workbook, numbering after the largest number, the sweep of repeated statements, and a
// save that stores every row or none.

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

#include "platform/datawindow.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_drsql.h"
#include "statement_fixture.h"

using sql_library::w_drsql;

namespace {

class Drsql : public statement_test::SqltDb {
 protected:
  void SetUp() override {
    SqltDb::SetUp();
    QGuiApplication::clipboard()->clear();
  }
  void open() { w = platform::open<w_drsql>(); }
  void TearDown() override {
    if (w) w->close();
    SqltDb::TearDown();
  }
  QString grid() const {
    QStringList out;
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r)
      out << w->dw_1->GetItemString(r, 1).value_or("<null>") + ":" + w->dw_1->GetItemString(r, 2).value_or("<null>");
    return out.join(u';');
  }
  QString paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    return boxesOf([&] { w->cb_17_clicked(); });
  }
  QString buttons() const {
    return QString("%1%2").arg(w->cb_1->isEnabled() ? "1" : "-").arg(w->cb_2->isEnabled() ? "2" : "-");
  }
  QPointer<w_drsql> w;
};

// An .xlsx of statement rows, written as the import grid saves one.
QString workbook(const std::vector<std::pair<QString, QString>>& rows) {
  platform::DataWindow dw;
  sql_library::setupLoadsql(dw);
  for (const auto& [s, p] : rows) {
    const qsizetype r = dw.InsertRow(0);
    dw.SetItem(r, 1, s);
    dw.SetItem(r, 2, p);
  }
  const QString path = harness::home() + QStringLiteral("/sheets/sql.xlsx");
  harness::writeFile(path, "");
  EXPECT_EQ(dw.SaveAs(path, platform::SaveAsType::Excel, false), 1);
  return path;
}

}  // namespace

TEST_F(Drsql, PasteAppendsRowsAndAQuotedCellWithLineBreaksStaysOneStatement) {
  connect();
  open();
  EXPECT_EQ(w->windowTitle(), "导入SQL语句");
  EXPECT_EQ(buttons(), "1-");
  EXPECT_EQ(paste(""), "提示|剪贴板中没有内容或不能粘贴");
  EXPECT_EQ(buttons(), "1-");
  // As a spreadsheet copies cells: a cell with a line break or a quote comes in quotes.
  EXPECT_EQ(paste("\"select a,\n  b from \"\"T\"\"\"\t多行\r\nselect 1\t\tignored\r\nonly text\r\n"), "");
  EXPECT_EQ(grid(), "select a,\n  b from \"T\":多行;select 1:;only text:<null>");
  EXPECT_EQ(buttons(), "12");
  EXPECT_EQ(paste("select 2\tP\n"), "");
  EXPECT_EQ(w->dw_1->RowCount(), 4);
  // Copied on Windows: the line break inside the cell is CR LF, and is kept as "\n".
  EXPECT_EQ(paste("\"select c\r\nfrom u\"\tW\r\n"), "");
  EXPECT_EQ(w->dw_1->GetItemString(5, QStringLiteral("sqlu")), QStringLiteral("select c\nfrom u"));
  w->dw_1->DeleteRow(5);
  // A purpose wider than its column refuses the whole paste.
  EXPECT_EQ(paste("x\t" + QString(61, u'长') + "\n"), "提示|第1行第2列的内容超出列宽，未导入任何行");
  EXPECT_EQ(w->dw_1->RowCount(), 4);
}

TEST_F(Drsql, AWorkbookCellWithLineBreaksStaysOneStatement) {
  connect();
  open();
  const QString path = workbook({{"select a,\nb from t", "多行"}, {"select 1", ""}});
  harness::dialogs().answerOpen(path);
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "");
  EXPECT_EQ(harness::dialogs().shown().front().title, "选择文件");
  EXPECT_EQ(grid(), "select a,\nb from t:多行;select 1:");
  EXPECT_EQ(buttons(), "-2");
  EXPECT_EQ(boxesOf([&] { w->cb_2_clicked(); }), "提示|保存成功!");
  EXPECT_EQ(stored(), "1:select a,\nb from t:多行;2:select 1:");
  EXPECT_EQ(buttons(), "1-");
  EXPECT_EQ(w->dw_1->RowCount(), 0);
}

TEST_F(Drsql, CancelledOrUnreadableFilesChangeNothing) {
  connect();
  open();
  paste("select 1\tP\n");
  harness::dialogs().answerOpen("");
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "信息提示|没有指定导入文件!");
  const QString bad = harness::home() + "/sheets/bad.xlsx";
  harness::writeFile(bad, "not a zip");
  harness::dialogs().answerOpen(bad);
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "提示|文件不能打开：" + bad);
  EXPECT_EQ(grid(), "select 1:P");
  EXPECT_EQ(buttons(), "12");
}

TEST_F(Drsql, SaveNumbersAfterTheLargestAndSweepsAdjacentRepeatsOfTheWholeTable) {
  sqlite(
      "insert into sqlt (sql, purpose, bh) values "
      "('A', 'P', 3), ('B', 'P', 4), ('A', 'P', 5),"  // not adjacent: both stay
      "('C', 'Q', 7), ('C', 'Q', 1),"                  // stored twice before: the later number goes
      "('c', 'Q', 8), ('C ', 'Q', 9),"                 // case and blanks count
      "('D', 'R', 100), ('D', 'S', 101),"              // same text, other purpose
      "(null, 'N', 102), (null, 'N', 103), ('E', null, 104), ('E', null, 105)");
  connect();
  open();
  paste("F\tT\nF\tT\nF\tT\n\t\nD\tR\n");
  EXPECT_EQ(boxesOf([&] { w->cb_2_clicked(); }), "提示|保存成功!");
  // 106..110 imported; of F three times only 106 stays; 110 repeats 100, 7 repeats 1.
  EXPECT_EQ(stored(),
            "1:C:Q;3:A:P;4:B:P;5:A:P;8:c:Q;9:C :Q;100:D:R;101:D:S;102:<null>:N;103:<null>:N;"
            "104:E:<null>;105:E:<null>;106:F:T;109::");
}

TEST_F(Drsql, AnEmptyGridStillSweepsAndARefusingDatabaseKeepsEverything) {
  sqlite("insert into sqlt (sql, purpose, bh) values ('A', 'P', 1), ('A', 'P', 2)");
  connectReadOnly();
  open();
  paste("G\tP\n");
  const QString said = boxesOf([&] { w->cb_2_clicked(); });
  EXPECT_TRUE(said.startsWith("保存失败|出错信息:") && said.contains("readonly")) << said.toStdString();
  EXPECT_EQ(grid(), "G:P");
  EXPECT_EQ(buttons(), "12");
  EXPECT_EQ(stored(), "1:A:P;2:A:P");
}

TEST_F(Drsql, ARowTheDatabaseRefusesStoresNoneOfTheImport) {
  sqlite("insert into sqlt (sql, purpose, bh) values ('A', 'P', 1), ('A', 'P', 2);"
         "create trigger refuse before insert on sqlt when new.sql = 'bad' begin select raise(abort, 'refused row'); end;");
  connect();
  open();
  paste("ok1\tP\nbad\tP\nok2\tP\n");
  const QString said = boxesOf([&] { w->cb_2_clicked(); });
  EXPECT_TRUE(said.startsWith("保存失败|出错信息:") && said.contains("refused row")) << said.toStdString();
  EXPECT_EQ(stored(), "1:A:P;2:A:P");
  EXPECT_EQ(w->dw_1->RowCount(), 3);
  // Without the refused row the same save goes through.
  w->dw_1->DeleteRow(2);
  EXPECT_EQ(boxesOf([&] { w->cb_2_clicked(); }), "提示|保存成功!");
  EXPECT_EQ(stored(), "1:A:P;3:ok1:P;4:ok2:P");
}

TEST_F(Drsql, ASweepThatCannotReadRollsEverythingBackAndTheProgramGoesOn) {
  // The library as a view whose reading fails once a row of purpose 'boom' is in it.
  sqlite(
      "alter table sqlt rename to sqlt_rows;"
      "create view sqlt as select sql, purpose, bh from sqlt_rows "
      "  where json(case when purpose = 'boom' then 'x' else '1' end) is not null;"
      "create trigger sqlt_ins instead of insert on sqlt begin "
      "  insert into sqlt_rows (sql, purpose, bh) values (new.sql, new.purpose, new.bh); end;"
      "insert into sqlt_rows (sql, purpose, bh) values ('A', 'P', 1)");
  connect();
  open();
  paste("x\tboom\ny\tQ\n");
  const QString said = boxesOf([&] { w->cb_2_clicked(); });
  EXPECT_TRUE(said.startsWith("数据库错!cur_product|出错信息:") && said.contains("malformed")) << said.toStdString();
  EXPECT_EQ(sqlite("select group_concat(bh) from sqlt_rows"), "1");
  EXPECT_EQ(grid(), "x:boom;y:Q");
  EXPECT_EQ(buttons(), "12");
  EXPECT_TRUE(w->isVisible());
}

TEST_F(Drsql, ManyRowsAreNumberedWithoutAGapAndSweptAcrossStatementBoundaries) {
  sqlite("insert into sqlt (sql, purpose, bh) values ('A', 'P', 40)");
  connect();
  // More rows than one statement takes, and more repeats than one delete takes: every odd
  // row repeats the one before it.
  std::vector<sql_library::StatementRow> rows;
  for (int i = 0; i < 1201; ++i) rows.push_back({QString::number(i - i % 2), QStringLiteral("P")});
  const sql_library::ImportOutcome out = sql_library::importStatements(rows);
  EXPECT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(out.firstNumber, 41);
  EXPECT_EQ(out.removed, 600);
  EXPECT_EQ(sqlite("select count(*), min(bh), max(bh), sum(bh % 2) from sqlt"), "602|40|1241|601");
}

// A text holding U+0000 would be stored cut at that character: the whole import is refused
// before anything is stored, with the row named and made current.
TEST_F(Drsql, ARowWithATextNoDatabaseKeepsStoresNoneOfTheImport) {
  connect();
  open();
  paste("select 1\tP\nselect 2\tQ\nselect 3\tR\n");
  for (const auto& [column, value] : {std::pair{1, QString("select") + QChar(0) + " cut"}, std::pair{2, QString("用") + QChar(0) + "途"}}) {
    const QString before = w->dw_1->GetItemString(2, column).value_or("");
    w->dw_1->SetItem(2, column, value);
    EXPECT_EQ(boxesOf([&] { w->cb_2_clicked(); }), "提示|第2行含有不能保存的字符，未导入任何行") << column;
    EXPECT_EQ(stored(), "") << column;
    EXPECT_EQ(w->dw_1->RowCount(), 3) << column;
    EXPECT_EQ(w->dw_1->GetRow(), 2) << column;
    EXPECT_EQ(buttons(), "12") << column;
    w->dw_1->SetItem(2, column, before);
  }
  EXPECT_EQ(boxesOf([&] { w->cb_2_clicked(); }), "提示|保存成功!");
  EXPECT_EQ(stored(), "1:select 1:P;2:select 2:Q;3:select 3:R");
}
