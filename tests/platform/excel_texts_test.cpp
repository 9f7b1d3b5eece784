// An Excel save gives back every text as it was: a text that holds what reads like a
// "_xHHHH_" escape keeps it as written, beside the control characters and the units XML
// has no place for, which the file has to write as such escapes; and a text within the
// cell limit saves whole however many escapes it takes.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"
#include "xls_fixture.h"

using namespace platform;

namespace {

const QString kFeff(QChar(0xFEFF));
const QString kPair = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600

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
      // Units XML 1.0 has no place for, and a pair that is one character.
      QString(QChar(0xFFFE)),
      "a" + QString(QChar(0xFFFF)) + "b",
      "x" + QString(QChar(0xD800)) + "y",       // a high half alone
      QString(QChar(0xDC00)) + "z",             // a low half alone
      "end" + QString(QChar(0xDBFF)),           // a high half with nothing after it
      "a" + QString(QChar(0xDC00)) + QChar(0xD800) + "b",  // halves the wrong way round
      kPair + "_x0041_" + kPair,
      "_x0041" + QString(QChar(0xFFFF)),        // runs into the escape of U+FFFF
      "_x0041" + QString(QChar(0xDFFF)),
      "_x0041_" + QString(QChar(0xFFFE)) + "_xFFFE_",
  };
  return t;
}

// Each text part of the package at `path` is XML 1.0: UTF-8 without U+FFFE, U+FFFF or
// halves of surrogate pairs (which UTF-8 cannot hold), and xmllint, where it is installed,
// parses it.
void expectXml10(const QString& path) {
  const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  QTemporaryDir dir;
  for (const QString& part : {QStringLiteral("xl/worksheets/sheet1.xml"),
                             QStringLiteral("xl/sharedStrings.xml")}) {
    SCOPED_TRACE(part.toStdString());
    const QByteArray xml = xlsxfixture::readPart(path, part);
    if (xml.isEmpty()) continue;  // texts written in the cells hold no table of them
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(xml);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_FALSE(text.contains(QChar(0xFFFE)));
    EXPECT_FALSE(text.contains(QChar(0xFFFF)));
    if (xmllint.isEmpty()) continue;
    QFile copy(dir.filePath(QStringLiteral("part.xml")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(copy.write(xml), xml.size());
    copy.close();
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), copy.fileName()});
    ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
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
    expectXml10(path);
    // The pair stays the one character it is.
    const QByteArray part = inlineTexts ? "xl/worksheets/sheet1.xml" : "xl/sharedStrings.xml";
    EXPECT_TRUE(xlsxfixture::readPart(path, part).contains(kPair.toUtf8()));
    Workbook book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    for (int r = 0; r < t.size(); ++r) EXPECT_EQ(book.firstSheet()->text(r + 1, 1), t[r]);
  }
}

// A cell holds up to 32,767 characters of the text as it is, each pair of surrogates one;
// the escapes the file writes for some of them do not count. A longer text fails the
// workbook as the library's limit always did.
TEST(ExcelTexts, TextsWithinTheCellLimitSaveWholeWhateverTheirEscapes) {
  const auto repeated = [](const QString& piece, int times, const QString& rest = {}) {
    QString s;
    for (int i = 0; i < times; ++i) s += piece;
    return s + rest;
  };
  const QString oddHalves = QString(QChar(0xDC00)) + QChar(0xFFFF) + QChar(0xD800) + "a";
  const QStringList fit = {
      QString(16000, u'a') + "_x0041_" + QString(32762 - 16007, u'b'),
      repeated("_x0041_", 4681),
      repeated(oddHalves, 8191, "_x0"),                // 32,767, most of them escaped
      repeated(kPair, 32760, "_x0041_"),              // 65,527 units, 32,767 characters
      QString(32767, QChar(0xFFFE)),
  };
  const QStringList over = {
      QString(32768, u'a'),
      QString(32761, u'a') + "_x0041_",
      QString(32767, u'a') + QChar(0xDC00),
      repeated(kPair, 32768),
  };
  for (const QString& s : fit) ASSERT_LE(s.size() - s.count(kPair), 32767);
  QTemporaryDir dir;
  for (const bool inlineTexts : {false, true}) {
    SCOPED_TRACE(inlineTexts ? "inline" : "shared");
    const QString path = dir.filePath(inlineTexts ? "inline.xlsx" : "shared.xlsx");
    {
      XlsxWriter w(path, inlineTexts);
      w.addSheet();
      // A number that needs its digits put in as well, in the same rewrite of the sheet.
      const int numberRow = int(fit.size()) + 1;
      w.setNumbers([&](int r, int c) -> std::optional<double> {
        return r == numberRow && c == 0 ? std::optional<double>(0.1 + 0.2) : std::nullopt;
      });
      for (int r = 0; r < fit.size(); ++r) w.writeString(r, 0, fit[r]);
      w.writeString(int(fit.size()), 0, "_x0041_" + QString(QChar(0xFFFF)));
      w.writeNumber(numberRow, 0, 0.1 + 0.2);
      ASSERT_TRUE(w.ok());
      ASSERT_TRUE(w.close());
    }
    expectXml10(path);
    Workbook book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    for (int r = 0; r < fit.size(); ++r) {
      SCOPED_TRACE(r);
      const std::optional<QString> back = book.firstSheet()->text(r + 1, 1);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(back->size(), fit[r].size());
      EXPECT_TRUE(*back == fit[r]);
    }
    EXPECT_EQ(book.firstSheet()->text(int(fit.size()) + 1, 1), "_x0041_" + QString(QChar(0xFFFF)));
    EXPECT_EQ(book.firstSheet()->text(int(fit.size()) + 2, 1), "0.30000000000000004");

    for (int i = 0; i < over.size(); ++i) {
      SCOPED_TRACE(i);
      const QString failed = dir.filePath(QStringLiteral("over%1.xlsx").arg(i));
      XlsxWriter w(failed, inlineTexts);
      w.addSheet();
      w.writeString(0, 0, "fits");
      w.writeString(1, 0, over[i]);
      EXPECT_FALSE(w.ok());
      EXPECT_FALSE(w.refusedText());
      EXPECT_FALSE(w.close());
      EXPECT_FALSE(QFile::exists(failed));
    }
  }
}
