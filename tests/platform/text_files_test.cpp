// Text files as other programs write them: UTF-16 or UTF-32 with its byte order mark (a
// spreadsheet's "Unicode text" is UTF-16, with CRLF lines) reaches every text reader as the
// same rows as UTF-8 does, small or large, and a cell that begins with U+FEFF survives the
// program's own exports.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/text.h"
#include "platform/workbook.h"

using namespace platform;

namespace {

const QString kRows = QStringLiteral("名单\t一\r\n张三\t二\r\n");

QByteArray encoded(const QString& text, QStringConverter::Encoding e) {
  QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
  return enc.encode(text);
}

struct Encoding {
  const char* what;
  QStringConverter::Encoding e;
};
const Encoding kWide[] = {{"UTF-16 LE", QStringConverter::Utf16LE},
                          {"UTF-16 BE", QStringConverter::Utf16BE},
                          {"UTF-32 LE", QStringConverter::Utf32LE},
                          {"UTF-32 BE", QStringConverter::Utf32BE}};

std::unique_ptr<DataWindow> twoColumns() {
  auto dw = std::make_unique<DataWindow>();
  dw->setDataObject("pair", {{"a", ColumnType::String, "甲", 300, 0, false},
                             {"b", ColumnType::String, "乙", 300, 0, false}});
  return dw;
}

QStringList cells(const DataWindow& dw) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    for (const char* c : {"a", "b"})
      out << dw.GetItemString(r, QLatin1String(c)).value_or(QStringLiteral("<null>"));
  return out;
}

QStringList cells(const Worksheet& sheet) {
  QStringList out;
  for (int r = 1; r <= sheet.rowCount(); ++r)
    for (int c = 1; c <= 2; ++c) out << sheet.text(r, c).value_or(QStringLiteral("<null>"));
  return out;
}

}  // namespace

TEST(TextFiles, MarksDecideTheEncodingAndOnlyOneMarkGoes) {
  const QString feff(QChar(0xFEFF)), bad(QChar::ReplacementCharacter);
  const auto bytes = [](const char* b, qsizetype n) { return QByteArray(b, n); };
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"UTF-16 LE", bytes("\xFF\xFE\x2D\x4E\x0A\x00", 6), QStringLiteral("中\n")},
      {"UTF-16 BE", bytes("\xFE\xFF\x4E\x2D\x00\x0A", 6), QStringLiteral("中\n")},
      {"UTF-16 LE, U+FEFF after the mark", bytes("\xFF\xFE\xFF\xFE\x61\x00", 6), feff + "a"},
      {"UTF-8, U+FEFF after the mark", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", feff + "a"},
      {"GB18030 beginning with U+FEFF's own bytes", "\x84\x31\x95\x33\xD6\xD0", feff + "中"},
      // A file is UTF-8 by its mark: bytes that are no UTF-8 in it read as U+FFFD, a
      // sequence the end cuts short as one.
      {"UTF-8 mark, the last character cut short", "\xEF\xBB\xBF\xE7\xAC\xAC\xE7\xAC", QStringLiteral("第") + bad},
      {"UTF-8 mark, bytes that are no UTF-8", "\xEF\xBB\xBF" "a\xFF\xC0\x80" "b\xE4\xB8" "c", "a" + bad + bad + bad + "b" + bad + "c"},
      {"UTF-8 mark, then GB18030's bytes", "\xEF\xBB\xBF\xD6\xD0\xCE\xC4", QString(4, bad[0])},
      // Without a mark, a file cut in the middle of its last character is UTF-8 as well.
      {"UTF-8 with its last character cut short", "\xE7\xAC\xAC\xE7\xAC", QStringLiteral("第") + bad},
      {"UTF-8 cut after one byte of four", "a\xF0", "a" + bad},
      {"UTF-8 cut after three bytes of four", "a\xF0\x9F\x98", "a" + bad},
      // ... unless the cut bytes are its only ones outside ASCII and read as GB18030: then
      // it is a GB18030 file whose one Chinese character is its last.
      {"ASCII, then one GB18030 character like UTF-8 cut short", "ab\tc\r\nd\t\xEE\xA3", QStringLiteral("ab\tc\r\nd\t睿")},
      {"ASCII, then GB18030 like UTF-8 cut after two bytes of three", "a\xE4\xB8", QStringLiteral("a涓")},
      {"GB18030 alone, like UTF-8 cut after two bytes of three", "\xE7\x9D", QStringLiteral("\u942B")},
      {"ASCII, then GB18030 like UTF-8 cut after two bytes of four", "a\xF0\x9F", QStringLiteral("a\u9983")},
      {"UTF-8 before bytes that read as GB18030 cut short", "\xE5\x90\x8D\t\xEE\xA3", QStringLiteral("名\t") + bad},
      {"UTF-8 cut after one byte, which GB18030 has no character of", "ab\xC3", "ab" + bad},
      {"UTF-8 mark, then GB18030 like UTF-8 cut short", "\xEF\xBB\xBF" "ab\tc\r\nd\t\xEE\xA3", "ab\tc\r\nd\t" + bad},
      // Bytes no character begins with at the end, or a cut sequence before the end, are
      // not UTF-8.
      {"GB18030 beginning like the start of UTF-8", "\xE4\xB8" "a", QStringLiteral("涓a")},
      {"GB18030 ending like a surrogate's UTF-8", "a\xED\xA0", QStringLiteral("a\u980E")},
      {"GB18030 ending in a byte no UTF-8 character begins with", "a\xD6\xD0\xFF", QStringLiteral("a中") + bad},
      // UTF-32 LE's mark begins with UTF-16 LE's.
      {"UTF-32 LE", bytes("\xFF\xFE\0\0\x2D\x4E\0\0\x0A\0\0\0", 12), QStringLiteral("中\n")},
      {"UTF-32 BE", bytes("\0\0\xFE\xFF\0\0\x4E\x2D\0\0\0\x0A", 12), QStringLiteral("中\n")},
      {"UTF-32 LE, U+FEFF after the mark", bytes("\xFF\xFE\0\0\xFF\xFE\0\0a\0\0\0", 12), feff + "a"},
      {"UTF-32 BE beyond the basic plane", bytes("\0\0\xFE\xFF\0\x01\xF6\x00", 8), QStringLiteral("😀")},
      {"UTF-32 LE, a mark and nothing else", bytes("\xFF\xFE\0\0", 4), ""},
      // Units no character has (past U+10FFFF, a surrogate) and a unit cut short by the end.
      {"UTF-32 BE, invalid units", bytes("\0\0\xFE\xFF\0\x11\0\0\0\0\xD8\0\0\0\0a\0\0", 18),
       bad + bad + "a" + bad},
      // A UTF-16 unit cut short by the end reads as U+FFFD as well.
      {"UTF-16 LE, a unit cut short", bytes("\xFF\xFE\x2D\x4E\x61", 5), QStringLiteral("中") + bad},
      {"UTF-16 BE, a unit cut short", bytes("\xFE\xFF\x4E\x2D\x00", 5), QStringLiteral("中") + bad},
      {"UTF-16 LE, a mark and half a unit", bytes("\xFF\xFE\x61", 3), bad},
      // A half of a surrogate pair without its partner reads as U+FFFD; a whole pair is
      // its character.
      {"UTF-16 LE, a high half at the end", bytes("\xFF\xFE" "a\0\x3D\xD8", 6), "a" + bad},
      {"UTF-16 LE, a high half before a character", bytes("\xFF\xFE\x3D\xD8" "a\0", 6), bad + "a"},
      {"UTF-16 LE, two high halves and a low one", bytes("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
       bad + QStringLiteral("😀")},
      {"UTF-16 LE, a low half alone", bytes("\xFF\xFE\x00\xDE" "a\0", 6), bad + "a"},
      {"UTF-16 LE, a high half and half a unit", bytes("\xFF\xFE\x3D\xD8\x00", 5), bad + bad},
      {"UTF-16 BE, a high half at the end", bytes("\xFE\xFF\0a\xD8\x3D", 6), "a" + bad},
      {"UTF-16 BE, a low half before a pair", bytes("\xFE\xFF\xDE\x00\xD8\x3D\xDE\x00", 8),
       bad + QStringLiteral("😀")},
      {"UTF-16 BE, a low half at the end", bytes("\xFE\xFF\0a\xDC\x00", 6), "a" + bad},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeText(c.bytes), c.text) << c.what;
}

// Grid imports (tab-separated and CSV), workbook imports of text (the list, statement and
// dictionary imports) and line lists (the name lists) all read the two rows.
TEST(TextFiles, Utf16AndUtf32WithTheirMarkReachEveryTextReader) {
  QTemporaryDir dir;
  const QStringList pairs = {"名单", "一", "张三", "二"};
  for (const Encoding& enc : kWide) {
    SCOPED_TRACE(enc.what);
    const QString txt = dir.filePath("list.txt");
    harness::writeFile(txt, encoded(kRows, enc.e));

    auto dw = twoColumns();
    EXPECT_EQ(dw->ImportFile(txt), 2);
    EXPECT_EQ(cells(*dw), pairs);
    EXPECT_EQ(twoColumns()->ImportFile(txt, 2), 1);

    Workbook book;
    ASSERT_TRUE(book.open(txt)) << book.errorText().toStdString();
    EXPECT_EQ(cells(*book.firstSheet()), pairs);

    QStringList lines;
    ASSERT_TRUE(readTextLines(txt, &lines));
    EXPECT_EQ(lines, QStringList({"名单\t一", "张三\t二"}));

    // Quoted fields as in UTF-8: a tab, a line break and a doubled quote inside a cell.
    harness::writeFile(txt, encoded(QStringLiteral("\"名\t单\"\t一\r\n\"张\n三\"\t\"say \"\"二\"\"\"\r\n"), enc.e));
    const QStringList quoted = {"名\t单", "一", "张\n三", "say \"二\""};
    dw = twoColumns();
    EXPECT_EQ(dw->ImportFile(txt), 2);
    EXPECT_EQ(cells(*dw), quoted);
    ASSERT_TRUE(book.open(txt));
    EXPECT_EQ(cells(*book.firstSheet()), quoted);

    const QString csv = dir.filePath("list.csv");
    harness::writeFile(csv, encoded(QStringLiteral("名单,\"一,1\"\r\n张三,二\r\n"), enc.e));
    dw = twoColumns();
    EXPECT_EQ(dw->ImportFile(csv), 2);
    EXPECT_EQ(cells(*dw), QStringList({"名单", "一,1", "张三", "二"}));
    ASSERT_TRUE(book.open(csv));
    EXPECT_EQ(cells(*book.firstSheet()), QStringList({"名单", "一,1", "张三", "二"}));
  }
}

// A list of Latin names whose last is one Chinese name in GB18030, without a line break
// after it, ends in bytes that UTF-8 would take for a character cut short: every reader
// takes it for the GB18030 it is.
TEST(TextFiles, ALatinListEndingInOneGb18030NameReadsAsGb18030) {
  QTemporaryDir dir;
  const QString txt = dir.filePath("list.txt");
  harness::writeFile(txt, "ab\tc\r\nd\t\xEE\xA3");
  const QStringList pairs = {"ab", "c", "d", "睿"};

  QStringList lines;
  ASSERT_TRUE(readTextLines(txt, &lines));
  EXPECT_EQ(lines, QStringList({"ab\tc", "d\t睿"}));

  auto dw = twoColumns();
  EXPECT_EQ(dw->ImportFile(txt), 2);
  EXPECT_EQ(cells(*dw), pairs);

  Workbook book;
  ASSERT_TRUE(book.open(txt)) << book.errorText().toStdString();
  EXPECT_EQ(cells(*book.firstSheet()), pairs);
}

// A file of 4 MiB and more is decoded in rounds when its bytes allow, by the same choice as
// a small one: UTF-16 and UTF-32 have line feed bytes inside characters, so their marks have
// them read whole. A last unit the end cuts short reads as U+FFFD there too.
TEST(TextFiles, ALargeFileIsDecodedByItsMarkAsASmallOne) {
  QTemporaryDir dir;
  const int lines = 60000;  // over 4 MiB in UTF-16
  const QString padding = QStringLiteral("padding to make the file large");
  QString text;
  for (int i = 0; i < lines; ++i) text += QStringLiteral("名%1\t%2\n").arg(i).arg(padding);
  for (const Encoding& enc : kWide) {
    for (const int cut : {0, 1}) {
      SCOPED_TRACE(std::string(enc.what) + (cut ? ", its last byte cut off" : ""));
      const QString path = dir.filePath("big.txt");
      const QByteArray bytes = encoded(text, enc.e).chopped(cut);
      ASSERT_GE(bytes.size(), 4 << 20);
      harness::writeFile(path, bytes);
      auto dw = twoColumns();
      EXPECT_EQ(dw->ImportFile(path), lines);
      EXPECT_EQ(dw->GetItemString(1, "a"), QStringLiteral("名0"));
      EXPECT_EQ(dw->GetItemString(lines, "a"), QStringLiteral("名%1").arg(lines - 1));
      // The line feed's unit is the one cut short.
      EXPECT_EQ(dw->GetItemString(lines, "b"), cut ? QString(padding + QChar(QChar::ReplacementCharacter)) : padding);
    }
  }
}

// Exported without a byte order mark, a first cell that begins with U+FEFF would be read
// back as a mark; with a quote after it, the first two rows would merge. The export quotes
// such a cell, and every reader keeps the character, the workbook reader of the Excel save
// as well.
TEST(TextFiles, ACellBeginningWithFeffComesBackAsItWent) {
  QTemporaryDir dir;
  const QString feff(QChar(0xFEFF));
  const QStringList rows = {feff + "\"x", feff + "y", "plain", feff, "\"q\"", "z"};
  auto dw = twoColumns();
  for (int r = 0; r < rows.size() / 2; ++r) {
    const qsizetype row = dw->InsertRow(0);
    dw->SetItem(row, "a", rows[2 * r]);
    dw->SetItem(row, "b", rows[2 * r + 1]);
  }
  struct Case {
    const char* file;
    SaveAsType type;
  } cases[] = {{"out.txt", SaveAsType::Text}, {"out.csv", SaveAsType::CSV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(c.file);
    ASSERT_EQ(dw->SaveAs(path, c.type, false), 1);
    auto back = twoColumns();
    EXPECT_EQ(back->ImportFile(path), 3);
    EXPECT_EQ(cells(*back), rows);
    Workbook book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(cells(*book.firstSheet()), rows);
  }
  {
    // The Excel save writes the character as it is, and the reader keeps it too.
    const QString path = dir.filePath("out.xlsx");
    ASSERT_EQ(dw->SaveAs(path, SaveAsType::Excel, false), 1);
    Workbook book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    EXPECT_EQ(cells(*book.firstSheet()), rows);
  }
  // The cell's own mark also survives a file that has one of its own, and one read in the
  // rounds of a large import.
  QByteArray big = "\xEF\xBB\xBF";
  const int lines = 200000;  // over 4 MB
  for (int i = 0; i < lines; ++i) big += "\xEF\xBB\xBF" "cell\tpadding to make the file large\n";
  const QString path = dir.filePath("big.txt");
  harness::writeFile(path, big);
  auto back = twoColumns();
  ASSERT_EQ(back->ImportFile(path), lines);
  qsizetype kept = 0;
  for (qsizetype r = 1; r <= lines; ++r) kept += back->GetItemString(r, "a") == feff + "cell";
  EXPECT_EQ(kept, lines);
}
