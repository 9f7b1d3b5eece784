// The two-column check window: its starting values, the two-column imports, the folder
// import with file sizes, and the check through its button.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "check_window_fixture.h"
#include "list_check/w_htmd1.h"
#include "platform/buttons.h"
#include "wiring.h"

using list_check::w_htmd1;
using platform::RowFilter;

namespace {

class Htmd1 : public list_check_test::CheckWindow<w_htmd1> {
 protected:
  // The row number InsertRow returns doubles as "xh", so rows added one after another to an empty
  // list are numbered 1, 2, 3 and the expected texts can name them. The default mark is the one an
  // unpaired row carries.
  void add(platform::DataWindow* dw, const QString& md, const QString& zs,
           const QString& jg = QStringLiteral("全不同")) {
    const qsizetype r = dw->InsertRow(0);
    dw->SetItem(r, "md", md);
    dw->SetItem(r, "zs", zs);
    dw->SetItem(r, "xh", qint64(r));
    dw->SetItem(r, "jg", jg);
  }
};

}  // namespace

TEST_F(Htmd1, OpensEmptyWithItsStartingValues) {
  EXPECT_EQ(w->windowTitle(), "二列表与二列表之间核对");
  EXPECT_EQ(w->em_2->cleanText(), "2");
  EXPECT_EQ(w->em_3->cleanText(), "1");
  EXPECT_EQ(w->em_3->maximum(), 25);
  EXPECT_EQ(w->em_4->text(), "");
  EXPECT_TRUE(w->rb_1->isChecked());
  EXPECT_EQ(w->ddlb_1->count(), 4);
  EXPECT_EQ(w->ddlb_1->currentText(), "全部");
  EXPECT_FALSE(w->lb_1->isVisibleTo(w));
  EXPECT_EQ(w->cb_6->tag(), "可导入文件名（含路径）及文件大小（字节）信息");
  EXPECT_EQ(w->dw_1->columnDef(2).header, "住所1");
  EXPECT_EQ(w->dw_4->footerText(), "总数:0");
}

TEST_F(Htmd1, WorkbookImportReadsTwoNeighbouringColumns) {
  w->rb_2->setChecked(true);
  // The old row starts as "全相同" because the import is expected to put the marks of shown rows back
  // to "全不同"; a row already at the default would not prove it.
  add(w->dw_2, QStringLiteral("old"), QStringLiteral("1"), QStringLiteral("全相同"));
  pickFile("pairs.csv", "x,名,址\nx, 甲 , 北京 \nx,乙\n");
  // Column 2 is the first of the pair, so 名 and 址 are read and the "x" column is left out. em_2
  // still holds its opening 2, which skips the heading line. Blanks around both values go, and the
  // last line, with no third field, gets a null "zs".
  w->em_3->setValue(2);
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "信息提示|导入完成!");
  EXPECT_EQ(rows(*w->dw_2), QStringList({"old|1|1|全不同", "甲|北京|2|全不同", "乙|<null>|3|全不同"}).join(u'\n'));
  EXPECT_EQ(w->dw_1->RowCount(), 0);
}

TEST_F(Htmd1, TwoWorkbookColumnsEmptyFromTheStartRowOnBringNothing) {
  add(w->dw_1, QStringLiteral("kept"), QStringLiteral("1"));
  // Columns B and C hold only their headings; column A and D go on.
  pickFile("gaps.csv", "x,名,址,y\n1,,,2\n3,,,4\n");
  w->em_3->setValue(2);
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "提示|没有可导入的内容");
  EXPECT_EQ(rows(*w->dw_1), "kept|1|1|全不同");
}

TEST_F(Htmd1, TextImportFillsBothKeysWhateverTheStartRow) {
  pickFile("pairs.TXT", " a \t b \nc\n");
  // Row 9 lies past the two lines of the file, so the import would bring nothing if it heeded this
  // box.
  w->em_2->setValue(9);
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "信息提示|导入完成!");
  EXPECT_EQ(rows(*w->dw_1), QStringList({"a|b|1|全不同", "c|<null>|2|全不同"}).join(u'\n'));
}

TEST_F(Htmd1, PasteFillsBothKeys) {
  QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\n"));
  w->cb_10_clicked();
  EXPECT_EQ(rows(*w->dw_1), QStringList({"a|b|1|全不同"}).join(u'\n'));
}

TEST_F(Htmd1, FolderImportGivesEachFileItsSize) {
  const QString root = harness::home() + QStringLiteral("/sized");
  harness::writeFile(root + "/a.bin", QByteArray(1234, 'x'));
  harness::writeFile(root + "/empty", QByteArray());
  // Unlike the workbook import, this one leaves the marks of earlier rows alone, so "old" must
  // still read "全相同" afterwards; the new files are numbered on from it.
  add(w->dw_1, QStringLiteral("old"), QStringLiteral("1"), QStringLiteral("全相同"));
  harness::dialogs().answerFolder(root);
  w->cb_6_clicked();
  EXPECT_EQ(boxes(), "提示|完成");
  EXPECT_EQ(rows(*w->dw_1), QStringList({"old|1|1|全相同", root + "/a.bin|1234|2|全不同",
                                         root + "/empty|0|3|全不同"}).join(u'\n'));
}

TEST_F(Htmd1, CheckPairsBothKeysThenTheName) {
  add(w->dw_1, QStringLiteral("x"), QStringLiteral("a"));
  add(w->dw_1, QStringLiteral("x"), QStringLiteral("c"));
  add(w->dw_1, QStringLiteral("y"), QStringLiteral("1"));
  add(w->dw_2, QStringLiteral("x"), QStringLiteral("b"));
  add(w->dw_2, QStringLiteral("y"), QStringLiteral("1"));
  add(w->dw_2, QStringLiteral("y"), QStringLiteral("1"));
  // The second "y|1" of list 2 is set aside in dw_4 with its number 3, then "y|1" pairs on both
  // keys. By name alone "x|a" then takes "x|b", which leaves nothing for "x|c".
  w->cb_4_clicked();
  EXPECT_EQ(boxes(), "提示|核对结束");
  EXPECT_EQ(rows(*w->dw_1), QStringList({"x|a|1|前列同", "x|c|2|全不同", "y|1|3|全相同"}).join(u'\n'));
  EXPECT_EQ(rows(*w->dw_2), QStringList({"x|b|1|前列同", "y|1|2|全相同"}).join(u'\n'));
  EXPECT_EQ(rows(*w->dw_4), QStringList({"y|1|3"}).join(u'\n'));
  w->ddlb_1->setCurrentIndex(2);  // "前列同"
  w->ddlb_1_modified();
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  EXPECT_EQ(w->dw_2->RowCount(), 1);
}

TEST_F(Htmd1, TheBackgroundClearsTheFolderButtonsHint) {
  harness::mouseEnter(w->cb_6);
  EXPECT_EQ(harness::frame().microHelp, "可导入文件名（含路径）及文件大小（字节）信息");
  w->resize(1200, 700);
  // The move goes to the window itself, not to a control, and must empty the hint that entering
  // cb_6 left behind.
  harness::mouseEvent(w, QEvent::MouseMove, QPoint(w->width() - 5, w->height() - 5));
  EXPECT_EQ(harness::frame().microHelp, "");
}
