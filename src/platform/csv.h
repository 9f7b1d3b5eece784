#pragma once
// Reads separated text (CSV, tab-separated lists) record by record. A record ends at LF or
// CRLF; a CR before the end of the text is dropped too, and a final line break ends the
// last record rather than starting an empty one. Fields are views into the text, copied
// only where a doubled quote has to be undone. How a field in double quotes is read:
// - Csv: a field that begins with a double quote runs to the matching quote and may hold
//   separators, line breaks and doubled quotes (""), which stand for one; text after its
//   closing quote belongs to the field, and a quote elsewhere is an ordinary character.
// - WellFormed (tab-separated text as spreadsheets copy it): only a field whose opening
//   quote has a closing one followed by a separator, a line end or the end of the text,
//   with nothing but doubled quotes between, is unquoted and may hold separators and line
//   breaks. Any other field is ordinary, quotes and all, and ends at the next separator or
//   line end: `"T"."ID"` and an unmatched `"` stay as typed.
// - None: every character is literal.

#include <QString>
#include <QStringView>
#include <vector>

namespace platform {

class CsvReader {
 public:
  enum class Quotes { None, Csv, WellFormed };

  // `text` must outlive the reader.
  explicit CsvReader(QStringView text, QChar separator = QLatin1Char(','), Quotes quotes = Quotes::Csv);

  // Reads the next record into fields(); false when the text holds no more.
  bool next();
  // The fields of the record read last; they stay valid until the next call of next().
  const std::vector<QStringView>& fields() const { return fields_; }
  // The 1-based line on which the record read last begins; a quoted line break makes a
  // record span lines.
  qsizetype line() const { return recordLine_; }
  // 1-based count of the records read so far.
  qsizetype record() const { return records_; }
  // The text ended inside a quoted field: that field ran to the end of the text (without
  // the text's final line break).
  bool unterminatedQuote() const { return unterminated_; }

 private:
  // Where a field's characters are: in the text, or in scratch_ once unescaped.
  struct Span {
    bool scratch;
    qsizetype start, size;
  };
  Span quotedField(const QChar*& p);
  bool wellFormedField(const QChar*& p, Span& span);
  void countLines(const QChar* from, const QChar* to);

  QStringView text_;
  char16_t separator_;
  Quotes quotes_;
  qsizetype pos_ = 0;
  qsizetype line_ = 1;
  qsizetype recordLine_ = 0;
  qsizetype records_ = 0;
  bool unterminated_ = false;
  qsizetype noQuoteFrom_;  // no double quote stands at or after this position
  std::vector<Span> spans_;
  std::vector<QStringView> fields_;
  QString scratch_;
};

}  // namespace platform
