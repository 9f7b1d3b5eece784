// The name-list match of the renaming window at full size: an n-line name list against an
// n-row grid (n = 100,000, 1,000,000 and 4,000,000), half of the list naming files of the
// grid, against `sort | join` of the same two lists in the same run. The benchmark's time
// is ours (read the list, mark the rows, remove the rest and sort by the list's order);
// the counters give the phases, the tool's time and the ratio ours / tool (below 1: we
// are faster). Each of our runs is paired with a run of the tool right beside it and
// `ratio` is the median of the pairs' ratios, so a busy machine slows both sides of a
// pair alike instead of moving the figure. Peak memory: tool_peak_mib (the largest tool
// process), ours_peak_mib (what the match adds to a process whose grid holds the rows) and
// the peaks of fresh processes filling the grid alone and filling it and matching.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "file_rename/list_match.h"
#include "bench_support.h"
#include "platform/datawindow.h"
#include "platform/memory.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using benchsupport::timeCommand;

QString fileName(int i) { return QStringLiteral("照片_%1.jpg").arg(i, 7, 10, QLatin1Char('0')); }

void writeLines(const QString& path, const std::vector<QString>& lines) {
  QByteArray bytes;
  bytes.reserve(qsizetype(lines.size()) * 20);
  for (const QString& l : lines) bytes += l.toUtf8() + '\n';
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

struct Fixture {
  QTemporaryDir dir;
  QString listPath, gridPath, gridRowsPath;
  std::vector<std::vector<std::optional<QString>>> gridRows;

  explicit Fixture(int rows) {
    std::mt19937 rng(42);
    std::vector<int> order(rows);
    for (int i = 0; i < rows; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    // The grid: files 0 .. 999,999 in a shuffled order.
    std::vector<QString> grid;
    grid.reserve(rows);
    gridRows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
      grid.push_back(fileName(order[i]));
      gridRows.push_back({QString::number(i + 1), QStringLiteral("/data/photos/"), grid.back(),
                          std::nullopt, std::nullopt, std::nullopt, QString()});
    }
    // The list: every even file of the grid, and as many names that are not there.
    std::vector<QString> list;
    list.reserve(rows);
    for (int i = 0; i < rows; ++i) list.push_back(i % 2 ? fileName(rows + i) : fileName(i));
    std::shuffle(list.begin(), list.end(), rng);
    listPath = dir.filePath(QStringLiteral("list.txt"));
    gridPath = dir.filePath(QStringLiteral("grid.txt"));
    writeLines(listPath, list);
    writeLines(gridPath, grid);
    // The grid's rows as a text the grid imports: xh, ypath, filey, then empty cells.
    std::vector<QString> rowLines;
    rowLines.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
      rowLines.push_back(QString::number(i + 1) + QStringLiteral("\t/data/photos/\t") + grid[size_t(i)] +
                         QStringLiteral("\t\t\t\t"));
    gridRowsPath = dir.filePath(QStringLiteral("rows.txt"));
    writeLines(gridRowsPath, rowLines);
  }
};

// One size at a time: the 4,000,000-row lists are large.
Fixture& fixture(int rows) {
  static std::unique_ptr<Fixture> f;
  static int made = 0;
  if (made != rows) {
    f.reset();
    f = std::make_unique<Fixture>(rows);
    made = rows;
  }
  return *f;
}

void BM_NameListMatchVsSortJoin(benchmark::State& state) {
  Fixture& fx = fixture(static_cast<int>(state.range(0)));
  const QString d = fx.dir.path();
  const QString tool =
      QStringLiteral("export LC_ALL=C; sort -o '%1/l.s' '%2' && sort -o '%1/g.s' '%3' && "
                     "join '%1/l.s' '%1/g.s' > '%1/hits'")
          .arg(d, fx.listPath, fx.gridPath);
  double ours = 0, toolTotal = 0, readTotal = 0, markTotal = 0, keepTotal = 0;
  qint64 hits = 0, kept = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    platform::DataWindow dw;
    dw.setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
    dw.ImportRows(fx.gridRows, false);

    auto t0 = Clock::now();
    const auto list = file_rename::readNameList(fx.listPath);
    if (!list) {
      state.SkipWithError("the list could not be read");
      return;
    }
    const double read = secondsSince(t0);
    t0 = Clock::now();
    const auto outcome = file_rename::markListedRows(dw, *list, QString());
    const double mark = secondsSince(t0);
    t0 = Clock::now();
    file_rename::keepFoundRows(dw);
    const double keep = secondsSince(t0);

    hits = outcome.hits;
    kept = dw.RowCount();
    const double s = read + mark + keep;
    state.SetIterationTime(s);
    ours += s;
    readTotal += read;
    markTotal += mark;
    keepTotal += keep;
    const double t = timeCommand(tool);
    toolTotal += t;
    ratios.push_back(s / t);
  }
  std::sort(ratios.begin(), ratios.end());
  const double n = double(state.iterations());
  state.counters["hits"] = double(hits);
  state.counters["rows_kept"] = double(kept);
  state.counters["read_ms"] = 1000.0 * readTotal / n;
  state.counters["mark_ms"] = 1000.0 * markTotal / n;
  state.counters["keep_ms"] = 1000.0 * keepTotal / n;
  state.counters["sort_join_ms"] = 1000.0 * toolTotal / n;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratio_of_totals"] = ours / toolTotal;
  // Peak memory: of one tool process at most (sort or join), against the growth of a
  // process holding the grid that then runs the match; the grid alone beside it.
  const QString measured =
      QStringLiteral("export LC_ALL=C; rm -f '%1/mem'; "
                     "/usr/bin/time -a -o '%1/mem' -f %M sort -o '%1/l.s' '%2' && "
                     "/usr/bin/time -a -o '%1/mem' -f %M sort -o '%1/g.s' '%3' && "
                     "/usr/bin/time -a -o '%1/mem' -f %M join '%1/l.s' '%1/g.s' > '%1/hits'")
          .arg(d, fx.listPath, fx.gridPath);
  timeCommand(measured);
  QFile mem(d + QStringLiteral("/mem"));
  long most = 0;
  if (mem.open(QIODevice::ReadOnly))
    for (const QByteArray& line : mem.readAll().split('\n')) most = std::max(most, line.trimmed().toLong());
  state.counters["tool_peak_mib"] = most / 1024.0;
  // Fresh processes of this program (`--job`), measured as the tools are: the grid alone
  // filled from a file, and the grid filled and then matched.
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  const auto processPeak = [&](const char* what) {
    timeCommand(QStringLiteral("/usr/bin/time -o '%1/ours_mem' -f %M '%2' --job %3 '%4' '%5' > /dev/null")
                    .arg(d, self, QLatin1String(what), fx.gridRowsPath, fx.listPath));
    QFile f(d + QStringLiteral("/ours_mem"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() / 1024.0 : -1.0;
  };
  state.counters["grid_process_peak_mib"] = processPeak("grid");
  state.counters["ours_process_peak_mib"] = processPeak("match");
  // Ours: what the match adds to a process whose grid already holds the rows, as the
  // window's grid holds them before the button is pressed.
  platform::DataWindow dw;
  dw.setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
  dw.ImportRows(fx.gridRows, false);
  state.counters["ours_peak_mib"] = benchsupport::childPeakGrowthMiB([&] {
    static std::optional<file_rename::NameList> list;  // alive at the end of the work
    list = file_rename::readNameList(fx.listPath);
    file_rename::markListedRows(dw, *list, QString());
    file_rename::keepFoundRows(dw);
  });
}
BENCHMARK(BM_NameListMatchVsSortJoin)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Arg(100000)->Arg(1000000)->Iterations(5);
BENCHMARK(BM_NameListMatchVsSortJoin)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Arg(4000000)->Iterations(3);

// `--job grid|match ROWS LIST`: the grid filled from ROWS, then (match) the list matched,
// once in this process, for its peak memory.
int runJobOnce(int argc, char** argv) {
  platform::setUpMemory();  // as the program's start sets it
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::DataWindow dw;
  dw.setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
  dw.ImportFile(QString::fromLocal8Bit(argv[3]));
  if (std::strcmp(argv[2], "match") == 0) {
    const auto list = file_rename::readNameList(QString::fromLocal8Bit(argv[4]));
    if (!list) return 1;
    file_rename::markListedRows(dw, *list, QString());
    file_rename::keepFoundRows(dw);
  }
  std::printf("%lld\n", (long long)dw.RowCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--job") == 0) return runJobOnce(argc, argv);
  return benchsupport::runOffscreen(argc, argv);
}
