#include "platform/csv.h"

namespace platform {

CsvReader::CsvReader(QStringView text, QChar separator, Quotes quotes)
    : text_(text), separator_(separator.unicode()), quotes_(quotes), noQuoteFrom_(text.size()) {}

void CsvReader::countLines(const QChar* from, const QChar* to) {
  if (to > from) line_ += QStringView(from, to - from).count(QLatin1Char('\n'));
}

// `p` is on the opening quote; afterwards it is just past the closing one (or at the end
// of the text). Returns the field's characters without the quotes.
CsvReader::Span CsvReader::quotedField(const QChar*& p) {
  const QChar* const begin = text_.data();
  const QChar* const end = begin + text_.size();
  ++p;
  const QChar* seg = p;
  const qsizetype scratchStart = scratch_.size();
  bool inScratch = false;
  for (;;) {
    const qsizetype at = QStringView(p, end - p).indexOf(QLatin1Char('"'));
    if (at < 0) {
      // No closing quote: the field keeps the rest of the text but not its final break.
      unterminated_ = true;
      const QChar* stop = end;
      if (stop > seg && stop[-1] == QLatin1Char('\n')) {
        --stop;
        if (stop > seg && stop[-1] == QLatin1Char('\r')) --stop;
      }
      countLines(seg, stop);
      p = end;
      if (!inScratch) return {false, seg - begin, stop - seg};
      scratch_.append(seg, stop - seg);
      return {true, scratchStart, scratch_.size() - scratchStart};
    }
    const QChar* q = p + at;
    countLines(seg, q);
    if (q + 1 < end && q[1] == QLatin1Char('"')) {
      scratch_.append(seg, q + 1 - seg);  // the pair stands for one quote
      inScratch = true;
      p = q + 2;
      seg = p;
      continue;
    }
    p = q + 1;
    if (!inScratch) return {false, seg - begin, q - seg};
    scratch_.append(seg, q - seg);
    return {true, scratchStart, scratch_.size() - scratchStart};
  }
}

// `p` is on an opening quote. When a closing quote follows, with nothing but doubled quotes
// between, and a separator, a line end or the end follows it, `span` takes the field's
// characters and `p` is just past the closing quote; otherwise nothing is consumed. A quote
// searched for once and not found is not searched for again, so that many unmatched quotes
// cost one pass.
bool CsvReader::wellFormedField(const QChar*& p, Span& span) {
  const QChar* const begin = text_.data();
  const QChar* const end = begin + text_.size();
  const qsizetype scratchStart = scratch_.size();
  const QChar* q = p + 1;
  const QChar* seg = q;
  bool inScratch = false;
  while (q - begin < noQuoteFrom_) {
    const qsizetype at = QStringView(q, end - q).indexOf(QLatin1Char('"'));
    if (at < 0) {
      noQuoteFrom_ = q - begin;
      break;
    }
    const QChar* close = q + at;
    const QChar* after = close + 1;
    if (after < end && *after == QLatin1Char('"')) {
      scratch_.append(seg, after - seg);  // the pair stands for one quote
      inScratch = true;
      q = after + 1;
      seg = q;
      continue;
    }
    const bool closes = after == end || after->unicode() == separator_ || *after == QLatin1Char('\n') ||
                        (*after == QLatin1Char('\r') && (after + 1 == end || after[1] == QLatin1Char('\n')));
    if (!closes) break;
    countLines(p + 1, close);
    if (inScratch) {
      scratch_.append(seg, close - seg);
      span = {true, scratchStart, scratch_.size() - scratchStart};
    } else {
      span = {false, p + 1 - begin, close - (p + 1)};
    }
    p = after;
    return true;
  }
  scratch_.resize(scratchStart);
  return false;
}

bool CsvReader::next() {
  fields_.clear();
  spans_.clear();
  scratch_.resize(0);
  const QChar* const begin = text_.data();
  const QChar* const end = begin + text_.size();
  const QChar* p = begin + pos_;
  if (p >= end) return false;
  recordLine_ = line_;
  ++records_;
  const char16_t sep = separator_;
  for (;;) {
    Span span;
    bool endsInText = true;  // the field's last character is the one before `p`
    if (quotes_ == Quotes::WellFormed && p < end && *p == QLatin1Char('"') && wellFormedField(p, span)) {
      if (p < end && *p == QLatin1Char('\r')) ++p;  // the CR of a CRLF after the closing quote
      endsInText = false;
    } else if (quotes_ == Quotes::Csv && p < end && *p == QLatin1Char('"')) {
      span = quotedField(p);
      const QChar* tail = p;
      while (p < end && p->unicode() != sep && *p != QLatin1Char('\n')) ++p;
      if (p > tail) {
        // Text after the closing quote belongs to the field.
        if (!span.scratch) {
          const qsizetype at = scratch_.size();
          scratch_.append(begin + span.start, span.size);
          span = {true, at, span.size};
        }
        scratch_.append(tail, p - tail);
        span.size += p - tail;
      } else {
        endsInText = false;
      }
    } else {
      const QChar* start = p;
      while (p < end && p->unicode() != sep && *p != QLatin1Char('\n')) ++p;
      span = {false, start - begin, p - start};
    }
    if (p < end && p->unicode() == sep) {
      spans_.push_back(span);
      ++p;
      continue;
    }
    // The end of the record: a CR before the line break (or the end) is not the field's.
    if (endsInText && span.size > 0 && p[-1] == QLatin1Char('\r')) {
      --span.size;
      if (span.scratch) scratch_.chop(1);
    }
    spans_.push_back(span);
    if (p < end) {
      ++p;  // the LF
      ++line_;
    }
    break;
  }
  pos_ = p - begin;
  fields_.reserve(spans_.size());
  for (const Span& s : spans_)
    fields_.push_back(s.scratch ? QStringView(scratch_.constData() + s.start, s.size)
                                : QStringView(begin + s.start, s.size));
  return true;
}

}  // namespace platform
