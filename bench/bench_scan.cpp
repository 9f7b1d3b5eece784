// The folder button as a whole (the recursive scan with hidden files and the rows into
// the renaming grid) against `find DIR -type f` on the same tree in the same run. Each
// pair runs ours and then the tool right beside it, so that a slower or faster moment of
// the machine falls on both; the counters give the medians over the pairs: ours, the
// tool's and the ratio ours / tool (below 1 means we are faster); for the button also the
// time the grid of the rows takes to go again, and the peak memory of both sides.
//
// Arguments: the number of files, in folders of 100 (ten folders below each top folder).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "common/folder_scan.h"
#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/datawindow.h"
#include "platform/services.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using benchsupport::timeCommand;

constexpr int kPerFolder = 100;

// A tree of `files` empty files, 100 per folder, made once per size for the whole run.
QString scanTree(int files) {
  // A tree of this layout made before (BENCH_SCAN_TREE_<files>=path) spares making it again.
  const QString given = qEnvironmentVariable(("BENCH_SCAN_TREE_" + std::to_string(files)).c_str());
  if (!given.isEmpty()) return given;
  static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
  auto& dir = trees[files];
  if (dir) return dir->path();
  dir = std::make_unique<QTemporaryDir>();
  const int folders = files / kPerFolder;
  int made = 0;
  for (int t = 0; made < folders; ++t) {
    const QString top = dir->path() + QStringLiteral("/dir%1").arg(t, 4, 10, QLatin1Char('0'));
    for (int s = 0; s < 10 && made < folders; ++s, ++made) {
      const QString folder = s == 0 ? top : top + QStringLiteral("/Sub%1").arg(s);
      QDir().mkpath(folder);
      for (int f = 0; f < kPerFolder; ++f) {
        // A few hidden names, as a real tree has them.
        const QString name = f % 50 == 7 ? QStringLiteral("/.hidden_%1").arg(f)
                                         : QStringLiteral("/File_%1.txt").arg(f, 3, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(folder + name).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        ::close(fd);
      }
    }
  }
  return dir->path();
}

// The folder dialog answers with the tree; any other dialog would be a fault here.
class TreeDialogs final : public platform::Dialogs {
 public:
  explicit TreeDialogs(QString folder) : folder_(std::move(folder)) {}
  int MessageBox(const QString&, const QString&, platform::Icon, platform::Buttons, int) override {
    return 1;
  }
  int GetFolder(const QString&, QString& folder) override {
    folder = folder_;
    return 1;
  }
  platform::FileChoice GetFileOpenName(const QString&, const QString&, const QString&,
                                       const QString&) override {
    std::abort();
  }
  platform::FileChoice GetFileSaveName(const QString&, const QString&, const QString&,
                                       const QString&) override {
    std::abort();
  }
  void runModal(QDialog*) override { std::abort(); }

 private:
  QString folder_;
};

using benchsupport::Pairs;

void BM_FolderButtonVsFind(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const QString root = scanTree(files);
  const QString find = QStringLiteral("find '%1' -type f > /dev/null").arg(root);
  platform::Services::setDialogs(std::make_unique<TreeDialogs>(root));
  QWidget window;
  // One untimed scan first, so that every pair finds the folders in the cache alike.
  timeCommand(find);

  Pairs pairs("find");
  std::vector<double> teardown;
  for (auto _ : state) {
    auto dw = std::make_unique<platform::DataWindow>();
    dw->setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
    common::FolderImport spec;
    spec.dw = dw.get();
    spec.window = &window;
    spec.recursive = true;
    spec.includeHidden = true;
    QString folder;
    const auto t0 = Clock::now();
    common::f_folder_import(spec, folder);
    const double s = secondsSince(t0);
    if (dw->RowCount() != files) std::abort();
    const auto t1 = Clock::now();
    dw.reset();
    teardown.push_back(secondsSince(t1));
    pairs.add(state, s, timeCommand(find));
  }
  pairs.report(state);
  state.counters["grid_teardown_ms"] = 1000.0 * benchsupport::median(teardown);
  // Peak memory: ours as the growth of a child process that presses the button once, the
  // tool's as GNU time sees the whole process.
  state.counters["ours_peak_MiB"] = benchsupport::childPeakGrowthMiB([&] {
    auto* dw = new platform::DataWindow;  // left alive: the child ends at once
    dw->setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
    common::FolderImport spec;
    spec.dw = dw;
    spec.window = &window;
    spec.recursive = true;
    spec.includeHidden = true;
    QString folder;
    common::f_folder_import(spec, folder);
    if (dw->RowCount() != files) std::abort();
  });
  QTemporaryDir scratch;
  const QString peakFile = scratch.filePath(QStringLiteral("peak"));
  timeCommand(QStringLiteral("/usr/bin/time -f %M -o '") + peakFile + QStringLiteral("' ") + find);
  QFile peak(peakFile);
  state.counters["find_peak_MiB"] = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toDouble() / 1024 : -1;
  platform::Services::setDialogs(nullptr);
}
BENCHMARK(BM_FolderButtonVsFind)->Arg(1000)->Arg(10000)->Arg(100000)->ArgNames({"files"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The scan alone, its rows handed to nothing: what of the button's time is the walk.
// With `columns`, also the rows into the grid's columns, which are not added to the grid.
void BM_ScanOnlyVsFind(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const QString root = scanTree(files);
  const QString find = QStringLiteral("find '%1' -type f > /dev/null").arg(root);
  common::ScanOptions o;
  o.includeSubfolders = true;
  o.includeHidden = true;
  timeCommand(find);
  Pairs pairs("find");
  for (auto _ : state) {
    platform::DataWindow dw;
    dw.setDataObject(QStringLiteral("frn1"), benchsupport::frn1Columns());
    std::optional<common::FolderRows> rows;
    if (state.range(1)) rows.emplace(dw, "xh", "ypath", "filey", "zml");
    const auto t0 = Clock::now();
    const common::ScanStatus status = common::scanFolderRows(
        root, o,
        [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml,
            QStringView filey, qint64) {
          if (rows) rows->add(xh, ypath, zml, filey);
        });
    const double s = secondsSince(t0);
    if (status.files != files) std::abort();
    pairs.add(state, s, timeCommand(find));
  }
  pairs.report(state);
}
BENCHMARK(BM_ScanOnlyVsFind)->Args({100000, 0})->Args({100000, 1})
    ->ArgNames({"files", "columns"})->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// The timed batch list's scan: every file of the tree measured as it is listed, against
// `find -printf '%s'`, which stats every file as well. 100,000 files of 1 to 4,000 bytes in
// 400 folders (twenty top folders of twenty), made once.
constexpr int kSizedFiles = 100000;
constexpr int kSizedFolders = 400;

struct SizedTree {
  std::unique_ptr<QTemporaryDir> dir;
  qint64 bytes = 0;
};

const SizedTree& sizedTree() {
  static SizedTree tree;
  if (tree.dir) return tree;
  tree.dir = std::make_unique<QTemporaryDir>();
  const int perFolder = kSizedFiles / kSizedFolders;
  const QByteArray filler(4000, 'x');
  for (int d = 0; d < kSizedFolders; ++d) {
    const QString folder = tree.dir->path() +
                           QStringLiteral("/Top%1/Folder %2").arg(d / 20, 2, 10, QLatin1Char('0')).arg(d % 20);
    QDir().mkpath(folder);
    for (int f = 0; f < perFolder; ++f) {
      const int size = 1 + (d * perFolder + f) * 37 % 4000;
      const QString name = folder + QStringLiteral("/file_%1.dat").arg(f, 3, 10, QLatin1Char('0'));
      const int fd = ::open(QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, filler.constData(), size_t(size)) != size) std::abort();
      ::close(fd);
      tree.bytes += size;
    }
  }
  return tree;
}

void BM_ScanWithSizesVsFind(benchmark::State& state) {
  const SizedTree& tree = sizedTree();
  const QString root = tree.dir->path();
  const QString find = QStringLiteral("find '%1' -type f -printf '%s\\n' > /dev/null").arg(root);
  common::ScanOptions o;
  o.includeSubfolders = true;
  o.measureSizes = true;
  timeCommand(find);
  Pairs pairs("find");
  for (auto _ : state) {
    qint64 rows = 0;
    const auto t0 = Clock::now();
    const common::ScanStatus status = common::scanFolderRows(
        root, o,
        [&](qint64, const QString&, const std::optional<QString>&, QStringView, qint64 size) {
          rows += size >= 0;
        });
    const double s = secondsSince(t0);
    if (status.files != kSizedFiles || rows != kSizedFiles || status.bytes != tree.bytes ||
        status.unmeasured != 0)
      std::abort();
    pairs.add(state, s, timeCommand(find));
  }
  pairs.report(state);
}
BENCHMARK(BM_ScanWithSizesVsFind)->Name("recursive scan with sizes of 100,000 files")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  // A million files take a minute or two to make and a million inodes: only when asked for.
  if (qEnvironmentVariableIsSet("BENCH_SCAN_MILLION"))
    benchmark::RegisterBenchmark("BM_FolderButtonVsFind", BM_FolderButtonVsFind)
        ->Arg(1000000)->ArgNames({"files"})->UseManualTime()->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  return benchsupport::runOffscreen(argc, argv);
}
