/*
 * Runs CsvReader over whole texts in its three quote modes and compares every record, the line
 * each begins on and the unterminated-quote flag. One helper drains a reader into a plain value,
 * and the tests feed it tables of small inputs. The same quote character can delimit a field, be
 * ordinary text or be judged by what follows its partner, depending on the mode, so each mode has
 * its own expectations.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "harness.h"
#include "platform/csv.h"

using platform::CsvReader;

namespace {

// records and lines grow together, so lines[i] belongs to records[i]. The flag speaks for the
// whole text, not for one record.
struct Read {
  std::vector<QStringList> records;
  std::vector<qsizetype> lines;  // where each record begins
  bool unterminated = false;
};

Read readAll(const QString& text, QChar separator = QLatin1Char(','),
             CsvReader::Quotes quotes = CsvReader::Quotes::Csv) {
  Read out;
  CsvReader reader(text, separator, quotes);
  while (reader.next()) {
    QStringList fields;
    // The fields are views, so each is copied into a QString that stays valid after the reader
    // moves on or goes out of scope.
    for (QStringView f : reader.fields()) fields << f.toString();
    out.records.push_back(fields);
    out.lines.push_back(reader.line());
    // The record number counts from 1: after the first push the size is 1, and record() must say
    // the same.
    EXPECT_EQ(reader.record(), qsizetype(out.records.size()));
  }
  // Asked only after next() has returned false, when the whole text has been read.
  out.unterminated = reader.unterminatedQuote();
  return out;
}

}  // namespace

TEST(CsvReader, WholeRecordsWithQuotesAndLineBreaks) {
  struct Case {
    const char* name;
    QString text;
    std::vector<QStringList> records;
    bool unterminated = false;
  };
  // A break ends a record and does not start another: "\n" gives one record with one empty field,
  // while an empty text gives none. A quote opens a quoted field only at the field's start, so a"b
  // keeps its quote, and text after a closing quote is joined on, "ab"cd becoming abcd. A CR is
  // dropped before LF or at the very end, but stays in the middle of a line.
  const Case cases[] = {
      {"last line without break", "a,b,c", {{"a", "b", "c"}}},
      {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"CRLF outside quotes", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"separator inside quotes", "\"x,y\",z", {{"x,y", "z"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
      {"two escaped fields in one record", "\"a\"\"\",\"b\"\"\"", {{"a\"", "b\""}}},
      {"LF inside quotes", "\"line1\nline2\",b\nc,d", {{"line1\nline2", "b"}, {"c", "d"}}},
      {"CRLF inside quotes stays", "\"line1\r\nline2\",b\r\n", {{"line1\r\nline2", "b"}}},
      {"everything at once", "\"a,\n\"\"b\"\"\"\r\nx", {{"a,\n\"b\""}, {"x"}}},
      {"empty fields", ",,\n", {{"", "", ""}}},
      {"empty fields around", ",a,", {{"", "a", ""}}},
      {"empty quoted field", "\"\",x", {{"", "x"}}},
      {"empty line between", "a\n\nb", {{"a"}, {""}, {"b"}}},
      {"empty text", "", {}},
      {"only a break", "\n", {{""}}},
      {"text after the closing quote", "\"ab\"cd,e", {{"abcd", "e"}}},
      {"quote inside a plain field", "a\"b,c", {{"a\"b", "c"}}},
      {"final CR", "one\r\ntwo\r", {{"one"}, {"two"}}},
      {"CR alone inside a line", "a\rb,c", {{"a\rb", "c"}}},
      {"quoted field, then CRLF", "\"q\"\r\nz", {{"q"}, {"z"}}},
      {"unterminated quote runs to the end", "x,\"abc\ndef", {{"x", "abc\ndef"}}, true},
      {"unterminated quote keeps no final break", "\"abc\r\n", {{"abc"}}, true},
      {"unterminated after doubled quote", "\"a\"\"b", {{"a\"b"}}, true},
  };
  for (const Case& c : cases) {
    const Read r = readAll(c.text);
    EXPECT_EQ(r.records, c.records) << c.name;
    EXPECT_EQ(r.unterminated, c.unterminated) << c.name;
  }
}

TEST(CsvReader, RecordsKnowTheLineTheyBeginOn) {
  const Read r = readAll("h1,h2\n\"two\nlines\",x\r\n\"three\r\nmore\nlines\"\nlast");
  ASSERT_EQ(r.records.size(), 4u);
  EXPECT_EQ(r.lines, (std::vector<qsizetype>{1, 2, 4, 7}));
}

TEST(CsvReader, TabSeparatedListsHaveNoQuotes) {
  // The quote before x is never closed, yet the tab after it still splits the field and the flag
  // stays false, since quotes mean nothing in this mode.
  const Read r = readAll("a\t\"b\"\t\tc\r\n\"x\ty\n", QLatin1Char('\t'), CsvReader::Quotes::None);
  EXPECT_EQ(r.records, (std::vector<QStringList>{{"a", "\"b\"", "", "c"}, {"\"x", "y"}}));
  EXPECT_FALSE(r.unterminated);
  // A comma is an ordinary character there.
  EXPECT_EQ(readAll("a,b\tc", QLatin1Char('\t'), CsvReader::Quotes::None).records,
            (std::vector<QStringList>{{"a,b", "c"}}));
}

// Tab-separated text as spreadsheets copy it: only a well-formed quoted field is unquoted;
// every other quote is the user's own text, and an unmatched one never joins lines.
TEST(CsvReader, TabSeparatedTextUnquotesOnlyWellFormedFields) {
  struct Case {
    const char* name;
    QString text;
    std::vector<QStringList> records;
  };
  // A closing quote counts only when a tab, a line break or the end of the text follows. In
  // "T"."ID" > 1 a dot follows, so the field keeps all its quotes, where the Csv mode would drop
  // the first pair. In "a, break, b"c the later quote is followed by c, so the first one is plain
  // text and the break ends the record.
  const Case cases[] = {
      {"quoted cell with tab and break", "\"a\tb\nc\"\tx\n", {{"a\tb\nc", "x"}}},
      {"doubled quotes inside", "\"say \"\"hi\"\"\"\t2", {{"say \"hi\"", "2"}}},
      {"closing quote before CRLF", "\"a\nb\"\r\nz\r\n", {{"a\nb"}, {"z"}}},
      {"closing quote at the end", "x\t\"q\"", {{"x", "q"}}},
      {"empty quoted field", "\"\"\tx", {{"", "x"}}},
      {"leading quote written doubled", "\"\"\"T\"\".\"\"ID\"\"\"", {{"\"T\".\"ID\""}}},
      {"text after the closing quote", "\"重要\"查询\tP", {{"\"重要\"查询", "P"}}},
      {"quoted names with a dot", "\"T\".\"ID\" > 1\tw\n", {{"\"T\".\"ID\" > 1", "w"}}},
      {"unmatched quote stays on its line", "\"abc\tx\nnext\ty\n", {{"\"abc", "x"}, {"next", "y"}}},
      {"unmatched quote before later quotes", "\"a\nb\"c\nd\n", {{"\"a"}, {"b\"c"}, {"d"}}},
      {"lone quote", "\"\n", {{"\""}}},
      {"quote inside a plain field", "a\"b\tc", {{"a\"b", "c"}}},
      {"unmatched quote keeps CRLF apart", "\"abc\r\nz", {{"\"abc"}, {"z"}}},
      {"many unmatched quotes", "\"1\n\"2\n\"3\n", {{"\"1"}, {"\"2"}, {"\"3"}}},
  };
  for (const Case& c : cases) {
    const Read r = readAll(c.text, QLatin1Char('\t'), CsvReader::Quotes::WellFormed);
    EXPECT_EQ(r.records, c.records) << c.name;
    // Even the rows with unmatched quotes expect false, because such a quote is read as text here.
    EXPECT_FALSE(r.unterminated) << c.name;
  }
  // A quoted line break makes the next record begin further down.
  EXPECT_EQ(readAll("\"a\nb\nc\"\tx\ny", QLatin1Char('\t'), CsvReader::Quotes::WellFormed).lines,
            (std::vector<qsizetype>{1, 4}));
}
