// The renaming tool's two long jobs against the system tools on the same files in the
// same run: the recursive folder scan against `find DIR -type f`, and the copy and move
// run against `cp -p` and `mv`. Each benchmark's time is ours; the counters give the
// tool's time and the ratio ours / tool (below 1 means we are faster).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QApplication>

#include "common/folder_scan.h"
#include "bench_support.h"
#include "platform/datawindow.h"
#include "file_rename/rename_run.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using benchsupport::timeCommand;

void writeSmallFile(const QString& path, int i) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(QByteArray("content of file number ") + QByteArray::number(i) + '\n');
}

// 100 top folders with 9 subfolders each: 1,000 folders of 100 files.
QString scanTree() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    int n = 0;
    for (int t = 0; t < 100; ++t) {
      const QString top = dir.path() + QStringLiteral("/dir%1").arg(t, 3, 10, QLatin1Char('0'));
      for (int s = 0; s < 10; ++s) {
        const QString folder = s == 0 ? top : top + QStringLiteral("/sub%1").arg(s);
        QDir().mkpath(folder);
        for (int f = 0; f < 100; ++f)
          writeSmallFile(folder + QStringLiteral("/File_%1.txt").arg(f, 3, 10, QLatin1Char('0')),
                         ++n);
      }
    }
    made = true;
  }
  return dir.path();
}

void BM_ScanVsFind(benchmark::State& state) {
  const QString root = scanTree();
  common::ScanOptions o;
  o.includeSubfolders = true;
  o.includeHidden = state.range(0) != 0;
  const QString find = QStringLiteral("find '%1' -type f > /dev/null").arg(root);
  // Leaving out read-only files needs each file's mode, as it does for find.
  const QString findWritable =
      QStringLiteral("find '%1' -type f -perm -u=w > /dev/null").arg(root);
  double ours = 0, tool = 0, toolWritable = 0;
  qint64 rows = 0;
  qint64 reports = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto res = common::scanFolder(root, o, [&](const common::ScanProgress&) {
      ++reports;
      return true;
    });
    const double s = secondsSince(t0);
    rows = qint64(res.rows.size());
    benchmark::DoNotOptimize(res);
    state.SetIterationTime(s);
    ours += s;
    tool += timeCommand(find);
    if (!o.includeHidden) toolWritable += timeCommand(findWritable);
  }
  state.counters["rows"] = double(rows);
  state.counters["reports"] = double(reports) / double(state.iterations());
  state.counters["find_ms"] = 1000.0 * tool / double(state.iterations());
  state.counters["ratio"] = ours / tool;
  if (!o.includeHidden) {
    state.counters["find_perm_ms"] = 1000.0 * toolWritable / double(state.iterations());
    state.counters["ratio_perm"] = ours / toolWritable;
  }
}
BENCHMARK(BM_ScanVsFind)->Arg(0)->Arg(1)->ArgNames({"hidden"})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<file_rename::RunRow> rowsFor(const QString& from, const QString& to, int files) {
  std::vector<file_rename::RunRow> rows;
  rows.reserve(files);
  for (int i = 0; i < files; ++i) {
    const QString name = QStringLiteral("file_%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    rows.push_back({from + u'/', name, name, to + u'/'});
  }
  return rows;
}

using benchsupport::median;

void freshFolder(const QString& d) {
  QDir(d).removeRecursively();
  QDir().mkpath(d);
}

// Our copy or move run of 20,000 small files (100,000 with BENCH_RUN_LARGE set) into one
// folder against `cp -p` or `mv`
// run as whole processes. Each iteration is one pair on identical fresh data, the two
// measured right beside each other (taking turns at going first, so that neither always
// meets the warmer cache); the counters give the medians over the pairs and the median
// of the pairs' ratios (ours / tool; below 1 means we are faster).
void BM_RunVsCpMv(benchmark::State& state) {
  const bool move = state.range(0) != 0;
  const int files = static_cast<int>(state.range(1));
  QTemporaryDir dir;
  const QString master = dir.path() + QStringLiteral("/master");
  QDir().mkpath(master);
  for (int i = 0; i < files; ++i)
    writeSmallFile(master + QStringLiteral("/file_%1.txt").arg(i, 5, 10, QLatin1Char('0')), i);
  const QString oursFrom = dir.path() + QStringLiteral("/ours-from");
  const QString toolFrom = dir.path() + QStringLiteral("/tool-from");
  const QString oursTo = dir.path() + QStringLiteral("/ours-to");
  const QString toolTo = dir.path() + QStringLiteral("/tool-to");
  // A copy reads the one master set; a move takes its own fresh set each time.
  const QString from = move ? oursFrom : master;
  const auto rows = rowsFor(from, oursTo, files);
  // Past the length of one command line the tool is fed in batches by find.
  const bool batches = files > 20000;
  const auto copyAll = [batches](const QString& src, const QString& dst) {
    return batches ? QStringLiteral("find '%1' -maxdepth 1 -type f -exec cp -p -t '%2' {} +").arg(src, dst)
                   : QStringLiteral("cp -p '%1'/* '%2'/").arg(src, dst);
  };
  const QString tool =
      move ? (batches ? QStringLiteral("find '%1' -maxdepth 1 -type f -exec mv -t '%2' {} +")
                            .arg(toolFrom, toolTo)
                      : QStringLiteral("cd '%1' && mv -- * '%2'/").arg(toolFrom, toolTo))
           : copyAll(master, toolTo);

  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    for (const QString& d : {oursTo, toolTo}) freshFolder(d);
    if (move) {
      for (const QString& d : {oursFrom, toolFrom}) {
        freshFolder(d);
        timeCommand(copyAll(master, d));
      }
    }
    std::system("sync");
    double oursTime = 0, toolTime = 0;
    auto runOurs = [&] {
      const auto t0 = Clock::now();
      const auto out = file_rename::runRename(rows, {move, true, oursTo});
      oursTime = secondsSince(t0);
      for (auto r : out.results)
        if (r != file_rename::RowResult::Success) state.SkipWithError("a row failed");
    };
    if (ours.size() % 2 == 0) {
      runOurs();
      toolTime = timeCommand(tool);
    } else {
      toolTime = timeCommand(tool);
      runOurs();
    }
    if (QDir(oursTo).count() != QDir(toolTo).count()) state.SkipWithError("results differ");
    state.SetIterationTime(oursTime);
    ours.push_back(oursTime);
    theirs.push_back(toolTime);
    ratios.push_back(oursTime / toolTime);
  }
  state.SetLabel(move ? "mv" : "cp -p");
  state.counters["files"] = files;
  state.counters["pairs"] = double(ratios.size());
  state.counters["ours_ms"] = 1000.0 * median(ours);
  state.counters["tool_ms"] = 1000.0 * median(theirs);
  state.counters["ratio"] = median(ratios);
}
void runSizes(benchmark::internal::Benchmark* b) {
  for (int move : {0, 1}) {
    b->Args({move, 20000});
    if (qEnvironmentVariableIsSet("BENCH_RUN_LARGE")) b->Args({move, 100000});
  }
}
BENCHMARK(BM_RunVsCpMv)->Apply(runSizes)->ArgNames({"move", "files"})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// What the folder button does as a whole: the scan and the rows into the window's grid,
// against find on the same tree.
void BM_FolderImportIntoGridVsFind(benchmark::State& state) {
  const QString root = scanTree();
  common::ScanOptions o;
  o.includeSubfolders = true;
  o.includeHidden = true;
  const QString find = QStringLiteral("find '%1' -type f > /dev/null").arg(root);
  double ours = 0, tool = 0;
  for (auto _ : state) {
    platform::DataWindow dw;
    dw.setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
    const auto t0 = Clock::now();
    auto res = common::scanFolder(root, o);
    std::vector<std::vector<std::optional<QString>>> rows;
    rows.reserve(res.rows.size());
    for (auto& r : res.rows)
      rows.push_back({QString::number(r.xh), r.ypath, r.filey, std::nullopt, std::nullopt,
                      std::nullopt, r.zml});
    dw.SetRedraw(false);
    dw.ImportRows(rows, false);
    dw.SetRedraw(true);
    const double s = secondsSince(t0);
    if (dw.RowCount() != 100000) std::abort();
    state.SetIterationTime(s);
    ours += s;
    tool += timeCommand(find);
  }
  state.counters["find_ms"] = 1000.0 * tool / double(state.iterations());
  state.counters["ratio"] = ours / tool;
}
BENCHMARK(BM_FolderImportIntoGridVsFind)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);


int main(int argc, char** argv) { return benchsupport::runOffscreen(argc, argv); }
