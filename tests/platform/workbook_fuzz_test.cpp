// Damaged and hostile files against the workbook reader: each must end in a read or in
// "文件不能打开：" + path, never in a crash, a hang or an allocation the size of the
// address it names. Run under -fsanitize=address,undefined these are the fuzz targets;
// tests/platform/corpus/ keeps the .xls files that once made a reader read out of bounds
// or ask for gigabytes (tests/fuzz/ has the libFuzzer target that finds more).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <random>

#include "harness.h"
#include "platform/workbook.h"
#include "xls_fixture.h"
#include "source_tree.h"

using namespace platform;

namespace {

// The whole test program may never come near what the old reader asked for (6 to 10 GB
// from files of a few KB).
constexpr double kPeakMiB = 1536;

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

QString cannotOpen(const QString& path) { return QStringLiteral("文件不能打开：") + path; }

// A file may be read, or fail with the program's message and nothing held.
void expectReadOrCleanFailure(const QString& path, const std::string& what) {
  Workbook wb;
  if (wb.open(path)) {
    ASSERT_NE(wb.activeSheet(), nullptr) << what;
    EXPECT_TRUE(wb.errorText().isEmpty()) << what;
    const Worksheet& s = *wb.activeSheet();
    for (int r = 1; r <= std::min(s.rowCount(), 40); ++r)
      for (int c = 1; c <= std::min(s.columnCount(), 12); ++c) (void)s.text(r, c);
  } else {
    EXPECT_EQ(wb.errorText(), cannotOpen(path)) << what;
    EXPECT_EQ(wb.activeSheet(), nullptr) << what;
    EXPECT_EQ(wb.sheetCount(), 0) << what;
  }
}

void expectUnreadable(const QString& path, const std::string& what) {
  Workbook wb;
  EXPECT_FALSE(wb.open(path)) << what;
  EXPECT_EQ(wb.errorText(), cannotOpen(path)) << what;
  EXPECT_EQ(wb.activeSheet(), nullptr) << what;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook with some of everything: shared and inline texts, numbers, dates, booleans,
// a formula, two sheets. (Made part by part: libxlsxwriter cannot be loaded under the
// address sanitizer.)
xlsxfixture::Parts goodParts() {
  xlsxfixture::Parts parts = xlsxfixture::minimalParts(
      "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>42070.5</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><r><t>in&amp;line</t></r><rPh><t>x</t></rPh></is></c></row>"
      "<row r=\"3\"><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\"><f>1+1</f><v></v></c>"
      "<c r=\"D3\" t=\"str\"><v><![CDATA[a<b]]></v></c><c t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G3\" s=\"2\"><v>-1234.5</v></c></row>");
  parts.push_back({"xl/sharedStrings.xml",
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "uniqueCount=\"1\"><si><r><t>rich</t></r><r><t xml:space=\"preserve\"> &#x4E2D;"
                   "</t></r></si></sst>"});
  parts.push_back({"xl/styles.xml",
                   "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                   "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/>"
                   "<xf numFmtId=\"164\"/></cellXfs></styleSheet>"});
  return parts;
}

// One or a few bytes set to other values, or the text cut short.
QByteArray mutated(const QByteArray& bytes, std::mt19937& rng, int round) {
  QByteArray b = bytes;
  if (b.isEmpty()) return b;
  if (round % 5 == 0) return b.left(qsizetype(rng() % quint32(b.size())));
  const int changes = 1 + int(rng() % 4);
  for (int i = 0; i < changes; ++i) {
    const qsizetype at = qsizetype(rng() % quint32(b.size()));
    static const char interesting[] = {'<', '>', '/', '"', '&', ';', '9', 'Z', '\0', '\xFF', ' ', '\x80'};
    b[at] = rng() % 2 ? interesting[rng() % sizeof interesting] : char(rng());
  }
  return b;
}

}  // namespace

TEST(WorkbookFuzz, DamagedXlsxFailsCleanly) {
  QTemporaryDir dir;
  QByteArray columnsPastTheSheet = "<row r=\"1\">";
  for (int c = 0; c <= 16384; ++c) columnsPastTheSheet += "<c><v>1</v></c>";
  columnsPastTheSheet += "</row>";
  const QByteArray nested = QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300);
  struct Case {
    const char* name;
    QByteArray sheetData;
  };
  const Case cases[] = {
      {"row 2,000,000,000", "<row r=\"1\"><c r=\"A2000000000\"><v>1</v></c></row>"},
      {"one row past the sheet", "<row><c r=\"A1048577\"><v>1</v></c></row>"},
      {"one column past the sheet", "<row><c r=\"XFE1\"><v>1</v></c></row>"},
      {"column letters past int", "<row><c r=\"ZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>"},
      {"row digits past int", "<row><c r=\"A99999999999999999999\"><v>1</v></c></row>"},
      {"row attribute past the sheet", "<row r=\"1048577\"><c><v>1</v></c></row>"},
      {"columns counted past the sheet", columnsPastTheSheet},
      {"end tag that does not match", "<row><c r=\"A1\"><v>1</c></v></row>"},
      {"unknown entity", "<row><c r=\"A1\" t=\"str\"><v>&bogus;</v></c></row>"},
      {"shared string that is not there", "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"},
      {"number that is none", "<row><c r=\"A1\"><v>1,5</v></c></row>"},
      {"elements nested past any sheet", nested},
  };
  for (const Case& c : cases) {
    const QString path = dir.path() + QStringLiteral("/case.xlsx");
    QFile::remove(path);
    ASSERT_TRUE(xlsxfixture::writeZip(path, xlsxfixture::minimalParts(c.sheetData)));
    expectUnreadable(path, c.name);
  }
  // One address written over and over holds one cell: the last value.
  QByteArray repeats;
  for (int i = 0; i < 100000; ++i) repeats += "<row r=\"1\"><c r=\"A1\"><v>" + QByteArray::number(i) + "</v></c></row>";
  const QString again = dir.path() + QStringLiteral("/again.xlsx");
  ASSERT_TRUE(xlsxfixture::writeZip(again, xlsxfixture::minimalParts(repeats)));
  Workbook wb;
  ASSERT_TRUE(wb.open(again));
  EXPECT_EQ(wb.text(1, 1).value_or(""), "99999");
  EXPECT_EQ(wb.activeSheet()->rowCount(), 1);

  // The sheet's XML cut short.
  xlsxfixture::Parts cut = xlsxfixture::minimalParts("<row><c r=\"A1\"><v>1</v></c></row>");
  cut[1].second.chop(20);
  const QString path = dir.path() + QStringLiteral("/cut.xlsx");
  ASSERT_TRUE(xlsxfixture::writeZip(path, cut));
  expectUnreadable(path, "truncated XML");
  EXPECT_LT(peakMiB(), kPeakMiB);
}

TEST(WorkbookFuzz, ZipBombsStopAtTheLimits) {
  QTemporaryDir dir;
  const QByteArray row = "<row><c r=\"A1\"><v>1</v></c></row>";
  const QString path = dir.path() + QStringLiteral("/bomb.xlsx");

  // 40 MiB of blanks packs into a few KB: the ratio gives it away before it is unpacked.
  xlsxfixture::Parts bomb = xlsxfixture::minimalParts(row);
  bomb[1].second.replace("<sheetData>", QByteArray(40 << 20, ' ') + "<sheetData>");
  ASSERT_TRUE(xlsxfixture::writeZip(path, bomb));
  EXPECT_LT(QFileInfo(path).size(), 100 * 1024);
  expectUnreadable(path, "zip bomb");

  // A part that claims to unpack to 2 GiB is refused before any of it is read; one that
  // claims less than it holds ends where it claims, short and broken.
  ASSERT_TRUE(xlsxfixture::writeZip(path, xlsxfixture::minimalParts(row)));
  const QByteArray honest = readAll(path);
  for (const quint32 claim : {0x7FFFFFFFu, 10u}) {
    QByteArray lying = honest;
    xlsxfixture::claimSize(lying, "xl/worksheets/sheet1.xml", claim);
    harness::writeFile(path, lying);
    expectUnreadable(path, "claimed size " + std::to_string(claim));
  }

  // The limits themselves, at their edge: one part, and all parts together.
  harness::writeFile(path, honest);
  const qint64 sheetSize = xlsxfixture::minimalParts(row)[1].second.size();
  const qint64 bookSize = xlsxfixture::minimalParts(row)[0].second.size();
  const qint64 largest = std::max(sheetSize, bookSize);
  struct Edge {
    const char* name;
    WorkbookLimits limits;
    bool reads;
  };
  WorkbookLimits member, memberShort, total, totalShort;
  member.memberBytes = largest;
  memberShort.memberBytes = largest - 1;
  total.totalBytes = sheetSize + bookSize;
  totalShort.totalBytes = sheetSize + bookSize - 1;
  for (const Edge& e : {Edge{"member at its limit", member, true},
                        Edge{"member one byte over", memberShort, false},
                        Edge{"parts at their limit", total, true},
                        Edge{"parts one byte over", totalShort, false}}) {
    Workbook wb;
    wb.setLimits(e.limits);
    EXPECT_EQ(wb.open(path), e.reads) << e.name;
    if (e.reads) {
      EXPECT_EQ(wb.text(1, 1).value_or(""), "1") << e.name;
    }
  }
  EXPECT_LT(peakMiB(), kPeakMiB);
}

TEST(WorkbookFuzz, XlsCorpusReadsOrFailsCleanly) {
  // Each of these ended an earlier reader under AddressSanitizer (a directory name
  // converted past its stack buffer; strings of FORMAT, LABEL and a continued shared string
  // copied past the record) or made it allocate eight 256 MiB cell tables for a 6 KB file.
  // Each file's outcome: the text of A1 of its active sheet, or null where it is refused.
  struct Case {
    const char* file;
    std::optional<QString> a1;
  };
  const Case cases[] = {
      {"freexl_dimension_tables.xls", QStringLiteral("1")},  // huge dimensions cost nothing
      {"freexl_directory_name_length.xls", std::nullopt},
      {"freexl_format_overread.xls", std::nullopt},
      {"freexl_label_overread.xls", std::nullopt},
      {"freexl_sst_continue_overread.xls", std::nullopt},
  };
  const QString folder = harness::sourceFile("tests/platform/corpus/");
  QStringList described;
  for (const Case& c : cases) {
    const QString path = folder + QLatin1String(c.file);
    described << QLatin1String(c.file);
    ASSERT_TRUE(QFile::exists(path)) << c.file;
    if (!c.a1) {
      expectUnreadable(path, c.file);
      continue;
    }
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << c.file;
    EXPECT_EQ(wb.text(1, 1), c.a1) << c.file;
  }
  // A file added to the corpus says here what it must give.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.xls")}, QDir::Files))
    EXPECT_TRUE(described.contains(name)) << name.toStdString();
  EXPECT_LT(peakMiB(), kPeakMiB);

  // The same records made right still read: a shared string continued in the next record,
  // and a LABEL as long as its record.
  using namespace xlsfixture;
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/fine.xls");
  QByteArray sst, rest, label, records;
  put32(sst, 1);
  put32(sst, 1);
  put16(sst, 150);
  sst.append(char(0)).append(QByteArray(100, 'a'));
  rest.append(char(0)).append(QByteArray(50, 'b'));
  record(records, 0x003C, rest);
  put16(label, 1);
  put16(label, 0);
  put16(label, 15);
  put16(label, 5);
  label.append(char(0)).append("hello");
  QByteArray labelRecord;
  record(labelRecord, 0x0204, label);
  ASSERT_TRUE(write(path, {{"S", {{0, 0, Cell::Text, "x"}, {1, 1, Cell::Number, {}, 2}}}},
                    {records, labelRecord, sst}));
  Workbook wb;
  ASSERT_TRUE(wb.open(path));
  EXPECT_EQ(wb.text(1, 1).value_or(""), QString(100, 'a') + QString(50, 'b'));
  EXPECT_EQ(wb.text(2, 1).value_or(""), "hello");
}

TEST(WorkbookFuzz, MutatedFilesReadOrFailCleanly) {
  QTemporaryDir dir;
  std::mt19937 rng(20240613);
  const QString target = dir.path() + QStringLiteral("/m");

  // The packed files as a whole: mostly the zip and compound file layers.
  const QString xls = dir.path() + QStringLiteral("/good.xls");
  using C = xlsfixture::Cell;
  ASSERT_TRUE(xlsfixture::write(xls, {{"S", {{0, 0, C::Text, "名单"}, {0, 1, C::Number, {}, 2},
                                             {1, 0, C::Date, {}, 42070}, {1, 1, C::Bool, {}, 1}}},
                                      {"T", {{2, 2, C::Text, "second"}}}}));
  const QString csv = dir.path() + QStringLiteral("/good.csv");
  harness::writeFile(csv, "a,\"b,\nc\",\"d\"\"e\"\r\n1,2,3\n\"x\"y,,\n");
  struct Base {
    QString path, suffix;
  };
  const QString xlsx = dir.path() + QStringLiteral("/good.xlsx");
  ASSERT_TRUE(xlsxfixture::writeZip(xlsx, goodParts()));
  Workbook good;
  ASSERT_TRUE(good.open(xlsx));
  EXPECT_EQ(good.text(1, 1).value_or(""), "rich 中");
  EXPECT_EQ(good.text(1, 2).value_or(""), "2015-03-07 12:00:00");
  EXPECT_EQ(good.text(3, 4).value_or(""), "a<b");
  for (const Base& base : {Base{xlsx, ".xlsx"}, Base{xls, ".xls"}, Base{csv, ".csv"}}) {
    const QByteArray bytes = readAll(base.path);
    for (int round = 0; round < 150; ++round) {
      const QString path = target + QString::number(round) + base.suffix;
      harness::writeFile(path, mutated(bytes, rng, round));
      expectReadOrCleanFailure(path, base.suffix.toStdString() + " round " + std::to_string(round));
      QFile::remove(path);
    }
  }

  // The XML inside a sound zip: the scanner and the sheet reader.
  const xlsxfixture::Parts parts = goodParts();
  for (const int part : {1, 2}) {
    for (int round = 0; round < 200; ++round) {
      xlsxfixture::Parts damaged = parts;
      damaged[size_t(part)].second = mutated(parts[size_t(part)].second, rng, round);
      const QString path = target + QString::number(round) + QStringLiteral(".xlsx");
      ASSERT_TRUE(xlsxfixture::writeZip(path, damaged));
      expectReadOrCleanFailure(path, "part " + std::to_string(part) + " round " + std::to_string(round));
      QFile::remove(path);
    }
  }
  EXPECT_LT(peakMiB(), kPeakMiB);
}
