// Text files as other programs write them: UTF-16 with its byte order mark (a
// spreadsheet's "Unicode text", CRLF lines) reaches every text reader as the same rows as
// UTF-8 does, and a cell that begins with U+FEFF survives the program's own export.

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
const Encoding kUtf16[] = {{"UTF-16 LE", QStringConverter::Utf16LE},
                           {"UTF-16 BE", QStringConverter::Utf16BE}};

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
  const QString feff(QChar(0xFEFF));
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"UTF-16 LE", QByteArray("\xFF\xFE\x2D\x4E\x0A\x00", 6), QStringLiteral("中\n")},
      {"UTF-16 BE", QByteArray("\xFE\xFF\x4E\x2D\x00\x0A", 6), QStringLiteral("中\n")},
      {"UTF-16 LE, U+FEFF after the mark", QByteArray("\xFF\xFE\xFF\xFE\x61\x00", 6), feff + "a"},
      {"UTF-8, U+FEFF after the mark", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", feff + "a"},
      {"GB18030 after a UTF-8 mark", "\xEF\xBB\xBF\xD6\xD0\xCE\xC4", QStringLiteral("中文")},
      {"GB18030 beginning with U+FEFF's own bytes", "\x84\x31\x95\x33\xD6\xD0", feff + "中"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeText(c.bytes), c.text) << c.what;
}

// Grid imports (tab-separated and CSV), workbook imports of text (the list, statement and
// dictionary imports) and line lists (the name lists) all read the two rows.
TEST(TextFiles, Utf16WithItsMarkReachesEveryTextReader) {
  QTemporaryDir dir;
  const QStringList pairs = {"名单", "一", "张三", "二"};
  for (const Encoding& enc : kUtf16) {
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
