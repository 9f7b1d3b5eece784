// Damaged and hostile workbooks as a user meets them: chosen in the renaming window's list
// imports. Each is "文件不能打开：" + path, the grid keeps its rows, and the program lives on.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "../platform/xls_fixture.h"
#include "file_rename/w_frn.h"
#include "frn_fixture.h"
#include "harness.h"
#include "in_child.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "source_tree.h"

namespace {

class FrnHostileLists : public FrnWindow {
 protected:
  void addRows(const QStringList& names) {
    for (const QString& n : names) {
      const qsizetype r = w->dw_1->InsertRow(0);
      w->dw_1->SetItem(r, "ypath", QStringLiteral("/data/"));
      w->dw_1->SetItem(r, "filey", n);
    }
  }
  QString xlsx(const QString& name, const QByteArray& sheetData) {
    const QString path = tmp.filePath(name);
    EXPECT_TRUE(xlsxfixture::writeZip(path, xlsxfixture::minimalParts(sheetData)));
    return path;
  }
};

TEST_F(FrnHostileLists, EveryImportButtonRefusesTheFileAndKeepsTheGrid) {
  addRows({"a.jpg", "b.jpg"});
  QStringList files = {
      xlsx("far-row.xlsx", "<row r=\"1\"><c r=\"A2000000000\"><v>1</v></c></row>"),
      xlsx("far-column.xlsx", "<row r=\"1\"><c r=\"ZZZZZZZZZZZZ1\"><v>1</v></c></row>"),
      xlsx("overflowing-row.xlsx", "<row r=\"99999999999999999999\"><c><v>1</v></c></row>"),
  };
  const QDir corpus(harness::sourceFile("tests/platform/corpus"));
  // Every damaged file of the corpus; one whose only fault was its huge declared size is
  // read, since the reader's memory grows with the cells that exist.
  for (const QString& f : corpus.entryList({QStringLiteral("*.xls")}, QDir::Files))
    if (f != QLatin1String("freexl_dimension_tables.xls")) files << corpus.filePath(f);
  ASSERT_GT(files.size(), 6);

  for (const QString& file : files) {
    for (platform::uo_button* button : {w->cb_15, w->cb_16}) {
      harness::dialogs().clear();
      harness::dialogs().answerOpen(file);
      button->click();
      EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|文件不能打开：" + file})
          << file.toStdString() << " via " << button->objectName().toStdString();
      EXPECT_EQ(column("filey"), QStringList({"a.jpg", "b.jpg"})) << file.toStdString();
    }
  }
}

// Opening a FIFO to read waits for a writer for good: chosen as any list, text or workbook,
// it fails at once. Each click runs in a child process with a time limit, so a wait fails it.
TEST_F(FrnHostileLists, AFifoChosenAsAListFailsAtOnce) {
  addRows({"a.jpg", "b.jpg"});
  const QString pipe = tmp.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  QStringList lists = {pipe + ".txt", pipe + ".xlsx"};
  for (const QString& l : lists) ASSERT_TRUE(QFile::link(pipe, l));
  lists << pipe;
  const std::pair<const char*, void (file_rename::w_frn::*)()> buttons[] = {
      {"new names", &file_rename::w_frn::cb_4_clicked},
      {"name-list match", &file_rename::w_frn::cb_10_clicked},
      {"row import", &file_rename::w_frn::cb_15_clicked},
      {"path import", &file_rename::w_frn::cb_16_clicked}};
  for (const QString& list : lists) {
    for (const auto& [what, button] : buttons) {
      SCOPED_TRACE(what + (" from " + list).toStdString());
      EXPECT_TRUE(harness::inChild(harness::kChildLimitSeconds, [&, clicked = button] {
        harness::dialogs().clear();
        harness::dialogs().answerOpen(list);
        (w->*clicked)();
        return harness::dialogs().boxes() == QStringList{"提示|文件不能打开：" + list} &&
               column("filey") == QStringList({"a.jpg", "b.jpg"}) && column("filen") == QStringList({"<null>", "<null>"});
      }));
    }
  }
}

TEST_F(FrnHostileLists, AFormulaWithoutItsValueIsAnEmptyCellNotAnUnreadableFile) {
  // As a generator that stores no results writes it: the row's name cell is empty, and an
  // empty cell ends a path list, so the row after it is not read.
  const QString path =
      xlsx("formula.xlsx",
           "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>/data/one.jpg</v></c></row>"
           "<row r=\"2\"><c r=\"A2\"><f>1+1</f><v></v></c></row>"
           "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>/data/three.jpg</v></c></row>");
  harness::dialogs().answerOpen(path);
  w->cb_16->click();
  EXPECT_EQ(column("filey"), QStringList({"one.jpg"}));
  ASSERT_EQ(harness::dialogs().boxes().size(), 1);
  EXPECT_FALSE(harness::dialogs().boxes().front().contains(QStringLiteral("文件不能打开")));
}

}  // namespace
