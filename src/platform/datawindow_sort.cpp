// Sorting the grid's rows: stable, by several keys; text by the Chinese collation of ICU
// with the code point order breaking ties, null below every value. Large grids make
// their collation keys and sort their runs on several threads.

#include <unicode/ucol.h>

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/datawindow_core.h"

namespace platform {

using grid_detail::Column;

int GridData::SetSort(std::vector<SortKey> keys) {
  for (const SortKey& k : keys)
    if (columnNumber(k.column) < 1) return -1;
  sort_ = std::move(keys);
  return 1;
}

int GridData::SetSort(const QString& spec) {
  std::vector<SortKey> keys;
  for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    if (words.size() > 2) return -1;
    SortKey k;
    k.column = words[0];
    if (words.size() == 2) {
      const QString dir = words[1].toUpper();
      if (dir == QLatin1String("D")) k.ascending = false;
      else if (dir != QLatin1String("A")) return -1;
    }
    keys.push_back(k);
  }
  return SetSort(std::move(keys));
}

namespace {

// Collation keys of one text column for the rows being sorted, made on several threads.
struct TextKeys {
  // Keys lie end to end in blocks that never grow past what they reserved, so a key never
  // moves once made and no block is ever copied.
  std::vector<std::vector<uint8_t>> arenas;
  std::vector<const uint8_t*> ptr;
  std::vector<uint32_t> len;
  uint32_t shared = 0;  // leading bytes every key made shares
  // The eight key bytes after those every key shares, big-endian, for quick compares: a
  // list whose names all begin alike would otherwise find its prefixes all equal. 0 for
  // a key not made (a null).
  uint64_t prefix(size_t i) const {
    uint64_t p = 0;
    const uint32_t l = len[i];
    for (uint32_t k = shared; k < shared + 8; ++k) p = (p << 8) | (k < l ? ptr[i][k] : 0);
    return p;
  }
};

UCollator* openChineseCollator() {
  UErrorCode st = U_ZERO_ERROR;
  UCollator* c = ucol_open("zh_CN", &st);
  if (U_FAILURE(st)) return nullptr;
  return c;
}

// Keys of the rows at positions `only` of `ids` (all of them when null); the others keep
// none.
void makeTextKeys(const grid_detail::TextStore& text, const std::vector<quint8>& null,
                  const std::vector<qsizetype>& ids, const std::vector<uint32_t>* only,
                  TextKeys* out) {
  out->ptr.assign(ids.size(), nullptr);
  out->len.assign(ids.size(), 0);
  const size_t n = only ? only->size() : ids.size();
  const auto at = [only](size_t x) { return only ? (*only)[x] : x; };
  UCollator* base = openChineseCollator();
  if (!base) return;
  const size_t threads =
      n < 20000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::vector<std::vector<uint8_t>>> blocks(threads);
  std::mutex baseLock;
  auto work = [&](size_t t, size_t from, size_t to) {
    UErrorCode st = U_ZERO_ERROR;
    UCollator* coll = threads == 1 ? base : ucol_clone(base, &st);
    // Without a copy of its own this thread waits its turn for the first one.
    std::unique_lock<std::mutex> shared;
    if (!coll || U_FAILURE(st)) {
      if (coll && coll != base) ucol_close(coll);
      coll = base;
      shared = std::unique_lock<std::mutex>(baseLock);
    }
    std::vector<std::vector<uint8_t>>& mine = blocks[t];
    const auto room = [&mine](size_t need) {
      if (mine.empty() || mine.back().capacity() - mine.back().size() < need) {
        mine.emplace_back();
        mine.back().reserve(std::max<size_t>(need, size_t(1) << 20));
      }
      std::vector<uint8_t>& b = mine.back();
      const size_t at = b.size();
      b.resize(at + need);  // within what it reserved: nothing moves
      return b.data() + at;
    };
    uint8_t buf[512];
    for (size_t x = from; x < to; ++x) {
      const size_t i = at(x);
      const qsizetype id = ids[i];
      if (null[id]) {
        out->len[i] = 0;
        continue;
      }
      const QStringView s = text[id];
      const UChar* u = reinterpret_cast<const UChar*>(s.isNull() ? u"" : s.utf16());
      int32_t need = ucol_getSortKey(coll, u, static_cast<int32_t>(s.size()), buf, sizeof buf);
      uint8_t* key = room(size_t(need));
      if (need <= static_cast<int32_t>(sizeof buf))
        std::memcpy(key, buf, size_t(need));
      else
        ucol_getSortKey(coll, u, static_cast<int32_t>(s.size()), key, need);
      out->ptr[i] = key;
      out->len[i] = static_cast<uint32_t>(need);
    }
    if (coll != base) ucol_close(coll);
  };
  std::vector<std::thread> pool;
  const size_t chunk = (n + threads - 1) / threads;
  for (size_t t = 0; t < threads; ++t) {
    const size_t from = t * chunk, to = std::min(n, from + chunk);
    if (threads == 1)
      work(t, from, to);
    else
      pool.emplace_back(work, t, from, to);
  }
  for (auto& th : pool) th.join();
  ucol_close(base);
  for (auto& mine : blocks)
    for (auto& b : mine) out->arenas.push_back(std::move(b));
  const uint8_t* model = nullptr;  // a key made, which every other is held against
  uint32_t shared = 0;
  for (size_t x = 0; x < n; ++x) {
    const size_t i = at(x);
    const uint32_t l = out->len[i];
    if (l == 0) continue;
    if (!model) {
      model = out->ptr[i];
      shared = l;
    }
    uint32_t k = 0;
    const uint32_t most = std::min(shared, l);
    while (k < most && out->ptr[i][k] == model[k]) ++k;
    shared = k;
  }
  out->shared = shared;
}

}  // namespace

int GridData::Sort() {
  if (sort_.empty()) return -1;
  rows_.settle();
  grid_detail::Rows& d = rows_;
  const size_t n = d.all.size();
  if (n < 2) return 1;

  struct Key {
    const Column* col;
    bool asc;
    TextKeys text;
  };
  std::vector<Key> keys;
  for (const SortKey& k : sort_) keys.push_back({&cols_[columnNumber(k.column) - 1], k.ascending, {}});
  // Rows are sorted by the first key alone, then each run of rows equal on it by the rest:
  // the later keys mostly break no tie, and their collation keys are then made only for
  // the rows of such runs.
  const auto makeKeys = [&](Key& key, const std::vector<uint32_t>* only) {
    if (key.col->type == ColumnType::String)
      makeTextKeys(key.col->text, key.col->null, d.all, only, &key.text);
  };
  makeKeys(keys.front(), nullptr);
  size_t used = 1;  // the keys `less` compares by
  // Three-way compare of rows at positions a and b of `all` on one key, ascending.
  auto cmpKey = [&](const Key& k, uint32_t a, uint32_t b) -> int {
    const qsizetype ia = d.all[a], ib = d.all[b];
    const bool na = k.col->null[ia], nb = k.col->null[ib];
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (k.col->type) {
      case ColumnType::String: {
        const TextKeys& t = k.text;
        // Past the bytes every key shares. A key ends in its only zero byte, so a key that
        // ends among the shared bytes is of the one length every key has.
        const uint32_t la = t.len[a], lb = t.len[b], seen = t.shared;
        if (la > seen && lb > seen) {
          const int c = std::memcmp(t.ptr[a] + seen, t.ptr[b] + seen, std::min(la, lb) - seen);
          if (c != 0) return c < 0 ? -1 : 1;
        }
        if (la != lb) return la < lb ? -1 : 1;
        const int c = k.col->text[ia].compare(k.col->text[ib], Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case ColumnType::Long: {
        const qint64 x = k.col->lng[ia], y = k.col->lng[ib];
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case ColumnType::Number: {
        const double x = k.col->num[ia], y = k.col->num[ib];
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case ColumnType::DateTime: {
        const QDateTime &x = k.col->dt[ia], &y = k.col->dt[ib];
        return x < y ? -1 : (y < x ? 1 : 0);
      }
    }
    return 0;
  };
  // Each row's record carries the first eight bytes of its first text key, so that most
  // comparisons touch nothing but the records (a null's record is 0, below every key).
  // Twelve bytes, not sixteen: a million rows sort in two arrays of these.
  struct Rec {
    uint32_t hi, lo, pos;
    uint64_t prefix() const { return uint64_t(hi) << 32 | lo; }
  };
  std::vector<Rec> recs(n);
  const Key& first = keys.front();
  const bool byPrefix = first.col->type == ColumnType::String;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t p = byPrefix ? first.text.prefix(i) : 0;
    recs[i] = {uint32_t(p >> 32), uint32_t(p), i};
  }
  auto less = [&](const Rec& a, const Rec& b) {
    const uint64_t pa = a.prefix(), pb = b.prefix();
    if (pa != pb) return first.asc ? pa < pb : pa > pb;
    for (size_t i = 0; i < used; ++i) {
      const Key& k = keys[i];
      const int c = cmpKey(k, a.pos, b.pos);
      if (c != 0) return k.asc ? c < 0 : c > 0;
    }
    // Rows equal on every key keep their order: with the position as the last key the
    // order is total, and a sort that needs no buffer of its own gives the stable result.
    return a.pos < b.pos;
  };
  // Runs side by side, then merged pairwise; both steps keep equal rows in their order.
  const auto sortAll = [&] {
    const size_t runs =
        n < 50000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<size_t> bounds;
    for (size_t t = 0; t <= runs; ++t) bounds.push_back(n * t / runs);
    {
      std::vector<std::thread> pool;
      for (size_t t = 1; t < runs; ++t)
        pool.emplace_back([&, t] { std::sort(recs.begin() + bounds[t], recs.begin() + bounds[t + 1], less); });
      std::sort(recs.begin(), recs.begin() + bounds[1], less);
      for (auto& th : pool) th.join();
    }
    // Runs are merged pairwise, round by round; each merge is cut into pieces done side by
    // side, so that the last rounds keep every thread busy as the first ones do. A piece
    // starts where the merge's output would reach its first position: the rows before it
    // are those of the first run not above and those of the second run below.
    std::vector<Rec> spare(runs > 1 ? n : 0);
    auto cut = [&](const Rec* a, size_t na, const Rec* b, size_t nb, size_t k) {
      size_t lo = k > nb ? k - nb : 0, hi = std::min(k, na);
      while (lo < hi) {
        const size_t i = (lo + hi) / 2;
        if (less(b[k - i - 1], a[i])) hi = i;
        else lo = i + 1;
      }
      return lo;
    };
    while (bounds.size() > 2) {
      std::vector<size_t> merged;
      std::vector<std::thread> pool;
      const size_t pairs = (bounds.size() - 1) / 2;
      const size_t pieces = std::max<size_t>(1, runs / std::max<size_t>(1, pairs));
      for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
        merged.push_back(bounds[i]);
        if (i + 2 < bounds.size()) {
          const size_t a = bounds[i], m = bounds[i + 1], b = bounds[i + 2];
          for (size_t p = 0; p < pieces; ++p) {
            pool.emplace_back([&, a, m, b, p] {
              const Rec* x = recs.data() + a;
              const Rec* y = recs.data() + m;
              const size_t nx = m - a, ny = b - m;
              const size_t k0 = (b - a) * p / pieces, k1 = (b - a) * (p + 1) / pieces;
              const size_t i0 = cut(x, nx, y, ny, k0), i1 = cut(x, nx, y, ny, k1);
              std::merge(x + i0, x + i1, y + (k0 - i0), y + (k1 - i1), spare.begin() + a + k0, less);
            });
          }
        } else {
          std::copy(recs.begin() + bounds[i], recs.begin() + bounds[i + 1], spare.begin() + bounds[i]);
        }
      }
      merged.push_back(n);
      for (auto& th : pool) th.join();
      recs.swap(spare);
      bounds = std::move(merged);
    }
  };
  sortAll();
  if (keys.size() > 1) {
    // sameAsLast[i]: row i equals row i - 1 on the first key. The rows' keys lie scattered
    // in memory, so the threads share the looking.
    std::vector<quint8> sameAsLast(n, 0);
    {
      const size_t parts =
          n < 50000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
      const auto look = [&](size_t from, size_t to) {
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
          sameAsLast[i] = recs[i].prefix() == recs[i - 1].prefix() && cmpKey(first, recs[i - 1].pos, recs[i].pos) == 0;
      };
      std::vector<std::thread> pool;
      for (size_t t = 1; t < parts; ++t) pool.emplace_back(look, n * t / parts, n * (t + 1) / parts);
      look(0, n / parts);
      for (auto& th : pool) th.join();
    }
    std::vector<std::pair<size_t, size_t>> ties;  // runs of rows equal on the first key
    std::vector<uint32_t> tied;                    // their positions in `all`
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;
      while (j < n && sameAsLast[j]) ++j;
      if (j - i > 1) {
        ties.emplace_back(i, j);
        for (size_t k = i; k < j; ++k) tied.push_back(recs[k].pos);
      }
      i = j;
    }
    // Many ties: all the rows again, on all threads, which keeps the first key's order.
    const bool again = tied.size() > n / 4;
    for (size_t k = 1; k < keys.size(); ++k) makeKeys(keys[k], again ? nullptr : &tied);
    used = keys.size();
    if (again) {
      sortAll();
    } else {
      for (const auto& [from, to] : ties) std::sort(recs.begin() + from, recs.begin() + to, less);
    }
  }
  std::vector<qsizetype> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = d.all[recs[i].pos];
  Reshape reshape(*this);
  d.all = std::move(sorted);
  if (d.anyHidden) {
    d.shown.clear();
    for (qsizetype id : d.all)
      if (!(d.flags[id] & grid_detail::kHidden)) d.shown.push_back(id);
  }
  return 1;
}

}  // namespace platform
