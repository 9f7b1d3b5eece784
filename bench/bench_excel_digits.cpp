// The grid's Excel save of N rows × 5 number columns: numbers that need 17 significant
// digits (doubles between 1 and 2 that the writing library's 16 digits would change)
// against short numbers (k/8) in the same layout. A save with numbers past 16 digits puts the exact ones
// into the package after the library has written it; this shows what that costs.
//
// Both sides run as whole processes, one right after the other: this program runs itself
// with `--save <rows> long|short <file>`, which fills a grid and saves it, and the
// counters give the medians of each side's wall time and peak resident memory (through GNU
// time, Debian package `time`) and the medians over the pairs of long / short for both.
// The machine's load average is given before and after, since the figures follow it.
//
// Run: build/bench/bench_excel_digits (1,000,000 rows: about a minute a pair). One side
// alone, for a profiler or `/usr/bin/time -v`:
//   build/bench/bench_excel_digits --save 1000000 long /tmp/long.xlsx

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/datawindow_core.h"

namespace {

constexpr int kColumns = 5;
constexpr int kPairs = 3;

// A double of [1, 2), 1 + m·2^-52, that its nearest 16 significant digits, d·10^-15, do
// not give back: m spread over its 52 bits, one step up when they do. The 16-digit steps
// there are 4.5 doubles apart, so the next double never reads back from 16 digits too.
// Whole numbers only, so that it costs the filling little.
double longNumber(qint64 k) {
  constexpr __int128 kOne = __int128(1) << 52, kDecimals = 1'000'000'000'000'000;  // 10^15
  qint64 m = qint64((quint64(k) * 0x9E3779B97F4A7C15ull) >> 12);
  const __int128 d = ((kOne + m) * kDecimals + kOne / 2) >> 52;  // round(v·10^15)
  const __int128 back = ((d << 53) + kDecimals) / (2 * kDecimals) - kOne;  // round(d·2^52/10^15)
  if (back == m) ++m;
  return std::ldexp(double(kOne + m), -52);
}
double shortNumber(qint64 k) { return double(k) / 8; }

// Fills a grid of `rows` × 5 number columns straight into its storage (a filling the same
// for both sides) and saves it as .xlsx.
bool saveGrid(qint64 rows, bool longNumbers, const QString& path) {
  platform::GridData grid;
  std::vector<platform::ColumnDef> defs;
  for (int c = 1; c <= kColumns; ++c)
    defs.push_back({QStringLiteral("n%1").arg(c), platform::ColumnType::Number,
                    QStringLiteral("N%1").arg(c), 300});
  grid.setColumns(defs);
  std::vector<platform::grid_detail::Column> cols = grid.emptyColumns();
  for (int c = 0; c < kColumns; ++c) {
    auto& col = cols[size_t(c)];
    col.reserveMore(rows);
    for (qint64 r = 0; r < rows; ++r) {
      const qint64 k = r * kColumns + c;
      col.appendNull();
      col.num.back() = longNumbers ? longNumber(k) : shortNumber(k);
      col.null.back() = 0;
    }
  }
  std::vector<std::vector<platform::grid_detail::Column>> pieces;
  pieces.push_back(std::move(cols));
  grid.appendColumns(std::move(pieces), rows, false);
  return grid.writeFile(path, platform::SaveAsType::Excel, true);
}

// The share of the long numbers that 16 digits would not keep (1: all).
double shareNeedingSeventeen(qint64 cells) {
  qint64 more = 0;
  for (qint64 k = 0; k < cells; ++k) {
    char buf[64];
    const double v = longNumber(k);
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    if (back != v) ++more;
  }
  return cells ? double(more) / double(cells) : 0;
}

void BM_ExcelSaveLongAgainstShortNumbers(benchmark::State& state) {
  const qint64 rows = state.range(0);
  QTemporaryDir dir;
  const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
  const QByteArray n = QByteArray::number(rows);
  const QByteArray file = (dir.path() + QStringLiteral("/grid.xlsx")).toLocal8Bit();
  state.counters["load_before"] = benchsupport::loadAverage();
  std::vector<double> longS, shortS, longMiB, shortMiB, timeRatio, memoryRatio;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const benchsupport::Run a = benchsupport::runProcess({self, "--save", n, "long", file});
      const benchsupport::Run b = benchsupport::runProcess({self, "--save", n, "short", file});
      if (!a.ok || !b.ok) {
        state.SkipWithError("a save failed");
        return;
      }
      longS.push_back(a.seconds);
      shortS.push_back(b.seconds);
      longMiB.push_back(a.peakMiB);
      shortMiB.push_back(b.peakMiB);
      timeRatio.push_back(a.seconds / b.seconds);
      if (b.peakMiB > 0) memoryRatio.push_back(a.peakMiB / b.peakMiB);
    }
  }
  using benchsupport::median;
  state.counters["load_after"] = benchsupport::loadAverage();
  state.counters["long_s"] = median(longS);
  state.counters["short_s"] = median(shortS);
  state.counters["long_MiB"] = median(longMiB);
  state.counters["short_MiB"] = median(shortMiB);
  state.counters["time_ratio"] = median(timeRatio);
  state.counters["memory_ratio"] = median(memoryRatio);
  state.counters["share_17"] = shareNeedingSeventeen(std::min<qint64>(rows * kColumns, 1'000'000));
}

}  // namespace

BENCHMARK(BM_ExcelSaveLongAgainstShortNumbers)->Arg(200'000)->Arg(1'000'000)
    ->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--save") == 0) {
    QCoreApplication app(argc, argv);
    const bool longNumbers = std::strcmp(argv[3], "long") == 0;
    return saveGrid(std::atoll(argv[2]), longNumbers, QString::fromLocal8Bit(argv[4])) ? 0 : 1;
  }
  return benchsupport::runOffscreen(argc, argv);
}
