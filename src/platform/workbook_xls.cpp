// The .xls reader: the Workbook (or Book) stream out of its compound file, or a BIFF2-4
// file as it stands, then its records, BIFF2 to BIFF8. Every length is checked against
// the record and the stream before it is used; a record that does not hold what it
// claims refuses the file. Memory grows with the cells and texts that are there: the
// declared dimensions and counts of the file reserve nothing beyond what its size allows.

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/cfb.h"
#include "platform/workbook_internal.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 text is copied as it lies in the file");

namespace platform {

namespace {

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
double f64(const uchar* p) {
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

// The number an RK value packs: a 30-bit integer or the high bits of a double, either
// perhaps a hundredth.
double rkValue(quint32 rk) {
  double d;
  if (rk & 0x02) {
    d = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&d, &bits, 8);
  }
  return (rk & 0x01) ? d / 100 : d;
}

QString errorText(quint8 code) {
  switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QStringLiteral("#N/A");
  }
}

// The converter name of a Windows code page as BIFF records it.
QByteArray codecName(quint16 codePage) {
  switch (codePage) {
    case 367: return "US-ASCII";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: case 32768: return "macintosh";
    case 10006: return "x-mac-greek";
    case 10007: return "x-mac-cyrillic";
    case 10029: return "x-mac-centraleurroman";
    case 10079: return "x-mac-icelandic";
    case 10081: return "x-mac-turkish";
    case 32769: return "windows-1252";
    default:
      if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
      if (codePage == 874) return "windows-874";
      return "IBM" + QByteArray::number(codePage);  // the DOS code pages 437, 850 ...
  }
}

struct Record {
  quint16 type = 0;
  const uchar* body = nullptr;
  qint64 size = 0;
  qint64 offset = 0;  // of its header in the stream
};

class RecordStream {
 public:
  explicit RecordStream(QByteArrayView s)
      : data_(reinterpret_cast<const uchar*>(s.data())), size_(s.size()) {}

  bool seek(qint64 at) {
    if (at < 0 || at > size_) return false;
    pos_ = at;
    return true;
  }
  // False at the end of the stream, and (damaged() then true) at a record that runs past it.
  bool next(Record* r) {
    if (pos_ + 4 > size_) return false;
    r->type = u16(data_ + pos_);
    r->size = u16(data_ + pos_ + 2);
    r->offset = pos_;
    if (pos_ + 4 + r->size > size_) {
      damaged_ = true;
      return false;
    }
    r->body = data_ + pos_ + 4;
    pos_ += 4 + r->size;
    return true;
  }
  // The bodies of the CONTINUE records right after, appended to `pieces`.
  void continuations(std::vector<QByteArrayView>* pieces) {
    while (pos_ + 4 <= size_ && u16(data_ + pos_) == 0x003C) {
      const qint64 size = u16(data_ + pos_ + 2);
      if (pos_ + 4 + size > size_) return;  // next() finds it damaged
      pieces->emplace_back(data_ + pos_ + 4, size);
      pos_ += 4 + size;
    }
  }
  bool damaged() const { return damaged_; }
  qint64 size() const { return size_; }

 private:
  const uchar* data_;
  qint64 size_;
  qint64 pos_ = 0;
  bool damaged_ = false;
};

// A record and its CONTINUE records read as one: a string's characters carry on in the
// next piece after an option byte of their own, since a piece may switch between one and
// two bytes a character.
class Pieces {
 public:
  explicit Pieces(const std::vector<QByteArrayView>& pieces) : pieces_(pieces) {}

  bool byte(uchar* b) {
    while (piece_ < pieces_.size() && pos_ >= pieces_[piece_].size()) nextPiece();
    if (piece_ >= pieces_.size()) return false;
    *b = uchar(pieces_[piece_][pos_++]);
    return true;
  }
  bool word(quint32* v, int bytes) {
    *v = 0;
    for (int i = 0; i < bytes; ++i) {
      uchar b;
      if (!byte(&b)) return false;
      *v |= quint32(b) << (8 * i);
    }
    return true;
  }
  bool skip(qint64 n) {
    while (n > 0) {
      if (piece_ >= pieces_.size()) return false;
      const qint64 step = std::min<qint64>(n, pieces_[piece_].size() - pos_);
      pos_ += step;
      n -= step;
      if (n > 0) nextPiece();
    }
    return true;
  }
  // `n` characters, one or two bytes each as `wide` says, appended to `out`.
  bool chars(quint32 n, bool wide, QString* out) {
    for (;;) {
      if (piece_ >= pieces_.size()) return false;
      const QByteArrayView p = pieces_[piece_];
      const qint64 room = (p.size() - pos_) / (wide ? 2 : 1);
      const qint64 take = std::min<qint64>(n, room);
      const char* at = p.data() + pos_;
      if (wide) {
        const qsizetype old = out->size();
        out->resize(old + take);
        std::memcpy(out->data() + old, at, size_t(take) * 2);
      } else {
        out->append(QLatin1StringView(at, take));
      }
      pos_ += take * (wide ? 2 : 1);
      n -= quint32(take);
      if (n == 0) return true;
      nextPiece();
      uchar option;
      if (piece_ >= pieces_.size() || pieces_[piece_].isEmpty()) return false;
      option = uchar(pieces_[piece_][0]);
      pos_ = 1;
      wide = option & 0x01;
    }
  }
  bool atEnd() const {
    for (size_t i = piece_; i < pieces_.size(); ++i)
      if ((i == piece_ ? pos_ : 0) < pieces_[i].size()) return false;
    return true;
  }

 private:
  void nextPiece() {
    ++piece_;
    pos_ = 0;
  }
  const std::vector<QByteArrayView>& pieces_;
  size_t piece_ = 0;
  qint64 pos_ = 0;
};

// A BIFF8 string: its length of `lengthBytes`, its option byte, then the characters,
// rich-text runs and phonetic data (both skipped).
bool unicodeString(Pieces& in, int lengthBytes, QString* out) {
  quint32 length = 0, runs = 0, ext = 0;
  uchar option = 0;
  if (!in.word(&length, lengthBytes) || !in.byte(&option)) return false;
  if ((option & 0x08) && !in.word(&runs, 2)) return false;
  if ((option & 0x04) && !in.word(&ext, 4)) return false;
  out->clear();
  return in.chars(length, option & 0x01, out) && in.skip(qint64(runs) * 4 + ext);
}

class BiffReader {
 public:
  BiffReader(QByteArrayView stream, Workbook& wb, bool bookStream, QString singleSheetName)
      : records_(stream), wb_(wb), bookStream_(bookStream),
        singleSheetName_(std::move(singleSheetName)), pool_(std::make_shared<TextPool>()) {}

  bool read();

 private:
  struct SheetEntry {
    QString name;
    quint32 offset;
    bool worksheet;
  };

  bool globals();
  bool sheet(const QString& name);
  bool common(const Record& r);
  bool cell(const Record& r, SheetBuilder& build);
  bool formula(const Record& r, qint64 row, qint64 col, quint16 xf, SheetBuilder& build);
  bool pendingString(const Record& r, SheetBuilder& build);
  bool sst(const Record& r);
  bool number(SheetBuilder& build, qint64 row, qint64 col, quint16 xf, double d);
  NumberShape shapeOfXf(quint16 xf);
  QString eightBit(const uchar* p, qint64 n);
  // An 8-bit string with a length of `lengthBytes` at `at`, as BIFF2 to BIFF5 write text.
  bool byteString(const Record& r, qint64 at, int lengthBytes, QString* out);
  // A string as the version writes it: 8-bit before BIFF8, else BIFF8's own form.
  bool versionString(const Record& r, qint64 at, int lengthBytes, QString* out);
  int valueAt() const { return version_ == 2 ? 7 : 6; }

  RecordStream records_;
  Workbook& wb_;
  bool bookStream_;
  QString singleSheetName_;
  std::shared_ptr<TextPool> pool_;
  int version_ = 8;
  bool date1904_ = false;
  std::optional<QStringDecoder> decoder_;
  QHash<int, NumberShape> formats_;  // by format id
  int formatsInOrder_ = 0;           // BIFF2-4 number their formats by order
  std::vector<quint16> xfFormat_;
  quint16 ixfe_ = 0;            // BIFF2: the XF of cells that name XF 63
  bool haveXfs_ = false;
  std::vector<quint32> sst_;
  std::vector<SheetEntry> sheets_;
  int activeTab_ = 0;
  qint64 sheetBytes_ = 0;  // read for all sheets so far
  // A formula whose text result comes in the STRING record after it.
  bool pending_ = false;
  qint64 pendingRow_ = 0, pendingCol_ = 0;
  QString scratch_;
};

QString BiffReader::eightBit(const uchar* p, qint64 n) {
  if (!decoder_) decoder_.emplace("windows-1252", QStringDecoder::Flag::Stateless);
  return decoder_->decode(QByteArrayView(p, n));
}

bool BiffReader::byteString(const Record& r, qint64 at, int lengthBytes, QString* out) {
  if (at + lengthBytes > r.size) return false;
  const qint64 n = lengthBytes == 1 ? r.body[at] : u16(r.body + at);
  if (at + lengthBytes + n > r.size) return false;
  *out = eightBit(r.body + at + lengthBytes, n);
  return true;
}

bool BiffReader::versionString(const Record& r, qint64 at, int lengthBytes, QString* out) {
  if (version_ < 8) return byteString(r, at, lengthBytes, out);
  if (at > r.size) return false;
  const std::vector<QByteArrayView> one{QByteArrayView(r.body + at, r.size - at)};
  Pieces in(one);
  return unicodeString(in, lengthBytes, out);
}

NumberShape BiffReader::shapeOfXf(quint16 xf) {
  if (xf >= xfFormat_.size()) return NumberShape::Plain;
  const int id = xfFormat_[xf];
  const auto it = formats_.constFind(id);
  return it != formats_.cend() ? *it : builtinFormatShape(id);
}

bool BiffReader::number(SheetBuilder& build, qint64 row, qint64 col, quint16 xf, double d) {
  return build.serial(row + 1, col + 1, d, shapeOfXf(xf), date1904_);
}

// The shared string table: each text goes into the pool once, the cells keep its index.
bool BiffReader::sst(const Record& r) {
  std::vector<QByteArrayView> pieces{QByteArrayView(r.body, r.size)};
  records_.continuations(&pieces);
  Pieces in(pieces);
  quint32 total = 0, unique = 0;
  if (!in.word(&total, 4) || !in.word(&unique, 4)) return false;
  // Each string takes at least three bytes, whatever the count claims.
  sst_.reserve(std::min<quint64>(unique, quint64(records_.size() / 3)));
  for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
    if (!unicodeString(in, 2, &scratch_)) return false;
    quint32 index = 0;
    if (!pool_->add(scratch_, &index)) return false;
    sst_.push_back(index);
  }
  return true;
}

// The records that describe the workbook rather than a cell; they stand in the globals of
// BIFF5 and 8, and among the cells of a BIFF2-4 sheet.
bool BiffReader::common(const Record& r) {
  const uchar* b = r.body;
  switch (r.type) {
    case 0x002F: return false;  // FILEPASS: the workbook is encrypted
    case 0x0042:                // CODEPAGE
      if (r.size < 2) return false;
      if (u16(b) != 1200) {
        decoder_.emplace(codecName(u16(b)).constData(), QStringDecoder::Flag::Stateless);
        if (!decoder_->isValid()) decoder_.emplace("windows-1252", QStringDecoder::Flag::Stateless);
      }
      return true;
    case 0x0022:  // DATEMODE
      if (r.size < 2) return false;
      date1904_ = u16(b) != 0;
      return true;
    case 0x001E:    // FORMAT of BIFF2 and 3, numbered by order
    case 0x041E: {  // FORMAT of BIFF4 (by order, after two bytes) and of BIFF5 and 8
      int id = formatsInOrder_++;
      QString code;
      if (r.type == 0x001E) {
        if (!byteString(r, 0, 1, &code)) return false;
      } else if (version_ <= 4) {
        if (!byteString(r, 2, 1, &code)) return false;
      } else {
        if (r.size < 2) return false;
        id = u16(b);
        if (!versionString(r, 2, version_ == 8 ? 2 : 1, &code)) return false;
      }
      formats_.insert(id, customFormatShape(code));
      return true;
    }
    case 0x0043:  // XF of BIFF2
    case 0x0243:  // BIFF3
    case 0x0443:  // BIFF4
    case 0x00E0:  // BIFF5 and 8
      if (r.size < 4) return false;
      if (xfFormat_.size() >= 65536) return true;  // no cell can name more
      xfFormat_.push_back(r.type == 0x00E0 ? u16(b + 2) : r.type == 0x0043 ? (b[2] & 0x3F) : b[1]);
      haveXfs_ = true;
      return true;
    case 0x0044:  // IXFE
      if (r.size < 2) return false;
      ixfe_ = u16(b);
      return true;
    default: return true;
  }
}

bool BiffReader::formula(const Record& r, qint64 row, qint64 col, quint16 xf, SheetBuilder& build) {
  const int at = valueAt();
  if (r.size < at + 8) return false;
  const uchar* v = r.body + at;
  if (u16(v + 6) != 0xFFFF) return number(build, row, col, xf, f64(v));
  switch (v[0]) {
    case 0:  // a text, in the STRING record that follows
      pending_ = true;
      pendingRow_ = row;
      pendingCol_ = col;
      return true;
    case 1: return build.boolean(row + 1, col + 1, v[2] != 0);
    case 2: return build.error(row + 1, col + 1, errorText(v[2]));
    case 3: return build.text(row + 1, col + 1, QStringView());
    default: return true;  // no value
  }
}

bool BiffReader::pendingString(const Record& r, SheetBuilder& build) {
  if (!pending_) return true;  // a STRING without its formula says nothing
  pending_ = false;
  QString s;
  if (version_ == 2) {
    if (!byteString(r, 0, 1, &s)) return false;
  } else if (version_ < 8) {
    if (!byteString(r, 0, 2, &s)) return false;
  } else {
    std::vector<QByteArrayView> pieces{QByteArrayView(r.body, r.size)};
    records_.continuations(&pieces);
    Pieces in(pieces);
    if (!unicodeString(in, 2, &s)) return false;
  }
  return build.text(pendingRow_ + 1, pendingCol_ + 1, s);
}

bool BiffReader::cell(const Record& r, SheetBuilder& build) {
  const uchar* b = r.body;
  if (r.type == 0x0007 || r.type == 0x0207) return pendingString(r, build);
  // Records between a formula and its STRING (shared formulas, arrays, tables) keep it
  // waiting; any other cell means the formula had no text after all.
  if (r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236 && r.type != 0x0021)
    pending_ = false;
  const bool isCell = r.type == 0x0002 || r.type == 0x0003 || r.type == 0x0004 ||
                      r.type == 0x0005 || r.type == 0x0006 || r.type == 0x0203 ||
                      r.type == 0x0204 || r.type == 0x0205 || r.type == 0x0206 ||
                      r.type == 0x0406 || r.type == 0x027E || r.type == 0x00FD ||
                      r.type == 0x00D6 || r.type == 0x00BD;
  if (!isCell) return true;
  if (r.size < 6) return false;
  const qint64 row = u16(b), col = u16(b + 2);
  if (r.type == 0x00BD) {  // MULRK: (XF, RK) pairs from a first column, then the last column
    const qint64 n = (r.size - 6) / 6;
    for (qint64 i = 0; i < n; ++i)
      if (!number(build, row, col + i, u16(b + 4 + 6 * i), rkValue(u32(b + 6 + 6 * i)))) return false;
    return true;
  }
  quint16 xf;
  if (version_ == 2) {
    if (r.size < 7) return false;
    xf = b[4] & 0x3F;
    if (xf == 0x3F) xf = ixfe_;
    if (!haveXfs_) {
      // Without XF records a BIFF2 cell names its format itself.
      const int id = b[5] & 0x3F;
      if (xfFormat_.size() < 64 + size_t(id) + 1) xfFormat_.resize(64 + size_t(id) + 1, 0);
      xfFormat_[64 + size_t(id)] = quint16(id);
      xf = quint16(64 + id);
    }
  } else {
    xf = u16(b + 4);
  }
  const int at = valueAt();
  switch (r.type) {
    case 0x0003:
    case 0x0203:  // NUMBER
      if (r.size < at + 8) return false;
      return number(build, row, col, xf, f64(b + at));
    case 0x027E:  // RK
      if (r.size < 10) return false;
      return number(build, row, col, xf, rkValue(u32(b + 6)));
    case 0x0002:  // INTEGER of BIFF2
      if (r.size < 9) return false;
      return number(build, row, col, xf, u16(b + 7));
    case 0x00FD: {  // LABELSST
      if (r.size < 10) return false;
      const quint32 i = u32(b + 6);
      if (i >= sst_.size()) return false;
      return build.textIndex(row + 1, col + 1, sst_[i]);
    }
    case 0x0004:  // LABEL of BIFF2
    case 0x0204:  // LABEL
    case 0x00D6:  // RSTRING: its formatting runs follow the text
      if (!(version_ == 2 ? byteString(r, at, 1, &scratch_) : versionString(r, at, 2, &scratch_)))
        return false;
      return build.text(row + 1, col + 1, scratch_);
    case 0x0005:
    case 0x0205:  // BOOLERR
      if (r.size < at + 2) return false;
      return b[at + 1] ? build.error(row + 1, col + 1, errorText(b[at]))
                       : build.boolean(row + 1, col + 1, b[at] != 0);
    default:  // FORMULA
      return formula(r, row, col, xf, build);
  }
}

// One sheet's substream from its BOF, to the EOF that closes it; the BOF and EOF of a
// chart inside it nest. Sheets do not share records: the records read for all sheets
// together may not outgrow the stream, however many sheets name the same place.
bool BiffReader::sheet(const QString& name) {
  Record r;
  if (!records_.next(&r) || (r.type & 0xF0FF) != 0x0009 || r.size < 4) return false;
  const quint16 kind = u16(r.body + 2);
  // Chart, macro and module sheets are not sheets to import.
  if (kind != 0x0010) return true;
  SheetBuilder build(WorkbookLoader::addSheet(wb_, name, pool_), *pool_, kXlsxMaxRows,
                     kXlsxMaxColumns);
  pending_ = false;
  int depth = 1;
  while (depth > 0 && records_.next(&r)) {
    sheetBytes_ += 4 + r.size;
    if (sheetBytes_ > records_.size()) return false;
    if ((r.type & 0xF0FF) == 0x0009) {
      ++depth;
    } else if (r.type == 0x000A) {
      --depth;
    } else if (depth == 1) {
      if (r.type == 0x00FC) {
        if (!sst(r)) return false;
      } else if (!common(r) || !cell(r, build)) {
        return false;
      }
    }
  }
  if (records_.damaged()) return false;
  build.finish();
  return true;
}

bool BiffReader::globals() {
  Record r;
  while (records_.next(&r)) {
    const uchar* b = r.body;
    switch (r.type) {
      case 0x000A: return true;
      case 0x0085: {  // BOUNDSHEET: where a sheet starts, its kind and name
        if (r.size < 7) return false;
        SheetEntry e{{}, u32(b), b[5] == 0};
        if (!versionString(r, 6, 1, &e.name)) return false;
        if (sheets_.size() >= 65536) return false;
        sheets_.push_back(std::move(e));
        break;
      }
      case 0x003D:  // WINDOW1: the tab shown
        if (r.size >= 12) activeTab_ = u16(b + 10);
        break;
      case 0x00FC:
        if (!sst(r)) return false;
        break;
      default:
        if (!common(r)) return false;
    }
  }
  return false;  // no EOF
}

bool BiffReader::read() {
  Record r;
  if (!records_.next(&r) || r.size < 4) return false;
  switch (r.type) {
    case 0x0009: version_ = 2; break;
    case 0x0209: version_ = 3; break;
    case 0x0409: version_ = 4; break;
    case 0x0809: {
      const quint16 v = u16(r.body);
      version_ = v == 0x0600 ? 8 : v == 0x0500 ? 5 : bookStream_ ? 5 : 8;
      break;
    }
    default: return false;
  }
  const quint16 kind = u16(r.body + 2);
  records_.seek(0);
  if (kind == 0x0010) {
    // A file of one sheet, its formats and cells in one substream.
    if (!sheet(singleSheetName_)) return false;
    WorkbookLoader::setActive(wb_, 0);
    return wb_.sheetCount() == 1;
  }
  if (kind != 0x0005 || version_ < 5) return false;  // a BIFF4 workbook of sheets is not read
  records_.next(&r);
  if (!globals()) return false;
  int active = 0;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const SheetEntry& e = sheets_[i];
    if (!e.worksheet) continue;
    if (int(i) == activeTab_) active = wb_.sheetCount();
    if (!records_.seek(e.offset) || !sheet(e.name)) return false;
  }
  if (active >= wb_.sheetCount()) active = 0;
  WorkbookLoader::setActive(wb_, active);
  return wb_.sheetCount() > 0;
}

}  // namespace

bool WorkbookLoader::loadXls(Workbook& wb, QFile& f, const QString& path) {
  // Read, not mapped: a file cut short meanwhile by another program must not end this one.
  const QByteArray file = f.readAll();
  if (f.error() != QFileDevice::NoError) return false;
  QByteArray stream;
  QString name;
  QByteArrayView records(file);
  if (cfb::isCompoundFile(file)) {
    if (!cfb::readStream(file, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream, &name))
      return false;
    records = stream;
  }
  BiffReader reader(records, wb, name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0,
                    QFileInfo(path).completeBaseName());
  return reader.read();
}

}  // namespace platform
