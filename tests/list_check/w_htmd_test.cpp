// The single-list check window: opening, the list choice, the imports and their refusals,
// the name cut, the result filter and the list buttons, and saving into htt1.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "check_window_fixture.h"
#include "htt1_fixture.h"
#include "list_check/w_htmd.h"
#include "platform/globals.h"

using list_check::w_htmd;
using platform::RowFilter;

namespace {

class Htmd : public list_check_test::CheckWindow<w_htmd> {
 protected:
  void add(platform::DataWindow* dw, const QString& md, const QString& jg = QStringLiteral("不同")) {
    const qsizetype r = dw->InsertRow(0);
    dw->SetItem(r, "md", md);
    dw->SetItem(r, "xh", qint64(r));
    dw->SetItem(r, "jg", jg);
  }
  // Setting the index is followed by a direct call of the script, so these tests do not rest on
  // the combo box's signal. Item 0 shows all rows, 1 those marked "相同", 2 those marked "不同".
  void pick(int item) {
    w->ddlb_1->setCurrentIndex(item);
    w->ddlb_1_modified();
  }
  // setValue leaves a number in the box, so an empty box is made by clearing the line edit inside
  // it.
  static void clearSpin(QSpinBox* s) { s->findChild<QLineEdit*>()->clear(); }
};

}  // namespace

TEST_F(Htmd, OpensEmptyWithItsStartingValues) {
  EXPECT_EQ(w->windowTitle(), "单列表与单列表之间核对");
  EXPECT_EQ(w->em_1->cleanText(), "1");
  EXPECT_EQ(w->em_2->cleanText(), "2");
  EXPECT_EQ(w->em_3->cleanText(), "1");
  EXPECT_EQ(w->em_4->text(), "");
  EXPECT_TRUE(w->rb_1->isChecked());
  EXPECT_EQ(w->ddlb_1->currentText(), "全部");
  EXPECT_FALSE(w->lb_1->isVisibleTo(w));
  EXPECT_TRUE(w->cb_6->isEnabled());
  EXPECT_TRUE(w->cb_4->font().bold());
  EXPECT_EQ(w->dw_3->footerText(), "总数:0");
  EXPECT_EQ(w->dw_4->footerText(), "0");
}

TEST_F(Htmd, WithoutDatabaseSaveIsDisabled) {
  // A deferred delete waits for the event loop; sending those events by hand lets the closed
  // window go before the second one opens and replaces it in w.
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The flag is global and would carry over into later tests, so it is set back as soon as the
  // window is open. The button is looked at after that, so its state must have been settled at
  // opening.
  platform::globals().g_dlms = true;
  w = platform::open<w_htmd>();
  platform::globals().g_dlms = false;
  EXPECT_FALSE(w->cb_6->isEnabled());
}

TEST_F(Htmd, ChoosingAListSetsTheTagNumber) {
  // 7 is the number of neither list, so the 2 found afterwards must come from the click. In Qt
  // setChecked does not emit clicked, hence click() here.
  w->em_1->setValue(7);
  w->rb_2->click();
  EXPECT_EQ(w->em_1->value(), 2);
  EXPECT_FALSE(w->rb_1->isChecked());
  w->rb_1->click();
  EXPECT_EQ(w->em_1->value(), 1);
  EXPECT_FALSE(w->rb_2->isChecked());
}

TEST_F(Htmd, TextImportAppendsTrimsAndRenumbersTheShownRows) {
  w->rb_2->setChecked(true);
  add(w->dw_2, QStringLiteral("old"), QStringLiteral("相同"));
  // Hidden by the filter below, this row is left out of the renumbering and the reset of marks: it
  // keeps 2 and "相同" although the first new row is numbered 2 as well.
  add(w->dw_2, QStringLiteral("hidden"), QStringLiteral("相同"));
  w->dw_2->SetFilter(RowFilter::notEquals("md", QStringLiteral("hidden")));
  w->dw_2->Filter();
  pickFile("names.Txt", " 甲 \n乙\t\t\n");
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "信息提示|导入完成!");
  EXPECT_EQ(rows(*w->dw_2), QStringList({"old|1|不同", "甲|2|不同", "乙|3|不同"}).join(u'\n'));
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  w->dw_2->SetFilter(RowFilter());
  w->dw_2->Filter();
  EXPECT_TRUE(rowList(*w->dw_2).contains("hidden|2|相同"));
}

TEST_F(Htmd, WorkbookImportReadsTheColumnFromTheStartRow) {
  // A CSV file is read like a workbook: column 2 from row 2 on.
  pickFile("names.csv", "名,号\nx, 甲 \ny,乙\n");
  w->em_3->setValue(2);
  w->cb_1_clicked();
  EXPECT_EQ(boxes(), "信息提示|导入完成!");
  EXPECT_EQ(rows(*w->dw_1), QStringList({"甲|1|不同", "乙|2|不同"}).join(u'\n'));
}

TEST_F(Htmd, ImportRefusalsChangeNothing) {
  add(w->dw_1, QStringLiteral("keep"), QStringLiteral("相同"));
  const QString before = rows(*w->dw_1);
  const QString missing = harness::home() + QStringLiteral("/lists/none.xlsx");
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString expected;
  } cases[] = {
      {"cancelled", [] { harness::dialogs().answerOpen(QString()); }, "提示|文件选择失败!"},
      {"column box empty, checked before the file is read",
       [&] {
         clearSpin(w->em_3);
         // The file does not exist, so a check of the boxes made after reading it would show
         // "文件不能打开" instead of the expected message.
         harness::dialogs().answerOpen(missing);
       },
       "提示|请输入正确的起始行和列"},
      {"start row box empty",
       [&] {
         clearSpin(w->em_2);
         harness::dialogs().answerOpen(missing);
       },
       "提示|请输入正确的起始行和列"},
      {"unreadable workbook", [&] { harness::dialogs().answerOpen(missing); }, "提示|文件不能打开：" + missing},
      {"start row past the end",
       [&] {
         w->em_2->setValue(26);
         pickFile("short.csv", "a\nb\n");
       },
       "提示|起始行超出内容的行数"},
      {"a column empty from the start row on, the sheet's other columns filled",
       [&] {
         w->em_3->setValue(2);
         pickFile("gaps.csv", "名,号\n甲,\n乙,\n");
       },
       "提示|没有可导入的内容"},
      {"a text list whose numbers are not numbers",
       [&] { pickFile("bad.txt", "a\t1\nb\tzwei\n"); }, "提示|第2行第2列不是数字，未导入任何行"},
  };
  // The cases share one window and one list, so the boxes and the dialog record are put back
  // before each. "before" holds throughout, because no case may add a row or change a mark. The
  // last file has a good first line, which must not go in either.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w->em_2->setValue(2);
    w->em_3->setValue(1);
    harness::dialogs().clear();
    c.arrange();
    w->cb_1_clicked();
    EXPECT_EQ(boxes(), c.expected);
    EXPECT_EQ(rows(*w->dw_1), before);
  }
}

TEST_F(Htmd, PasteImportKeepsBlanksAndRenumbers) {
  add(w->dw_1, QStringLiteral("old"), QStringLiteral("相同"));
  QGuiApplication::clipboard()->setText(QStringLiteral(" a \nb\n"));
  w->cb_10_clicked();
  EXPECT_EQ(boxes(), "信息提示|导入完成!");
  EXPECT_EQ(rows(*w->dw_1), QStringList({"old|1|不同", " a |2|不同", "b|3|不同"}).join(u'\n'));
  harness::dialogs().clear();
  QGuiApplication::clipboard()->setText(QString());
  w->cb_10_clicked();
  EXPECT_EQ(boxes(), "提示|剪贴板中没有内容或不能粘贴");
}

TEST_F(Htmd, FolderImportAddsFullPathsAfterTheRowsThere) {
  add(w->dw_1, QStringLiteral("old"), QStringLiteral("相同"));
  const QString root = harness::home() + QStringLiteral("/scan");
  harness::writeFile(root + "/b.txt");
  harness::writeFile(root + "/sub/a.txt");
  // By character code "." comes before "[" and "[" before "b", so the order is .hidden, [sub],
  // b.txt, and the file inside sub precedes b.txt.
  harness::writeFile(root + "/.hidden");
  harness::dialogs().answerFolder(root);
  w->cb_3_clicked();
  EXPECT_EQ(boxes(), "提示|完成");
  EXPECT_EQ(harness::frame().microHelp, "导入完成");
  EXPECT_EQ(w->ls_path1, root);
  // The list box's order: the folder stands as "[sub]" among the file names.
  EXPECT_EQ(rows(*w->dw_1), QStringList({"old|1|相同", root + "/.hidden|2|不同", root + "/sub/a.txt|3|不同",
                                         root + "/b.txt|4|不同"}).join(u'\n'));
  harness::dialogs().clear();
  harness::dialogs().answerFolder(QString());
  w->cb_3_clicked();
  EXPECT_EQ(boxes(), "提示|文件夹选择被取消");
}

TEST_F(Htmd, NameCutCutsTheShownRowsOfTheChosenList) {
  add(w->dw_2, QStringLiteral("  张三 "));
  add(w->dw_2, QStringLiteral("AB张三"), QStringLiteral("相同"));
  w->dw_2->SetFilter(RowFilter::equals("jg", QStringLiteral("不同")));
  w->dw_2->Filter();
  w->rb_2->click();
  // Trimmed, the first name is 张三, and from character 2 on that leaves 三; without the trim one of
  // its leading blanks would remain. The hidden "AB张三" must come back whole.
  w->em_4->setText("2");
  w->cb_11_clicked();
  EXPECT_EQ(boxes(), "信息提示|截取完成!");
  EXPECT_EQ(rows(*w->dw_2), QStringList({"三|1|不同"}).join(u'\n'));  // list 2 is trimmed before the cut
  w->dw_2->SetFilter(RowFilter());
  w->dw_2->Filter();
  EXPECT_EQ(rowList(*w->dw_2).last(), "AB张三|2|相同");
  harness::dialogs().clear();
  w->rb_1->click();
  w->cb_11_clicked();
  EXPECT_EQ(boxes(), "信息提示|数据窗口1无数据，不能进行截取操作!");
}

TEST_F(Htmd, CheckFilterSaveAsAndClear) {
  add(w->dw_1, QStringLiteral("b"));
  add(w->dw_1, QStringLiteral("a"));
  add(w->dw_1, QStringLiteral("a"));
  add(w->dw_2, QStringLiteral("a"));
  // Sorted, list 1 reads a 2, a 3, b 1. Number 3 repeats its neighbour and moves to dw_3, number 2
  // pairs with the "a" of list 2, and b stays unpaired.
  w->cb_4_clicked();
  EXPECT_EQ(boxes(), "提示|核对结束");
  EXPECT_TRUE(w->cb_4->isEnabled());
  EXPECT_EQ(rows(*w->dw_1), QStringList({"a|2|相同", "b|1|不同"}).join(u'\n'));
  EXPECT_EQ(rows(*w->dw_3), QStringList({"a|3"}).join(u'\n'));
  EXPECT_EQ(w->dw_3->footerText(), "总数:1");

  pick(1);  // "相同"
  EXPECT_EQ(rows(*w->dw_1), QStringList({"a|2|相同"}).join(u'\n'));
  EXPECT_EQ(rows(*w->dw_2), QStringList({"a|1|相同"}).join(u'\n'));
  pick(2);  // "不同"
  EXPECT_EQ(rows(*w->dw_1), QStringList({"b|1|不同"}).join(u'\n'));
  EXPECT_EQ(w->dw_2->RowCount(), 0);

  // The chosen list is saved with the rows it shows.
  const QString file = harness::home() + QStringLiteral("/out.txt");
  harness::dialogs().answerSave(file);
  w->cb_5_clicked();
  EXPECT_EQ(harness::readFile(file), "名单1\t序号\t结果\nb\t1\t不同\n");
  harness::dialogs().answerSave(QString());
  w->cb_7_clicked();
  harness::dialogs().answerSave(QString());
  w->cb_8_clicked();
  // One box from the check and three save dialogs make four, so neither the finished save nor the
  // two cancelled ones added a message.
  EXPECT_EQ(harness::dialogs().shown().size(), 4u);

  pick(0);
  w->rb_2->click();
  w->cb_2_clicked();  // empties list 2, hidden rows too, and nothing else
  EXPECT_EQ(w->dw_2->RowCount() + w->dw_2->FilteredCount(), 0);
  EXPECT_EQ(w->dw_1->RowCount(), 2);
  EXPECT_EQ(w->dw_3->RowCount(), 1);
}

// --- saving into htt1 ---

namespace {

class HtmdSave : public list_check_test::Htt1Db {
 protected:
  void SetUp() override {
    Htt1Db::SetUp();
    // The base set-up comes first, since SQLite takes a trigger only on a table that exists.
    // raise(abort) undoes just the failing statement; rows stored by earlier statements of a
    // transaction go away only when it is rolled back.
    sqlite("create trigger refuse before insert on htt1 when new.md = '坏' "
           "begin select raise(abort, 'refused row'); end;");
    connect();
    w = platform::open<w_htmd>();
    // The fixed afternoon time shows that "rq" takes the date alone: the rows are stored with
    // 00:00:00.
    harness::clock().setNow(QDateTime(QDate(2024, 2, 29), QTime(15, 30)));
  }
  void TearDown() override {
    // The window must be gone before the base class tears down. w is a QPointer and turns null by
    // itself when the window is deleted, hence the test.
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Htt1Db::TearDown();
  }
  void add(const QString& md, const QString& jg) {
    const qsizetype r = w->dw_1->InsertRow(0);
    w->dw_1->SetItem(r, "md", md);
    w->dw_1->SetItem(r, "xh", qint64(r));
    w->dw_1->SetItem(r, "jg", jg);
  }
  QPointer<w_htmd> w;
};

}  // namespace

TEST_F(HtmdSave, StoresTheShownRowsAndRemovesOnlyThem) {
  add(QStringLiteral(" 甲 "), QStringLiteral("相同"));
  add(QStringLiteral("乙"), QStringLiteral("不同"));
  add(QStringLiteral("o'b"), QStringLiteral("相同"));
  // Item 1 hides 乙, so numbers 1 and 3 are stored and 乙 stays in the list. The blanks around 甲 are
  // trimmed on the way, the quote in "o'b" arrives unchanged, and the 7 set in em_1 lands in "bs".
  w->ddlb_1->setCurrentIndex(1);
  w->ddlb_1_modified();
  w->em_1->setValue(7);
  w->cb_6_clicked();
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  EXPECT_EQ(sqlite("select xh, bs, rq, md, jg from htt1 order by bh"),
            "1|7|2024-02-29 00:00:00|甲|相同\n3|7|2024-02-29 00:00:00|o'b|相同");
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  w->ddlb_1->setCurrentIndex(0);
  w->ddlb_1_modified();
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  EXPECT_EQ(w->dw_1->GetItemString(1, "md"), "乙");
}

TEST_F(HtmdSave, AFailedSaveStoresNothingAndKeepsTheList) {
  // This row would be accepted by itself; the second one sets off the trigger. A count of 0
  // therefore shows that the two are stored together or not at all.
  add(QStringLiteral("a"), QStringLiteral("不同"));
  add(QStringLiteral("坏"), QStringLiteral("不同"));
  w->cb_6_clicked();
  const QStringList shown = harness::dialogs().boxes();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("插入htt1表失败|出错信息:")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("refused row"));
  EXPECT_EQ(count(), "0");
  EXPECT_EQ(w->dw_1->RowCount(), 2);
}
