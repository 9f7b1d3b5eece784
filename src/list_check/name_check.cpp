#include "list_check/name_check.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <thread>
#include <utility>
#include <vector>

#include "platform/datawindow.h"
#include "platform/text.h"

namespace list_check {

namespace {

using platform::DataWindow;

const QString kDiffer = QStringLiteral("不同");
const QString kSame = QStringLiteral("相同");
const QString kAllDiffer = QStringLiteral("全不同");
const QString kAllSame = QStringLiteral("全相同");
const QString kNameSame = QStringLiteral("前列同");

// One key column of a list, read in place: views stay good while that column is unchanged,
// and the check writes only `jg`.
using KeyColumn = platform::ColumnCells;

KeyColumn keyColumn(const DataWindow& dw, const char* name) {
  return dw.grid().column(dw.columnNumber(QLatin1String(name)));
}

// Calls fn(from, to) over slices of [0, n) on several threads at once. The passes over
// a sorted list read its texts scattered over the grid's storage: most of their time is
// waiting for memory, which threads do side by side.
template <class Fn>
void inSlices(size_t n, Fn fn) {
  const size_t threads =
      n < 50000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t)
    pool.emplace_back([&fn, n, t, threads] { fn(n * t / threads, n * (t + 1) / threads); });
  fn(0, n / threads);
  for (std::thread& th : pool) th.join();
}

// Rows of list 2 by their key, in an open-addressed table: each key's hash is computed
// once, and a slot holds part of it beside the list-2 position of the row that stands for
// the key, so that a key that is not there costs no look at any text.
class KeyIndex {
 public:
  // At most half the slots taken: runs stay short, and the table small.
  explicit KeyIndex(size_t rows) : slots_(std::bit_ceil(rows + rows / 2 + 2)) {}
  struct Slot {
    quint32 tag = 0;  // the hash's high half
    qint32 key = -1;  // -1: empty
  };
  // The slot of the key `same` accepts (by its list-2 position), or the empty slot where
  // it goes.
  template <class Same>
  const Slot& find(size_t hash, Same same) const {
    const size_t mask = slots_.size() - 1;
    const quint32 tag = quint32(quint64(hash) >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.key < 0 || (s.tag == tag && same(qsizetype(s.key)))) return s;
    }
  }
  template <class Same>
  Slot& slot(size_t hash, Same same) {
    return const_cast<Slot&>(find(hash, same));
  }
  static Slot make(size_t hash, qsizetype key) { return {quint32(quint64(hash) >> 32), qint32(key)}; }
  // Asks for the slot of `hash` ahead of its use, a lookup being a miss of the cache.
  void prefetch(size_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

 private:
  std::vector<Slot> slots_;
};

size_t keyHash(QStringView a) { return qHash(a, 0); }
size_t keyHash(size_t nameHash, QStringView b) {
  return nameHash * 0x9E3779B97F4A7C15ull ^ qHash(b, 0x5bd1e995);
}

// The keys of the rows that stay in a list, in list order: their hashes computed once,
// their texts read from the grid where they lie.
struct Keys {
  const std::vector<qsizetype>* kept = nullptr;
  KeyColumn mdCol, zsCol;
  std::vector<quint8> usable;  // 1: no key null; 2: a name without a second key
  std::vector<size_t> fullHash;  // of all keys (one key: the name's)
  QStringView md(size_t i) const { return mdCol.text((*kept)[i]); }
  QStringView zs(size_t i) const { return zsCol.text((*kept)[i]); }
};

Keys readKeys(const std::vector<qsizetype>& kept, const KeyColumn& md, const KeyColumn& zs, bool two) {
  Keys k;
  k.kept = &kept;
  k.mdCol = md;
  k.zsCol = zs;
  k.usable.resize(kept.size());
  k.fullHash.resize(kept.size());
  inSlices(kept.size(), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const qsizetype id = kept[i];
      if (md.isNull(id)) continue;
      const size_t name = keyHash(md.text(id));
      k.fullHash[i] = name;
      if (two) {
        if (zs.isNull(id)) {
          k.usable[i] = 2;  // a name without a second key: pass 2 only
          continue;
        }
        k.fullHash[i] = keyHash(name, zs.text(id));
      }
      k.usable[i] = 1;
    }
  });
  return k;
}

// The names' own hashes of the rows that have a name (the two-key check's second pass).
std::vector<size_t> nameHashes(const Keys& k) {
  std::vector<size_t> h(k.usable.size());
  inSlices(h.size(), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (k.usable[i]) h[i] = keyHash(k.md(i));
  });
  return h;
}

void setResult(DataWindow& dw, int jg, const QString& text) {
  // Most rows hold the result already (every import gives it): only the others are written.
  const platform::ColumnCells cells = dw.grid().column(jg);
  const std::vector<qsizetype>& shown = dw.grid().shownStorageRows();
  std::vector<qsizetype> stale;
  for (size_t p = 0; p < shown.size(); ++p)
    if (cells.isNull(shown[p]) || cells.text(shown[p]) != text) stale.push_back(qsizetype(p) + 1);
  for (qsizetype r : stale) dw.SetItem(r, jg, text);
}

// Sorts the list by its keys and moves every row whose keys equal those of the row before
// it (none null) to the end of `dup`. Returns the storage rows that stay, in list order.
std::vector<qsizetype> sortAndSetAside(DataWindow& list, DataWindow& dup, bool twoKeys,
                                       qsizetype* setAside) {
  list.SetSort(twoKeys ? QStringLiteral("md A, zs A") : QStringLiteral("md A"));
  list.Sort();
  const KeyColumn md = keyColumn(list, "md");
  const KeyColumn zs = twoKeys ? keyColumn(list, "zs") : KeyColumn{};
  const int xhCol = list.columnNumber(QStringLiteral("xh"));
  const std::vector<qsizetype> shown = list.grid().shownStorageRows();

  std::vector<quint8> repeat(shown.size(), 0);
  inSlices(shown.size(), [&](size_t from, size_t to) {
    for (size_t p = std::max<size_t>(from, 1); p < to; ++p) {
      const qsizetype id = shown[p], prev = shown[p - 1];
      if (md.isNull(id) || md.isNull(prev) || md.text(prev) != md.text(id)) continue;
      repeat[p] = !twoKeys || (!zs.isNull(id) && !zs.isNull(prev) && zs.text(prev) == zs.text(id));
    }
  });
  std::vector<qsizetype> kept;
  kept.reserve(shown.size());
  std::vector<qsizetype> repeats;  // shown positions, 0-based, ascending
  std::vector<std::vector<std::optional<QString>>> moved;
  for (size_t p = 0; p < shown.size(); ++p) {
    const qsizetype id = shown[p];
    if (!repeat[p]) {
      kept.push_back(id);
      continue;
    }
    repeats.push_back(qsizetype(p));
    std::vector<std::optional<QString>> row;
    row.push_back(md.text(id).toString());
    if (twoKeys) row.push_back(zs.text(id).toString());
    const platform::CellValue xh = list.valueAt(id, xhCol);
    if (const qint64* v = std::get_if<qint64>(&xh))
      row.push_back(QString::number(*v));
    else
      row.push_back(std::nullopt);
    moved.push_back(std::move(row));
  }
  *setAside = qsizetype(repeats.size());
  if (repeats.empty()) return kept;
  dup.ImportRows(std::move(moved), false);
  // From the last row up: each removal leaves the rows still to remove where they were.
  for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) list.DeleteRow(*it + 1);
  return kept;
}

}  // namespace

QString initialResult(CheckKeys keys) { return keys == CheckKeys::Name ? kDiffer : kAllDiffer; }

QStringList checkResults(CheckKeys keys) {
  return keys == CheckKeys::Name ? QStringList{kSame, kDiffer} : QStringList{kAllSame, kNameSame, kAllDiffer};
}

CheckOutcome checkLists(DataWindow& list1, DataWindow& list2, DataWindow& dup1, DataWindow& dup2,
                        CheckKeys keys) {
  const bool twoKeys = keys == CheckKeys::NameAndSecond;
  CheckOutcome out;
  const platform::RedrawPause q1(list1), q2(list2), q3(dup1), q4(dup2);
  const int jg1 = list1.columnNumber(QStringLiteral("jg"));
  const int jg2 = list2.columnNumber(QStringLiteral("jg"));
  // Results of an earlier check never outlive it: a list replaced since then must not
  // keep a mark from the old one.
  setResult(list1, jg1, initialResult(keys));
  setResult(list2, jg2, initialResult(keys));

  const std::vector<qsizetype> kept1 = sortAndSetAside(list1, dup1, twoKeys, &out.setAside1);
  const std::vector<qsizetype> kept2 = sortAndSetAside(list2, dup2, twoKeys, &out.setAside2);
  const KeyColumn md1 = keyColumn(list1, "md"), md2 = keyColumn(list2, "md");
  const KeyColumn zs1 = twoKeys ? keyColumn(list1, "zs") : KeyColumn{};
  const KeyColumn zs2 = twoKeys ? keyColumn(list2, "zs") : KeyColumn{};

  Keys k1 = readKeys(kept1, md1, zs1, twoKeys), k2 = readKeys(kept2, md2, zs2, twoKeys);
  // How far ahead of its use a slot is asked for.
  constexpr size_t kAhead = 16;

  // partner[i]: the list-2 position (0-based) paired with list-1 position i, or -1.
  // Pass 1: list 2 holds each key once, its repeats set aside.
  std::vector<qint32> partner(kept1.size(), -1);
  std::vector<quint8> taken2(kept2.size(), 0);
  {
    KeyIndex where(kept2.size());
    const auto sameAs = [&](const Keys& k, size_t i) {
      return [&, i](qsizetype j) {
        return k2.md(size_t(j)) == k.md(i) && (!twoKeys || k2.zs(size_t(j)) == k.zs(i));
      };
    };
    for (size_t j = 0; j < kept2.size(); ++j) {
      if (j + kAhead < kept2.size()) where.prefetch(k2.fullHash[j + kAhead]);
      if (k2.usable[j] != 1) continue;
      const size_t h = k2.fullHash[j];
      KeyIndex::Slot& s = where.slot(h, sameAs(k2, j));
      if (s.key < 0) s = KeyIndex::make(h, qsizetype(j));
    }
    // The table no longer changes: list 1 asks it from several threads.
    inSlices(kept1.size(), [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        if (i + kAhead < to) where.prefetch(k1.fullHash[i + kAhead]);
        if (k1.usable[i] != 1) continue;
        const KeyIndex::Slot& s = where.find(k1.fullHash[i], sameAs(k1, i));
        if (s.key >= 0) partner[i] = s.key;
      }
    });
    for (qint32 j : partner)
      if (j >= 0) taken2[size_t(j)] = 1;
  }

  // Pass 2 of the two-key check: the list-2 rows still unpaired, chained by name in list
  // order, each taken by the first list-1 row still unpaired that asks for its name.
  std::vector<qint32> byName(twoKeys ? kept1.size() : 0, -1);
  if (twoKeys) {
    // The full keys' hashes are done with: their memory serves the names' hashes, one list
    // at a time.
    std::vector<size_t>().swap(k1.fullHash);
    std::vector<size_t>().swap(k2.fullHash);
    KeyIndex head(kept2.size());
    std::vector<qint32> first(kept2.size(), -1);  // by the key's position: first still free
    std::vector<qint32> next(kept2.size(), -1);
    std::vector<size_t> nameHash = nameHashes(k2);
    for (size_t j = kept2.size(); j-- > 0;) {
      if (j >= kAhead) head.prefetch(nameHash[j - kAhead]);
      if (taken2[j] || k2.usable[j] == 0) continue;
      const size_t h = nameHash[j];
      KeyIndex::Slot& s = head.slot(h, [&](qsizetype o) { return k2.md(size_t(o)) == k2.md(j); });
      if (s.key < 0) {
        s = KeyIndex::make(h, qsizetype(j));
      } else {
        next[j] = first[size_t(s.key)];
      }
      first[size_t(s.key)] = qint32(j);
    }
    std::vector<size_t>().swap(nameHash);
    nameHash = nameHashes(k1);
    for (size_t i = 0; i < kept1.size(); ++i) {
      if (i + kAhead < kept1.size()) head.prefetch(nameHash[i + kAhead]);
      if (partner[i] >= 0 || k1.usable[i] == 0) continue;
      const KeyIndex::Slot& s =
          head.find(nameHash[i], [&](qsizetype o) { return k2.md(size_t(o)) == k1.md(i); });
      if (s.key < 0 || first[size_t(s.key)] < 0) continue;
      const qsizetype j = first[size_t(s.key)];
      byName[i] = qint32(j);
      first[size_t(s.key)] = next[size_t(j)];
    }
  }

  const QString& full = twoKeys ? kAllSame : kSame;
  for (size_t i = 0; i < kept1.size(); ++i) {
    if (partner[i] >= 0) {
      list1.SetItem(qsizetype(i) + 1, jg1, full);
      list2.SetItem(partner[i] + 1, jg2, full);
      ++out.pairedFull;
    } else if (twoKeys && byName[i] >= 0) {
      list1.SetItem(qsizetype(i) + 1, jg1, kNameSame);
      list2.SetItem(byName[i] + 1, jg2, kNameSame);
      ++out.pairedName;
    }
  }
  return out;
}

std::optional<QString> cutName(const std::optional<QString>& name, int start, bool trimFirst) {
  if (!name) return std::nullopt;
  const QString whole = trimFirst ? platform::Trim(*name) : *name;
  if (start < 1) return whole;
  return platform::Mid(whole, start);
}

}  // namespace list_check
