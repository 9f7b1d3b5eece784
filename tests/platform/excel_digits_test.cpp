// Every number of an .xlsx reads back as the double written, though the writing library
// keeps only 16 digits: the exact ones go into the finished package as it streams past,
// each number found again where the writer was told, in sheets written larger than a piece
// of the stream.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"

using namespace platform;

namespace {

QString text(const Worksheet* s, int r, int c) {
  return s->text(r, c).value_or(QStringLiteral("<none>"));
}

// Whether sheet cell (r, c) (from 1) holds exactly `want` (nullopt: nothing).
bool holds(const Worksheet* s, int r, int c, std::optional<double> want) {
  const auto v = s->value(r, c);
  if (!want) return !v;
  return v && v->kind == WorkbookValue::Number && v->number == *want &&
         std::signbit(v->number) == std::signbit(*want);
}

// Numbers whose 16 digits read back as another double, beside some whose do not: among
// them powers of two whose shortest digits are 16 but whose nearest 16 digits miss them.
const double kNumbers[] = {0.1 + 0.2, 1.0 / 3, 0x1p-24, -0x1p-24, 0x1p89, 0x1p-1017, 1e15 + 0.2,
                           DBL_MAX, std::numeric_limits<double>::denorm_min(), DBL_MIN,
                           9007199254740993.0, 123456789012345678.0, -0.0, 0.5, 42, 1e21, 0x1p-23};

double longNumber(int k) { return 0.1 * k + 1.0 / 3; }

}  // namespace

TEST(ExcelDigits, EachSheetFindsItsNumbersWhereItWasTold) {
  // One sheet of mostly numbers that need 17 digits, so that pieces of the XML end inside
  // such cells; a small one of numbers past 16 digits and beside them; one with none past
  // 16 digits, whose writer is not told where they are and needs not be.
  QTemporaryDir dir;
  const QString path = dir.path() + "/sheets.xlsx";
  const int rows = 8000, columns = 10, size = int(std::size(kNumbers));
  const auto numberAt = [size](int r, int c) -> std::optional<double> {
    if (c == 1) return kNumbers[r % size];
    if (c > 1 && c < columns) return longNumber(r * columns + c);
    return std::nullopt;
  };
  {
    XlsxWriter w(path, true);
    w.addSheet("found");
    w.setNumbers([&](int r, int c) { return r < rows ? numberAt(r, c) : std::optional(0.1 + 0.2); });
    for (int r = 0; r < rows; ++r) {
      w.writeString(r, 0, QStringLiteral("行 %1").arg(r));
      for (int c = 1; c < columns; ++c) w.writeNumber(r, c, *numberAt(r, c));
    }
    w.writeNumber(rows, columns, 0.1 + 0.2);  // the last cell of the sheet
    w.addSheet("small");
    w.setNumbers([](int r, int c) { return c == 0 ? std::optional(kNumbers[r]) : std::nullopt; });
    for (int r = 0; r < size; ++r) {
      w.writeNumber(r, 0, kNumbers[r]);
      w.writeString(r, 1, QStringLiteral("%1").arg(r));
    }
    w.addSheet("short");
    for (int r = 0; r < 100; ++r) {
      w.writeString(r, 0, QStringLiteral("x"));
      w.writeNumber(r, 1, r / 8.0);
    }
    ASSERT_TRUE(w.ok() && w.close());
  }
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  ASSERT_EQ(wb.sheetCount(), 3);
  const Worksheet* found = wb.sheet(1);
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    wrong += text(found, r + 1, 1) != QStringLiteral("行 %1").arg(r);
    for (int c = 1; c <= columns; ++c) wrong += !holds(found, r + 1, c + 1, numberAt(r, c));
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(holds(found, rows + 1, columns + 1, 0.1 + 0.2));
  EXPECT_EQ(found->rowCount(), rows + 1);
  const Worksheet* small = wb.sheet(2);
  for (int r = 0; r < size; ++r) {
    EXPECT_TRUE(holds(small, r + 1, 1, kNumbers[r])) << QByteArray::number(kNumbers[r], 'g', 17).constData();
    EXPECT_EQ(text(small, r + 1, 2), QString::number(r));
  }
  for (int r = 0; r < 100; ++r) EXPECT_TRUE(holds(wb.sheet(3), r + 1, 2, r / 8.0)) << r;
}

TEST(ExcelDigits, TheGridsSaveHasEveryDigitInTheShownOrder) {
  // Sorted and filtered, the rows go out in another order than they are stored in: each
  // cell must get the digits of the number shown there. Texts, longs past 2^53, times and
  // empty cells lie between; the last cell of all needs 17 digits.
  QTemporaryDir dir;
  const QString path = dir.path() + "/grid.xlsx";
  DataWindow dw;
  dw.setDataObject("mixed", {{"s", ColumnType::String, "文本", 300, 0, false},
                             {"k", ColumnType::Long, "K", 300, 0, false},
                             {"t", ColumnType::DateTime, "T", 300, 0, false},
                             {"n", ColumnType::Number, "N", 300, 0, false}});
  const int rows = 30000;
  for (int i = 0; i < rows; ++i) {
    const qsizetype r = dw.InsertRow(0);
    dw.SetItem(r, "s", QStringLiteral("第%1行").arg(i));
    dw.SetItem(r, "k", i % 3 ? qint64(i) : 123456789012345678LL + i);
    if (i % 5) dw.SetItem(r, "t", QDateTime(QDate(2024, 1, 1 + i % 28), QTime(i % 24, i % 60, 7)));
    if (i % 11) dw.SetItem(r, "n", i % 2 ? longNumber(i) : i / 8.0);
  }
  dw.SetSort("k D");
  ASSERT_EQ(dw.Sort(), 1);
  dw.SetFilter(RowFilter::custom([](const GridData&, qsizetype id) { return id % 7 != 3; }));
  ASSERT_EQ(dw.Filter(), 1);
  const qsizetype shown = dw.RowCount();
  ASSERT_LT(shown, rows);
  ASSERT_EQ(dw.GetItemNumber(shown, "n"), longNumber(1));  // k = 1 comes last
  ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, true), 1);

  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  const Worksheet* s = wb.activeSheet();
  ASSERT_EQ(s->rowCount(), shown + 1);
  EXPECT_EQ(text(s, 1, 4), "N");
  int wrong = 0;
  for (qsizetype r = 1; r <= shown; ++r) {
    const int at = int(r) + 1;
    wrong += text(s, at, 1) != dw.GetItemString(r, "s").value_or("<none>") ||
             !holds(s, at, 2, dw.GetItemNumber(r, "k")) ||
             text(s, at, 3) != dw.GetItemString(r, "t").value_or("<none>") ||
             !holds(s, at, 4, dw.GetItemNumber(r, "n"));
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(holds(s, int(shown) + 1, 4, longNumber(1)));
}

TEST(ExcelDigits, ANumberThatCannotBeFoundAgainFailsTheSave) {
  // The library wrote 0 for the number: a file with it would hold a wrong value unseen; so
  // would one where a number that needs no more digits was given others. A writer not told
  // where its numbers are fails at the first that needs more digits.
  struct Case {
    const char* name;
    XlsxWriter::Numbers numbers;  // none: setNumbers is not called
    bool failsAtOnce;
  };
  const Case cases[] = {
      {"the number not found", [](int, int) { return std::optional<double>(); }, false},
      {"another number given other digits", [](int, int) { return std::optional(0.1 + 0.2); }, false},
      {"the writer not told where its numbers are", nullptr, true},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    XlsxWriter w(dir.path() + "/out.xlsx", true);
    w.addSheet();
    if (c.numbers) w.setNumbers(c.numbers);
    w.writeNumber(0, 0, 0.5);
    EXPECT_TRUE(w.ok()) << c.name;
    w.writeNumber(0, 1, 0.1 + 0.2);
    w.writeNumber(0, 2, 0.5);
    w.writeString(0, 3, "text");
    EXPECT_EQ(w.ok(), !c.failsAtOnce) << c.name;
    EXPECT_FALSE(w.close()) << c.name;
  }
}
