// The .xls reader: the cells of every record kind as text, the workbook's settings that
// change them (date system, code page, active tab), the forms of older BIFF versions, and
// damaged compound files refused with the program's message.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <QFile>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/workbook.h"
#include "xls_fixture.h"
#include "source_tree.h"

using namespace platform;
using namespace xlsfixture;

namespace {

std::string cell(const Workbook& wb, int r, int c) {
  const auto t = wb.text(r, c);
  return t ? t->toStdString() : "<none>";
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The work this process has done so far, in milliseconds of processor time: unlike the
// time on the clock, it does not grow while other programs on a loaded machine run.
qint64 workMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString fixture(const char* name) {
  return harness::sourceFile("tests/platform/fixtures/") + QLatin1String(name);
}

// A BIFF5 record of an 8-bit string after its 16-bit length.
QByteArray byteString16(const QByteArray& s) {
  QByteArray b;
  put16(b, quint16(s.size()));
  return b + s;
}

// A BIFF5 workbook in a "Book" stream: one sheet of a LABEL and an RSTRING, both in
// `codePage`.
QByteArray biff5Book(quint16 codePage, const QByteArray& label, const QByteArray& rich) {
  auto bof5 = [](quint16 kind) {
    QByteArray b;
    put16(b, 0x0500);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    return b;
  };
  QByteArray globals, cp, sheetEntry;
  record(globals, 0x0809, bof5(0x0005));
  put16(cp, codePage);
  record(globals, 0x0042, cp);
  put32(sheetEntry, 0);  // patched below
  sheetEntry.append(char(0)).append(char(0)).append(char(2)).append("S1");
  const qsizetype entryAt = globals.size() + 4;
  record(globals, 0x0085, sheetEntry);
  record(globals, 0x000A, {});
  QByteArray stream = globals, body;
  qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + entryAt);
  record(stream, 0x0809, bof5(0x0010));
  put16(body, 0);
  put16(body, 0);
  put16(body, 15);
  record(stream, 0x0204, body + byteString16(label));
  QByteArray runs;
  runs.append(char(1)).append(char(0)).append(char(0));  // one formatting run
  body.clear();
  put16(body, 1);
  put16(body, 0);
  put16(body, 15);
  record(stream, 0x00D6, body + byteString16(rich) + runs);
  record(stream, 0x000A, {});
  stream.append(QByteArray(4096 - stream.size(), '\0'));
  return compoundFile(stream, QStringLiteral("Book"));
}

// A BIFF2 file as it stands, no compound file: INTEGER, NUMBER, LABEL, BOOLERR, and a
// formula whose text comes in the STRING record after it.
QByteArray biff2File() {
  QByteArray out, b;
  put16(b, 0x0002);
  put16(b, 0x0010);
  record(out, 0x0009, b);
  auto cellHead = [](int row, int col) {
    QByteArray h;
    put16(h, quint16(row));
    put16(h, quint16(col));
    h.append(QByteArray(3, '\0'));  // the cell's attributes
    return h;
  };
  b = cellHead(0, 0);
  put16(b, 7);
  record(out, 0x0002, b);
  b = cellHead(0, 1);
  putDouble(b, 2.25);
  record(out, 0x0003, b);
  b = cellHead(1, 0);
  b.append(char(4)).append("name");
  record(out, 0x0004, b);
  b = cellHead(1, 1);
  b.append(char(0x07)).append(char(1));
  record(out, 0x0005, b);
  b = cellHead(2, 0);
  b.append(char(0)).append(QByteArray(5, '\0'));
  put16(b, 0xFFFF);
  b.append(char(0)).append(char(0));  // options, formula length
  record(out, 0x0006, b);
  b.clear();
  b.append(char(3)).append("sum");
  record(out, 0x0007, b);
  record(out, 0x000A, {});
  return out;
}

}  // namespace

TEST(WorkbookXls, CellsAsText) {
  QTemporaryDir dir;
  using C = Cell;
  const QString longText = QString(5000, QLatin1Char('x')) + QStringLiteral("名单") + QString(300, 'y');
  const std::vector<Cell> cells = {
      {0, 0, C::Text, "名单"},
      {0, 1, C::Number, {}, 123},
      {0, 2, C::Number, {}, -0.1},
      {0, 3, C::Rk, {}, 12.34},
      {0, 4, C::Text, longText},
      {1, 0, C::Date, {}, 42070},
      {1, 1, C::Date, {}, 60},
      {1, 2, C::Time, {}, 0.75},
      {1, 3, C::DateTime, {}, 42070.25},
      {2, 0, C::Bool, {}, 1},
      {2, 1, C::Bool, {}, 0},
      {3, 0, C::Error, {}, 0x00},
      {3, 1, C::Error, {}, 0x07},
      {3, 2, C::Error, {}, 0x0F},
      {3, 3, C::Error, {}, 0x17},
      {3, 4, C::Error, {}, 0x1D},
      {3, 5, C::Error, {}, 0x24},
      {3, 6, C::Error, {}, 0x2A},
      {4, 0, C::FormulaNumber, {}, 3.5},
      {4, 1, C::FormulaText, "公式 text"},
      {4, 2, C::FormulaBool, {}, 1},
      {4, 3, C::FormulaError, {}, 0x07},
      {4, 4, C::FormulaEmpty},
      {4, 5, C::FormulaNone},
      {4, 6, C::FormulaNumber, {}, 0},
      {5, 0, C::Date, {}, 2958465},  // the calendar's last day, and past it its number
      {5, 1, C::Date, {}, 2958466},
      {5, 2, C::DateTime, {}, 2958465.999999},
      {5, 3, C::Time, {}, 0.999 / 86400},
      {6, 0, C::Date, {}, 45292 + 86399.999 / 86400},  // a date alone: the day it falls in
      {6, 1, C::DateTime, {}, 45292 + 86399.999 / 86400},
      // A text's first U+FEFF is its own, alone or doubled, in the shared strings and a
      // formula's result.
      {6, 2, C::Text, QStringLiteral("\uFEFFA")},
      {6, 3, C::Text, QStringLiteral("\uFEFF")},
      {6, 4, C::Text, QStringLiteral("\uFEFF\uFEFFB")},
      {6, 5, C::FormulaText, QStringLiteral("\uFEFFC")},
  };
  struct Case {
    int r, c;
    std::string text;
  };
  const Case cases[] = {
      {1, 1, "名单"},         {1, 2, "123"},        {1, 3, "-0.1"},          {1, 4, "12.34"},
      {1, 5, longText.toStdString()},
      {2, 1, "2015-03-07"},   {2, 2, "1900-02-29"}, {2, 3, "18:00:00"},      {2, 4, "2015-03-07 06:00:00"},
      {3, 1, "true"},         {3, 2, "false"},
      {4, 1, "#NULL!"},       {4, 2, "#DIV/0!"},    {4, 3, "#VALUE!"},       {4, 4, "#REF!"},
      {4, 5, "#NAME?"},       {4, 6, "#NUM!"},      {4, 7, "#N/A"},
      {5, 1, "3.5"},          {5, 2, "公式 text"},  {5, 3, "true"},          {5, 4, "#DIV/0!"},
      {5, 5, ""},             {5, 6, "<none>"},     {5, 7, "0"},
      {6, 1, "9999-12-31"},   {6, 2, "2958466"},    {6, 3, "2958465.999999"}, {6, 4, "00:00:01"},
      {7, 1, "2024-01-01"},   {7, 2, "2024-01-02 00:00:00"},
      {7, 3, "\xEF\xBB\xBF" "A"}, {7, 4, "\xEF\xBB\xBF"}, {7, 5, "\xEF\xBB\xBF\xEF\xBB\xBF" "B"},
      {7, 6, "\xEF\xBB\xBF" "C"},
  };
  // The same cells whether the shared strings fit one record or go on in CONTINUE records
  // every 37 bytes, where a text may change between one and two bytes a character.
  for (const int sstRecord : {8224, 37}) {
    const QString path = dir.path() + QStringLiteral("/cells%1.xls").arg(sstRecord);
    Extra extra;
    extra.sstRecord = sstRecord;
    ASSERT_TRUE(write(path, {{"Data", cells}}, extra));
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << sstRecord;
    for (const Case& c : cases)
      EXPECT_EQ(cell(wb, c.r, c.c), c.text) << sstRecord << " " << c.r << "," << c.c;
    EXPECT_EQ(wb.value(5, 4)->kind, WorkbookValue::Error);
    EXPECT_EQ(wb.value(2, 1)->kind, WorkbookValue::Date);
  }
}

TEST(WorkbookXls, WorkbookSettings) {
  QTemporaryDir dir;
  using C = Cell;
  const std::vector<Cell> dates = {{0, 0, C::Date, {}, 0}, {0, 1, C::Date, {}, 42070}};
  const std::vector<Sheet> sheets = {{"Chart", {{0, 0, C::Number, {}, 99}}, true},
                                     {"One", dates},
                                     {"Two", {{0, 0, C::Text, "second"}}}};
  struct Case {
    const char* name;
    Extra extra;
    std::string a1, b1;  // of the sheet One
    QString active;
  };
  Extra in1904, upper, tabTwo, tabChart, mini;
  in1904.date1904 = true;
  upper.streamName = QStringLiteral("WORKBOOK");
  tabTwo.activeTab = 2;
  tabChart.activeTab = 0;  // a chart sheet is no sheet: the first worksheet stands in
  mini.mini = true;
  mini.activeTab = 2;
  const Case cases[] = {
      {"1900", {}, "1899-12-31", "2015-03-07", "One"},
      {"1904", in1904, "1904-01-01", "2019-03-08", "One"},
      {"WORKBOOK in capitals", upper, "1899-12-31", "2015-03-07", "One"},
      {"third tab active", tabTwo, "1899-12-31", "2015-03-07", "Two"},
      {"chart tab active", tabChart, "1899-12-31", "2015-03-07", "One"},
      {"in the mini stream", mini, "1899-12-31", "2015-03-07", "Two"},
  };
  for (const Case& c : cases) {
    const QString path = dir.path() + QStringLiteral("/settings.xls");
    QFile::remove(path);
    ASSERT_TRUE(write(path, sheets, c.extra)) << c.name;
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << c.name;
    ASSERT_EQ(wb.sheetCount(), 2) << c.name;
    EXPECT_EQ(wb.firstSheet()->name(), "One") << c.name;
    EXPECT_EQ(wb.activeSheet()->name(), c.active) << c.name;
    EXPECT_EQ(wb.firstSheet()->text(1, 1).value_or("").toStdString(), c.a1) << c.name;
    EXPECT_EQ(wb.firstSheet()->text(1, 2).value_or("").toStdString(), c.b1) << c.name;
  }
}

TEST(WorkbookXls, OlderVersionsAndCodePages) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    quint16 codePage;
    QByteArray label, rich;
    QString labelText, richText;
  };
  const Case cases[] = {
      {"1252", 1252, "caf\xE9", "\x80 5", QStringLiteral("café"), QStringLiteral("€ 5")},
      {"1258 with combining marks", 1258, "Vi\xEAt\xF2", "\xD2", QStringLiteral("Vi\u00EAt\u0323"),
       QStringLiteral("\u0309")},
      {"Mac Roman", 10000, "caf\x8E", "\xA5", QStringLiteral("café"), QStringLiteral("•")},
      {"GBK", 936, "\xD5\xD5\xC6\xAC", "a\xC3\xFB", QStringLiteral("照片"), QStringLiteral("a名")},
  };
  for (const Case& c : cases) {
    const QString path = dir.path() + QStringLiteral("/biff5.xls");
    ASSERT_TRUE(writeBytes(path, biff5Book(c.codePage, c.label, c.rich)));
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << c.name;
    EXPECT_EQ(wb.activeSheet()->name(), "S1") << c.name;
    EXPECT_EQ(wb.text(1, 1).value_or("<none>"), c.labelText) << c.name;
    EXPECT_EQ(wb.text(2, 1).value_or("<none>"), c.richText) << c.name;
  }

  const QString biff2 = dir.path() + QStringLiteral("/old.xls");
  ASSERT_TRUE(writeBytes(biff2, biff2File()));
  Workbook wb;
  ASSERT_TRUE(wb.open(biff2));
  ASSERT_EQ(wb.sheetCount(), 1);
  EXPECT_EQ(wb.activeSheet()->name(), "old");
  struct Cell2 {
    int r, c;
    const char* text;
  };
  for (const Cell2& c : {Cell2{1, 1, "7"}, Cell2{1, 2, "2.25"}, Cell2{2, 1, "name"},
                         Cell2{2, 2, "#DIV/0!"}, Cell2{3, 1, "sum"}})
    EXPECT_EQ(cell(wb, c.r, c.c), c.text) << c.r << "," << c.c;

  // A BIFF4 file as a spreadsheet program saved it, without formats or window settings.
  Workbook biff4;
  ASSERT_TRUE(biff4.open(fixture("biff4_no_format_no_window2.xls")));
  EXPECT_EQ(cell(biff4, 1, 2), "TOTAL");
  EXPECT_EQ(cell(biff4, 2, 2), "DOG & CAT PRODUCTS");
}

TEST(WorkbookXls, DamagedFilesAreRefusedQuickly) {
  QTemporaryDir dir;
  const QString good = dir.path() + QStringLiteral("/good.xls");
  ASSERT_TRUE(write(good, {{"S", {{0, 0, Cell::Text, "a"}, {1, 1, Cell::Number, {}, 2}}}}));
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QByteArray bytes = g.readAll();
  // The fixture's layout: header, FAT sector 0, directory sector 1, stream from sector 2.
  constexpr int kFat = 512, kDir = 1024, kStream = 1536;
  auto with32 = [&](qsizetype at, quint32 v) {
    QByteArray b = bytes;
    qToLittleEndian<quint32>(v, b.data() + at);
    return b;
  };
  auto with16 = [&](qsizetype at, quint16 v) {
    QByteArray b = bytes;
    qToLittleEndian<quint16>(v, b.data() + at);
    return b;
  };
  QByteArray sstClaims = bytes;
  {
    // The shared string table claims four billion strings in a record of a few bytes.
    const qsizetype sst = sstClaims.indexOf(QByteArray::fromHex("FC00"), kStream);
    ASSERT_GT(sst, 0);
    qToLittleEndian<quint32>(0xFFFFFFFF, sstClaims.data() + sst + 8);
  }
  struct Case {
    const char* name;
    QByteArray file;
  };
  const Case cases[] = {
      {"cut in the header", bytes.left(300)},
      {"cut in the directory", bytes.left(kDir + 100)},
      {"cut in the stream", bytes.left(kStream + 200)},
      {"stream chain in a loop", with32(kFat + 4 * 3, 2)},
      {"directory chain in a loop", with32(kFat + 4 * 1, 1)},
      {"FAT sector past the file", with32(76, 5000)},
      {"DIFAT sectors in a loop", [&] {
         // The FAT sector taken for a DIFAT sector whose last entry names itself.
         QByteArray b = with32(68, 0);
         qToLittleEndian<quint32>(0, b.data() + kFat + 508);
         return b;
       }()},
      {"stream of four gigabytes", with32(kDir + 128 + 120, 0xFFFFFFF0)},
      {"sector size of two gigabytes", with16(30, 31)},
      {"stream start past the file", with32(kDir + 128 + 116, 0x7FFFFFF0)},
      {"first record longer than the stream", with16(kStream + 2, 0xFFFF)},
      {"shared string past the table", with32(bytes.indexOf(QByteArray::fromHex("FD000A00"), kStream) + 10, 7)},
      {"no Workbook stream", [&] {
         QByteArray b = bytes;
         b[kDir + 128] = 'X';
         return b;
       }()},
      {"strings claimed past the table", sstClaims},
  };
  for (const Case& c : cases) {
    const QString path = dir.path() + QStringLiteral("/damaged.xls");
    ASSERT_TRUE(writeBytes(path, c.file)) << c.name;
    const qint64 before = workMs();
    Workbook wb;
    const bool read = wb.open(path);
    EXPECT_LT(workMs() - before, 2000) << c.name;
    if (QByteArrayView(c.name) == "strings claimed past the table") {
      // What is there is read; the count reserves nothing.
      ASSERT_TRUE(read);
      EXPECT_EQ(cell(wb, 1, 1), "a");
      continue;
    }
    EXPECT_FALSE(read) << c.name;
    EXPECT_EQ(wb.errorText(), QStringLiteral("文件不能打开：") + path) << c.name;
  }

  // Three hundred sheets that all start where the first, large one does: each would read
  // it again, three hundred copies of its cells from one file.
  std::vector<Sheet> sheets;
  for (int i = 0; i < 300; ++i) sheets.push_back({QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), {}});
  for (int r = 0; r < 3000; ++r) sheets[0].cells.push_back({r, 0, Cell::Number, {}, double(r)});
  QByteArray same = compoundFile(workbookStream(sheets));
  const QByteArray entry = QByteArray::fromHex("85001000");
  qsizetype at = same.indexOf(entry, kStream);
  ASSERT_GT(at, 0);
  const quint32 first = qFromLittleEndian<quint32>(same.constData() + at + 4);
  for (; at >= 0; at = same.indexOf(entry, at + 4)) qToLittleEndian<quint32>(first, same.data() + at + 4);
  const QString path = dir.path() + QStringLiteral("/same.xls");
  ASSERT_TRUE(writeBytes(path, same));
  const qint64 before = workMs();
  Workbook wb;
  EXPECT_FALSE(wb.open(path));
  EXPECT_LT(workMs() - before, 2000);

#if !defined(__SANITIZE_ADDRESS__)
  // The process's peak; under the address sanitizer its shadow and quarantine say nothing
  // about the reader.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  EXPECT_LT(u.ru_maxrss / 1024, 512);
#endif
}
