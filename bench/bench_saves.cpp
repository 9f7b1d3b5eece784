// The settings file written 2,000 times in one process, each write a whole save: read,
// one key changed, written beside the file, synced, renamed over it and the folder synced.
// What a user waits for when the program writes its settings in a row (the settings
// window's "确定" writes several keys).
//
// The writes run as a whole process, as this program run with `--settings <writes> <file>`;
// the counter gives the median wall time of a few runs and the machine's load average
// before and after. To race another build of the program, time that form of both as
// whole processes, one after the other:
//   build/bench/bench_saves --settings 2000 /tmp/tavo.ini
//
// The grid's Text save of a 100-line list into a folder of 100,000 files, as a list kept
// in a full share folder: each save looks through the folder for what killed saves of
// that list left. `--text-save <saves> <file>` makes that many saves in one process:
//   build/bench/bench_saves --text-save 20 /tmp/big/list.txt

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "bench_support.h"
#include "platform/datawindow_core.h"
#include "platform/profile.h"

namespace {

constexpr int kRuns = 5;

bool writeSettings(int writes, const QString& file) {
  for (int i = 0; i < writes; ++i)
    if (!platform::SetProfileString(file, QStringLiteral("Other"), QStringLiteral("gjsj"),
                                    QStringLiteral("%1:%2").arg(i / 60 % 24).arg(i % 60)))
      return false;
  return true;
}

bool saveTextList(int saves, const QString& file) {
  // The grid's own save, without a window around it.
  platform::GridData grid;
  grid.setColumns({{QStringLiteral("name"), platform::ColumnType::String, QStringLiteral("Name"), 200}});
  QString rows;
  for (int i = 0; i < 100; ++i) rows += QStringLiteral("名单%1\n").arg(i);
  if (grid.ImportString(rows) != 100) return false;
  for (int i = 0; i < saves; ++i)
    if (!grid.writeFile(file, platform::SaveAsType::Text, false)) return false;
  return true;
}

// Runs this program `kRuns` times as `<mode> <state's argument> <file>` and gives the
// median wall time as `counter`.
void timeRuns(benchmark::State& state, const char* mode, const QString& file, const char* counter) {
  const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
  state.counters["load_before"] = benchsupport::loadAverage();
  std::vector<double> seconds;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const benchsupport::Run r =
          benchsupport::runProcess({self, mode, QByteArray::number(state.range(0)), file.toLocal8Bit()});
      if (!r.ok) {
        state.SkipWithError("a save failed");
        return;
      }
      seconds.push_back(r.seconds);
    }
  }
  state.counters["load_after"] = benchsupport::loadAverage();
  state.counters[counter] = benchsupport::median(seconds);
}

void BM_TextSavesIntoAFolderOf100000Files(benchmark::State& state) {
  QTemporaryDir dir;
  for (int i = 0; i < 100000; ++i) {
    QFile f(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot fill the folder");
      return;
    }
  }
  timeRuns(state, "--text-save", dir.filePath(QStringLiteral("list.txt")), "saves_s");
}

void BM_SettingsWrites(benchmark::State& state) {
  QTemporaryDir dir;
  timeRuns(state, "--settings", dir.filePath(QStringLiteral("tavo.ini")), "writes_s");
}

}  // namespace

BENCHMARK(BM_SettingsWrites)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TextSavesIntoAFolderOf100000Files)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--settings") == 0) {
    QCoreApplication app(argc, argv);
    return writeSettings(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--text-save") == 0) {
    QCoreApplication app(argc, argv);
    return saveTextList(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  }
  return benchsupport::runOffscreen(argc, argv);
}
