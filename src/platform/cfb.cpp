#include "platform/cfb.h"

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace platform::cfb {

namespace {

constexpr quint32 kMaxRegular = 0xFFFFFFFA;  // sector numbers above are markers
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr int kHeaderDifat = 109;
constexpr int kEntrySize = 128;

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

class Reader {
 public:
  explicit Reader(QByteArrayView file)
      : data_(reinterpret_cast<const uchar*>(file.data())), size_(file.size()) {}

  bool open() {
    if (!isCompoundFile(QByteArrayView(data_, size_)) || size_ < 512) return false;
    const quint16 shift = u16(data_ + 30), miniShift = u16(data_ + 32);
    if (shift < 7 || shift > 16 || miniShift > shift) return false;
    sector_ = qint64(1) << shift;
    miniSector_ = qint64(1) << miniShift;
    // A last sector cut short reads as if padded with zeros, as writers that stop at the
    // stream's end leave it.
    sectors_ = (size_ - 512 + sector_ - 1) / sector_;
    return readFat() && readDirectory() && readMiniFat();
  }

  bool stream(const QStringList& names, QByteArray* out, QString* found) const {
    for (const QString& want : names) {
      for (qint64 e = 1; e < entries_; ++e) {
        const uchar* d = reinterpret_cast<const uchar*>(directory_.constData()) + e * kEntrySize;
        if (d[66] != 2) continue;  // not a stream
        const quint16 nameBytes = u16(d + 64);
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2) continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(d), nameBytes / 2 - 1);
        if (name.compare(want, Qt::CaseInsensitive) != 0) continue;
        if (found) *found = name;
        const quint32 start = u32(d + 116), size = u32(d + 120);
        if (size < cutOff_) {
          if (miniStream_.isNull()) return false;
          return chain(miniFat_, start, size, miniStream_, miniSector_, out);
        }
        return chain(fat_, start, size, {}, sector_, out);
      }
    }
    return false;
  }

 private:
  // The bytes of regular sector s, as far as the file holds them.
  QByteArrayView sectorAt(quint32 s) const {
    const qint64 at = 512 + qint64(s) * sector_;
    if (s >= sectors_ || at >= size_) return {};
    return QByteArrayView(data_ + at, std::min(sector_, size_ - at));
  }

  bool readFat() {
    const qint64 perSector = sector_ / 4;
    std::vector<quint32> fatSectors;
    auto add = [&](quint32 s) {
      if (s > kMaxRegular) return true;  // free slots are skipped, as readers do
      if (s >= sectors_) return false;
      fatSectors.push_back(s);
      return true;
    };
    for (int i = 0; i < kHeaderDifat; ++i)
      if (!add(u32(data_ + 76 + 4 * i))) return false;
    // The extra DIFAT sectors, each ending in the number of the next; never more than the
    // file has sectors, so a loop ends.
    quint32 difat = u32(data_ + 68);
    for (qint64 visited = 0; difat <= kMaxRegular; ++visited) {
      const QByteArrayView d = sectorAt(difat);
      if (d.size() < sector_ || visited > sectors_) return false;
      const uchar* p = reinterpret_cast<const uchar*>(d.data());
      for (qint64 i = 0; i + 1 < perSector; ++i)
        if (!add(u32(p + 4 * i))) return false;
      difat = u32(p + 4 * (perSector - 1));
    }
    // Only as many FAT sectors as the file's sectors need to be numbered: the rest name
    // sectors that are not there.
    const qint64 needed = (sectors_ + perSector - 1) / perSector;
    if (qint64(fatSectors.size()) > needed) fatSectors.resize(size_t(needed));
    fat_.reserve(fatSectors.size() * size_t(perSector));
    for (quint32 s : fatSectors) {
      const QByteArrayView d = sectorAt(s);
      const uchar* p = reinterpret_cast<const uchar*>(d.data());
      for (qint64 i = 0; i < perSector; ++i)
        fat_.push_back(4 * i + 4 <= d.size() ? u32(p + 4 * i) : kFree);
    }
    return true;
  }

  // Follows a chain through `table`, taking `unit` bytes per link from `base` (the mini
  // stream) or from the file's sectors, until `size` bytes are read; a chain that ends
  // sooner, leaves the table or comes back to a link it passed is damage.
  bool chain(const std::vector<quint32>& table, quint32 start, qint64 size, QByteArrayView base,
             qint64 unit, QByteArray* out) const {
    out->clear();
    if (size == 0) return true;
    // A declared size is not trusted with memory: the file bounds it.
    out->reserve(qsizetype(std::min<qint64>(size, base.isNull() ? size_ : base.size())));
    std::vector<bool> seen(table.size());
    for (quint32 s = start; out->size() < size; s = table[s]) {
      if (s >= table.size() || seen[s]) return false;
      seen[s] = true;
      const qint64 want = std::min<qint64>(unit, size - out->size());
      if (base.isNull()) {
        const QByteArrayView d = sectorAt(s);
        if (d.isEmpty()) return false;
        const qint64 have = std::min<qint64>(want, d.size());
        out->append(d.first(have));
        if (have < want) out->append(QByteArray(qsizetype(want - have), '\0'));
      } else {
        const qint64 at = qint64(s) * unit;
        if (at + want > base.size()) return false;
        out->append(base.sliced(at, want));
      }
    }
    return true;
  }

  // A chain of regular sectors that has no size of its own: as long as it runs.
  bool whole(quint32 start, QByteArray* out) const {
    std::vector<bool> seen(fat_.size());
    for (quint32 s = start; s <= kMaxRegular; s = fat_[s]) {
      const QByteArrayView d = sectorAt(s);
      if (d.isEmpty() || s >= fat_.size() || seen[s]) return false;
      seen[s] = true;
      out->append(d);
    }
    return true;
  }

  bool readDirectory() {
    QByteArray dir;
    if (!whole(u32(data_ + 48), &dir)) return false;
    entries_ = dir.size() / kEntrySize;
    if (entries_ < 1) return false;
    directory_ = dir;
    const uchar* root = reinterpret_cast<const uchar*>(directory_.constData());
    rootStart_ = u32(root + 116);
    rootSize_ = u32(root + 120);
    cutOff_ = u32(data_ + 56);
    if (cutOff_ == 0 || cutOff_ > 0x10000) cutOff_ = 4096;
    return true;
  }

  bool readMiniFat() {
    const quint32 start = u32(data_ + 60);
    if (start > kMaxRegular || rootSize_ == 0) return true;  // no small streams
    QByteArray table;
    if (!whole(start, &table)) return false;
    miniFat_.reserve(size_t(table.size() / 4));
    for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
      miniFat_.push_back(u32(reinterpret_cast<const uchar*>(table.constData()) + i));
    QByteArray mini;
    if (!chain(fat_, rootStart_, rootSize_, {}, sector_, &mini)) return false;
    miniStreamBytes_ = mini;
    miniStream_ = QByteArrayView(miniStreamBytes_);
    return true;
  }

  const uchar* data_;
  qint64 size_;
  qint64 sector_ = 512, miniSector_ = 64, sectors_ = 0;
  std::vector<quint32> fat_, miniFat_;
  QByteArray directory_, miniStreamBytes_;
  QByteArrayView miniStream_;
  qint64 entries_ = 0;
  quint32 rootStart_ = 0, rootSize_ = 0, cutOff_ = 4096;
};

}  // namespace

bool isCompoundFile(QByteArrayView file) {
  return file.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

bool readStream(QByteArrayView file, const QStringList& names, QByteArray* out, QString* found) {
  Reader r(file);
  return r.open() && r.stream(names, out, found);
}

}  // namespace platform::cfb
