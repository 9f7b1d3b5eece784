#include "common/list_import.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "../platform/xls_fixture.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"

namespace {

using platform::ColumnType;
using platform::DataWindow;

// The renaming window's grid: the columns a list row fills, in order.
void renameGrid(DataWindow& dw) {
  dw.setDataObject("t", {{"xh", ColumnType::Long, "序号", 100},
                         {"ypath", ColumnType::String, "p", 100},
                         {"filey", ColumnType::String, "y", 100},
                         {"filen", ColumnType::String, "n", 100},
                         {"npath", ColumnType::String, "np", 100},
                         {"jg", ColumnType::String, "jg", 100},
                         {"zml", ColumnType::String, "zml", 100}});
}

void addRow(DataWindow& dw, qint64 xh, const QString& filey) {
  const qsizetype r = dw.InsertRow(0);
  dw.SetItem(r, "xh", xh);
  dw.SetItem(r, "ypath", QStringLiteral("/p/"));
  dw.SetItem(r, "filey", filey);
}

// One column of the shown rows, joined by ","; null cells read as "".
QString column(const DataWindow& dw, const char* name) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    out << dw.GetItemString(r, QLatin1String(name)).value_or(QString());
  return out.join(u',');
}

// The real lists' layout: cells 1..7 of a row, the list ending at the first row without a
// path in column 2. `seen` gets the number of every row asked for.
common::SheetRowReader sevenCells(std::function<void(int)> seen = {}) {
  return [seen](const platform::Worksheet& sheet, int k) -> std::optional<common::GridFields> {
    if (seen) seen(k);
    const std::optional<QString> ypath = sheet.text(k, 2);
    if (!ypath || ypath->isEmpty()) return std::nullopt;
    common::GridFields row;
    for (int c = 1; c <= 7; ++c) row.push_back(sheet.text(k, c));
    return row;
  };
}

// Three list rows, a fourth without a path that ends the list, and a fifth that must never
// be read. Empty strings are cells without a value.
const std::vector<QStringList> kList = {
    {"1", "/photos/", "a.jpg", "b.jpg", "/out/", "找到", "2015/"},
    {"2", "/photos/", "照片.jpg", "", "", "", ""},
    {"3", "/photos/", "c, d.jpg", "", "", "", ""},
    {"4", "", "not listed", "", "", "", ""},
    {"5", "/photos/", "after the end.jpg", "", "", "", ""},
};

bool writeXlsx(const QString& path, const std::vector<QStringList>& rows) {
  platform::XlsxWriter w(path, false);
  w.addSheet(QStringLiteral("名单"));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[r].size()); ++c) {
      if (rows[r][c].isEmpty()) continue;
      if (c == 0)
        w.writeNumber(r, c, rows[r][c].toDouble());
      else
        w.writeString(r, c, rows[r][c]);
    }
  w.activate();
  return w.ok() && w.close();
}

bool writeXls(const QString& path, const std::vector<QStringList>& rows) {
  using C = xlsfixture::Cell;
  xlsfixture::Sheet sheet{QStringLiteral("Sheet1"), {}};
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[r].size()); ++c) {
      if (rows[r][c].isEmpty()) continue;
      if (c == 0)
        sheet.cells.push_back({r, c, C::Number, {}, rows[r][c].toDouble()});
      else
        sheet.cells.push_back({r, c, C::Text, rows[r][c]});
    }
  return xlsfixture::write(path, {sheet});
}

QByteArray textList(const std::vector<QStringList>& rows, QChar separator) {
  QStringList lines;
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& f : row)
      fields << (separator == u',' && f.contains(u',') ? u'"' + f + u'"' : f);
    lines << fields.join(separator);
  }
  return (lines.join(u'\n') + u'\n').toUtf8();
}

class ListImport : public ::testing::Test {
 protected:
  void SetUp() override { renameGrid(dw); }

  QString path(const QString& name) const { return tmp.filePath(name); }

  // Imports `file` as the window's import button does, the close guard up before.
  qsizetype importFile(const QString& file, bool append,
                       common::SheetRowReader reader = sevenCells()) {
    harness::dialogs().answerOpen(file);
    common::ListImport spec;
    spec.dw = &dw;
    spec.window = &dw;
    spec.running = &running;
    spec.append = append;
    spec.readRow = std::move(reader);
    return common::f_import_excel(spec);
  }

  QTemporaryDir tmp;
  DataWindow dw;
  bool running = true;
};

// ---------------------------------------------------------------- f_import_excel

TEST_F(ListImport, CancelledFileChoiceSaysSoAndLeavesTheGrid) {
  addRow(dw, 7, "keep.jpg");
  EXPECT_EQ(importFile(QString(), false), -1);
  ASSERT_EQ(harness::dialogs().shown().size(), 2u);
  EXPECT_EQ(harness::dialogs().shown()[0].kind, platform::fakes::ShownDialog::OpenFile);
  EXPECT_EQ(harness::dialogs().shown()[0].title, QStringLiteral("打开文件"));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|没有指定导入文件!"});
  EXPECT_EQ(column(dw, "filey"), "keep.jpg");
  EXPECT_TRUE(running);
}

TEST_F(ListImport, EveryListFormatGivesTheSameRows) {
  struct Case {
    const char* file;
    std::function<bool(const QString&)> write;
  };
  const Case cases[] = {
      {"list.xlsx", [](const QString& p) { return writeXlsx(p, kList); }},
      {"list.xls", [](const QString& p) { return writeXls(p, kList); }},
      {"list.txt",
       [](const QString& p) {
         harness::writeFile(p, textList(kList, u'\t'));
         return true;
       }},
      {"list.csv",
       [](const QString& p) {
         harness::writeFile(p, textList(kList, u','));
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    harness::dialogs().clear();
    harness::frame().microHelpLog.clear();
    const QString file = path(QString::fromLatin1(c.file));
    ASSERT_TRUE(c.write(file));
    std::vector<int> asked;
    std::vector<bool> runningWhileRead;
    const qsizetype n = importFile(file, false, sevenCells([&](int k) {
                                     asked.push_back(k);
                                     runningWhileRead.push_back(running);
                                   }));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(column(dw, "xh"), "1,2,3");
    EXPECT_EQ(column(dw, "ypath"), "/photos/,/photos/,/photos/");
    EXPECT_EQ(column(dw, "filey"), "a.jpg,照片.jpg,c, d.jpg");
    EXPECT_EQ(column(dw, "filen"), "b.jpg,,");
    EXPECT_EQ(column(dw, "npath"), "/out/,,");
    EXPECT_EQ(column(dw, "jg"), "找到,,");
    EXPECT_EQ(column(dw, "zml"), "2015/,,");
    // Row 4 has no path: the list ends there, row 5 is never read.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(runningWhileRead, std::vector<bool>(4, false));
    EXPECT_TRUE(running);
    EXPECT_EQ(harness::frame().microHelpLog,
              (QStringList{"正在导入...1", "正在导入...2", "正在导入...3", ""}));
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"信息提示|共导入行数：3"});
  }
}

TEST_F(ListImport, AppendKeepsTheRowsElseTheListReplacesThem) {
  const QString three = path("three.txt");
  const QString none = path("none.txt");
  harness::writeFile(three, textList(kList, u'\t'));
  harness::writeFile(none, "9\t\tno path in the first row\n");
  struct Case {
    QString file;
    bool append;
    qsizetype count;
    const char* xh;
    const char* filey;
  };
  const Case cases[] = {
      {three, true, 3, "7,8,1,2,3", "old1,old2,a.jpg,照片.jpg,c, d.jpg"},
      {three, false, 3, "1,2,3", "a.jpg,照片.jpg,c, d.jpg"},
      {none, true, 0, "7,8", "old1,old2"},
      // Not appending starts a new list even when the file lists nothing.
      {none, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString() + (c.append ? " append" : " replace"));
    harness::dialogs().clear();
    dw.Reset();
    addRow(dw, 7, "old1");
    addRow(dw, 8, "old2");
    EXPECT_EQ(importFile(c.file, c.append), c.count);
    EXPECT_EQ(column(dw, "xh"), c.xh);
    EXPECT_EQ(column(dw, "filey"), c.filey);
    EXPECT_EQ(harness::dialogs().boxes(),
              QStringList{"信息提示|共导入行数：" + QString::number(c.count)});
  }
}

TEST_F(ListImport, UnreadableFileIsReportedAndChangesNothing) {
  QByteArray good;
  {
    ASSERT_TRUE(writeXlsx(path("good.xlsx"), kList));
    QFile f(path("good.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    good = f.readAll();
  }
  harness::writeFile(path("garbage.xlsx"), "this is no workbook");
  harness::writeFile(path("cut.xlsx"), good.left(good.size() / 2));
  const QString files[] = {path("missing.xlsx"), path("missing.txt"), path("garbage.xlsx"),
                           path("cut.xlsx")};
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    harness::dialogs().clear();
    dw.Reset();
    addRow(dw, 7, "old1");
    addRow(dw, 8, "old2");
    dw.SelectRow(2, true);
    const QString before = dw.exportText(true);
    int reads = 0;
    EXPECT_EQ(importFile(file, false, sevenCells([&](int) { ++reads; })), -1);
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|文件不能打开：" + file});
    EXPECT_EQ(dw.exportText(true), before);
    EXPECT_TRUE(dw.IsSelected(2));
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(running);
  }
}

// ---------------------------------------------------------------- clipboard

TEST_F(ListImport, PasteFromAnEmptyClipboardChangesNothing) {
  addRow(dw, 7, "old1");
  QGuiApplication::clipboard()->setText(QString());
  EXPECT_FALSE(common::f_paste_import(dw, false));
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|剪贴板中没有内容或不能粘贴"});
  EXPECT_EQ(column(dw, "filey"), "old1");
}

TEST_F(ListImport, CopiedRowsPasteBackAsTheyWere) {
  addRow(dw, 3, "a.jpg");
  addRow(dw, 1, "照片 1.jpg");
  addRow(dw, 2, "c.jpg");
  dw.SetItem(2, "jg", QStringLiteral("找到"));
  dw.SetItem(3, "zml", QStringLiteral("2015/"));
  const QString rows = dw.exportText(false);
  common::f_copy_clipboard(dw);

  ASSERT_TRUE(common::f_paste_import(dw, false));
  EXPECT_EQ(dw.RowCount(), 3);
  EXPECT_EQ(column(dw, "xh"), "3,1,2");
  EXPECT_EQ(dw.exportText(false), rows);

  ASSERT_TRUE(common::f_paste_import(dw, true));
  EXPECT_EQ(column(dw, "xh"), "3,1,2,3,1,2");
  EXPECT_EQ(dw.exportText(false), rows + rows);
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

TEST_F(ListImport, CopyTakesTheShownRowsWithoutAHeader) {
  addRow(dw, 1, "apple");
  addRow(dw, 2, "berry");
  addRow(dw, 3, "banana");
  ASSERT_EQ(dw.SetFilter(platform::RowFilter::like("filey", "%a%")), 1);
  dw.Filter();
  common::f_copy_clipboard(dw);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("1\t/p/\tapple\t\t\t\t\n3\t/p/\tbanana\t\t\t\t\n"));
}

// ---------------------------------------------------------------- row tools

TEST_F(ListImport, DeleteSelectedWithoutRowsSaysSo) {
  QPushButton button(QStringLiteral("删除选中行"));
  common::f_delete_selected(dw, &button);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|还没有导入"});
  EXPECT_EQ(dw.RowCount(), 0);
}

TEST_F(ListImport, DeleteSelectedRemovesExactlyTheSelectedRows) {
  struct Case {
    std::vector<qsizetype> selected;
    const char* left;
  };
  const Case cases[] = {
      {{2, 5, 7}, "1,3,4,6,8,9,10"},
      {{}, "1,2,3,4,5,6,7,8,9,10"},
      {{1, 10}, "2,3,4,5,6,7,8,9"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
  };
  QPushButton button(QStringLiteral("删除选中行"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    dw.Reset();
    harness::frame().microHelpLog.clear();
    for (int i = 1; i <= 10; ++i) addRow(dw, i, QStringLiteral("f%1").arg(i));
    for (qsizetype r : c.selected) dw.SelectRow(r, true);
    bool italicAtTheEnd = false;
    harness::frame().onMicroHelp = [&](const QString&) { italicAtTheEnd = button.font().italic(); };
    common::f_delete_selected(dw, &button);
    harness::frame().onMicroHelp = nullptr;
    EXPECT_EQ(column(dw, "xh"), c.left);
    EXPECT_EQ(dw.GetSelectedRow(0), 0);
    EXPECT_EQ(harness::frame().microHelpLog, QStringList{"删除结束"});
    EXPECT_TRUE(italicAtTheEnd);
    EXPECT_FALSE(button.font().italic());
  }
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

TEST(OpenExplorer, TargetElseSourceElseHome) {
  struct Case {
    QString target, source, opened;
  };
  const Case cases[] = {
      {"/t/目标", "/s", "/t/目标"},
      {"", "/s/源", "/s/源"},
      {"", "", QDir::homePath()},
  };
  for (const Case& c : cases) {
    harness::opener().opened.clear();
    common::f_open_explorer(c.target, c.source);
    EXPECT_EQ(harness::opener().opened, QStringList{"folder:" + c.opened});
  }
}

}  // namespace
