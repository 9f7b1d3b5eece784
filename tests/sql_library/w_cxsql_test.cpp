// The statement query window over a temporary database: the patterns its filters make,
// the hidden number, the header sort, and the double click into the maintenance dialog.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include "platform/datawindow.h"
#include "sql_library/w_cxsql.h"
#include "sql_library/w_drsql.h"
#include "sql_library/w_upsql.h"
#include "statement_fixture.h"
#include "wiring.h"

using sql_library::w_cxsql;

namespace {

class Cxsql : public statement_test::SqltDb {
 protected:
  void SetUp() override {
    SqltDb::SetUp();
    sqlite(
        "insert into sqlt (sql, purpose, bh) values "
        "('select a from t', '查人员', 3),"
        "('select  b from t', 'B用途', 7),"
        "('update t set x = 1', 'a_c', 9),"
        "('select 50% from t', '百分比', 12),"
        "(null, '空语句', 20),"
        "('select null purpose', null, 21),"
        "('', '', 22)");
    connect();
    w = platform::open<w_cxsql>();
  }
  void TearDown() override {
    if (w) w->close();
    SqltDb::TearDown();
  }
  QString listed() const {
    QStringList out;
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r)
      out << w->dw_1->GetItemString(r, QStringLiteral("bh")).value_or(QStringLiteral("<null>"));
    return out.join(u' ');
  }
  QPointer<w_cxsql> w;
};

struct Pattern {
  const char* name;
  const char* sql;
  const char* purpose;
  const char* expected;  // numbers in the order listed
};

class CxsqlPatterns : public Cxsql, public ::testing::WithParamInterface<Pattern> {};

}  // namespace

// Text and purpose each match anywhere, trimmed of blanks only; "%" and "_" stay
// wildcards; a null text or purpose never lists; the list is ordered by purpose.
const Pattern kPatterns[] = {
    {"both_empty", "", "", "22 7 9 3 12"},
    {"blanks_only", "   ", "  ", "22 7 9 3 12"},
    {"inner_blank_counts", "  select  b ", "", "7"},
    {"one_blank_inside", "select a", "", "3"},
    {"percent_is_a_wildcard", "select%from", "", "7 3 12"},
    {"underscore_is_a_wildcard", "", "a_c", "9"},
    {"underscore_matches_any", "", "_", "7 9 3 12"},
    {"both_must_hold", "select", "人员", "3"},
    {"tab_is_not_trimmed", "\tselect", "", ""},
};

TEST_P(CxsqlPatterns, ListsWhatTheFiltersFind) {
  w->sle_1->setText(QString::fromUtf8(GetParam().sql));
  w->sle_2->setText(QString::fromUtf8(GetParam().purpose));
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "");
  EXPECT_EQ(listed(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, CxsqlPatterns, ::testing::ValuesIn(kPatterns), harness::WireName());

TEST_F(Cxsql, OpensEmptyWithTheNumberHiddenAndKeepsItHiddenAfterAQuery) {
  EXPECT_EQ(w->windowTitle(), "查询保存的SQL语句");
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->dw_1->columnDef(1).header, "Sql语句");
  EXPECT_EQ(w->dw_1->columnDef(2).header, "用途");
  w->cb_1_clicked();
  auto* view = w->dw_1->view();
  EXPECT_FALSE(view->isColumnHidden(0));
  EXPECT_FALSE(view->isColumnHidden(1));
  EXPECT_TRUE(view->isColumnHidden(2));
}

TEST_F(Cxsql, HeaderClicksSortDescendingThenAscendingWithOneFlag) {
  w->cb_1_clicked();
  // The grid's own order of text: the Chinese collation.
  emit w->dw_1->clicked(0, "sql_t", Qt::ShiftModifier);
  EXPECT_EQ(listed(), "9 3 12 7 22");
  emit w->dw_1->clicked(0, "purpose_t", Qt::NoModifier);
  EXPECT_EQ(listed(), "22 12 3 9 7");
  // A click on a row sorts nothing and selects nothing.
  emit w->dw_1->clicked(2, "sql", Qt::ControlModifier);
  EXPECT_EQ(listed(), "22 12 3 9 7");
  EXPECT_EQ(w->dw_1->GetSelectedRow(0), 0);
}

TEST_F(Cxsql, DoubleClickOpensTheCurrentRowsStatementAndNothingOnAnEmptyList) {
  // Empty list: no row to read, no dialog.
  EXPECT_EQ(boxesOf([&] { emit w->dw_1->doubleClicked(0, QString()); }), "");
  EXPECT_TRUE(harness::dialogs().shown().empty());

  w->cb_1_clicked();
  w->dw_1->SetRow(3);
  QString shown;
  harness::dialogs().answerModal([&](QDialog* d) {
    auto* up = static_cast<sql_library::w_upsql*>(d);
    shown = QString::number(up->ls_bh) + "|" + up->mle_1->toPlainText();
    d->close();
  });
  // The row under the pointer does not count: the current row does.
  emit w->dw_1->doubleClicked(1, "sql");
  EXPECT_EQ(shown, "9|update t set x = 1");
  EXPECT_EQ(harness::dialogs().shown().back().text, "w_upsql");
}

TEST_F(Cxsql, AFailedQueryIsReportedAndKeepsTheList) {
  w->cb_1_clicked();
  platform::sqlca().disconnect();
  EXPECT_EQ(boxesOf([&] { w->cb_1_clicked(); }), "失败|查询失败!\n出错信息:数据库未连接");
  EXPECT_EQ(listed(), "22 7 9 3 12");
}

// Statements saved as text and imported again come back as they were: a line break, a tab
// or a leading quote goes out quoted, and quotes inside a statement stay the user's own.
TEST_F(Cxsql, StatementsSavedAsTextImportAsTheyWere) {
  sqlite(
      "delete from sqlt; insert into sqlt (sql, purpose, bh) values "
      "('select a -- note' || char(10) || 'from t', '1多行', 1),"
      "('select' || char(9) || 'b', '2\"重要\"查询', 2),"
      "('\"T\".\"ID\" > 1', '3', 3),"
      "('\"', '4\"\"', 4),"
      "('say \"\"hi\"\"' || char(10), '5', 5)");
  w->cb_1_clicked();
  const QString path = harness::home() + "/out/statements.txt";
  harness::writeFile(path, "");
  harness::dialogs().answerSave(path, "文本文件 (*.txt)");
  w->cb_3_clicked();
  QStringList saved;
  for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r)
    saved << *w->dw_1->GetItemString(r, 1) + "|" + *w->dw_1->GetItemString(r, 2);
  ASSERT_EQ(saved.size(), 5);

  QPointer<sql_library::w_drsql> import = platform::open<sql_library::w_drsql>();
  harness::dialogs().answerOpen(path);
  EXPECT_EQ(boxesOf([&] { import->cb_1_clicked(); }), "");
  QStringList read;
  for (qsizetype r = 2; r <= import->dw_1->RowCount(); ++r)  // the first line is the header
    read << *import->dw_1->GetItemString(r, 1) + "|" + *import->dw_1->GetItemString(r, 2);
  import->close();
  EXPECT_EQ(read, saved);
}
