// The two column-tool windows: how they open, the whole-sheet import and the paste and
// their refusals, the step buttons, and which grid each toolbar button of "A列复合字段转
// 单一字段" acts on.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "column_fixture.h"
#include "column_tools/w_cfal.h"
#include "column_tools/w_hbbl.h"
#include "harness.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"

using column_tools::w_cfal;
using column_tools::w_hbbl;
using columnfix::fill;
using columnfix::rows;

namespace {

// A list file in the test's home, and the answer of the file dialog that picks it.
QString listFile(const char* name, const QByteArray& bytes) {
  const QString path = harness::home() + QStringLiteral("/sheets/") + QLatin1String(name);
  harness::writeFile(path, bytes);
  return path;
}

// An .xlsx of the given rows, written as a grid saves one.
QString workbook(const char* name, std::initializer_list<columnfix::Row> list) {
  platform::DataWindow dw;
  column_tools::setUpHmal(dw);
  fill(dw, list);
  const QString path = harness::home() + QStringLiteral("/sheets/") + QLatin1String(name);
  harness::writeFile(path, "");
  EXPECT_EQ(dw.SaveAs(path, platform::SaveAsType::Excel, false), 1);
  return path;
}

}  // namespace

using HbblWindow = columnfix::ToolWindow<w_hbbl>;
using CfalWindow = columnfix::ToolWindow<w_cfal>;

TEST_F(HbblWindow, OpensEmptyWithItsSeparatorAsAFixedWindowOfItsOwn) {
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "合并B列（A列相同时）");
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(w->sle_1->text(), "；");
  EXPECT_EQ(w->cb_11->text(), "2、合    并");
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->dw_1->footerText(), "总数0");
  EXPECT_EQ(w->dw_1->dataObject(), "hmal");
  EXPECT_EQ(w->dw_1->headerObject("al_t")->column(), "al");
}

TEST_F(CfalWindow, OpensWithGridTwoChosen) {
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "A列复合字段转单一字段");
  EXPECT_EQ(w->sle_1->text(), ",");
  EXPECT_EQ(w->cb_11->text(), "2、转    换");
  EXPECT_TRUE(w->rb_2->isChecked());
  EXPECT_FALSE(w->rb_1->isChecked());
  EXPECT_EQ(w->chosenGrid(), w->dw_2);
  EXPECT_EQ(w->st_1->text(), "数据窗口一");
  EXPECT_EQ(w->st_2->text(), "数据窗口二");
  EXPECT_EQ(w->dw_2->dataObject(), "hmal");
}

TEST_F(HbblWindow, SheetImportAppendsColumnsAAndBAndLeavesTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("the user's"));
  fill(*w->dw_1, {{"there", "before"}});
  // A heading row comes in as a row; an empty cell within the sheet's columns is the
  // empty text; a third column is left out.
  const QString path = listFile("list.txt", "名称\t值\tC\nx\t1\tz\n\ty\n");
  for (int i = 0; i < 2; ++i) {
    harness::dialogs().answerOpen(path);
    w->cb_1_clicked();
  }
  EXPECT_EQ(rows(*w->dw_1), (QStringList{"there|before", "名称|值", "x|1", "|y", "名称|值", "x|1", "|y"}));
  EXPECT_EQ(harness::dialogs().boxes(), (QStringList{"信息提示|导入完成!", "信息提示|导入完成!"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's");

  // The dialog offers the workbooks.
  EXPECT_EQ(harness::dialogs().shown().front().title, "选择文件");
  EXPECT_EQ(harness::dialogs().shown().front().text, "Excel文件(*.xls;*.xlsx),*.xls;*.xlsx");
}

TEST_F(HbblWindow, SheetImportReadsTheActiveSheetOfAWorkbook) {
  const QString path = workbook("list.xlsx", {{"a", "1"}, {"b", nullptr}, {nullptr, "3"}});
  harness::dialogs().answerOpen(path);
  w->cb_1_clicked();
  EXPECT_EQ(rows(*w->dw_1), (QStringList{"a|1", "b|", "|3"}));
  // A sheet of one column gives rows without B.
  harness::dialogs().answerOpen(listFile("one.txt", "p\nq\n"));
  w->cb_1_clicked();
  EXPECT_EQ(rows(*w->dw_1).mid(3), (QStringList{"p|<null>", "q|<null>"}));
}

TEST_F(HbblWindow, SheetImportThatFailsSaysWhyAndChangesNothing) {
  const QString missing = harness::home() + QStringLiteral("/sheets/missing.xlsx");
  struct Case {
    const char* name;
    QString path;  // empty: the dialog is cancelled
    QString box;
  } cases[] = {
      {"cancelled", QString(), "提示|文件选择失败!"},
      {"unreadable", missing, "提示|文件不能打开：" + missing},
      {"not a workbook", listFile("bad.xlsx", "no zip"),
       "提示|文件不能打开：" + harness::home() + "/sheets/bad.xlsx"},
      {"empty sheet", listFile("empty.txt", ""), "提示|没有可导入的内容"},
      {"A and B empty, C filled", listFile("blank.csv", ",,x\n,,y\n"), "提示|没有可导入的内容"},
      {"too long for A", listFile("long.txt", "ok\t1\n" + QByteArray(1001, 'x') + "\t2\n"),
       "提示|第2行第1列的内容超出列宽，未导入任何行"},
  };
  fill(*w->dw_1, {{"kept", "row"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::dialogs().clear();
    harness::dialogs().answerOpen(c.path);
    w->cb_1_clicked();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{c.box});
    EXPECT_EQ(rows(*w->dw_1), QStringList{"kept|row"});
  }
}

TEST_F(HbblWindow, PasteAppendsAndRefusesAnEmptyClipboard) {
  fill(*w->dw_1, {{"there", "before"}});
  QGuiApplication::clipboard()->setText(QString());
  w->cb_17_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|剪贴板中没有内容或不能粘贴"});
  QGuiApplication::clipboard()->setText(QStringLiteral("a\t1\nb\n"));
  w->cb_17_clicked();
  EXPECT_EQ(rows(*w->dw_1), (QStringList{"there|before", "a|1", "b|<null>"}));
  // A field too long for B refuses the whole paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("c\t") + QString(3001, u'y'));
  w->cb_17_clicked();
  EXPECT_EQ(harness::dialogs().boxes().last(), "提示|第1行第2列的内容超出列宽，未导入任何行");
  EXPECT_EQ(w->dw_1->RowCount(), 3);
}

TEST_F(HbblWindow, MergeButtonMergesWithTheEditsSeparator) {
  fill(*w->dw_1, {{"a", "1"}, {"b", "2"}, {"a", "3"}});
  w->sle_1->setText(QStringLiteral(" / "));
  w->cb_11_clicked();
  EXPECT_EQ(rows(*w->dw_1), (QStringList{"a|1/3", "a|1/3", "b|2"}));
  w->cb_3_clicked();
  EXPECT_EQ(rows(*w->dw_1), (QStringList{"a|1/3", "b|2"}));
  w->cb_4_clicked();
  EXPECT_EQ(w->dw_1->RowCount(), 3);
  w->cb_8_clicked();
  EXPECT_EQ(w->dw_1->RowCount(), 0);
}

TEST_F(CfalWindow, SplitButtonFillsGridTwo) {
  fill(*w->dw_1, {{"甲；乙", "x"}});
  w->cb_11_clicked();  // the initial separator is the comma
  EXPECT_EQ(rows(*w->dw_2), QStringList{"甲；乙|x"});
  w->sle_1->setText(QStringLiteral("；"));
  w->cb_11_clicked();
  EXPECT_EQ(rows(*w->dw_2), (QStringList{"甲|x", "乙|x"}));
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

// The imports and "清空" act on grid one always; the filter buttons, save and copy on the
// grid the radio buttons choose at the moment of the click.
TEST_F(CfalWindow, ToolbarActsOnTheChosenGrid) {
  struct Case {
    const char* name;
    bool gridOne;                  // "数据窗口一" selected
    void (w_cfal::*click)();
    const char* one;               // grid one's shown rows afterwards, joined by ";"
    const char* two;
    const char* clipboard;         // after the click; "-" as it was
  } cases[] = {
      {"dup filter, grid two", false, &w_cfal::cb_3_clicked, "x|1;y|2;x|3", "p|1;q|2", "-"},
      {"dup filter, grid one", true, &w_cfal::cb_3_clicked, "x|1;y|2", "p|1;q|2;p|3", "-"},
      {"copy, grid two", false, &w_cfal::cb_6_clicked, "x|1;y|2;x|3", "p|1;q|2;p|3", "p\t1\nq\t2\np\t3\n"},
      {"copy, grid one", true, &w_cfal::cb_6_clicked, "x|1;y|2;x|3", "p|1;q|2;p|3", "x\t1\ny\t2\nx\t3\n"},
      {"clear, grid two chosen", false, &w_cfal::cb_8_clicked, "", "p|1;q|2;p|3", "-"},
      {"clear, grid one chosen", true, &w_cfal::cb_8_clicked, "", "p|1;q|2;p|3", "-"},
      {"paste, grid two chosen", false, &w_cfal::cb_17_clicked, "x|1;y|2;x|3;-|-", "p|1;q|2;p|3", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->dw_1->Reset();
    w->dw_2->Reset();
    fill(*w->dw_1, {{"x", "1"}, {"y", "2"}, {"x", "3"}});
    fill(*w->dw_2, {{"p", "1"}, {"q", "2"}, {"p", "3"}});
    (c.gridOne ? w->rb_1 : w->rb_2)->setChecked(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("-\t-"));
    (w->*c.click)();
    EXPECT_EQ(rows(*w->dw_1).join(u';'), QString::fromUtf8(c.one));
    EXPECT_EQ(rows(*w->dw_2).join(u';'), QString::fromUtf8(c.two));
    const QString clip = QGuiApplication::clipboard()->text();
    EXPECT_EQ(clip == "-\t-" ? QStringLiteral("-") : clip, QString::fromUtf8(c.clipboard));
  }
}

TEST_F(CfalWindow, UnfilterAndSaveAsFollowTheChoice) {
  fill(*w->dw_1, {{"x", "1"}, {"x", "2"}});
  fill(*w->dw_2, {{"p", "1"}, {"p", "2"}});
  w->rb_1->setChecked(true);
  w->cb_3_clicked();
  w->rb_2->setChecked(true);
  w->cb_3_clicked();
  w->cb_4_clicked();  // grid two only
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  EXPECT_EQ(w->dw_2->RowCount(), 2);

  // Save as writes the chosen grid's shown rows, with the header line.
  const QString path = harness::home() + QStringLiteral("/saved.txt");
  w->rb_1->setChecked(true);
  harness::dialogs().answerSave(path, QStringLiteral("文本文件 (*.txt)"));
  w->cb_2_clicked();
  EXPECT_EQ(QString::fromUtf8(harness::readFile(path)), "A列\tB列\nx\t1\n");
  EXPECT_EQ(harness::dialogs().shown().back().title, "另存为");
}

// The whole-sheet import goes into grid one whatever grid is chosen.
TEST_F(CfalWindow, SheetImportGoesIntoGridOne) {
  harness::dialogs().answerOpen(listFile("two.txt", "a,b\t1\n"));
  w->cb_1_clicked();
  EXPECT_EQ(rows(*w->dw_1), QStringList{"a,b|1"});
  EXPECT_EQ(w->dw_2->RowCount(), 0);
}
