/*
 * Turns a stream of UTF-8 XML bytes into tokens that the caller pulls one at a time, holding only
 * a sliding window of the input. next() looks at the byte at pos_, cuts text itself and leaves
 * markup to markup(); when the buffer ends too early, fill() fetches more and the same markup is
 * read again from its start. Text, names and attribute values are views into that buffer, so they
 * must be used or copied before the next call of next(). Text and attributes stay raw until the
 * caller has them decoded. decodeXmlEscapes stands apart and works on text already decoded.
 */
#include "platform/workbook_xml.h"

#include <cstring>

namespace platform {

namespace {

// The least free room fill() offers the source: 1 << 18 is 262144 bytes.
constexpr qsizetype kChunk = qsizetype(1) << 18;
// No tag, comment or CDATA section of a real part comes near this; a longer one is damage.
constexpr qsizetype kMaxMarkup = qsizetype(16) << 20;
// An entity or character reference is never longer than this, leading zeros included.
constexpr qsizetype kMaxReference = 32;
// Sheets nest a handful of elements; thousands are a file made to exhaust memory.
constexpr size_t kMaxDepth = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name after its last colon: "r:id" gives "id", and a name without a prefix comes back whole.
// Names that differ only in prefix are therefore the same to a lookup by local name.
QByteArrayView localPart(QByteArrayView qname) {
  for (qsizetype i = qname.size(); i-- > 0;)
    if (qname[i] == ':') return qname.sliced(i + 1);
  return qname;
}

bool sameName(const std::string& open, QByteArrayView name) {
  if (qsizetype(open.size()) != name.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (open[size_t(i)] != name[i]) return false;
  return true;
}

// Expects a code point already checked by isXmlChar. U+20AC takes the three-byte branch: E2 from
// the top four bits, 82 from the middle six, AC from the last six.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The characters XML 1.0 allows.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// `ref` is what stands between '&' and ';'.
bool appendReference(QByteArrayView ref, std::string& out) {
  if (ref == "amp") out += '&';
  else if (ref == "lt") out += '<';
  else if (ref == "gt") out += '>';
  else if (ref == "quot") out += '"';
  else if (ref == "apos") out += '\'';
  else if (ref.size() >= 2 && ref[0] == '#') {
    // Only a small x marks hexadecimal; in "#X41" the X is then met as a digit and refused.
    const bool hex = ref[1] == 'x';
    const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
    if (digits.isEmpty()) return false;
    char32_t c = 0;
    for (char d : digits) {
      int v;
      if (d >= '0' && d <= '9') v = d - '0';
      else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
      else return false;
      c = c * (hex ? 16 : 10) + char32_t(v);
      // Checked after each digit, so c cannot overflow however many follow: at most 0x10FFFF goes
      // into the next step, and sixteen times that plus 15 still fits 32 bits.
      if (c > 0x10FFFF) return false;
    }
    // Refuses references to characters XML has no place for, such as "&#0;" or a lone surrogate
    // like "&#xD800;".
    if (!isXmlChar(c)) return false;
    appendUtf8(out, c);
  } else {
    return false;
  }
  return true;
}

// Appends `raw` with references resolved and CRLF or a lone CR made LF (unless `literal`,
// which only fixes line ends, as inside CDATA).
bool decodeInto(QByteArrayView raw, bool literal, std::string& out) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '\r' && (literal || *p != '&')) ++p;
    out.append(run, size_t(p - run));
    if (p == end) break;
    // Only a CR written as a byte becomes LF. One written as "&#13;" goes through appendReference
    // and stays a CR.
    if (*p == '\r') {
      out += '\n';
      ++p;
      if (p < end && *p == '\n') ++p;
      continue;
    }
    // The search for ';' is bounded, so a stray '&' in a long text fails quickly instead of
    // scanning to the end. On failure `out` keeps what was appended before it.
    const void* semi = std::memchr(p, ';', size_t(std::min<qsizetype>(end - p, kMaxReference)));
    if (!semi) return false;
    const char* s = static_cast<const char*>(semi);
    if (!appendReference(QByteArrayView(p + 1, s - p - 1), out)) return false;
    p = s + 1;
  }
  return true;
}

}  // namespace

XmlScanner::XmlScanner(Source source) : source_(std::move(source)) {}

bool XmlScanner::fill() {
  if (eof_) return false;
  // Unread bytes move to the front to make room, which leaves every earlier view into the buffer
  // stale. pos_ then stands at the start of whatever next() was reading.
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.constData() + pos_, size_t(end_ - pos_));
    end_ -= pos_;
    pos_ = 0;
  }
  // Doubling keeps the copying low when one long tag needs many reads. The first call grows an
  // empty buffer to kChunk.
  if (buf_.size() - end_ < kChunk) buf_.resize(std::max(buf_.size() * 2, end_ + kChunk));
  const qint64 got = source_(buf_.data() + end_, buf_.size() - end_);
  if (got < 0) {
    state_ = Error;
    eof_ = true;
    return false;
  }
  // The end of the input is no error here: state_ stays as it was, and next() decides whether the
  // document may end at this point.
  if (got == 0) {
    eof_ = true;
    return false;
  }
  const bool first = !started_;
  started_ = true;
  end_ += got;
  // A UTF-8 byte order mark is stepped over; left in place, it would count as text outside the
  // root.
  if (first && end_ >= 3 && std::memcmp(buf_.constData(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  return true;
}

bool XmlScanner::isOnlySpace(qsizetype from, qsizetype to) const {
  for (qsizetype i = from; i < to; ++i)
    if (!isSpace(buf_[i])) return false;
  return true;
}

// Moves past the first `terminator` at or after `from`; false when it is not in the
// bytes read so far.
bool XmlScanner::skipPast(QByteArrayView terminator, qsizetype from) {
  const qsizetype at = QByteArrayView(buf_.constData() + from, end_ - from).indexOf(terminator);
  // pos_ stays put on a miss, so the same markup can be tried again once more bytes are in.
  if (at < 0) return false;
  pos_ = from + at + terminator.size();
  return true;
}

// The value is raw, with its references unresolved. If two attributes share a local name the first
// one wins; `present` tells a missing attribute from an empty one.
QByteArrayView XmlScanner::attribute(QByteArrayView localName, bool* present) const {
  for (const Attribute& a : attributes_)
    if (a.local == localName) {
      if (present) *present = true;
      return a.value;
    }
  if (present) *present = false;
  return {};
}

// Appends, because one run of text may arrive as several Text tokens. False means a bad reference;
// the scanner's own state does not change, so the caller has to stop.
bool XmlScanner::appendText(std::string& out) const { return decodeInto(text_, cdata_, out); }

bool XmlScanner::unescape(QByteArrayView raw, std::string& out) {
  return decodeInto(raw, false, out);
}

XmlScanner::Token XmlScanner::next() {
  // End and Error are final: further calls repeat them without touching the source.
  if (state_ == End || state_ == Error) return state_;
  for (;;) {
    if (pos_ >= end_ && !fill()) {
      // The input may end only after a root element whose end tag was seen, so an empty part is an
      // error too.
      if (state_ == Error || depth_ != 0 || !rootSeen_) return fail();
      return state_ = End;
    }
    const char* b = buf_.constData();
    if (b[pos_] != '<') {
      const void* lt = std::memchr(b + pos_, '<', size_t(end_ - pos_));
      qsizetype stop = lt ? static_cast<const char*>(lt) - b : end_;
      if (!lt && !eof_) {
        // A run that fills less than half the buffer is worth another read, to come out in one
        // piece. At the end of the input the loop returns with eof_ set and hands out what is
        // left.
        if (end_ - pos_ < buf_.size() / 2) {
          if (!fill() && state_ == Error) return fail();
          continue;
        }
        // A long run comes in chunks, never cut inside a reference or a CRLF.
        const qsizetype window = std::max(pos_, stop - kMaxReference);
        const qsizetype amp = QByteArrayView(b + window, stop - window).lastIndexOf('&');
        // With "...&am" at the end of the buffer, the text stops before the '&', and the next
        // token starts with the whole "&amp;".
        if (amp >= 0 && QByteArrayView(b + window + amp, stop - window - amp).indexOf(';') < 0)
          stop = window + amp;
        // A CR at the cut waits for the next chunk; split from its LF, the pair would decode to
        // two line ends.
        if (stop > pos_ && b[stop - 1] == '\r') --stop;
        if (stop == pos_) return fail();
      }
      text_ = QByteArrayView(b + pos_, stop - pos_);
      cdata_ = false;
      pos_ = stop;
      if (depth_ == 0) {
        if (!isOnlySpace(stop - text_.size(), stop)) return fail();  // text outside the root
        continue;
      }
      return state_ = Text;
    }
    // Markup: read on until the whole of it is in the buffer.
    const int t = markup();
    // kIncomplete leaves pos_ at the '<', so after fill() the markup is read afresh from there.
    if (t == kSkipped) continue;
    if (t != kIncomplete) return state_ = Token(t);
    if (end_ - pos_ > kMaxMarkup) return fail();
    if (!fill()) return fail();  // the part ends inside markup
  }
}

// Reads the markup at pos_: a Token, kSkipped after a declaration, processing instruction
// or comment, or kIncomplete when the buffer does not hold all of it yet.
int XmlScanner::markup() {
  const char* b = buf_.constData();
  const qsizetype start = pos_;
  const QByteArrayView rest(b + start, end_ - start);
  // Four bytes can be asked for at once: even "<a>" must be followed by an end tag, and "<a/>" has
  // just four.
  if (rest.size() < 4) return kIncomplete;
  if (rest[1] == '?' || rest.startsWith("<!--")) {
    if (!skipPast(rest[1] == '?' ? QByteArrayView("?>") : QByteArrayView("-->"), start + 2))
      return kIncomplete;
    return kSkipped;
  }
  if (rest[1] == '!') {
    // Both "<!DOCTYPE" and "<![CDATA[" are nine bytes long, so fewer cannot tell them apart from
    // damage.
    if (rest.size() < 9) return kIncomplete;
    if (rest.startsWith("<!DOCTYPE") && !rootSeen_) {
      // Skipped, internal subset and all; an entity it declares is unknown when used.
      qsizetype gt = rest.indexOf('>');
      const qsizetype bracket = rest.indexOf('[');
      if (bracket >= 0 && (gt < 0 || bracket < gt)) {
        // In <!DOCTYPE a [<!ENTITY b "c">]> the first '>' belongs to the subset; the one that
        // counts comes after the ']'.
        const qsizetype close = rest.indexOf(']', bracket);
        gt = close < 0 ? -1 : rest.indexOf('>', close);
      }
      if (gt < 0) return kIncomplete;
      pos_ = start + gt + 1;
      return kSkipped;
    }
    if (!rest.startsWith("<![CDATA[") || depth_ == 0) return Error;
    const qsizetype at = QByteArrayView(b + start + 9, end_ - start - 9).indexOf("]]>");
    if (at < 0) return kIncomplete;
    text_ = QByteArrayView(b + start + 9, at);
    cdata_ = true;
    pos_ = start + 9 + at + 3;
    return Text;
  }
  const bool closing = rest[1] == '/';
  qsizetype p = start + (closing ? 2 : 1);
  const qsizetype nameStart = p;
  while (p < end_ && !isSpace(b[p]) && b[p] != '>' && b[p] != '/' && b[p] != '=') ++p;
  if (p == end_) return kIncomplete;
  if (p == nameStart) return Error;
  const QByteArrayView qname(b + nameStart, p - nameStart);
  local_ = localPart(qname);
  if (closing) {
    while (p < end_ && isSpace(b[p])) ++p;
    if (p == end_) return kIncomplete;
    // The whole name is compared, prefix included, with the innermost open element.
    if (b[p] != '>' || depth_ == 0 || !sameName(open_[depth_ - 1], qname)) return Error;
    --depth_;
    pos_ = p + 1;
    return EndTag;
  }
  // A retry after kIncomplete starts here again, so views from the attempt before, stale since
  // fill(), must go.
  attributes_.clear();
  selfClosing_ = false;
  for (;;) {
    const qsizetype before = p;
    while (p < end_ && isSpace(b[p])) ++p;
    if (p == end_) return kIncomplete;
    if (b[p] == '>') break;
    if (b[p] == '/') {
      if (p + 1 == end_) return kIncomplete;
      if (b[p + 1] != '>') return Error;
      selfClosing_ = true;
      ++p;
      break;
    }
    if (p == before) return Error;  // attributes are set apart by blanks
    const qsizetype an = p;
    while (p < end_ && !isSpace(b[p]) && b[p] != '=' && b[p] != '>' && b[p] != '/') ++p;
    const QByteArrayView aname(b + an, p - an);
    while (p < end_ && isSpace(b[p])) ++p;
    if (p == end_) return kIncomplete;
    if (aname.isEmpty() || b[p] != '=') return Error;
    ++p;
    while (p < end_ && isSpace(b[p])) ++p;
    if (p == end_) return kIncomplete;
    const char quote = b[p];
    if (quote != '"' && quote != '\'') return Error;
    const void* close = std::memchr(b + p + 1, quote, size_t(end_ - p - 1));
    if (!close) return kIncomplete;
    const qsizetype vend = static_cast<const char*>(close) - b;
    const QByteArrayView value(b + p + 1, vend - p - 1);
    if (value.contains('<')) return Error;
    if (value.contains('&')) {
      scratch_.clear();
      // Decoded only to refuse bad references early; the result is dropped and the raw value kept,
      // so a caller that needs it resolved calls unescape.
      if (!decodeInto(value, false, scratch_)) return Error;
    }
    attributes_.push_back({localPart(aname), value});
    p = vend + 1;
  }
  // The tag is complete from here on. Setting rootSeen_ or depth_ before a kIncomplete return
  // would count the same tag twice on the retry.
  if (depth_ == 0) {
    if (rootSeen_) return Error;  // a second root
    rootSeen_ = true;
  }
  // A self-closing element is not opened and gets no EndTag, so callers that track depth must ask
  // selfClosing().
  if (!selfClosing_) {
    if (depth_ == kMaxDepth) return Error;
    if (depth_ == open_.size()) open_.emplace_back();
    // A copy, since the buffer moves before the end tag comes. Strings above depth_ are kept for
    // reuse.
    open_[depth_++].assign(qname.data(), size_t(qname.size()));
  }
  pos_ = p + 1;
  return StartTag;
}

QString decodeXmlEscapes(QStringView text) {
  const auto hex = [](QChar c) {
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9' ? u - '0' : u >= 'a' && u <= 'f' ? u - 'a' + 10
                                          : u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
  };
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An escape is seven units long, hence the look ahead to i + 6; anything shorter or with a bad
    // digit is copied as it stands.
    if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
        text[i + 6] == QLatin1Char('_')) {
      int unit = 0;
      for (qsizetype k = i + 2; k < i + 6 && unit >= 0; ++k)
        unit = hex(text[k]) < 0 ? -1 : unit * 16 + hex(text[k]);
      if (unit >= 0) {
        out.append(QChar(char16_t(unit)));
        // Skips the whole escape, so its result is not read again: "_x005F_x0041_" gives
        // "_x0041_", not "A".
        i += 6;
        continue;
      }
    }
    out.append(text[i]);
  }
  return out;
}

}  // namespace platform
