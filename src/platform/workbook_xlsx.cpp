// The .xlsx reader: the small parts (workbook, relationships, styles) through
// QXmlStreamReader, the shared strings and the sheets in one light pass each, unpacked in
// chunks as they are read, with every size and coordinate checked.

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "platform/workbook_internal.h"
#include "platform/workbook_xml.h"

namespace platform {

namespace {

// No real workbook has more sheets; a file that lists more is damaged or hostile.
constexpr int kMaxSheets = 10000;

// The encoding of an XML part other than UTF-8, from its byte order mark or declaration;
// empty for UTF-8.
QByteArray xmlEncoding(QByteArrayView head) {
  if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) return "UTF-16";
  if (head.startsWith(QByteArrayView("<\0?\0", 4))) return "UTF-16LE";
  if (head.startsWith(QByteArrayView("\0<\0?", 4))) return "UTF-16BE";
  if (!head.startsWith("<?xml")) return {};
  const qsizetype end = head.indexOf("?>");
  const QByteArrayView decl = head.first(end < 0 ? head.size() : end);
  const qsizetype at = decl.indexOf("encoding");
  if (at < 0) return {};
  qsizetype p = at + 8;
  while (p < decl.size() && (decl[p] == ' ' || decl[p] == '=' || decl[p] == '\t')) ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
  const qsizetype close = decl.indexOf(decl[p], p + 1);
  if (close < 0) return {};
  const QByteArray name = decl.sliced(p + 1, close - p - 1).toByteArray().toLower();
  return name == "utf-8" || name == "utf8" ? QByteArray() : name;
}

// The parts of one .xlsx, each unpacked within the limits: one part, all parts together,
// and (beyond a first allowance) a bounded unpacking ratio, which no deflated XML comes
// near but a zip bomb always exceeds.
class ZipParts {
 public:
  enum Result { Read, Missing, Failed };

  // The library reads the open file, never the path: the caller opened only a regular file.
  ZipParts(QFile& file, const WorkbookLimits& limits)
      : zip_(&file), limits_(limits), fileSize_(file.size()) {
    zip_.setAutoClose(false);
  }
  bool open() { return zip_.open(QuaZip::mdUnzip); }

  Result readAll(const QString& name, QByteArray* out) {
    out->clear();
    return unpack(name, [&](QuaZipFile& f, qint64 cap) {
      char chunk[65536];
      for (;;) {
        const qint64 got = f.read(chunk, sizeof chunk);
        if (got < 0 || out->size() + got > cap) return false;
        if (got == 0) return true;
        out->append(chunk, got);
      }
    });
  }

  // Hands the part to `parse` as a scanner that unpacks as it reads, with the size the
  // part says it unpacks to (already checked against the limits).
  Result scan(const QString& name, const std::function<bool(XmlScanner&, qint64)>& parse) {
    return unpack(name, [&](QuaZipFile& f, qint64 cap) {
      qint64 total = 0;
      const auto read = [&](char* buf, qint64 size) -> qint64 {
        const qint64 got = f.read(buf, size);
        if (got < 0 || (total += got) > cap) return -1;
        return got;
      };
      // Its head tells whether the part is UTF-8, as every writer makes it.
      QByteArray head(512, '\0');
      qsizetype n = 0;
      while (n < head.size()) {
        const qint64 got = read(head.data() + n, head.size() - n);
        if (got < 0) return false;
        if (got == 0) break;
        n += qsizetype(got);
      }
      head.truncate(n);
      const QByteArray encoding = xmlEncoding(head);
      if (encoding.isEmpty()) {
        XmlScanner x([&](char* buf, qint64 size) -> qint64 {
          if (head.isEmpty()) return read(buf, size);
          const qsizetype k = qsizetype(std::min<qint64>(size, head.size()));
          std::memcpy(buf, head.constData(), size_t(k));
          head.remove(0, k);
          return k;
        });
        return parse(x, declared_);
      }
      // Another encoding: the whole part is decoded first and read as UTF-8.
      QByteArray all = head;
      char chunk[65536];
      for (qint64 got; (got = read(chunk, sizeof chunk)) != 0;) {
        if (got < 0) return false;
        all.append(chunk, qsizetype(got));
      }
      QStringDecoder dec(encoding.constData());
      if (!dec.isValid()) return false;
      const QString text = dec.decode(all);
      if (dec.hasError()) return false;
      all = text.toUtf8();
      qsizetype served = 0;
      XmlScanner x([&](char* buf, qint64 size) -> qint64 {
        const qsizetype k = qsizetype(std::min<qint64>(size, all.size() - served));
        std::memcpy(buf, all.constData() + served, size_t(k));
        served += k;
        return k;
      });
      return parse(x, declared_);
    });
  }

 private:
  Result unpack(const QString& name, const std::function<bool(QuaZipFile&, qint64)>& body) {
    if (!zip_.setCurrentFile(name, QuaZip::csInsensitive)) return Missing;
    QuaZipFileInfo64 info;
    if (!zip_.getCurrentFileInfo(&info)) return Failed;
    const qint64 packed = std::min<qint64>(qint64(info.compressedSize), fileSize_);
    qint64 cap = std::min(limits_.memberBytes, limits_.totalBytes - used_);
    cap = std::min(cap, std::max(limits_.ratioFreeBytes, packed * limits_.maxRatio));
    if (cap < 0 || info.uncompressedSize > quint64(cap)) return Failed;
    declared_ = qint64(info.uncompressedSize);
    QuaZipFile f(&zip_);
    if (!f.open(QIODevice::ReadOnly)) return Failed;
    const bool ok = body(f, cap);
    used_ += f.pos();
    f.close();  // checks the CRC when the whole part was read
    return ok && f.getZipError() == UNZ_OK ? Read : Failed;
  }

  QuaZip zip_;
  WorkbookLimits limits_;
  qint64 fileSize_;
  qint64 used_ = 0;
  qint64 declared_ = 0;
};

bool onlyDigits(QByteArrayView s) {
  if (s.isEmpty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// QString::toInt's reading, quicker for the plain digits every writer uses.
int toInt(QByteArrayView s, bool* ok) {
  if (onlyDigits(s) && s.size() <= 9) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    *ok = true;
    return v;
  }
  return QString::fromUtf8(s).toInt(ok);
}

enum class NumberRead { Finite, Beyond, Bad };

// QString::toDouble's reading, quicker for the plain numbers every writer uses. A number
// written past the double range, or as "INF" or "NaN", is Beyond: no double holds it, but
// it is no damage either. One too small for the range is the zero it rounds to.
NumberRead toDouble(QByteArrayView s, double* d) {
  bool plain = !s.isEmpty();
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E')) plain = false;
  bool outOfRange = false;
  if (plain) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *d);
    if (end == s.data() + s.size()) {
      if (ec == std::errc()) return NumberRead::Finite;
      outOfRange = ec == std::errc::result_out_of_range;
    }
  }
  bool ok = false;
  *d = QString::fromUtf8(s).toDouble(&ok);
  if (std::isinf(*d) || std::isnan(*d)) return NumberRead::Beyond;
  if (ok) return NumberRead::Finite;
  if (outOfRange) {  // below the range
    *d = s.startsWith('-') ? -0.0 : 0.0;
    return NumberRead::Finite;
  }
  return NumberRead::Bad;
}

// "B12" -> row 12, column 2; false for anything else or beyond the sheet limits.
bool parseCellRef(QByteArrayView ref, qint64* row, qint64* column) {
  qsizetype i = 0;
  qint64 c = 0;
  for (; i < ref.size(); ++i) {
    const char ch = ref[i];
    const int letter = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 1 : ch >= 'a' && ch <= 'z' ? ch - 'a' + 1 : 0;
    if (!letter) break;
    c = c * 26 + letter;
    if (c > kXlsxMaxColumns) return false;
  }
  if (c == 0 || i == ref.size()) return false;
  qint64 r = 0;
  for (; i < ref.size(); ++i) {
    const char ch = ref[i];
    if (ch < '0' || ch > '9') return false;
    r = r * 10 + (ch - '0');
    if (r > kXlsxMaxRows) return false;
  }
  if (r < 1) return false;
  *row = r;
  *column = c;
  return true;
}

// An attribute's value with its entities resolved (they almost never occur).
QByteArrayView attributeValue(const XmlScanner& x, QByteArrayView name, std::string& scratch) {
  const QByteArrayView raw = x.attribute(name);
  if (!raw.contains('&')) return raw;
  scratch.clear();
  XmlScanner::unescape(raw, scratch);  // the scanner has checked the references
  return QByteArrayView(scratch.data(), qsizetype(scratch.size()));
}

// The text of the element just opened, which ends the reading at its end tag; an element
// inside it is damage.
bool elementText(XmlScanner& x, std::string& out) {
  for (;;) {
    switch (x.next()) {
      case XmlScanner::Text:
        if (!x.appendText(out)) return false;
        break;
      case XmlScanner::EndTag: return true;
      default: return false;
    }
  }
}

// All text of <t> elements below the element just opened, which ends the reading at its
// end tag; phonetic runs are left out. `runEnds` gets where the text of each <t> ends.
bool collectText(XmlScanner& x, std::string& out, std::vector<size_t>& runEnds) {
  int depth = 1, skip = 0;
  for (;;) {
    switch (x.next()) {
      case XmlScanner::StartTag:
        if (x.selfClosing()) break;
        if (x.named("t") && skip == 0) {
          if (!elementText(x, out)) return false;
          runEnds.push_back(out.size());
          break;
        }
        ++depth;
        if (x.named("rPh")) ++skip;
        break;
      case XmlScanner::EndTag:
        if (x.named("rPh")) --skip;
        if (--depth == 0) return true;
        break;
      case XmlScanner::Text: break;
      default: return false;
    }
  }
}

// Adds a text as the file writes it: "_xHHHH_" stands for the UTF-16 unit HHHH (so that
// control characters and units XML has no place for survive), and "_x005F_" for the "_"
// that starts an escape which is meant as written. A text in runs ends one at each of
// `runEnds` (none: it is one run), and each run is escaped on its own: no escape is made of
// the ends of two.
bool addText(TextPool& pool, const std::string& utf8, const std::vector<size_t>& runEnds,
             quint32* index) {
  const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
  if (!bytes.contains("_x")) return pool.addUtf8(bytes, index);
  // As addUtf8 does, a first U+FEFF stays: it is the text's own character.
  QStringDecoder dec(QStringDecoder::Utf8,
                     QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text;
  size_t start = 0;
  const std::vector<size_t> whole{utf8.size()};
  for (const size_t end : runEnds.empty() ? whole : runEnds) {
    const QString raw = dec.decode(bytes.sliced(qsizetype(start), qsizetype(end - start)));
    if (dec.hasError()) return false;
    text += decodeXmlEscapes(raw);
    start = end;
  }
  return pool.add(text, index);
}

// The cell types by their `t` attribute; any other is read as a number.
enum class CellType { Number, Shared, Str, Bool, Inline, Error, Iso };

CellType cellType(QByteArrayView t) {
  switch (t.size()) {
    case 1:
      if (t[0] == 's') return CellType::Shared;
      if (t[0] == 'd') return CellType::Iso;
      if (t[0] == 'e') return CellType::Error;
      if (t[0] == 'b') return CellType::Bool;
      break;
    case 3:
      if (t == "str") return CellType::Str;
      break;
    case 9:
      if (t == "inlineStr") return CellType::Inline;
      break;
  }
  return CellType::Number;
}

struct Styles {
  std::vector<NumberShape> xfShapes;
  bool date1904 = false;
  NumberShape shape(int style) const {
    return style >= 0 && style < int(xfShapes.size()) ? xfShapes[size_t(style)] : NumberShape::Plain;
  }
};

bool readStyles(const QByteArray& bytes, Styles* styles) {
  QHash<int, QString> custom;
  QXmlStreamReader x(bytes);
  bool inCellXfs = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1String("numFmt")) {
        custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                      x.attributes().value(QLatin1String("formatCode")).toString());
      } else if (x.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && x.name() == QLatin1String("xf")) {
        const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
        const auto it = custom.constFind(id);
        styles->xfShapes.push_back(it != custom.cend() ? customFormatShape(*it)
                                                       : builtinFormatShape(id));
      }
    } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  return !x.hasError();
}

// Room for what a part announces, but never more than its size could hold: the numbers
// are the file's word, not to be trusted.
qint64 announced(const XmlScanner& x, QByteArrayView attribute, qint64 most) {
  bool ok = false;
  const qint64 n = QString::fromUtf8(x.attribute(attribute)).toLongLong(&ok);
  return ok && n > 0 ? std::min(n, most) : 0;
}

bool readSharedStrings(XmlScanner& x, TextPool& pool, qint64 partSize) {
  std::string text;
  std::vector<size_t> runEnds;
  for (;;) {
    const XmlScanner::Token t = x.next();
    if (t == XmlScanner::End) return true;
    if (t == XmlScanner::Error) return false;
    if (t == XmlScanner::StartTag && x.named("sst")) {
      // Each string takes at least "<si><t></t></si>"; the rest is at most its characters.
      const qint64 strings = announced(x, "uniqueCount", partSize / 16);
      pool.ends.reserve(size_t(strings));
      pool.chars.reserve(qsizetype(std::max<qint64>(0, partSize - 16 * strings)));
      continue;
    }
    if (t != XmlScanner::StartTag || !x.named("si")) continue;
    text.clear();
    runEnds.clear();
    if (!x.selfClosing() && !collectText(x, text, runEnds)) return false;
    quint32 index = 0;
    if (!addText(pool, text, runEnds, &index)) return false;
  }
}

// One sheet's cells. The shared strings are the first `sharedCount` texts of the pool.
bool readSheet(XmlScanner& x, qint64 partSize, SheetBuilder& build, TextPool& pool,
               quint32 sharedCount, const Styles& styles) {
  std::string scratch, v, inlineText;
  std::vector<size_t> inlineRuns;
  qint64 nextRow = 1, row = 0, nextCol = 1;
  for (;;) {
    const XmlScanner::Token t = x.next();
    if (t == XmlScanner::End) return true;
    if (t == XmlScanner::Error) return false;
    if (t != XmlScanner::StartTag) continue;
    if (x.named("dimension")) {
      // "A1:E1000": room for as many cells as the part could hold, at least "<c><v/></c>".
      const QByteArrayView ref = x.attribute("ref");
      qint64 r = 0, c = 0;
      if (parseCellRef(ref.sliced(ref.lastIndexOf(':') + 1), &r, &c))
        build.reserve(std::min(r * c, partSize / 11));
      continue;
    }
    if (x.named("row")) {
      // A row number that is no row of a sheet names cells the file cannot have: the same
      // damage as a cell reference out of range, and refused the same way.
      const QByteArrayView rowRef = attributeValue(x, "r", scratch);
      if (rowRef.isEmpty()) {
        row = nextRow;
      } else {
        bool ok = false;
        const int r = toInt(rowRef, &ok);
        if (!ok || r < 1 || r > kXlsxMaxRows) return false;
        row = r;
      }
      nextRow = row + 1;
      nextCol = 1;
      continue;
    }
    if (!x.named("c")) continue;
    qint64 r = row, c = nextCol;
    const QByteArrayView ref = attributeValue(x, "r", scratch);
    if (!ref.isEmpty() && !parseCellRef(ref, &r, &c)) return false;
    nextCol = c + 1;
    bool ok = false;
    const int style = toInt(attributeValue(x, "s", scratch), &ok);
    const CellType type = cellType(attributeValue(x, "t", scratch));
    bool hasV = false, hasInline = false;
    v.clear();
    inlineText.clear();
    inlineRuns.clear();
    for (int depth = x.selfClosing() ? 0 : 1; depth > 0;) {
      switch (x.next()) {
        case XmlScanner::StartTag:
          if (x.selfClosing()) {
            if (x.named("v")) {
              v.clear();
              hasV = true;
            } else if (x.named("is")) {
              inlineText.clear();
              inlineRuns.clear();
              hasInline = true;
            }
          } else if (x.named("v")) {
            v.clear();
            if (!elementText(x, v)) return false;
            hasV = true;
          } else if (x.named("is")) {
            inlineText.clear();
            inlineRuns.clear();
            if (!collectText(x, inlineText, inlineRuns)) return false;
            hasInline = true;
          } else {
            ++depth;
          }
          break;
        case XmlScanner::EndTag: --depth; break;
        case XmlScanner::Text: break;
        default: return false;
      }
    }
    if (r <= 0) continue;  // a row numbered 0 or less holds nothing
    if (type == CellType::Inline) {
      if (!hasInline) continue;
      quint32 index = 0;
      if (!addText(pool, inlineText, inlineRuns, &index) || !build.textIndex(r, c, index))
        return false;
      continue;
    }
    if (!hasV) continue;  // a cell without a value (formatting only)
    if (type == CellType::Str) {
      quint32 index = 0;
      if (!addText(pool, v, {}, &index) || !build.textIndex(r, c, index)) return false;
      continue;
    }
    // A formula whose result was never computed has an empty value: the cell has none.
    if (v.empty()) continue;
    const QByteArrayView value(v.data(), qsizetype(v.size()));
    if (type == CellType::Error) {
      if (!build.error(r, c, QString::fromUtf8(value).trimmed())) return false;
    } else if (type == CellType::Shared) {
      const int i = toInt(value, &ok);
      if (!ok || i < 0 || quint32(i) >= sharedCount || !build.textIndex(r, c, quint32(i)))
        return false;
    } else if (type == CellType::Iso) {
      // A date written as ISO 8601 text, shown as its style says or else as it is written;
      // text that is no date stays text.
      const QString iso = QString::fromUtf8(value);
      double d = 0;
      NumberShape shape = NumberShape::Plain;
      if (!isoDateSerial(iso, &d, &shape)) {
        if (!build.text(r, c, iso)) return false;
        continue;
      }
      const NumberShape styled = styles.shape(style);
      if (!build.serial(r, c, d, styled == NumberShape::Plain ? shape : styled, false)) return false;
    } else if (type == CellType::Bool) {
      if (!build.boolean(r, c, value.trimmed() == "1")) return false;
    } else {
      double d = 0;
      const NumberRead read = toDouble(value, &d);
      if (read == NumberRead::Bad) return false;
      // A number no double holds shows as the file writes it, whatever its format.
      if (read == NumberRead::Beyond ? !build.text(r, c, QString::fromUtf8(value).trimmed())
                                     : !build.serial(r, c, d, styles.shape(style), styles.date1904))
        return false;
    }
  }
}

}  // namespace

namespace {

// The package's parts name each other through relationships: a part's own are in
// "_rels/<name>.rels" beside it, the package's in "_rels/.rels".
struct Relationships {
  struct Entry {
    QString type;
    QString part;  // resolved; empty when the target leaves the package

    // Whether the type ends in "/<kind>" (the transitional and the strict types differ
    // only before it).
    bool is(QLatin1StringView kind) const {
      return type.endsWith(kind) && type.size() > kind.size() && type.at(type.size() - kind.size() - 1) == u'/';
    }
  };
  QHash<QString, Entry> byId;

  // The first relationship of that kind; null when there is none.
  const Entry* ofKind(QLatin1StringView kind) const {
    for (auto it = byId.cbegin(); it != byId.cend(); ++it)
      if (it->is(kind)) return &*it;
    return nullptr;
  }
};

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash);
}

// A target as the name of a part: absolute ones from the package root, relative ones from
// the folder of the part that names it. Empty when it climbs out of the package or is no
// part of it at all (another scheme).
QString resolveTarget(const QString& fromPart, const QString& target) {
  QString t = QUrl::fromPercentEncoding(target.toUtf8());
  t.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (t.contains(QLatin1Char(':')) || t.startsWith(QLatin1String("//"))) return QString();
  QStringList segments;
  if (!t.startsWith(QLatin1Char('/')))
    segments = folderOf(fromPart).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& seg : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (seg == QLatin1String(".")) continue;
    if (seg == QLatin1String("..")) {
      if (segments.isEmpty()) return QString();
      segments.removeLast();
    } else {
      segments.append(seg);
    }
  }
  return segments.join(QLatin1Char('/'));
}

// The relationships of `part` ("" for the package); Missing when it has none.
ZipParts::Result readRelationships(ZipParts& zip, const QString& part, Relationships* rels) {
  const QString folder = folderOf(part);
  const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
  QByteArray bytes;
  const ZipParts::Result r = zip.readAll(
      (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
          QStringLiteral(".rels"),
      &bytes);
  if (r != ZipParts::Read) return r;
  QXmlStreamReader x(bytes);
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement() || x.name() != QLatin1String("Relationship")) continue;
    const QXmlStreamAttributes a = x.attributes();
    if (a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
      continue;
    rels->byId.insert(a.value(QLatin1String("Id")).toString(),
                      {a.value(QLatin1String("Type")).toString(),
                       resolveTarget(part, a.value(QLatin1String("Target")).toString())});
  }
  return x.hasError() ? ZipParts::Failed : ZipParts::Read;
}

// Only the workbook's own elements count: an extension of another namespace may reuse a
// name (x15:workbookPr) with another meaning. A part without namespaces is taken as it is.
bool inMainNamespace(const QXmlStreamReader& x) {
  const QStringView ns = x.namespaceUri();
  return ns.isEmpty() || ns == QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main") ||
         ns == QLatin1String("http://purl.oclc.org/ooxml/spreadsheetml/main");
}

}  // namespace

bool WorkbookLoader::loadXlsx(Workbook& wb, QFile& file) {
  ZipParts zip(file, limits(wb));
  if (!zip.open()) return false;
  QByteArray bytes;

  // The workbook part is where the package says; packages without a word on it keep it
  // where every writer puts it.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  {
    Relationships package;
    const ZipParts::Result r = readRelationships(zip, QString(), &package);
    if (r == ZipParts::Failed) return false;
    if (const auto* doc = package.ofKind(QLatin1StringView("officeDocument"))) {
      if (doc->part.isEmpty()) return false;
      workbookPart = doc->part;
    }
  }

  // Sheets, their parts and the active tab.
  if (zip.readAll(workbookPart, &bytes) != ZipParts::Read) return false;
  struct SheetRef { QString name, rid; };
  std::vector<SheetRef> refs;
  int activeTab = 0;
  bool seenView = false;
  Styles styles;
  {
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement() || !inMainNamespace(x)) continue;
      const auto n = x.name();
      if (n == QLatin1String("sheet")) {
        if (refs.size() >= size_t(kMaxSheets)) return false;
        QString rid;
        for (const auto& a : x.attributes())
          if (a.name() == QLatin1String("id")) rid = a.value().toString();
        refs.push_back({x.attributes().value(QLatin1String("name")).toString(), rid});
      } else if (n == QLatin1String("workbookView")) {
        // The first view is the one the workbook opens in.
        if (!seenView) activeTab = x.attributes().value(QLatin1String("activeTab")).toInt();
        seenView = true;
      } else if (n == QLatin1String("workbookPr")) {
        const auto v = x.attributes().value(QLatin1String("date1904"));
        styles.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
      }
    }
    if (x.hasError() || refs.empty()) return false;
  }
  Relationships rels;
  if (readRelationships(zip, workbookPart, &rels) == ZipParts::Failed) return false;
  // A part the workbook names, or where writers put it when the workbook names none;
  // empty when the name leaves the package.
  const QString folder = folderOf(workbookPart);
  const auto partOf = [&](const Relationships::Entry* e, const QString& usual) {
    return e ? e->part : (folder.isEmpty() ? usual : folder + QLatin1Char('/') + usual);
  };
  const QString stylesPart = partOf(rels.ofKind(QLatin1StringView("styles")), QStringLiteral("styles.xml"));
  const QString sharedPart =
      partOf(rels.ofKind(QLatin1StringView("sharedStrings")), QStringLiteral("sharedStrings.xml"));
  if (stylesPart.isEmpty() || sharedPart.isEmpty()) return false;
  switch (zip.readAll(stylesPart, &bytes)) {
    case ZipParts::Failed: return false;
    case ZipParts::Missing: break;
    case ZipParts::Read:
      if (!readStyles(bytes, &styles)) return false;
  }
  bytes = QByteArray();

  // The shared strings open the pool; each sheet adds its own texts after them.
  auto pool = std::make_shared<TextPool>();
  const auto shared = zip.scan(sharedPart,
                               [&](XmlScanner& x, qint64 size) {
                                 return readSharedStrings(x, *pool, size);
                               });
  if (shared == ZipParts::Failed) return false;
  const quint32 sharedCount = quint32(pool->count());

  // Chart, dialog and macro sheets hold nothing to import: only worksheets are sheets.
  int active = 0;
  for (size_t s = 0; s < refs.size(); ++s) {
    const auto rel = rels.byId.constFind(refs[s].rid);
    if (rel != rels.byId.cend() &&
        (rel->is(QLatin1StringView("chartsheet")) || rel->is(QLatin1StringView("dialogsheet")) ||
         rel->is(QLatin1StringView("xlMacrosheet")) || rel->is(QLatin1StringView("xlIntlMacrosheet"))))
      continue;
    const QString part = rel != rels.byId.cend()
                             ? rel->part
                             : partOf(nullptr, QStringLiteral("worksheets/sheet%1.xml").arg(s + 1));
    if (part.isEmpty()) return false;
    if (int(s) == activeTab) active = wb.sheetCount();
    Worksheet& sheet = addSheet(wb, refs[s].name, pool);
    SheetBuilder build(sheet, *pool, kXlsxMaxRows, kXlsxMaxColumns);
    const auto read = zip.scan(part, [&](XmlScanner& x, qint64 size) {
      return readSheet(x, size, build, *pool, sharedCount, styles);
    });
    if (read != ZipParts::Read) return false;
    build.finish();
  }
  // Shrinking a large buffer gives its tail back to the system without a copy.
  if (pool->chars.capacity() > pool->chars.size() + pool->chars.size() / 8) pool->chars.squeeze();
  if (wb.sheetCount() == 0) return false;
  setActive(wb, active);
  return true;
}

}  // namespace platform
