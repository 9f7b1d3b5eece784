// The name-list check at full size: two lists of n names each (n = 100,000, 1,000,000 and
// 4,000,000), half of list 1's names also in list 2 and one row in fifty a repeat, checked
// on one key and on two keys, against `LC_ALL=C sort` of both lists and `join` of the two
// sorted files on the same data in the same run. The benchmark's time is the check alone
// (sort, set aside the repeats, pair, write the results), the lists being in their grids
// already; `ratio` is the median over pairs of runs of ours / the tools' (below 1: we are
// faster), each of our runs paired with a run of the tools right beside it.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <random>

#include "bench_support.h"
#include "list_check/list_scripts.h"
#include "list_check/name_check.h"
#include "platform/datawindow.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using benchsupport::timeCommand;
using list_check::CheckKeys;
using Rows = std::vector<std::vector<std::optional<QString>>>;

QString name(int i) { return QStringLiteral("客户_%1").arg(i, 8, 10, QLatin1Char('0')); }
QString place(int i) { return QStringLiteral("城区%1").arg(i % 7); }

void writeLines(const QString& path, const std::vector<QString>& lines) {
  QByteArray bytes;
  bytes.reserve(qsizetype(lines.size()) * 24);
  for (const QString& l : lines) bytes += l.toUtf8() + '\n';
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

struct Fixture {
  QTemporaryDir dir;
  Rows rows1, rows2;  // md, zs, xh, jg

  Fixture(int n, bool twoKeys) {
    std::mt19937 rng(7);
    std::vector<int> ids1(n), ids2(n);
    for (int i = 0; i < n; ++i) {
      // One row in fifty repeats the name of the row before it.
      ids1[i] = i % 50 == 49 ? i - 1 : i;
      // Even names are shared with list 1, odd ones are list 2's own.
      ids2[i] = i % 2 ? n + i : (i % 50 == 48 ? i - 2 : i);
    }
    std::shuffle(ids1.begin(), ids1.end(), rng);
    std::shuffle(ids2.begin(), ids2.end(), rng);
    std::vector<QString> lines1, lines2;
    const QString initial = list_check::initialResult(twoKeys ? CheckKeys::NameAndSecond : CheckKeys::Name);
    auto fill = [&](const std::vector<int>& ids, Rows& rows, std::vector<QString>& lines) {
      rows.reserve(ids.size());
      lines.reserve(ids.size());
      for (size_t i = 0; i < ids.size(); ++i) {
        const QString md = name(ids[i]);
        if (twoKeys) {
          rows.push_back({md, place(ids[i]), QString::number(i + 1), initial});
          lines.push_back(md + u'|' + place(ids[i]));
        } else {
          rows.push_back({md, QString::number(i + 1), initial});
          lines.push_back(md);
        }
      }
    };
    fill(ids1, rows1, lines1);
    fill(ids2, rows2, lines2);
    writeLines(dir.filePath("l1"), lines1);
    writeLines(dir.filePath("l2"), lines2);
  }
};

Fixture& fixture(int n, bool twoKeys) {
  static std::unique_ptr<Fixture> f;
  static int made = 0;
  static bool madeTwo = false;
  if (made != n || madeTwo != twoKeys) {
    f.reset();
    f = std::make_unique<Fixture>(n, twoKeys);
    made = n;
    madeTwo = twoKeys;
  }
  return *f;
}

void BM_CheckVsSortJoin(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool two = state.range(1) != 0;
  const CheckKeys keys = two ? CheckKeys::NameAndSecond : CheckKeys::Name;
  Fixture& fx = fixture(n, two);
  const QString d = fx.dir.path();
  const QString tool = QStringLiteral(
                           "export LC_ALL=C; sort -o '%1/s1' '%1/l1' && sort -o '%1/s2' '%1/l2' && "
                           "join '%1/s1' '%1/s2' > '%1/hits'")
                           .arg(d);
  std::vector<double> ratios;
  double ours = 0, toolTotal = 0;
  qint64 paired = 0, setAside = 0;
  for (auto _ : state) {
    platform::DataWindow l1, l2, d1, d2;
    l1.setDataObject("l1", list_check::listColumns(keys, 1, 900, 150));
    l2.setDataObject("l2", list_check::listColumns(keys, 2, 900, 150));
    d1.setDataObject("d1", list_check::duplicateColumns(keys, 1, 700, 150));
    d2.setDataObject("d2", list_check::duplicateColumns(keys, 2, 700, 150));
    l1.ImportRows(fx.rows1);
    l2.ImportRows(fx.rows2);
    const auto t0 = Clock::now();
    const list_check::CheckOutcome out = list_check::checkLists(l1, l2, d1, d2, keys);
    const double s = secondsSince(t0);
    state.SetIterationTime(s);
    paired = out.pairedFull + out.pairedName;
    setAside = out.setAside1 + out.setAside2;
    const double t = timeCommand(tool);
    ours += s;
    toolTotal += t;
    ratios.push_back(s / t);
  }
  std::sort(ratios.begin(), ratios.end());
  const double iters = double(state.iterations());
  state.counters["paired"] = double(paired);
  state.counters["set_aside"] = double(setAside);
  state.counters["sort_join_ms"] = 1000.0 * toolTotal / iters;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratio_of_totals"] = ours / toolTotal;
}
BENCHMARK(BM_CheckVsSortJoin)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "two_keys"})
    ->Args({100000, 0})->Args({1000000, 0})->Args({100000, 1})->Args({1000000, 1})->Iterations(5);
BENCHMARK(BM_CheckVsSortJoin)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "two_keys"})
    ->Args({4000000, 0})->Args({4000000, 1})->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runOffscreen(argc, argv); }
