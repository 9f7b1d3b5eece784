/*
 * Round-trip tests of the workbook reader: files come from XlsxWriter, from a DataWindow save,
 * from the xls and zip fixtures or from raw bytes, and Workbook then opens them. What comes back
 * is compared as text through cell(), or as kind and exact number through value(). The writers and
 * the xls fixture count rows and columns from 0, while the reader and the grid count from 1, so an
 * expected position is one higher than the written one. A file has to be closed by its writer
 * before it is opened for reading. Files that cannot be read must leave an error text and no
 * active sheet.
 */
#include <gtest/gtest.h>


#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/text.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"
#include "xls_fixture.h"

using namespace platform;


namespace {

QString cell(const Workbook& wb, int r, int c) {
  return wb.text(r, c).value_or(QStringLiteral("<none>"));
}

// Two sheets; the second is the active one. `constantMemory` writes inline strings
// instead of shared ones.
bool writeXlsx(const QString& path, bool constantMemory) {
  XlsxWriter w(path, constantMemory);
  w.addSheet("名单");
  w.writeString(0, 0, "first sheet");
  // addSheet also moves the writing position: the writes from here on land in the second sheet,
  // and "first sheet" stays alone in the first.
  w.addSheet("数据");
  const int date = w.addNumberFormat("yyyy-mm-dd");
  // The format shows no seconds, but the reader goes by the stored time: the cell written with it
  // reads as 2015-03-07 14:05:09.
  const int stamp = w.addNumberFormat("yyyy/m/d h:mm");
  const int money = w.addNumberFormat("#,##0.00;[Red]-#,##0.00");
  w.writeNumber(0, 0, 1);
  w.writeString(0, 1, "D:\\photo\\");
  w.writeString(0, 2, "照片.jpg");
  w.writeNumber(0, 3, 123);
  w.writeNumber(0, 4, 0.1);
  w.writeBoolean(0, 5, true);
  w.writeBoolean(0, 6, false);
  w.writeDateTime(1, 0, QDateTime(QDate(2015, 3, 7), QTime(0, 0)), date);
  w.writeDateTime(1, 1, QDateTime(QDate(2015, 3, 7), QTime(14, 5, 9)), stamp);
  w.writeNumber(1, 2, -1234.5, money);
  w.writeNumber(1, 3, 1e20);
  w.writeNumber(1, 4, 2.5e-7);
  // The last argument is the stored result. The reader does not compute, it returns this 2.
  w.writeFormula(1, 5, "=1+1", 2);
  w.writeString(1, 6, "it's ~ \"q\"");
  w.writeBlank(2, 0, date);  // formatting only: no value
  w.writeString(3, 1, "row 4");
  w.activate();
  // close() runs only if no earlier write failed, and a false from either step fails the caller's
  // ASSERT before the file is read.
  return w.ok() && w.close();
}

}  // namespace

TEST(Workbook, XlsxValuesAsText) {
  QTemporaryDir dir;
  for (bool constantMemory : {false, true}) {
    // The upper-case suffix is deliberate: the kind of file must be recognised whatever the case
    // of its extension.
    const QString path = dir.path() + (constantMemory ? "/inline.XLSX" : "/shared.xlsx");
    ASSERT_TRUE(writeXlsx(path, constantMemory));
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.activeSheet()->name(), "数据");
    EXPECT_EQ(wb.firstSheet()->text(1, 1).value_or(""), "first sheet");
    struct Case { int r, c; const char* text; };
    // Positions count from 1, so writeNumber(0, 3, 123) is looked up as {1, 4}. {3, 1} is the cell
    // with a format but no value; {9, 9} and row 0 lie outside the data and must give no value.
    const Case cases[] = {
        {1, 1, "1"},           {1, 2, "D:\\photo\\"},        {1, 3, "照片.jpg"},
        {1, 4, "123"},         {1, 5, "0.1"},                {1, 6, "true"},
        {1, 7, "false"},       {2, 1, "2015-03-07"},         {2, 2, "2015-03-07 14:05:09"},
        {2, 3, "-1234.5"},     {2, 4, "1e+20"},              {2, 5, "2.5e-07"},
        {2, 6, "2"},           {2, 7, "it's ~ \"q\""},       {3, 1, "<none>"},
        {4, 1, "<none>"},      {4, 2, "row 4"},              {9, 9, "<none>"},
        {0, 1, "<none>"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(cell(wb, c.r, c.c), c.text) << c.r << "," << c.c << " inline=" << constantMemory;
    // Asserted first because the next line dereferences the optional.
    ASSERT_TRUE(wb.value(1, 4).has_value());
    EXPECT_EQ(wb.value(1, 4)->kind, WorkbookValue::Number);
    EXPECT_EQ(wb.value(2, 1)->kind, WorkbookValue::Date);
    // quit() lets go of the sheets: afterwards there is no active sheet, and text() must answer
    // with no value.
    wb.quit();
    EXPECT_EQ(wb.activeSheet(), nullptr);
    EXPECT_FALSE(wb.text(1, 1).has_value());
  }
}

TEST(Workbook, XlsOfTwoSheetsShowsTheActiveFirst) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/list.XLS";
  using C = xlsfixture::Cell;
  // Each cell is row, column, kind, text, number. The date is given as its serial day: 42070 must
  // read as 2015-03-07. The gaps at C2 and A3 are left on purpose and must read as no value.
  ASSERT_TRUE(xlsfixture::write(
      path, {{"Sheet1",
              {{0, 0, C::Text, "名单"}, {0, 1, C::Number, {}, 123}, {0, 2, C::Number, {}, 1.5},
               {1, 0, C::Text, "a.jpg"}, {1, 1, C::Date, {}, 42070}, {1, 3, C::Bool, {}, 1},
               {2, 1, C::Text, "it's"}}},
             {"Other", {{0, 0, C::Text, "second"}}}}));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  EXPECT_EQ(wb.sheetCount(), 2);
  // Compares pointers: both calls must give the same sheet object, not merely equal contents.
  EXPECT_EQ(wb.activeSheet(), wb.firstSheet());
  struct Case { int r, c; const char* text; };
  const Case cases[] = {{1, 1, "名单"},       {1, 2, "123"}, {1, 3, "1.5"},
                        {2, 1, "a.jpg"},      {2, 2, "2015-03-07"}, {2, 3, "<none>"},
                        {3, 1, "<none>"},     {3, 2, "it's"}};
  for (const auto& c : cases) EXPECT_EQ(cell(wb, c.r, c.c), c.text) << c.r << "," << c.c;
  EXPECT_EQ(wb.sheet(2)->text(1, 1).value_or(""), "second");
}

TEST(Workbook, TextFilesOpenLikeAWorkbook) {
  QTemporaryDir dir;
  const QString txt = dir.path() + "/list.TXT";
  const QString csv = dir.path() + "/list.csv";
  // Mixes both line endings in one file. The empty field between two tabs must give no value yet
  // keep its place, so that "4" is found in column 4.
  ASSERT_TRUE(writeTextFile(txt, "a\tb c\t\t4\r\n\t2\n"));
  // A comma inside quotes belongs to the field, and a doubled quote stands for one: the third
  // field reads as say "hi".
  ASSERT_TRUE(writeTextFile(csv, "x,\"y,z\",\"say \"\"hi\"\"\"\n,7\n"));
  const QString gbk = dir.path() + "/gbk.txt";
  {
    // The block ends the life of f, which flushes and closes the file before the reader opens it.
    QFile f(gbk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // D5 followed by D5 is not valid UTF-8, so the expected text can only come from decoding the
    // bytes as GB18030.
    f.write("\xD5\xD5\xC6\xAC\t1\n");  // 照片 in GB18030
  }
  struct Case { QString path; int r, c; const char* text; };
  const Case cases[] = {
      {txt, 1, 1, "a"},      {txt, 1, 2, "b c"},    {txt, 1, 3, "<none>"}, {txt, 1, 4, "4"},
      {txt, 2, 1, "<none>"}, {txt, 2, 2, "2"},      {txt, 3, 1, "<none>"}, {csv, 1, 2, "y,z"},
      {csv, 1, 3, "say \"hi\""}, {csv, 2, 1, "<none>"}, {csv, 2, 2, "7"}, {gbk, 1, 1, "照片"},
  };
  for (const auto& c : cases) {
    Workbook wb;
    ASSERT_TRUE(wb.open(c.path));
    EXPECT_EQ(cell(wb, c.r, c.c), c.text) << c.path.toStdString() << " " << c.r << "," << c.c;
  }
}

TEST(Workbook, UnreadableFilesGiveAnErrorNotACrash) {
  QTemporaryDir dir;
  QString good = dir.path() + "/good.xlsx";
  ASSERT_TRUE(writeXlsx(good, false));
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QByteArray bytes = g.readAll();

  struct Case { const char* name; QByteArray content; };
  // A zip keeps its directory at the end, so the first half of a good file begins like an archive
  // but has no list of its parts.
  const Case cases[] = {
      {"truncated.xlsx", bytes.left(bytes.size() / 2)},
      {"garbage.xlsx", QByteArray(3000, 'x')},
      {"empty.xlsx", QByteArray()},
      {"garbage.xls", QByteArray(5000, '\x01')},
      {"zipnotbook.xlsx", QByteArray()},  // filled below: a zip without a workbook part
  };
  for (const auto& c : cases) {
    const QString path = dir.path() + "/" + c.name;
    if (QString(c.name) == "zipnotbook.xlsx") {
      XlsxWriter w(path, false);
      w.addSheet();
      ASSERT_TRUE(w.close());
      // Corrupt the name of the workbook part inside the archive.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      QByteArray all = f.readAll();
      // The new name is as long as the old one, so the offsets in the zip's directory still hold:
      // the archive stays readable and only the workbook part cannot be found.
      all.replace("xl/workbook.xml", "xl/workbooq.xml");
      // readAll left the position at the end. Writing from 0 replaces the whole content, as its
      // length has not changed.
      f.seek(0);
      f.write(all);
    } else {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    Workbook wb;
    EXPECT_FALSE(wb.open(path)) << c.name;
    EXPECT_EQ(wb.errorText(), "文件不能打开：" + path) << c.name;
    EXPECT_EQ(wb.activeSheet(), nullptr);
  }
  Workbook wb;
  EXPECT_FALSE(wb.open(dir.path() + "/missing.xlsx"));
  EXPECT_FALSE(wb.open(dir.path()));  // a folder
}

TEST(Workbook, GridImportAndExcelSaveRoundTrip) {
  QTemporaryDir dir;
  DataWindow dw;
  dw.setDataObject("hmal", {{"al", ColumnType::String, "A列", 500, 1000, true},
                            {"bl", ColumnType::String, "B列", 500, 3000, true},
                            {"n", ColumnType::Number, "N", 200, 0, false}});
  // The second row holds only "y"; its two empty fields must come back from the saved sheet as no
  // value.
  dw.ImportString("long\t1\t2.5\ny\t\t\n");
  const QString path = dir.path() + "/out.xlsx";
  // The last argument asks for a heading row, so grid row 1 is found in sheet row 2.
  ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, true), 1);

  // Set after the save and checked after the reads, to show that opening a workbook leaves the
  // user's clipboard alone.
  QGuiApplication::clipboard()->setText("untouched");
  Workbook wb;
  ASSERT_TRUE(wb.open(path));
  EXPECT_EQ(cell(wb, 1, 1), "A列");
  EXPECT_EQ(cell(wb, 2, 1), "long");
  EXPECT_EQ(cell(wb, 2, 3), "2.5");
  EXPECT_EQ(cell(wb, 3, 2), "<none>");  // the writer stores an empty text as no value
  EXPECT_EQ(cell(wb, 3, 3), "<none>");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");

  // The whole sheet into a grid, as one import that changes nothing when it does not fit.
  DataWindow copy;
  copy.setDataObject("hmal", {{"al", ColumnType::String, "A列", 500, 2, true},
                              {"bl", ColumnType::String, "B列", 500, 3000, true}});
  copy.ImportString("ok\n");
  EXPECT_LT(copy.ImportRows(wb.activeSheet()->rowsAsText(), true), 0);  // "long" is too long
  EXPECT_EQ(copy.lastImportError().line, 2);
  // The heading row had fitted before the failure, yet it must not stay behind: only the earlier
  // "ok" is left.
  EXPECT_EQ(copy.RowCount(), 1);
  EXPECT_EQ(copy.GetItemString(1, "al").value_or(""), "ok");
  // Setting the data object again drops the "ok" row, and a limit of 0 means none. The three
  // imported rows are the heading and two of data; the sheet's third column has no place in this
  // grid and does not stop the import.
  copy.setDataObject("hmal", {{"al", ColumnType::String, "A列", 500, 0, true},
                              {"bl", ColumnType::String, "B列", 500, 0, true}});
  EXPECT_EQ(copy.ImportRows(wb.activeSheet()->rowsAsText(), true), 3);
  EXPECT_EQ(copy.GetItemString(2, "bl").value_or(""), "1");
  // A blank may arrive as no value or as the empty text; both are accepted.
  EXPECT_FALSE(copy.GetItemString(3, "bl").has_value() && !copy.GetItemString(3, "bl")->isEmpty());
}

TEST(Workbook, ExcelSaveReadsBackTheGridsNumbersAndTimes) {
  // Each number back as the very same double, though the writing library keeps only 16
  // digits; each time as the grid shows it, rounded to the second by the same rule.
  const double numbers[] = {0.1 + 0.2, 1e15 + 0.2, 1.7976931348623157e308, -1.7976931348623157e308,
                            4.9406564584124654e-324, 2.2250738585072014e-308, -0.0, 0.1, 1.0 / 3,
                            9007199254740993.0, 123456789012345678.0, 42, -7};
  // No half seconds: a serial day number holds them only to within a microsecond.
  const QTime times[] = {QTime(0, 0, 0, 999), QTime(0, 0, 0, 499), QTime(12, 34, 56, 600),
                         QTime(23, 59, 59, 700), QTime(12, 34, 56)};
  QTemporaryDir dir;
  DataWindow dw;
  dw.setDataObject("nums", {{"n", ColumnType::Number, "N", 200, 0, false},
                            {"t", ColumnType::DateTime, "T", 300, 0, false}});
  const qsizetype rows = std::max(std::size(numbers), std::size(times));
  for (qsizetype i = 0; i < rows; ++i) {
    // Row 0 appends, and the number returned is that of the new row. There are 13 numbers but 5
    // times, so the later rows have no time.
    const qsizetype r = dw.InsertRow(0);
    if (i < qsizetype(std::size(numbers))) dw.SetItem(r, "n", numbers[i]);
    if (i < qsizetype(std::size(times))) dw.SetItem(r, "t", QDateTime(QDate(2024, 12, 31), times[i]));
  }
  EXPECT_EQ(dw.GetItemString(1, "t").value_or(""), "2024-12-31 00:00:01");
  EXPECT_EQ(dw.GetItemString(2, "t").value_or(""), "2024-12-31 00:00:00");
  EXPECT_EQ(dw.GetItemString(3, "t").value_or(""), "2024-12-31 12:34:57");
  // 23:59:59.700 rounds up across midnight, which here carries into the next day, month and year.
  EXPECT_EQ(dw.GetItemString(4, "t").value_or(""), "2025-01-01 00:00:00");
  for (const bool constantMemory : {true, false}) {
    const QString path = dir.path() + (constantMemory ? "/grid.xlsx" : "/writer.xlsx");
    if (constantMemory) {
      // Saved without a heading row, so grid row and sheet row have the same number, as in the
      // file made by the writer alone.
      ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, false), 1);
    } else {
      // The writer on its own, keeping every cell until it closes; a formula's result is
      // as exact as a number.
      XlsxWriter w(path, false);
      w.addSheet();
      // The callback hands the writer the exact double for a cell, counted from 0. With 16 digits
      // 0.1 + 0.2 would be stored as 0.3, not 0.30000000000000004. An empty result means there is
      // no exact number for that cell, as with the times and the text.
      w.setNumbers([&](int r, int c) -> std::optional<double> {
        if (c == 0 && r < int(std::size(numbers))) return numbers[r];
        // Row 13, just below the last number, holds the formula; its stored result needs the same
        // exactness.
        if (c == 1 && r == rows) return 0.1 + 0.2;
        return std::nullopt;
      });
      const int stamp = w.addNumberFormat("yyyy-mm-dd hh:mm:ss");
      for (qsizetype i = 0; i < rows; ++i) {
        if (i < qsizetype(std::size(numbers))) w.writeNumber(int(i), 0, numbers[i]);
        if (i < qsizetype(std::size(times)))
          w.writeDateTime(int(i), 1, QDateTime(QDate(2024, 12, 31), times[i]), stamp);
      }
      w.writeString(int(rows), 0, "text");
      w.writeFormula(int(rows), 1, "=0.1+0.2", 0.1 + 0.2);
      ASSERT_TRUE(w.ok() && w.close());
    }
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
    for (qsizetype i = 0; i < qsizetype(std::size(numbers)); ++i) {
      const auto v = wb.value(int(i) + 1, 1);
      ASSERT_TRUE(v.has_value()) << i;
      EXPECT_EQ(v->kind, WorkbookValue::Number) << numbers[i];
      // Exact equality is meant: a tolerance would hide the loss of the last digit.
      EXPECT_EQ(v->number, numbers[i]) << QByteArray::number(numbers[i], 'g', 17).constData();
      // -0.0 == 0.0 is true, so the sign needs a check of its own.
      EXPECT_EQ(std::signbit(v->number), std::signbit(numbers[i])) << numbers[i];
    }
    for (qsizetype i = 0; i < qsizetype(std::size(times)); ++i)
      EXPECT_EQ(cell(wb, int(i) + 1, 2), dw.GetItemString(i + 1, "t").value_or("")) << i;
    if (!constantMemory) {
      EXPECT_EQ(cell(wb, int(rows) + 1, 1), "text");
      EXPECT_EQ(wb.value(int(rows) + 1, 2)->number, 0.1 + 0.2);
    }
  }
}

TEST(Workbook, ExcelWriterKeepsEveryDigitOfALargeSheet) {
  // Sheet XML of some megabytes, past where it is handled in pieces: every number, beside
  // text and numbers that need no more digits, comes back as written.
  QTemporaryDir dir;
  const QString path = dir.path() + "/large.xlsx";
  const int rows = 60000;
  {
    XlsxWriter w(path, true);
    w.addSheet();
    // The source of exact numbers belongs to the current sheet. The second sheet gets its own
    // below, and this one must still serve cell A1 when the file is closed.
    w.setNumbers([](int r, int c) { return r == 0 && c == 0 ? std::optional(0.1 + 0.2) : std::nullopt; });
    w.writeNumber(0, 0, 0.1 + 0.2);
    w.addSheet("second");  // the one written to from here on, and shown
    w.activate();
    // Near 1e15 doubles lie 0.125 apart, so the added 0.25 is held exactly and any lost digit
    // shows. Column 2 needs few digits, at most those of 14999.75.
    w.setNumbers([](int r, int c) {
      return c == 1 ? std::optional(1e15 + r + 0.25) : c == 2 ? std::optional(r / 4.0) : std::nullopt;
    });
    for (int r = 0; r < rows; ++r) {
      w.writeString(r, 0, QStringLiteral("row %1").arg(r));
      w.writeNumber(r, 1, 1e15 + r + 0.25);  // 16 digits would end at the point
      w.writeNumber(r, 2, r / 4.0);
    }
    ASSERT_TRUE(w.ok() && w.close());
  }
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  // Mismatches are counted, so a fault in the whole column gives one failure and not 60000
  // messages.
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    const auto v = wb.value(r + 1, 2);
    if (!v || v->number != 1e15 + r + 0.25 || wb.value(r + 1, 3)->number != r / 4.0 ||
        cell(wb, r + 1, 1) != QStringLiteral("row %1").arg(r))
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(wb.activeSheet()->name(), "second");
  EXPECT_EQ(wb.firstSheet()->value(1, 1)->number, 0.1 + 0.2);
}

TEST(Workbook, FormulaWithoutCachedValueIsEmpty) {
  // As Python's openpyxl writes formulas: no result was ever computed.
  QTemporaryDir dir;
  const QString path = dir.path() + "/openpyxl.xlsx";
  // Both ways to write an empty v element are covered, for a number and for a boolean. Only with
  // t="str" is the empty element itself a value.
  ASSERT_TRUE(xlsxfixture::writeZip(
      path, xlsxfixture::minimalParts("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v></v></c>"
                                      "<c r=\"B1\"><f>2*3</f><v/></c><c r=\"C1\" t=\"b\"><f>TRUE()</f><v></v></c>"
                                      "<c r=\"D1\"><v>7</v></c><c r=\"E1\" t=\"str\"><f>\"\"</f><v></v></c></row>")));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  EXPECT_EQ(cell(wb, 1, 1), "<none>");
  EXPECT_EQ(cell(wb, 1, 2), "<none>");
  EXPECT_EQ(cell(wb, 1, 3), "<none>");
  EXPECT_EQ(cell(wb, 1, 4), "7");
  EXPECT_EQ(cell(wb, 1, 5), "");  // a formula whose result is the empty text
}

TEST(Workbook, SheetCornersReadWithoutRoomForTheCellsBetween) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/corners.xlsx";
  ASSERT_TRUE(xlsxfixture::writeZip(
      path, xlsxfixture::minimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">"
                                      "<c r=\"XFD1048576\"><v>2</v></c></row>")));
  const auto residentMiB = [] {
    // The second field of statm is the resident size in pages, taken here as 4096 bytes each.
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    return f.readAll().split(' ').value(1).toDouble() * 4096 / (1024 * 1024);
  };
  // Measured before the workbook exists, so the difference is what opening adds. A table with one
  // 8-byte pointer per row would by itself take 1048576 * 8 bytes, the full 8 MiB.
  const double before = residentMiB();
  Workbook wb;
  ASSERT_TRUE(wb.open(path));
  EXPECT_LT(residentMiB() - before, 8.0);  // two cells, not a million rows of 16,384
  const Worksheet& s = *wb.activeSheet();
  EXPECT_EQ(s.rowCount(), 1048576);
  // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column a sheet can have.
  EXPECT_EQ(s.columnCount(), 16384);
  EXPECT_EQ(s.text(1048576, 16384).value_or(""), "2");
  EXPECT_EQ(s.text(1, 1).value_or(""), "1");
  // This cell lies inside the sheet's extent but was not written; the next one lies a row past it.
  // Both must give no value.
  EXPECT_FALSE(s.text(524288, 8192).has_value());
  EXPECT_FALSE(s.text(1048577, 1).has_value());
}

TEST(Workbook, CsvReadsBackWhatTheGridWrote) {
  QTemporaryDir dir;
  DataWindow dw;
  dw.setDataObject("hmal", {{"al", ColumnType::String, "A列", 500, 0, true},
                            {"bl", ColumnType::String, "B列", 500, 0, true}});
  dw.ImportString("one\ttwo\nthree\tfour\n");
  // A comma, a line break and quotes in one field: it survives only if the writer quotes it and
  // doubles the inner quotes, and the reader undoes both.
  dw.SetItem(1, "bl", QString("two lines,\r\nand \"quotes\""));
  // A text that is nothing but a line break must be quoted too, or it would end the row.
  dw.SetItem(2, "al", QString("\n"));
  const QString path = dir.path() + "/out.csv";
  ASSERT_EQ(dw.SaveAs(path, SaveAsType::CSV, true), 1);
  Workbook wb;
  ASSERT_TRUE(wb.open(path));
  // The heading and two data rows. A line break inside a field taken for the end of a row would
  // raise this count.
  EXPECT_EQ(wb.activeSheet()->rowCount(), 3);
  EXPECT_EQ(cell(wb, 1, 2), "B列");
  EXPECT_EQ(cell(wb, 2, 1), "one");
  EXPECT_EQ(cell(wb, 2, 2), "two lines,\r\nand \"quotes\"");
  EXPECT_EQ(cell(wb, 3, 1), "\n");
  EXPECT_EQ(cell(wb, 3, 2), "four");
}
