// The description import window on a temporary database: the clipboard and file imports
// into its grid, and the save that stores every row or none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "dictionary_fixture.h"
#include "sql_library/w_drbase.h"

using dictionary_test::column;

namespace {

class DrbaseWindow : public dictionary_test::DictionaryDb {
 protected:
  void SetUp() override {
    DictionaryDb::SetUp();
    fill();
    connect();
    w = platform::open<sql_library::w_drbase>();
    QObject::connect(w->hpb_1, &QProgressBar::valueChanged, [this](int v) { bar << v; });
  }
  void TearDown() override {
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DictionaryDb::TearDown();
  }
  void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    w->cb_17_clicked();
  }
  // Enabled buttons, busy text and bar as "cb_1 cb_2 st_1 hpb_1" with "-" for each that is
  // off.
  QString state() const {
    return QStringList({w->cb_1->isEnabled() ? "cb_1" : "-", w->cb_2->isEnabled() ? "cb_2" : "-",
                        w->st_1->isVisibleTo(w) ? "st_1" : "-", w->hpb_1->isVisibleTo(w) ? "hpb_1" : "-"})
        .join(u' ');
  }
  QString boxes() const { return harness::dialogs().boxes().join(u'\n'); }

  QPointer<sql_library::w_drbase> w;
  QList<int> bar;
};

}  // namespace

TEST_F(DrbaseWindow, OpensEmptyWithOnlyTheImportsAvailable) {
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(state(), "cb_1 - - -");
  EXPECT_EQ(w->windowTitle(), "从excel文件中导入oracle表信息");
}

TEST_F(DrbaseWindow, PastedRowsAccumulateAndEnableTheSave) {
  QGuiApplication::clipboard()->setText(QString());
  w->cb_17_clicked();
  EXPECT_EQ(boxes(), "提示|剪贴板中没有内容或不能粘贴");
  EXPECT_EQ(state(), "cb_1 - - -");
  paste("NEWT\tC1\tCHAR\t1\t新表\n");
  paste("NEWT\tC2\tNUMBER\t4294967296\n");
  EXPECT_EQ(column(*w->dw_1, "cn"), "C1 C2");
  EXPECT_EQ(column(*w->dw_1, "dl"), "1 4294967296");
  EXPECT_EQ(column(*w->dw_1, "pu"), "新表 <null>");
  EXPECT_EQ(state(), "cb_1 cb_2 - -");
}

TEST_F(DrbaseWindow, FileImportAppendsTheSheetsFirstFiveColumns) {
  harness::dialogs().answerOpen(QString());
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "信息提示|没有指定导入文件!");
  const QString missing = dir.filePath("missing.xls");
  harness::dialogs().answerOpen(missing);
  w->cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes().last(), "提示|文件不能打开：" + missing);
  EXPECT_EQ(state(), "cb_1 - - -");

  const QString sheet = dir.filePath("tables.txt");
  harness::writeFile(sheet, "表名\t字段名\t字段类型\t字段长度\t表用途\textra\n"
                            "NEWT\tC1\tCHAR\t1\t新表\tx\n"
                            "NEWT\tC2\t\t\t\n");
  paste("T_USER\tEMAIL\tCHAR\t8\n");
  harness::dialogs().clear();
  harness::dialogs().answerOpen(sheet);
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "");
  // The heading row comes as a row; an empty cell is the empty text, no length at all.
  EXPECT_EQ(column(*w->dw_1, "tn"), "T_USER 表名 NEWT NEWT");
  EXPECT_EQ(column(*w->dw_1, "dl"), "8 <null> 1 <null>");
  EXPECT_EQ(column(*w->dw_1, "dt"), "CHAR 字段类型 CHAR ");
  EXPECT_EQ(state(), "- cb_2 - -");
}

TEST_F(DrbaseWindow, SaveStoresEveryRowThenEmptiesTheGrid) {
  paste("NEWT\tC1\tCHAR\t1\t新表\n T_USER \t EMAIL \t VARCHAR2 \t80\tx\nt_user\tname\tCHAR\t9\tx\n");
  w->cb_2_clicked();
  EXPECT_EQ(boxes(), "提示|保存成功!");
  EXPECT_EQ(sqlite("select group_concat(table_name || '.' || column_nam, ' ') from bases1 where rowid > 8"),
            "NEWT.C1 T_USER.EMAIL");
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(state(), "cb_1 - - hpb_1");
  EXPECT_EQ(w->hpb_1->value(), w->hpb_1->maximum());
}

// Five rows, the third without a type: nothing is stored, the rows stay, the bad one is
// current, and the save can be tried again.
TEST_F(DrbaseWindow, AnIncompleteRowRefusesTheWholeSave) {
  paste("A\tC1\tCHAR\t1\tp\nA\tC2\tCHAR\t1\tp\nA\tC3\t  \t1\tp\nA\tC4\tCHAR\t1\tp\nA\tC5\tCHAR\t1\tp\n");
  w->cb_2_clicked();
  EXPECT_EQ(boxes(), "信息提示|表名、字段名、字段类型不能为空!");
  EXPECT_EQ(sqlite("select count(*) from bases1"), "8");
  EXPECT_EQ(sqlite("select count(*) from base0"), "6");
  EXPECT_EQ(w->dw_1->RowCount(), 5);
  EXPECT_EQ(w->dw_1->GetRow(), 3);
  EXPECT_EQ(state(), "cb_1 cb_2 - hpb_1");
}

// A name, type or purpose holding U+0000 would be stored cut at that character: nothing is
// stored and the row is made current, whichever of its texts holds it.
TEST_F(DrbaseWindow, ARowWithATextNoDatabaseKeepsRefusesTheWholeSave) {
  for (int column : {1, 2, 3, 5}) {
    harness::dialogs().clear();
    w->dw_1->Reset();
    paste("A\tC1\tCHAR\t1\tp\nB\tC2\tCHAR\t1\tp\nC\tC3\tCHAR\t1\tp\n");
    w->dw_1->SetItem(2, column, QString("x") + QChar(0) + "y");
    w->cb_2_clicked();
    EXPECT_EQ(boxes(), "提示|第2行含有不能保存的字符，未导入任何行") << column;
    EXPECT_EQ(sqlite("select count(*) from bases1"), "8") << column;
    EXPECT_EQ(sqlite("select count(*) from base0"), "6") << column;
    EXPECT_EQ(w->dw_1->RowCount(), 3) << column;
    EXPECT_EQ(w->dw_1->GetRow(), 2) << column;
  }
}

TEST_F(DrbaseWindow, AFailingDatabaseKeepsTheRowsAndSaysWhy) {
  sqlite("create trigger refuse before insert on bases1 when new.column_nam = 'BAD' "
         "begin select raise(abort, 'refused by test'); end;");
  paste("NEWT\tC1\tCHAR\t1\t新表\nNEWT\tBAD\tCHAR\t1\n");
  w->cb_2_clicked();
  ASSERT_EQ(harness::dialogs().boxes().size(), 1u);
  EXPECT_TRUE(boxes().startsWith("保存失败|出错信息:")) << boxes().toStdString();
  EXPECT_TRUE(boxes().contains("refused by test"));
  EXPECT_EQ(sqlite("select count(*) from base0 where table_name = 'NEWT'"), "0");
  EXPECT_EQ(w->dw_1->RowCount(), 2);
  EXPECT_EQ(w->hpb_1->value(), 0);
  EXPECT_EQ(state(), "cb_1 cb_2 - hpb_1");
}

// Each save starts its bar from the beginning.
TEST_F(DrbaseWindow, TheBarStartsAgainAtEachSave) {
  paste("A\tC1\tCHAR\t1\tp\nA\tC2\tCHAR\t1\tp\n");
  w->cb_2_clicked();
  EXPECT_EQ(bar, (QList<int>{500, 1000}));
  bar.clear();
  paste("B\tC1\tCHAR\t1\tp\n");
  w->cb_2_clicked();
  EXPECT_EQ(bar, (QList<int>{0, 1000}));
  EXPECT_EQ(sqlite("select count(*) from bases1"), "11");
}
