// Plan 2's copy of 20,000 small files into one folder against `cp -p` on the same files
// in the same run. Each iteration is one pair on a fresh target folder, the two measured
// right beside each other (taking turns at going first, so that neither always meets the
// warmer cache); the benchmark's time is ours, the counters give the medians over the
// pairs and the median of the pairs' ratios (ours / cp; below 1 means we are faster).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "bench_support.h"
#include "timed_batch/file_plan.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using benchsupport::timeCommand;

using benchsupport::median;

void BM_CopyPlanVsCp(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  const QString master = dir.path() + QStringLiteral("/master");
  const QString oursTo = dir.path() + QStringLiteral("/ours-to");
  const QString toolTo = dir.path() + QStringLiteral("/tool-to");
  QDir().mkpath(master);
  QStringList rows;
  rows.reserve(files);
  for (int i = 0; i < files; ++i) {
    rows << master + QStringLiteral("/file_%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    QFile f(rows.back());
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(QByteArray("content of file number ") + QByteArray::number(i) + '\n');
  }
  const QString tool = QStringLiteral("cp -p '%1'/* '%2'/").arg(master, toolTo);

  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    for (const QString& d : {oursTo, toolTo}) {
      QDir(d).removeRecursively();
      QDir().mkpath(d);
    }
    std::system("sync");
    double oursTime = 0, toolTime = 0;
    auto runOurs = [&] {
      const auto t0 = Clock::now();
      const auto out = timed_batch::fileop9(rows, timed_batch::FileOperation::Copy, oursTo, false);
      oursTime = secondsSince(t0);
      if (!out.allHandled()) state.SkipWithError("a file was not copied");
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
  state.SetLabel("cp -p");
  state.counters["files"] = files;
  state.counters["pairs"] = double(ratios.size());
  state.counters["ours_ms"] = 1000.0 * median(ours);
  state.counters["cp_ms"] = 1000.0 * median(theirs);
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_CopyPlanVsCp)->Arg(20000)->ArgNames({"files"})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runOffscreen(argc, argv); }
