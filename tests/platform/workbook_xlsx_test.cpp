// The .xlsx reader on packages as other writers make them: the cell text table, ISO
// dates, the date system beside extension elements, text escapes, and package layouts.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cell_text_cases.h"
#include "platform/workbook.h"
#include "xls_fixture.h"
#include "source_tree.h"

using namespace platform;

namespace {

// Builds small .xlsx packages in memory as lists of part name and content, zips them into a
// temporary directory, opens them with Workbook and compares what each cell or sheet then gives.
// Small helpers make single parts, package joins them into a one-sheet file, and tablePackage and
// withSharedStrings put their cells on top of that. The parts are tied together by position: a
// sheet finds its part through the rId number of the relationship list, and a cell finds its
// format through its index in cellXfs. Some tests swap one part of a finished package by its
// index, so the order of parts matters too.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The strict form of the standard names the same elements and relationship types under other
// addresses, so tests pass these in place of the two above to have both forms recognised.
const QByteArray kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const QByteArray kStrictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// Ids are given by list position from rId1, and workbookXml refers to sheet s as rId s. Sheets
// must therefore come first in the list and in tab order, with styles and shared strings after
// them.
QByteArray relationships(const std::vector<std::pair<QByteArray, QByteArray>>& typeAndTarget,
                         const QByteArray& typeBase = kRel) {
  QByteArray x = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int id = 1;
  for (const auto& [type, target] : typeAndTarget)
    x += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + typeBase + "/" + type +
         "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

// `pr` goes in raw ahead of the sheet list, so it can hold a workbookPr, an extension list or the
// bookViews. The x15 prefix is declared on the root because some tests use it inside `pr`.
QByteArray workbookXml(const QByteArray& pr, int sheets = 1, const QByteArray& ns = kMain,
                       const QByteArray& relNs = kRel) {
  QByteArray x = "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + relNs +
                 "\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">" +
                 pr + "<sheets>";
  for (int s = 1; s <= sheets; ++s)
    x += "<sheet name=\"S" + QByteArray::number(s) + "\" sheetId=\"" + QByteArray::number(s) +
         "\" r:id=\"rId" + QByteArray::number(s) + "\"/>";
  return x + "</sheets></workbook>";
}

// The position of an xf in `xfs`, counted from 0, is the number a cell gives in its s attribute. A
// cell without one falls to index 0, so callers put the General format first.
QByteArray stylesXml(const QByteArray& numFmts, const QByteArray& xfs) {
  return "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + numFmts + "</numFmts><cellXfs>" + xfs +
         "</cellXfs></styleSheet>";
}

QByteArray escaped(QByteArray s) {
  // The ampersand has to go first: replaced later, it would turn the "&lt;" just made from "<"
  // into "&amp;lt;". The quote is replaced because format codes are put into a double-quoted
  // attribute.
  return s.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
}

// A conventional package: one sheet with `sheetData`, styles and the given workbookPr.
xlsxfixture::Parts package(const QByteArray& sheetData, const QByteArray& workbookPr = {},
                           const QByteArray& styles = stylesXml({}, "<xf numFmtId=\"0\"/>")) {
  // Other code replaces parts by index: 1 is the workbook and 2 its relationships. Keep this
  // order, and keep the worksheet ahead of the styles so that it stays rId1.
  return {{"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
          {"xl/workbook.xml", workbookXml(workbookPr)},
          {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "worksheets/sheet1.xml"},
                                                        {"styles", "styles.xml"}})},
          {"xl/styles.xml", styles},
          {"xl/worksheets/sheet1.xml", xlsxfixture::sheetXml(sheetData)}};
}

QString cellText(const Workbook& wb, int row, int column = 1) {
  return wb.text(row, column).value_or(QStringLiteral("<none>"));
}

// The table's cells in column A, one a row, each with a style of its own.
xlsxfixture::Parts tablePackage(const std::vector<celltext::Case>& cases, const QByteArray& workbookPr) {
  // The General format takes index 0, so case i has style i + 1, the same number as its row.
  QByteArray numFmts, xfs = "<xf numFmtId=\"0\"/>", rows;
  // Ids below 164 are kept for built-in formats, so custom codes are numbered from there and
  // cannot collide with a case's `builtin` id.
  int nextCustom = 164;
  for (size_t i = 0; i < cases.size(); ++i) {
    const celltext::Case& c = cases[i];
    int format = c.builtin;
    if (c.custom) {
      format = nextCustom++;
      numFmts += "<numFmt numFmtId=\"" + QByteArray::number(format) + "\" formatCode=\"" +
                 escaped(c.custom) + "\"/>";
    }
    // An xf is added even for the kinds below that write no s attribute. Skipping one would shift
    // the styles of the cases after it.
    xfs += "<xf numFmtId=\"" + QByteArray::number(format) + "\" applyNumberFormat=\"1\"/>";
    const QByteArray ref = "A" + QByteArray::number(i + 1);
    const QByteArray style = " s=\"" + QByteArray::number(i + 1) + "\"";
    QByteArray cell;
    switch (c.kind) {
      case celltext::Case::Number:
        // Seventeen significant digits are enough for a double to come back as exactly the same
        // value, so a mismatch cannot come from the number being rounded here.
        cell = "<c r=\"" + ref + "\"" + style + "><v>" + QByteArray::number(c.number, 'g', 17) + "</v></c>";
        break;
      case celltext::Case::Boolean:
        cell = "<c r=\"" + ref + "\" t=\"b\"><v>" + QByteArray::number(int(c.number)) + "</v></c>";
        break;
      case celltext::Case::Error:
        // The error name is the stored result of the formula. The test expects that stored name,
        // not a calculation of 1/0.
        cell = "<c r=\"" + ref + "\" t=\"e\"><f>1/0</f><v>" + escaped(c.text) + "</v></c>";
        break;
      case celltext::Case::Text:
        cell = "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(c.text) + "</t></is></c>";
        break;
    }
    rows += "<row r=\"" + QByteArray::number(i + 1) + "\">" + cell + "</row>";
  }
  return package(rows, workbookPr, stylesXml(numFmts, xfs));
}

}  // namespace

TEST(WorkbookXlsx, CellTextTable) {
  QTemporaryDir dir;
  struct Run { const char* name; const std::vector<celltext::Case>& cases; QByteArray pr; };
  // Both runs go through the same package builder, and only the workbookPr differs. The 1900 run
  // has none at all, so it also checks that 1900 is the default date system.
  const Run runs[] = {{"1900", celltext::cases1900(), ""},
                      {"1904", celltext::cases1904(), "<workbookPr date1904=\"1\"/>"}};
  for (const Run& run : runs) {
    const QString path = dir.path() + "/" + run.name + ".xlsx";
    ASSERT_TRUE(xlsxfixture::writeZip(path, tablePackage(run.cases, run.pr)));
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << run.name;
    for (size_t i = 0; i < run.cases.size(); ++i) {
      const celltext::Case& c = run.cases[i];
      // Case i sits in row i + 1 because rows are counted from 1. The message repeats the number
      // and its format so that a failing row can be found in the table.
      EXPECT_EQ(cellText(wb, int(i) + 1), c.expected)
          << run.name << " row " << i + 1 << ": " << c.number << " " << (c.custom ? c.custom : "")
          << " #" << c.builtin;
    }
  }
}

TEST(WorkbookXlsx, ValuesKeepWhatTheFormatShows) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/v.xlsx";
  ASSERT_TRUE(xlsxfixture::writeZip(path, tablePackage(celltext::cases1900(), {})));
  Workbook wb;
  ASSERT_TRUE(wb.open(path));
  // Rows are looked up by their expected text, so the checks below do not depend on the table's
  // order. The first case with that text wins, and 0, which is no row, means there is none.
  const auto rowOf = [](const char* expected) {
    const auto& cases = celltext::cases1900();
    for (size_t i = 0; i < cases.size(); ++i)
      if (QByteArray(cases[i].expected) == expected) return int(i) + 1;
    return 0;
  };
  // The 1900 date system counts a 29 February 1900 that the calendar never had: 59 is 28 February,
  // 60 the extra day and 61 is 1 March. Going through a real calendar date would lose this value,
  // so the number must stay 60 beside the date shape.
  const auto fake = wb.value(rowOf("1900-02-29"), 1);
  ASSERT_TRUE(fake.has_value());
  EXPECT_EQ(fake->kind, WorkbookValue::Date);
  EXPECT_EQ(fake->number, 60);
  EXPECT_EQ(fake->shape, NumberShape::Date);
  EXPECT_EQ(valueText(*fake), "1900-02-29");
  // The shape follows what the format shows: a time alone, a date with a time, or, for "42" below,
  // a plain number that is no date at all.
  EXPECT_EQ(wb.value(rowOf("12:00:01"), 1)->shape, NumberShape::Time);
  EXPECT_EQ(wb.value(rowOf("1900-02-29 18:00:00"), 1)->shape, NumberShape::DateTime);
  EXPECT_EQ(wb.value(rowOf("42"), 1)->kind, WorkbookValue::Number);
  const auto error = wb.value(rowOf("#N/A"), 1);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, WorkbookValue::Error);
  EXPECT_EQ(error->text, "#N/A");
}

TEST(WorkbookXlsx, IsoDateCellsReadByTheirContentOrStyle) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/iso.xlsx";
  struct Case { const char* v; int style; const char* text; };
  // With style 0 the content decides between date, time and both; with styles 1 and 2 the format
  // decides. In the fourth case 13:04:00.6 rounds up to 13:04:01 and the +01:00 offset shifts
  // nothing. 2023 had no 29 February, so the last value has to come back as written and not move
  // on to 1 March.
  const Case cases[] = {
      {"2024-03-05T13:04:00Z", 0, "2024-03-05 13:04:00"},
      {"2024-03-05", 0, "2024-03-05"},
      {"13:04:00", 0, "13:04:00"},
      {"2024-03-05T13:04:00.6+01:00", 0, "2024-03-05 13:04:01"},
      {"1900-01-01T00:00:00", 0, "1900-01-01 00:00:00"},
      {"1900-03-01", 0, "1900-03-01"},
      {"2024-03-05T13:04:00Z", 1, "2024-03-05"},  // a date style shows the day only
      {"2024-03-05", 2, "00:00:00"},              // a time style
      {"not a date", 0, "not a date"},            // kept as the text it is
      {"2023-02-29", 0, "2023-02-29"},
  };
  QByteArray rows;
  for (size_t i = 0; i < std::size(cases); ++i)
    rows += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) +
            "\" s=\"" + QByteArray::number(cases[i].style) + "\" t=\"d\"><v>" + cases[i].v +
            "</v></c></row>";
  // Style 0 is General, 1 is the built-in date format 14 and 2 the built-in time format 21. The
  // `style` numbers of the cases index this list.
  ASSERT_TRUE(xlsxfixture::writeZip(
      path, package(rows, {},
                    stylesXml({}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/>"))));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cellText(wb, int(i) + 1), cases[i].text) << cases[i].v;
  // The cell's own style is General, so this kind comes from its ISO content.
  EXPECT_EQ(wb.value(1, 1)->kind, WorkbookValue::Date);
}

TEST(WorkbookXlsx, DateSystemOnlyFromTheMainNamespace) {
  QTemporaryDir dir;
  // This element shares the local name workbookPr with the main one but has no date1904. A reader
  // that matched local names alone would meet it second and fall back to the 1900 system.
  const QByteArray ext = "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\">"
                         "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>";
  struct Case { const char* name; QByteArray workbook; const char* text; };
  // Every case shows the serial number 1. In the 1904 system day 0 is 1904-01-01, so 1 is
  // 1904-01-02; in the 1900 system 1 is 1900-01-01. The last case puts a date1904 of 0 from a
  // foreign namespace after the real one, which must not undo it.
  const Case cases[] = {
      // As recent Excel saves a 1904 workbook: the extension's element comes later.
      {"x15 after", workbookXml("<workbookPr date1904=\"1\"/>" + ext), "1904-01-02"},
      {"strict", workbookXml("<workbookPr date1904=\"true\"/>" + ext, 1, kStrictMain, kStrictRel),
       "1904-01-02"},
      {"x15 alone", workbookXml("<x15:workbookPr date1904=\"1\"/>"), "1900-01-01"},
      {"no prefix", "<workbook xmlns=\"" + kMain + "\"><workbookPr date1904=\"1\"/>"
                    "<x:workbookPr xmlns:x=\"urn:other\" date1904=\"0\"/><sheets><sheet name=\"S\" "
                    "sheetId=\"1\" xmlns:r=\"" + kRel + "\" r:id=\"rId1\"/></sheets></workbook>",
       "1904-01-02"},
  };
  for (const Case& c : cases) {
    auto parts = package("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>", {},
                         stylesXml({}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"));
    // Index 1 is xl/workbook.xml in the list that package returns. Its relationships stay as they
    // were, so each workbook here has to name its one sheet with rId1.
    parts[1].second = c.workbook;
    const QString path = dir.path() + "/" + c.name + ".xlsx";
    ASSERT_TRUE(xlsxfixture::writeZip(path, parts));
    Workbook wb;
    ASSERT_TRUE(wb.open(path)) << c.name;
    EXPECT_EQ(cellText(wb, 1), c.text) << c.name;
  }
}

namespace {

// A conventional package whose sheet holds `rows`, with the table of shared texts `sst`.
xlsxfixture::Parts withSharedStrings(const QByteArray& rows, const QByteArray& sst) {
  auto parts = package(rows);
  // Index 2 is the workbook's relationships. The shared strings are added at the end of the list,
  // which leaves the worksheet at rId1.
  parts[2].second = relationships({{"worksheet", "worksheets/sheet1.xml"}, {"styles", "styles.xml"},
                                   {"sharedStrings", "sharedStrings.xml"}});
  parts.push_back({"xl/sharedStrings.xml", sst});
  return parts;
}

// Row i holds texts[i] (as the file writes it) three ways: a shared string in A, an inline
// string of one run in B, a formula's text in C.
xlsxfixture::Parts textsThreeWays(const std::vector<QByteArray>& texts) {
  // Shared strings are counted from 0 and rows from 1, so row i + 1 points at string i.
  QByteArray sst = "<sst xmlns=\"" + kMain + "\">", rows;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Only XML's own characters are escaped here. An _xHHHH_ sequence passes through untouched, so
    // it is the reader that has to decode it.
    const QByteArray raw = escaped(texts[i]), n = QByteArray::number(i + 1);
    // The preserve attribute marks leading and trailing white space as part of the text, which
    // matters for cases that end in a line feed or a tab.
    sst += "<si><t xml:space=\"preserve\">" + raw + "</t></si>";
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(i) +
            "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\">" + raw +
            "</t></r></is></c><c r=\"C" + n + "\" t=\"str\"><f>A" + n + "</f><v>" + raw + "</v></c></row>";
  }
  return withSharedStrings(rows, sst + "</sst>");
}

// Each raw text, held in the three ways, reads as its text from every one of them.
void expectTextsThreeWays(const QString& path, const std::vector<std::pair<QByteArray, QString>>& cases) {
  // The assertions below return from this helper only, not from the test that called it, so a
  // caller should not rely on the file having opened afterwards.
  std::vector<QByteArray> raws;
  for (const auto& c : cases) raws.push_back(c.first);
  ASSERT_TRUE(xlsxfixture::writeZip(path, textsThreeWays(raws)));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  for (size_t i = 0; i < cases.size(); ++i)
    for (int column = 1; column <= 3; ++column)
      EXPECT_EQ(cellText(wb, int(i) + 1, column), cases[i].second)
          << cases[i].first.constData() << " row " << i + 1 << " column " << column;
}

}  // namespace

TEST(WorkbookXlsx, TextEscapesDecoded) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/escapes.xlsx";
  struct Case { const char* raw; const char* text; };
  // An escape is "_x", four hex digits and "_", with a small x. In "_x005F_x000D_" the first seven
  // characters become "_", and the "x000D_" left over no longer starts with an underscore, so the
  // result is the literal "_x000D_". A carriage return needs an escape because XML parsing turns a
  // raw one into a line feed.
  const Case cases[] = {
      {"abc_x000D_\n", "abc\r\n"},
      {"_x005F_x000D_", "_x000D_"},  // an escaped "_" keeps the rest as written
      {"_x0041__x0042_c", "ABc"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // a surrogate pair, one unit each
      {"a_x00_b _xZZZZ_ _X0041_", "a_x00_b _xZZZZ_ _X0041_"},  // not escapes
      {"tab_x0009_", "tab\t"},
  };
  std::vector<std::pair<QByteArray, QString>> texts;
  for (const Case& c : cases) texts.emplace_back(c.raw, QString::fromUtf8(c.text));
  expectTextsThreeWays(path, texts);
}

// Each <t> of a text in runs is an escaped text of its own: an escape is never made of
// the ends of two, whether the runs are a shared text's (A) or a cell's own (B).
TEST(WorkbookXlsx, EscapesAreDecodedInEachRunOnItsOwn) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/runs.xlsx";
  struct Case { QByteArray runs; QString text; };
  // Joining the runs before decoding would make U+001F of the first case and "aA" of the second.
  // Each run is decoded first and then joined, so "_x0041_" and "b_x0042_" give "A" and "bB",
  // hence "AbB". The two surrogates show the other side: each is a complete escape in its own run,
  // and the joined text is still one character.
  const Case cases[] = {
      {"<r><t>_x00</t></r><r><t>1F_</t></r>", "_x001F_"},
      {"<r><t>a_x</t></r><r><t>0041_</t></r>", "a_x0041_"},
      {"<r><t>_x0041_</t></r><r><t>b_x0042_</t></r>", "AbB"},
      {"<r><t>_x005F_</t></r><r><t>x0041_</t></r>", "_x0041_"},
      // Phonetic runs are left out.
      {"<r><t>_x00</t></r><rPh><t>x</t></rPh><r><t>41_</t></r>", "_x0041_"},
      {"<r><t>_xD83D_</t></r><r><t>_xDE00_</t></r>", QString::fromUtf8("\xF0\x9F\x98\x80")},
      {"<t>_x00</t><r><t>41_</t></r>", "_x0041_"},
  };
  QByteArray sst = "<sst xmlns=\"" + kMain + "\">", rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    // The same runs go into a shared string and an inline string, so both ways of reading have to
    // treat run borders alike.
    sst += "<si>" + cases[i].runs + "</si>";
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(i) +
            "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is>" + cases[i].runs + "</is></c></row>";
  }
  ASSERT_TRUE(xlsxfixture::writeZip(path, withSharedStrings(rows, sst + "</sst>")));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  for (size_t i = 0; i < std::size(cases); ++i)
    for (int column = 1; column <= 2; ++column)
      EXPECT_EQ(cellText(wb, int(i) + 1, column), cases[i].text)
          << cases[i].runs.constData() << " column " << column;
}

// A byte order mark is only ever a file's first bytes: a text that begins with U+FEFF keeps
// it, whichever way the sheet holds the text, and with an escape after it too.
TEST(WorkbookXlsx, ATextsFirstFeffIsItsOwnCharacter) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/feff.xlsx";
  // The expected character is made from its code and not decoded from bytes, so the expectation
  // does not depend on how a decoder treats a leading mark.
  const QString feff(QChar(0xFEFF));
  const QByteArray mark = "\xEF\xBB\xBF";
  struct Case { QByteArray raw; QString text; };
  // The doubled mark catches a reader that drops just one. The last two cases cover a raw mark
  // followed by an escape and a U+FEFF that is itself written as an escape.
  const Case cases[] = {
      {mark + "A", feff + "A"},
      {mark, feff},
      {mark + mark + "B", feff + feff + "B"},
      {mark + "_x0041_", feff + "A"},
      {"_xFEFF_C", feff + "C"},
  };
  std::vector<std::pair<QByteArray, QString>> texts;
  for (const Case& c : cases) texts.emplace_back(c.raw, c.text);
  expectTextsThreeWays(path, texts);
}

TEST(WorkbookXlsx, PartsFoundThroughTheirRelationships) {
  QTemporaryDir dir;
  // A1 needs the shared strings and B1 needs the date style to read 42070 as 2015-03-07. A wrongly
  // resolved target for either part therefore shows up in the cell texts.
  const QByteArray sheet1 = xlsxfixture::sheetXml(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>42070</v></c></row>");
  const QByteArray sheet2 = xlsxfixture::sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
  const QByteArray sst = "<sst xmlns=\"" + kMain + "\"><si><t>名单</t></si></sst>";
  const QByteArray styles = stylesXml({}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
  // The workbook in "book/", its parts above, beside and below it.
  const auto layout = [&](const QByteArray& officeDocument, const QByteArray& sheet1Target,
                          const QByteArray& sheet2Target, const QByteArray& relBase = kRel) {
    // A target is resolved from the folder of the part that owns the relationships: from book/,
    // "../sheets/one.xml" is sheets/one.xml and "./looks/st.xml" is book/looks/st.xml. A leading
    // slash starts at the package root. The last part's name holds a bare percent sign, which
    // targets write as %25.
    return xlsxfixture::Parts{
        {"_rels/.rels", relationships({{"officeDocument", officeDocument}}, relBase)},
        {"book/wb.xml", workbookXml({}, 2)},
        {"book/_rels/wb.xml.rels",
         relationships({{"worksheet", sheet1Target}, {"worksheet", sheet2Target},
                        {"sharedStrings", "strings.xml"}, {"styles", "./looks/st.xml"}}, relBase)},
        {"book/strings.xml", sst},
        {"book/looks/st.xml", styles},
        {"sheets/one.xml", sheet1},
        {"book/data/two%.xml", sheet2}};
  };
  struct Case { const char* name; xlsxfixture::Parts parts; bool opens; };
  // Climbing above the root must fail and not stop there: cut back to the root,
  // "../../sheets/one.xml" would find the real sheets/one.xml. The missing part is a plain
  // relative target that resolves to book/sheets/one.xml, which the package does not hold.
  const Case cases[] = {
      {"relative", layout("book/wb.xml", "../sheets/one.xml", "data/two%25.xml"), true},
      {"absolute", layout("/book/wb.xml", "/sheets/one.xml", "/book/data/two%25.xml"), true},
      {"strict", layout("/book/wb.xml", "../sheets/one.xml", "data/./two%25.xml", kStrictRel), true},
      // Targets that leave the package, or are no part of it.
      {"above the root", layout("book/wb.xml", "../../sheets/one.xml", "data/two%25.xml"), false},
      {"book above", layout("../book/wb.xml", "../sheets/one.xml", "data/two%25.xml"), false},
      {"other scheme", layout("book/wb.xml", "file:///etc/passwd", "data/two%25.xml"), false},
      {"missing part", layout("book/wb.xml", "sheets/one.xml", "data/two%25.xml"), false},
  };
  for (const Case& c : cases) {
    const QString path = dir.path() + "/" + c.name + ".xlsx";
    ASSERT_TRUE(xlsxfixture::writeZip(path, c.parts));
    Workbook wb;
    ASSERT_EQ(wb.open(path), c.opens) << c.name;
    // One bad sheet target refuses the whole workbook, even though the second sheet's target is
    // good.
    if (!c.opens) {
      EXPECT_EQ(wb.errorText(), "文件不能打开：" + path) << c.name;
      continue;
    }
    ASSERT_EQ(wb.sheetCount(), 2) << c.name;
    EXPECT_EQ(wb.sheet(1)->text(1, 1).value_or(""), "名单") << c.name;
    EXPECT_EQ(wb.sheet(1)->text(1, 2).value_or(""), "2015-03-07") << c.name;
    EXPECT_EQ(wb.sheet(2)->text(1, 1).value_or(""), "2") << c.name;
  }
}

TEST(WorkbookXlsx, ChartSheetsAreNoSheets) {
  QTemporaryDir dir;
  // activeTab counts from 0 over all tabs, the chart included, so 2 is S3 and 1 is S2. Tab 0 is
  // the chart and 7 is past the end; both fall back to the first worksheet, S2.
  struct Case { int activeTab; const char* activeName; };
  // Tabs: a chart, then two worksheets.
  const Case cases[] = {{2, "S3"}, {1, "S2"}, {0, "S2"}, {7, "S2"}};
  for (const Case& c : cases) {
    // The second view names tab 1 in every case. Only the first view counts: the case of tab 2
    // would give S2 in place of S3 if the later one won.
    const QByteArray view =
        "<bookViews><workbookView activeTab=\"" + QByteArray::number(c.activeTab) +
        "\"/><workbookView activeTab=\"1\"/></bookViews>";
    // The workbook lists S1 like any other sheet, and what marks it as a chart is its relationship
    // type and its part. It still uses up rId1, so the worksheets are S2 and S3.
    const xlsxfixture::Parts parts = {
        {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml", workbookXml(view, 3)},
        {"xl/_rels/workbook.xml.rels", relationships({{"chartsheet", "chartsheets/sheet1.xml"},
                                                      {"worksheet", "worksheets/sheet1.xml"},
                                                      {"worksheet", "worksheets/sheet2.xml"}})},
        {"xl/chartsheets/sheet1.xml", "<chartsheet xmlns=\"" + kMain + "\"><drawing/></chartsheet>"},
        {"xl/worksheets/sheet1.xml", xlsxfixture::sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")},
        {"xl/worksheets/sheet2.xml", xlsxfixture::sheetXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")}};
    const QString path = dir.path() + "/chart.xlsx";
    QFile::remove(path);
    ASSERT_TRUE(xlsxfixture::writeZip(path, parts));
    Workbook wb;
    ASSERT_TRUE(wb.open(path));
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.firstSheet()->name(), "S2");
    EXPECT_EQ(wb.activeSheet()->name(), c.activeName) << c.activeTab;
  }
}

// An empty <v></v> and a bare <v/> both mean that the formula has no stored result, so the cell
// has no value, not an empty text or a failed parse. The third cell shows that white space around
// an error name is dropped.
TEST(WorkbookXlsx, UncomputedResultsOfEveryTypeHaveNoValue) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/uncomputed.xlsx";
  ASSERT_TRUE(xlsxfixture::writeZip(
      path, package("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v></v></c><c r=\"B1\" t=\"d\"><f>NOW()</f>"
                    "<v/></c><c r=\"C1\" t=\"e\"><v> #REF! </v></c></row>")));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  EXPECT_EQ(cellText(wb, 1, 1), "<none>");
  EXPECT_EQ(cellText(wb, 1, 2), "<none>");
  EXPECT_EQ(cellText(wb, 1, 3), "#REF!");
}

TEST(WorkbookXlsx, NumbersBeyondTheDoubleRangeShowAsWritten) {
  // Each value in a General cell and in a date cell; a number no double holds is never a
  // reason to refuse the file, and a date format does not make it one.
  struct Case { const char* v; const char* text; const char* asDate; };
  // The largest double is 1.7976931348623157e+308; with 16 digits it becomes ...316e+308, which
  // rounds to infinity, so the cell keeps the text as written, down to a capital E. At the other
  // end, -2e-324 is less than half of the smallest double and becomes 0 without a sign. As a date
  // 0 is 1899-12-31, while the largest double lies past the last day and shows as its number.
  const Case cases[] = {
      // openpyxl's largest double, 16 digits that round past the range
      {"1.797693134862316e+308", "1.797693134862316e+308", "1.797693134862316e+308"},
      {"-1.797693134862316E+308", "-1.797693134862316E+308", "-1.797693134862316E+308"},
      {"1e400", "1e400", "1e400"},
      {"INF", "INF", "INF"},  // LibreOffice's infinity
      {"-INF", "-INF", "-INF"},
      {"NaN", "NaN", "NaN"},
      {"1.7976931348623157e+308", "1.7976931348623157e+308", "1.7976931348623157e+308"},
      // Below the range: the zero it rounds to, or the smallest double there is.
      {"1e-400", "0", "1899-12-31"},
      {"-2e-324", "0", "1899-12-31"},
      {"4.9406564584124654e-324", "5e-324", "1899-12-31"},
  };
  QByteArray rows;
  // Column A has no style and column B the date format, so each value is read both ways from one
  // file.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const QByteArray r = QByteArray::number(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + cases[i].v + "</v></c><c r=\"B" + r +
            "\" s=\"1\"><v>" + cases[i].v + "</v></c></row>";
  }
  QTemporaryDir dir;
  const QString path = dir.path() + "/beyond.xlsx";
  ASSERT_TRUE(xlsxfixture::writeZip(
      path, package(rows, {}, stylesXml({}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"))));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cellText(wb, int(i) + 1, 1), cases[i].text) << cases[i].v;
    EXPECT_EQ(cellText(wb, int(i) + 1, 2), cases[i].asDate) << cases[i].v << " as a date";
  }
  // The cell is written as a number, with no t attribute, yet its kind is Text because no double
  // can hold it.
  EXPECT_EQ(wb.value(1, 1)->kind, WorkbookValue::Text);

  // What is no number at all still marks the file as damaged.
  ASSERT_TRUE(xlsxfixture::writeZip(path, package("<row r=\"1\"><c r=\"A1\"><v>12x</v></c></row>")));
  Workbook damaged;
  // "12x" starts like a number, so this also checks that the whole content has to be one, not just
  // its beginning.
  EXPECT_FALSE(damaged.open(path));
}

TEST(WorkbookXlsx, FilesOfOtherWritersReadAsTheirPartsSay) {
  const auto fixture = [](const char* name) {
    return harness::sourceFile("tests/platform/fixtures/") + QLatin1String(name);
  };
  struct Case { const char* file; int row, column; const char* text; };
  // In xlsx_1904.xlsx both readings matter: 11111 stays a plain number in a General cell, and
  // 1934-06-03 is the day 11111 days after 1904-01-01. The two crlf rows show that a bare line
  // feed stays alone and that only the escaped carriage return adds one.
  const Case cases[] = {
      // The workbook at the package root, its sheet named by an absolute target.
      {"xlsx_root_parts.xlsx", 1, 1, "TEST CELL"},
      // Saved by Excel in the 1904 system, with the x15 workbookPr after the main one.
      {"xlsx_1904.xlsx", 1, 2, "1904-01-02"},
      {"xlsx_1904.xlsx", 5, 1, "11111"},
      {"xlsx_1904.xlsx", 5, 4, "1934-06-03"},
      // A formula's text result with an escaped carriage return, beside a shared string.
      {"xlsx_crlf.xlsx", 1, 2, "abc\ndef"},
      {"xlsx_crlf.xlsx", 2, 2, "abc\r\ndef"},
      // ISO 8601 date cells as openpyxl writes them.
      {"xlsx_date_iso.xlsx", 1, 1, "2021-01-01"},
      {"xlsx_date_iso.xlsx", 2, 1, "2021-01-01 10:10:10"},
      {"xlsx_date_iso.xlsx", 3, 1, "10:10:10"},
      // openpyxl writes the largest double with 16 digits, past the range: the cell shows
      // what the file says. A date past 9999-12-31 is its number; 0.999 s rounds up.
      {"xlsx_number_edges.xlsx", 1, 1, "1.797693134862316e+308"},
      {"xlsx_number_edges.xlsx", 2, 1, "-1.797693134862316e+308"},
      {"xlsx_number_edges.xlsx", 3, 1, "2958466"},
      {"xlsx_number_edges.xlsx", 4, 1, "9999-12-31"},
      {"xlsx_number_edges.xlsx", 5, 1, "00:00:01"},
  };
  // Several cases share a file, and each opens it again in a new Workbook, so no case depends on
  // what an earlier one read.
  for (const Case& c : cases) {
    Workbook wb;
    ASSERT_TRUE(wb.open(fixture(c.file))) << c.file;
    EXPECT_EQ(cellText(wb, c.row, c.column), c.text) << c.file << " " << c.row << "," << c.column;
  }
}
