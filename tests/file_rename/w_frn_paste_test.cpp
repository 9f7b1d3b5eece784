// "1、粘贴导入" with what a user has on the clipboard: a plain list of names is no list of
// rows (the first column is the number xh) and is refused without touching the rows.

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>

#include <QFile>

#include "frn_fixture.h"
#include "platform/buttons.h"

namespace {

class FrnPaste : public FrnWindow {
 protected:
  void SetUp() override {
    FrnWindow::SetUp();
    for (const char* name : {"a.jpg", "b.jpg"}) {
      const qsizetype r = w->dw_1->InsertRow(0);
      w->dw_1->SetItem(r, "xh", qint64(r));
      w->dw_1->SetItem(r, "ypath", QStringLiteral("/data/"));
      w->dw_1->SetItem(r, "filey", QString::fromUtf8(name));
    }
  }
};

}  // namespace

TEST_F(FrnPaste, AListOfNamesIsRefusedAndTheRowsStay) {
  for (const bool append : {false, true}) {
    harness::dialogs().clear();
    w->cbx_1->setChecked(append);
    QGuiApplication::clipboard()->setText(QStringLiteral("张三.jpg\n李四.jpg\n"));
    w->cb_17->click();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|第1行第1列不是数字，未导入任何行"})
        << "append " << append;
    EXPECT_EQ(column("filey"), QStringList({"a.jpg", "b.jpg"})) << "append " << append;
    EXPECT_EQ(column("xh"), QStringList({"1", "2"})) << "append " << append;
  }
}

TEST_F(FrnPaste, RowsWithTheirNumbersGoIn) {
  w->cbx_1->setChecked(true);
  QGuiApplication::clipboard()->setText(QStringLiteral("3\t/new/\tc.jpg\n"));
  w->cb_17->click();
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  EXPECT_EQ(column("filey"), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(column("xh"), QStringList({"1", "2", "3"}));
}

// Names with a line break, a tab or quotes of their own, copied or saved as text and pasted
// back: every cell as it was, whichever way the rows went out. (Text has no null: every
// cell holds a value.)
TEST_F(FrnPaste, RowsCopiedOrSavedAsTextPasteBackAsTheyWere) {
  w->dw_1->Reset();
  const QString hostile[] = {"two\nlines.jpg", "tab\there.jpg", "\"quoted\".jpg", "\"T\".\"ID\"", "\""};
  for (const QString& name : hostile) {
    const qsizetype r = w->dw_1->InsertRow(0);
    w->dw_1->SetItem(r, "xh", qint64(r));
    w->dw_1->SetItem(r, "ypath", QStringLiteral("/da\"ta/"));
    w->dw_1->SetItem(r, "filey", name);
    w->dw_1->SetItem(r, "filen", name + "\t");
    w->dw_1->SetItem(r, "npath", QStringLiteral("\"\""));
    w->dw_1->SetItem(r, "jg", QStringLiteral("a\"\tb"));
    w->dw_1->SetItem(r, "zml", QStringLiteral("\"sub\r\ndir\""));
  }
  const char* columns[] = {"xh", "ypath", "filey", "filen", "npath", "jg", "zml"};
  std::vector<QStringList> before;
  for (const char* c : columns) before.push_back(column(c));
  const QString path = tmp.filePath("rows.txt");
  for (const char* way : {"copy", "save"}) {
    if (QString(way) == "copy") {
      w->cb_6->click();
    } else {
      harness::dialogs().answerSave(path, "文本文件 (*.txt)");
      w->cb_11->click();
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      QGuiApplication::clipboard()->setText(text.mid(text.indexOf(u'\n') + 1));  // without the header
    }
    w->cbx_1->setChecked(false);
    w->cb_17->click();
    EXPECT_TRUE(harness::dialogs().boxes().isEmpty()) << way;
    for (size_t c = 0; c < std::size(columns); ++c) EXPECT_EQ(column(columns[c]), before[c]) << way << columns[c];
  }
}
