// An Excel save gives back every text as it was: a text that holds what reads like a
// "_xHHHH_" escape keeps it as written, beside the control characters the file has to
// write as such escapes.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"

using namespace platform;

namespace {

const QString kFeff(QChar(0xFEFF));

// Texts of cells and headers, each with what makes it hard to keep.
const QStringList& texts() {
  static const QStringList t = {
      "_x0041_",
      "report_x0020_v2.xlsx",
      "a_x000D_b",
      "_x005F_",
      "_xFEFF_C",
      kFeff + "_x0041_",       // a real U+FEFF first, then an escape's look
      "_x004a__x004B_",        // hex digits of either case, one after the other
      "_x0041_x0042_",         // the closing "_" of one opens the next
      "__x0041__",
      "_x0000_",               // would read as U+0000
      // Not escapes: they stay as they are anyway.
      "_x00_",
      "_X0041_",
      "_x0041",
      "_xZZZZ_",
      // Real control characters, which the file writes as escapes of its own.
      "a\rb",
      "_x0041\r",              // runs into the escape of the CR
      "\x1f_x001F_\x01",
      "_xABCD\t_x0009_\nz",
  };
  return t;
}

QStringList sheetRow(const Worksheet& sheet, int row, int columns) {
  QStringList out;
  for (int c = 1; c <= columns; ++c) out << sheet.text(row, c).value_or(QStringLiteral("<none>"));
  return out;
}

}  // namespace

// The grid's save writes each text as a header and as a cell.
TEST(ExcelTexts, TheGridsSaveKeepsEveryTextOfItsCellsAndHeaders) {
  const QStringList& t = texts();
  std::vector<ColumnDef> defs;
  for (int c = 0; c < t.size(); ++c) defs.push_back({QString("c%1").arg(c), ColumnType::String, t[c]});
  DataWindow dw;
  dw.setDataObject("texts", defs);
  const qsizetype row = dw.InsertRow(0);
  for (int c = 0; c < t.size(); ++c) dw.SetItem(row, QString("c%1").arg(c), t[c]);

  QTemporaryDir dir;
  const QString path = dir.filePath("texts.xlsx");
  ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, true), 1);
  Workbook book;
  ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
  const Worksheet& sheet = *book.firstSheet();
  ASSERT_EQ(sheet.rowCount(), 2);
  const QStringList headers = sheetRow(sheet, 1, int(t.size()));
  const QStringList cells = sheetRow(sheet, 2, int(t.size()));
  for (int c = 0; c < t.size(); ++c) {
    SCOPED_TRACE(t[c].toStdString());
    EXPECT_EQ(headers[c], t[c]);
    EXPECT_EQ(cells[c], t[c]);
  }
}

// The writer keeps them alike in a table of shared texts and in texts written in each cell.
TEST(ExcelTexts, SharedAndInlineTextsKeepTheirEscapesAsWritten) {
  const QStringList& t = texts();
  QTemporaryDir dir;
  for (const bool inlineTexts : {false, true}) {
    SCOPED_TRACE(inlineTexts ? "inline" : "shared");
    const QString path = dir.filePath(inlineTexts ? "inline.xlsx" : "shared.xlsx");
    {
      XlsxWriter w(path, inlineTexts);
      w.addSheet();
      for (int r = 0; r < t.size(); ++r) w.writeString(r, 0, t[r]);
      ASSERT_TRUE(w.ok() && w.close());
    }
    Workbook book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    for (int r = 0; r < t.size(); ++r) EXPECT_EQ(book.firstSheet()->text(r + 1, 1), t[r]);
  }
}
