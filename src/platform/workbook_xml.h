#pragma once
// A light pull reader for the big parts of an .xlsx (the sheets and the shared strings):
// it walks UTF-8 bytes as they are unpacked, hands out tags and text as views into its
// buffer, and checks what a damaged part could get wrong (tags that do not match, text
// outside the root, unknown entities, truncation). It keeps no tree and makes no string
// per tag; the small parts are read with QXmlStreamReader.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class XmlScanner {
 public:
  // Fills `buffer` with at most `size` more bytes; 0 at the end of the part, -1 on error.
  using Source = std::function<qint64(char* buffer, qint64 size)>;
  explicit XmlScanner(Source source);

  enum Token { StartTag, EndTag, Text, End, Error };
  // The next tag or run of text; a long run may come in chunks. After End or Error every
  // call gives the same again.
  Token next();

  // StartTag and EndTag: the name without its namespace prefix.
  QByteArrayView name() const { return local_; }
  template <qsizetype N>
  bool named(const char (&literal)[N]) const {
    return local_.size() == N - 1 && std::memcmp(local_.data(), literal, N - 1) == 0;
  }
  // StartTag: the tag closes itself (<c/>); no EndTag follows for it.
  bool selfClosing() const { return selfClosing_; }
  // StartTag: an attribute's value as written (its entities, checked already, not yet
  // resolved); empty when absent.
  QByteArrayView attribute(QByteArrayView localName, bool* present = nullptr) const;

  // Text: appends the characters of the run as UTF-8 to `out`, entities and character
  // references resolved and line ends made LF; false on a reference that is not XML.
  bool appendText(std::string& out) const;
  // Resolves entities in an attribute value the same way.
  static bool unescape(QByteArrayView raw, std::string& out);

 private:
  bool fill();  // more bytes after the unread ones; false at the end
  Token fail() { return state_ = Error; }
  static constexpr int kIncomplete = -1;
  static constexpr int kSkipped = -2;
  int markup();
  bool skipPast(QByteArrayView terminator, qsizetype from);
  bool isOnlySpace(qsizetype from, qsizetype to) const;

  Source source_;
  QByteArray buf_;
  qsizetype pos_ = 0;  // the next unread byte
  qsizetype end_ = 0;  // the end of the bytes read so far
  bool eof_ = false;
  bool started_ = false;
  Token state_ = Text;

  // The current token.
  QByteArrayView local_;
  QByteArrayView text_;
  bool cdata_ = false;
  bool selfClosing_ = false;
  struct Attribute {
    QByteArrayView local, value;
  };
  std::vector<Attribute> attributes_;
  std::string scratch_;

  // Open elements, for matching end tags.
  std::vector<std::string> open_;
  size_t depth_ = 0;
  bool rootSeen_ = false;
};

// Text with its "_xHHHH_" escapes decoded, each to the UTF-16 unit it names, left to
// right: "_x005F_x000D_" is "_" followed by "x000D_".
QString decodeXmlEscapes(QStringView text);

}  // namespace platform
