// The timed batch list's imports, marks, filter, search and output, through the window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "harness.h"
#include "standins.h"
#include "platform/xlsx_writer.h"
#include "ysbf_fixture.h"

namespace {

using harness::writeFile;

class YsbfList : public YsbfWindow {
 protected:
  void SetUp() override {
    // The base sets up first, since opening the window and the helpers below use what it prepares.
    YsbfWindow::SetUp();
    open();
  }
  QString file(const char* name, const QByteArray& text) {
    const QString path = tmp.filePath(QLatin1String(name));
    writeFile(path, text);
    return path;
  }
  // Builds a workbook with the given texts in column A. An empty text leaves its cell unwritten,
  // while column B is filled in every row, so the row still exists and the import meets a real
  // gap. Column B must not turn up in the list.
  QString workbook(const char* name, const QStringList& columnA) {
    const QString path = tmp.filePath(QLatin1String(name));
    platform::XlsxWriter x(path, false);
    x.addSheet();
    for (int r = 0; r < columnA.size(); ++r) {
      if (!columnA[r].isEmpty()) x.writeString(r, 0, columnA[r]);
      x.writeString(r, 1, QStringLiteral("ignored"));
    }
    EXPECT_TRUE(x.ok() && x.close());
    return path;
  }
  void importFile(const QString& path) {
    // The answer has to be laid ready before the click, because the handler opens the dialog at
    // once. An empty path stands for a cancelled dialog.
    harness::dialogs().answerOpen(path);
    w->cb_16_clicked();
  }
  QStringList boxes() const { return harness::dialogs().boxes(); }
};

// --- imports ---

TEST_F(YsbfList, TextListAlwaysAddsAndWorkbookReplacesUnlessAdding) {
  setRows({"/old"});
  // The ending is recognised in mixed case, the line ends are cut off and the blanks inside a path
  // stay.
  importFile(file("list.Txt", "/a/1.txt\r\n/a/2 with blank.txt\r\n"));
  EXPECT_EQ(rows(), (QStringList{"/old", "/a/1.txt", "/a/2 with blank.txt"}));
  EXPECT_EQ(boxes().last(), QStringLiteral("提示|导入成功"));

  importFile(workbook("paths.xlsx", {"路径", "/b/1.txt", "", "/b/3.txt"}));
  // The heading is a row like any other; an empty cell inside the column is an empty row.
  EXPECT_EQ(rows(), (QStringList{"路径", "/b/1.txt", "", "/b/3.txt"}));

  w->cbx_1->setChecked(true);
  importFile(workbook("more.xlsx", {"/c.txt"}));
  // With the box ticked the workbook adds its row: 4 + 1 = 5.
  EXPECT_EQ(rows().size(), 5);
}

TEST_F(YsbfList, ImportsThatBringNothingOrFailSaySoAndKeepTheList) {
  setRows({"/kept"});
  const QString broken = file("broken.xlsx", "this is no workbook");
  // Each import is expected to end in exactly one box and to leave the old row alone. A replacing
  // import must therefore know that it has something to bring before it clears the list. The last
  // case shows that one text that is too long holds back the whole file.
  const struct {
    QString path;  // empty: the dialog is cancelled
    QString box;
  } cases[] = {
      {QString(), "信息提示|没有指定导入文件!"},
      {broken, "提示|文件不能打开：" + broken},
      {tmp.filePath("missing.txt"), "提示|文件不能打开：" + tmp.filePath("missing.txt")},
      {file("empty.txt", ""), "提示|没有可导入的内容"},
      // Paths in column B only: column A would give nothing but blank rows.
      {file("blank.csv", ",/b/1.txt\n,/b/2.txt\n"), "提示|没有可导入的内容"},
      {file("long.txt", QByteArray(501, 'x') + "\n"), "提示|第1行第1列的内容超出列宽，未导入任何行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box.toStdString());
    // Boxes pile up over the loop, so they are cleared to see only those of this case.
    harness::dialogs().clear();
    importFile(c.path);
    EXPECT_EQ(boxes(), QStringList{c.box});
    EXPECT_EQ(rows(), QStringList{"/kept"});
  }
}

TEST_F(YsbfList, WithSizesAnImportReportsTheTotalFirst) {
  // 1024 * 1024 bytes are exactly 1MB, which as whole gigabytes shows as 0.
  const QString f = file("data.bin", QByteArray(1024 * 1024, 'x'));
  w->cbx_11->setChecked(true);
  importFile(file("one.txt", f.toUtf8()));
  EXPECT_EQ(boxes(), (QStringList{"提示|1个文件，总大小：0GB(1MB)", "提示|导入成功"}));
}

TEST_F(YsbfList, Paste) {
  setRows({"/kept"});
  QGuiApplication::clipboard()->clear();
  w->cb_17_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|剪贴板中没有内容或不能粘贴"});
  EXPECT_EQ(rows(), QStringList{"/kept"});

  QGuiApplication::clipboard()->setText(QStringLiteral("/p/1\n/p/2\n"));
  w->cb_17_clicked();
  // Pasting replaces the list as a workbook does, so "/kept" is gone.
  EXPECT_EQ(rows(), (QStringList{"/p/1", "/p/2"}));
  EXPECT_EQ(boxes().last(), QStringLiteral("提示|导入成功"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/p/1\n/p/2\n"));  // left alone

  w->cbx_1->setChecked(true);
  w->cb_17_clicked();
  // The same two lines are pasted again, now added: 2 + 2 = 4.
  EXPECT_EQ(rows().size(), 4);
}

// --- marks, removal, clearing ---

TEST_F(YsbfList, PlainClicksMarkNothingCtrlAndShiftDo) {
  setRows({"/1", "/2", "/3", "/4", "/5"});
  emit w->dw_1->clicked(2, QStringLiteral("filey"), Qt::NoModifier);
  EXPECT_FALSE(w->dw_1->IsSelected(2));
  // The Ctrl click marks row 2 and becomes the start of the range; the Shift click on row 4 then
  // marks 2 to 4.
  emit w->dw_1->clicked(2, QStringLiteral("filey"), Qt::ControlModifier);
  emit w->dw_1->clicked(4, QStringLiteral("filey"), Qt::ShiftModifier);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(w->dw_1->IsSelected(r), r >= 2 && r <= 4) << r;

  w->cb_2_clicked();  // invert
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(w->dw_1->IsSelected(r), r == 1 || r == 5) << r;
  EXPECT_FALSE(w->cb_2->font().italic());

  // Removes the marked rows, which after the inversion are 1 and 5.
  w->cb_14_clicked();
  EXPECT_EQ(rows(), (QStringList{"/2", "/3", "/4"}));
  EXPECT_EQ(harness::frame().microHelp, QStringLiteral("删除结束"));

  // The header sorts descending first, then ascending.
  emit w->dw_1->clicked(0, QStringLiteral("filey_t"), Qt::NoModifier);
  // Row 0 with the heading's name stands for a click on the header, which sorts and marks nothing.
  EXPECT_EQ(rows(), (QStringList{"/4", "/3", "/2"}));
  emit w->dw_1->clicked(0, QStringLiteral("filey_t"), Qt::NoModifier);
  EXPECT_EQ(rows(), (QStringList{"/2", "/3", "/4"}));

  w->sle_1->setText(QStringLiteral("x"));
  // Clearing empties the filter text along with the rows.
  w->cb_8_clicked();
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->sle_1->text(), QString());
}

TEST_F(YsbfList, EmptyListMessages) {
  // This one speaks through the frame's help line, so the boxes below come from the other three
  // calls, in their order.
  w->cb_2_clicked();
  EXPECT_EQ(harness::frame().microHelp, QStringLiteral("数据窗口中无数据"));
  w->cb_14_clicked();
  w->rb_4_clicked();
  w->cb_11_clicked();
  EXPECT_EQ(boxes(), (QStringList{"提示|还没有导入", "提示|还没有源文件", "提示|数据窗口中无数据可存。"}));
}

// --- filter ---

TEST_F(YsbfList, FilterTakesTheTextAsItStands) {
  setRows({"/a/it's.txt", "/a/other.txt", "/b/IT'S.doc"});
  // The blanks around the text are cut off, the quote is matched as an ordinary character, and
  // case counts: "IT'S.doc" is left out.
  w->sle_1->setText(QStringLiteral("  it's "));
  w->rb_4->setChecked(true);
  // Called by hand, because setChecked does not send the clicked signal.
  w->rb_4_clicked();
  EXPECT_EQ(rows(), QStringList{"/a/it's.txt"});

  // Blanks only: a hint, and the filter stays as it was.
  w->sle_1->setText(QStringLiteral("   "));
  w->rb_4_clicked();
  EXPECT_EQ(harness::frame().microHelp, QStringLiteral("提示在过滤的文件名为空的情况下，不能过滤丢"));
  EXPECT_EQ(rows(), QStringList{"/a/it's.txt"});

  w->rb_3->setChecked(true);
  w->rb_3_clicked();
  EXPECT_EQ(rows().size(), 3);
}

// --- output ---

TEST_F(YsbfList, ListFileWhenPlanOneIsTicked) {
  setRows({"/a/名字.txt", "/b/2.txt", "/c/hidden"});
  w->sle_1->setText(QStringLiteral("txt"));
  w->rb_4->setChecked(true);
  w->rb_4_clicked();  // only the shown rows are written
  // With plan 1 ticked the output goes to the archiver's list file under the program folder, with
  // no save dialog.
  w->rw_1->setChecked(true);
  w->cb_11_clicked();
  const QString lst = program + QStringLiteral("/listfile.lst");
  EXPECT_EQ(harness::readFile(lst), QStringLiteral("/a/名字.txt\n/b/2.txt\n").toUtf8());
  EXPECT_EQ(boxes(), QStringList{"成功|文件名及路径为:" + lst});
}

TEST_F(YsbfList, ListFileThatCannotBeWrittenIsReported) {
  setRows({"/a"});
  // A folder that does not exist makes the write fail without any change to permissions, so it
  // works for root too.
  platform::globals().ls_path = program + QStringLiteral("/missing-folder");
  w->rw_1->setChecked(true);
  w->cb_11_clicked();
  EXPECT_EQ(boxes(), (QStringList{"|sa", "提示|另存为listfile.lst失败！"}));
}

// A share that removes the old list and then fails the rename keeps the new one beside it:
// the box names that file.
TEST_F(YsbfList, ListFileThatWasKeptSaysWhere) {
  setRows({"/a/名字.txt"});
  writeFile(program + QStringLiteral("/listfile.lst"), "/old\n");
  w->rw_1->setChecked(true);
  {
    // The share's behaviour lasts only for this block, so the result is read back on ordinary
    // files.
    const harness::OnShare share(harness::Share::CachedLook);
    w->cb_11_clicked();
  }
  const QString kept = program + QStringLiteral("/listfile (新内容).lst");
  EXPECT_EQ(boxes(), (QStringList{"|sa", "提示|另存为listfile.lst失败！\n新内容已保存在：" + kept}));
  EXPECT_EQ(harness::readFile(kept), QStringLiteral("/a/名字.txt\n").toUtf8());
}

TEST_F(YsbfList, SaveAsTextWithoutPlanOne) {
  setRows({"/a", "/b"});
  const QString out = tmp.filePath("saved.txt");
  harness::dialogs().answerSave(out);
  w->cb_11_clicked();
  // Line ends are evened out first, so the test holds whether the text is saved with CRLF or LF.
  EXPECT_EQ(harness::readFile(out).replace("\r\n", "\n"), QByteArray("/a\n/b\n"));
  // readFile gives "<missing>" for a file that is not there: saving as text must not write the
  // archiver's list as well.
  EXPECT_EQ(harness::readFile(program + QStringLiteral("/listfile.lst")), QByteArray("<missing>"));
}

// A list that cannot be saved where the user chose is told of: the user would else
// believe it saved.
TEST_F(YsbfList, SaveAsTextThatFailsIsReported) {
  setRows({"/a", "/b"});
  // The name has no ending, and the box shows the path with .txt added, which is the file that was
  // tried.
  const QString out = tmp.filePath("missing-folder/saved");
  harness::dialogs().answerSave(out);
  w->cb_11_clicked();
  EXPECT_EQ(boxes(), QStringList{"错误|保存失败：" + out + ".txt"});
  EXPECT_EQ(harness::readFile(out + ".txt"), QByteArray("<missing>"));
}

TEST_F(YsbfList, CopyExplorerAndOpen) {
  setRows({"/x/1", "/x/2"});
  w->cb_6_clicked();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/x/1\n/x/2\n"));

  w->ls_path1 = tmp.path();
  w->cb_12_clicked();
  EXPECT_EQ(harness::opener().opened.last(), "folder:" + tmp.path());

  const QString doc = tmp.filePath("doc.txt");
  writeFile(doc);
  // The blanks around the first path are cut off before it is opened. The second row is nothing
  // but blanks and counts as an empty name, not as a missing file.
  setRows({"  " + doc + " ", "   ", "/no/such/file"});
  w->dw_1_doubleclicked(1);
  EXPECT_EQ(harness::opener().opened.last(), "file:" + doc);
  w->dw_1_doubleclicked(2);
  w->dw_1_doubleclicked(3);
  // Row 0 is a double click outside the records.
  w->dw_1_doubleclicked(0);
  EXPECT_EQ(boxes(), (QStringList{"提示|文件名不能为空", "提示|你要打开的文件不存在",
                                  "提示|数据窗口为空，或双击的地方不在记录区内"}));
}

// --- search ---

TEST_F(YsbfList, SearchStepsDownAndSaysWhichMiss) {
  w->cb_23_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|没找到符合条件的记录。"});

  setRows({"/a/report.doc", "/b/x.txt", "/c/Report2.doc", "/d/report3.doc"});
  w->sle_12->setText(QStringLiteral(" report "));
  w->cb_23_clicked();
  EXPECT_EQ(w->dw_1->GetRow(), 1);
  // il_found is the row where the next search starts, one below the hit: a hit in row 1 gives 2.
  EXPECT_EQ(w->il_found, 2);
  EXPECT_EQ(w->cb_23->text(), QStringLiteral("继续查找"));
  w->cb_23_clicked();
  EXPECT_EQ(w->dw_1->GetRow(), 4);  // exact case: "Report2" is passed over
  harness::dialogs().clear();
  w->cb_23_clicked();  // the hit was the last row
  EXPECT_EQ(boxes(), QStringList{"提示|往下找，已找不到符合条件的记录。"});
  // The hit in row 4 moved the start to 5, past the last row, and the miss leaves it there. Only
  // the reset below brings it back to 1.
  EXPECT_EQ(w->il_found, 5);

  w->cb_24_clicked();
  EXPECT_EQ(w->il_found, 1);
  EXPECT_EQ(w->sle_12->text(), QString());
  EXPECT_EQ(w->cb_23->text(), QStringLiteral("查找"));

  // A quote is an ordinary character; an empty text steps through every row.
  w->sle_12->setText(QStringLiteral("'"));
  harness::dialogs().clear();
  w->cb_23_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|没找到符合条件的记录。"});
  w->sle_12->clear();
  w->cb_23_clicked();
  w->cb_23_clicked();
  // An empty text matches every row, so from row 1 the two clicks stop at row 1 and then at row 2.
  EXPECT_EQ(w->dw_1->GetRow(), 2);
}

}  // namespace
