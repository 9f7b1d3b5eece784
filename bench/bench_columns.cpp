// The column tools at 1,000,000 rows against Miller on the same data in the same run: the
// merge of B over equal A ("2、合    并": sort by A, join the B of each run, write them into
// the grid) against `mlr nest --implode`, and the split of compound A ("2、转    换": cut
// each A at the separator into grid two) against `mlr nest --explode`. Ours works on rows
// already in the grid, as the button does; Miller reads the same rows from a TSV file and
// writes its result to /dev/null. The merge's counter sort_s is the part of ours that is
// the grid's sort by A. Each pair runs ours and then Miller right beside it; the
// counters give the medians over the pairs: ours, Miller's and the ratio ours / Miller.
//
// Run: build/bench/bench_columns (offscreen; no window is shown).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "bench_support.h"
#include "column_tools/column_grid.h"
#include "platform/datawindow.h"
#include "platform/services.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using Rows = std::vector<std::vector<std::optional<QString>>>;

constexpr int kRows = 1'000'000;

// Answers every message box at once: the merge ends with "合并结束".
class SilentDialogs : public platform::Dialogs {
 public:
  int MessageBox(const QString&, const QString&, platform::Icon, platform::Buttons, int) override {
    return 1;
  }
  int GetFolder(const QString&, QString&) override { return 0; }
  platform::FileChoice GetFileOpenName(const QString&, const QString&, const QString&,
                                       const QString&) override {
    return {};
  }
  platform::FileChoice GetFileSaveName(const QString&, const QString&, const QString&,
                                       const QString&) override {
    return {};
  }
  void runModal(QDialog*) override {}
};

// The same rows for both sides: in the grid's fields and as a TSV file with a header.
struct Data {
  Rows rows;
  QTemporaryDir dir;
  QString path;
};

Data make(const char* name, const std::function<std::pair<QString, QString>(int)>& row) {
  Data d;
  d.path = d.dir.filePath(QLatin1String(name));
  QString tsv = QStringLiteral("a\tb\n");
  d.rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    auto [a, b] = row(i);
    tsv += a + u'\t' + b + u'\n';
    d.rows.push_back({std::move(a), std::move(b)});
  }
  QFile f(d.path);
  if (!f.open(QIODevice::WriteOnly) || f.write(tsv.toUtf8()) < 0) std::abort();
  return d;
}

// 250,000 names of four rows each, in a random order.
const Data& mergeData() {
  static const Data d = [] {
    std::vector<int> order(kRows);
    for (int i = 0; i < kRows; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    return make("merge.tsv", [&](int i) {
      const int k = order[size_t(i)];
      return std::pair{QStringLiteral("客户%1").arg(k / 4, 6, 10, QLatin1Char('0')),
                       QStringLiteral("单号%1").arg(k)};
    });
  }();
  return d;
}

// Every A three parts.
const Data& splitData() {
  static const Data d = make("split.tsv", [](int i) {
    return std::pair{QStringLiteral("甲%1,乙%1,丙%1").arg(i), QStringLiteral("值%1").arg(i % 97)};
  });
  return d;
}

using benchsupport::median;

void report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& tool) {
  state.counters["ours_s"] = median(ours);
  state.counters["mlr_s"] = median(tool);
  state.counters["ratio"] = median(ours) / median(tool);
}

void BM_MergeVsMillerImplode(benchmark::State& state) {
  platform::Services::setDialogs(std::make_unique<SilentDialogs>());
  const Data& d = mergeData();
  const QString command = QStringLiteral(
      "mlr --tsv nest --implode --values --across-records -f b --nested-fs '；' '%1' > /dev/null").arg(d.path);
  platform::DataWindow dw;
  column_tools::setUpHmal(dw);
  std::vector<double> ours, tool, sort;
  for (auto _ : state) {
    // The grid's own sort by A, which the merge begins with, on the same rows.
    Rows copy = d.rows;
    dw.ImportRows(std::move(copy), true);
    auto t0 = Clock::now();
    dw.SetSort(QStringLiteral("al A"));
    dw.Sort();
    sort.push_back(secondsSince(t0));

    copy = d.rows;
    dw.ImportRows(std::move(copy), true);
    t0 = Clock::now();
    if (!column_tools::f_merge_b(dw, QStringLiteral("；"))) state.SkipWithError("merge refused");
    ours.push_back(secondsSince(t0));
    state.SetIterationTime(ours.back());
    tool.push_back(benchsupport::timeCommand(command));
  }
  report(state, ours, tool);
  state.counters["sort_s"] = median(sort);
}

void BM_SplitVsMillerExplode(benchmark::State& state) {
  const Data& d = splitData();
  const QString command = QStringLiteral(
      "mlr --tsv nest --explode --values --across-records -f a --nested-fs ',' '%1' > /dev/null").arg(d.path);
  platform::DataWindow one, two;
  column_tools::setUpHmal(one);
  column_tools::setUpHmal(two);
  Rows copy = d.rows;
  one.ImportRows(std::move(copy), true);
  std::vector<double> ours, tool;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    column_tools::f_split_a(one, two, QStringLiteral(","));
    ours.push_back(secondsSince(t0));
    state.SetIterationTime(ours.back());
    if (two.RowCount() != 3 * qsizetype(kRows)) state.SkipWithError("wrong number of parts");
    tool.push_back(benchsupport::timeCommand(command));
  }
  report(state, ours, tool);
}

}  // namespace

BENCHMARK(BM_MergeVsMillerImplode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SplitVsMillerExplode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) { return benchsupport::runOffscreen(argc, argv); }
