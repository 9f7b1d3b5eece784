// The workbook reader on an .xlsx of 100,000 (and 1,000,000) rows × 5 text columns in
// shared strings, against `xlsx2csv` on the same file in the same run; and on an .xls of
// 65,536 rows × 5 (the most rows the format has) against `xls2csv` (Debian `catdoc`).
//
// Both sides run as whole processes, one right after the other, and the ratio is the
// median over the pairs of ours / tool (below 1: we are faster): this program runs itself
// with `--read <file>` to open the workbook and take every cell's text, while the tool
// writes the same cells as CSV to /dev/null. Process start-up counts on both sides. The
// counters also give each side's peak resident memory (through GNU time, Debian package
// `time`) and, for the profile, the in-process time of the read alone.
//
// Run: build/bench/bench_workbook (the tools: Debian packages `xlsx2csv` and `catdoc`;
// without one its comparison is skipped with a message and only our times are given).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "bench_support.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"
#include "../tests/platform/xls_fixture.h"

namespace {

constexpr int kPairs = 5;

using benchsupport::Run;
using benchsupport::runProcess;
using benchsupport::median;

// Every cell of the active sheet as text, as an import would take it; returns the number
// of characters so the work is not optimised away.
qsizetype readAll(const QString& path) {
  platform::Workbook wb;
  if (!wb.open(path)) return -1;
  const platform::Worksheet* s = wb.activeSheet();
  qsizetype chars = 0;
  for (int r = 1; r <= s->rowCount(); ++r)
    for (int c = 1; c <= s->columnCount(); ++c)
      if (const auto t = s->text(r, c)) chars += t->size();
  return chars;
}

// The workbook of `rows` rows: two columns of texts that differ on every row, three
// that repeat (folders, results, a category), all in the shared string table.
bool writeWorkbook(const QString& path, int rows) {
  const QString results[] = {QStringLiteral("成功"), QStringLiteral("失败"), QStringLiteral("无")};
  platform::XlsxWriter w(path, false);
  w.addSheet();
  for (int r = 0; r < rows; ++r) {
    w.writeString(r, 0, QStringLiteral("照片_%1.jpg").arg(r + 1, 7, 10, QLatin1Char('0')));
    w.writeString(r, 1, QStringLiteral("/data/photos/%1/").arg(r % 1000));
    w.writeString(r, 2, QStringLiteral("IMG_%1 新名.JPG").arg(r * 7 + 3));
    w.writeString(r, 3, results[r % 3]);
    w.writeString(r, 4, QStringLiteral("类别%1").arg(r % 37));
  }
  return w.close();
}

// The same rows as an .xls, its texts in the shared string table (cut into CONTINUE
// records as a spreadsheet program cuts it).
bool writeXls(const QString& path, int rows) {
  const QString results[] = {QStringLiteral("成功"), QStringLiteral("失败"), QStringLiteral("无")};
  xlsfixture::Sheet sheet{QStringLiteral("Sheet1"), {}};
  sheet.cells.reserve(size_t(rows) * 5);
  using C = xlsfixture::Cell;
  for (int r = 0; r < rows; ++r) {
    sheet.cells.push_back({r, 0, C::Text, QStringLiteral("照片_%1.jpg").arg(r + 1, 7, 10, QLatin1Char('0'))});
    sheet.cells.push_back({r, 1, C::Text, QStringLiteral("/data/photos/%1/").arg(r % 1000)});
    sheet.cells.push_back({r, 2, C::Text, QStringLiteral("IMG_%1 新名.JPG").arg(r * 7 + 3)});
    sheet.cells.push_back({r, 3, C::Text, results[r % 3]});
    sheet.cells.push_back({r, 4, C::Text, QStringLiteral("类别%1").arg(r % 37)});
  }
  return xlsfixture::write(path, {sheet});
}

const QString& workbookOf(int rows, const char* suffix = "xlsx") {
  static QTemporaryDir dir;
  static std::map<std::pair<int, QString>, QString> made;
  const auto key = std::make_pair(rows, QString::fromLatin1(suffix));
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  const QString path = dir.path() + QStringLiteral("/list%1.%2").arg(rows).arg(key.second);
  const bool ok = key.second == QLatin1String("xls") ? writeXls(path, rows) : writeWorkbook(path, rows);
  if (!ok) return made[key];  // empty: the benchmark reports it
  return made[key] = path;
}

// Ours against `tool` on the same file, pair after pair.
void againstTool(benchmark::State& state, const QString& path, const char* toolName) {
  if (path.isEmpty()) {
    state.SkipWithError("cannot write the workbook");
    return;
  }
  const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
  const QByteArray file = path.toLocal8Bit();
  const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(toolName));
  if (tool.isEmpty())
    std::fprintf(stderr, "%s is not installed: only our times are measured\n", toolName);

  std::vector<double> ours, theirs, ratios, oursPeak, theirPeak;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const Run a = runProcess({self, "--read", file});
      if (!a.ok) {
        state.SkipWithError("our reader failed");
        return;
      }
      ours.push_back(a.seconds);
      oursPeak.push_back(a.peakMiB);
      if (tool.isEmpty()) continue;
      const Run b = runProcess({tool.toLocal8Bit(), file});
      if (!b.ok) {
        state.SkipWithError("the tool failed");
        return;
      }
      theirs.push_back(b.seconds);
      theirPeak.push_back(b.peakMiB);
      ratios.push_back(a.seconds / b.seconds);
    }
  }
  state.counters["ours_s"] = median(ours);
  state.counters["ours_MiB"] = median(oursPeak);
  state.counters["file_MiB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
  if (!tool.isEmpty()) {
    state.counters[std::string(toolName) + "_s"] = median(theirs);
    state.counters[std::string(toolName) + "_MiB"] = median(theirPeak);
    state.counters["ratio"] = median(ratios);
  }
}

void BM_XlsxAgainstXlsx2csv(benchmark::State& state) {
  againstTool(state, workbookOf(int(state.range(0))), "xlsx2csv");
}

void BM_XlsAgainstXls2csv(benchmark::State& state) {
  againstTool(state, workbookOf(int(state.range(0)), "xls"), "xls2csv");
}

// The read alone, in this process: where a profile of the reader starts.
void BM_XlsxInProcess(benchmark::State& state) {
  const QString& path = workbookOf(int(state.range(0)));
  if (path.isEmpty()) {
    state.SkipWithError("cannot write the workbook");
    return;
  }
  for (auto _ : state)
    if (readAll(path) < 0) state.SkipWithError("cannot read the workbook");
}

}  // namespace

BENCHMARK(BM_XlsxAgainstXlsx2csv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_XlsxInProcess)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XlsAgainstXls2csv)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  // The child side of a pair: read one workbook and leave. `--write <rows> <file>` makes
  // the benchmark's workbook, for a profiler (`--write-xls` the .xls).
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
    const qsizetype chars = readAll(QString::fromLocal8Bit(argv[2]));
    std::printf("%lld\n", static_cast<long long>(chars));
    return chars < 0 ? 1 : 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
    return writeWorkbook(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2])) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--write-xls") == 0)
    return writeXls(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2])) ? 0 : 1;
  return benchsupport::runOffscreen(argc, argv);
}
