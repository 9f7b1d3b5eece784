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

constexpr int kRunFiles = 20000;

std::vector<file_rename::RunRow> rowsFor(const QString& from, const QString& to) {
  std::vector<file_rename::RunRow> rows;
  rows.reserve(kRunFiles);
  for (int i = 0; i < kRunFiles; ++i) {
    const QString name = QStringLiteral("file_%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    rows.push_back({from + u'/', name, name, to + u'/'});
  }
  return rows;
}

// One iteration: copy 20,000 files into a second folder, then move them into a third;
// the same with `cp -p` and `mv` on a fresh set of the same files.
void BM_RunVsCpMv(benchmark::State& state) {
  const bool move = state.range(0) != 0;
  QTemporaryDir dir;
  const QString src = dir.path() + QStringLiteral("/src");
  QDir().mkpath(src);
  for (int i = 0; i < kRunFiles; ++i)
    writeSmallFile(src + QStringLiteral("/file_%1.txt").arg(i, 5, 10, QLatin1Char('0')), i);
  const QString copied = dir.path() + QStringLiteral("/copied");
  const QString moved = dir.path() + QStringLiteral("/moved");
  const auto copyRows = rowsFor(src, copied);
  const auto moveRows = rowsFor(copied, moved);
  const QString toolCopied = dir.path() + QStringLiteral("/tool-copied");
  const QString toolMoved = dir.path() + QStringLiteral("/tool-moved");
  const QString cp = QStringLiteral("cp -p '%1'/* '%2'/").arg(src, toolCopied);
  const QString mv = QStringLiteral("cd '%1' && mv -- * '%2'/").arg(toolCopied, toolMoved);

  double ours = 0, tool = 0;
  for (auto _ : state) {
    for (const QString& d : {copied, moved, toolCopied, toolMoved}) {
      QDir(d).removeRecursively();
      QDir().mkpath(d);
    }
    std::system("sync");
    // Our copy, then (when measured) our move of the copies.
    auto t0 = Clock::now();
    auto out = file_rename::runRename(copyRows, {false, true, copied});
    double copyTime = secondsSince(t0);
    t0 = Clock::now();
    if (move) out = file_rename::runRename(moveRows, {true, true, moved});
    const double moveTime = secondsSince(t0);
    for (auto r : out.results)
      if (r != file_rename::RowResult::Success) state.SkipWithError("a row failed");
    const double s = move ? moveTime : copyTime;
    state.SetIterationTime(s);
    ours += s;

    const double cpTime = timeCommand(cp);
    const double mvTime = move ? timeCommand(mv) : 0;
    tool += move ? mvTime : cpTime;
  }
  state.counters["files"] = kRunFiles;
  state.counters[move ? "mv_ms" : "cp_ms"] = 1000.0 * tool / double(state.iterations());
  state.counters["ratio"] = ours / tool;
}
BENCHMARK(BM_RunVsCpMv)->Arg(0)->Arg(1)->ArgNames({"move"})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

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
