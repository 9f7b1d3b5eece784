// The name-list check as the user waits for it: two text lists of n names each (n =
// 1,000,000 and 4,000,000; one row in fifty a repeat, half of list 1's names also in list
// 2), each imported with "导入文件" into its list, then "核对名单", through the routines the
// check windows' buttons run (scripted dialogs), on one key (w_htmd) and on two
// (w_htmd1). Against it, in the same run, the tools that compute the same from the same
// files: `LC_ALL=C sort` of each list, `uniq` of each, `comm -23` of each sorted list
// against its unique lines (the repeats set aside) and `comm` of the two unique lists
// (the pairs). The outputs are compared, so that neither side skips work.
//
// Counters: ours_ms and tools_ms (medians), ratio (median over pairs of runs of ours /
// the tools', each of our runs beside a run of the tools), ours_peak_mib (the peak of a
// fresh process of this program doing the whole job once, `--job`) and tools_peak_mib
// (the largest peak of any one tool process), both as /usr/bin/time gives them.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "bench_support.h"
#include "list_check/list_scripts.h"
#include "list_check/name_check.h"
#include "platform/datawindow.h"
#include "platform/fakes/fake_services.h"
#include "platform/memory.h"
#include "platform/services.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using list_check::CheckKeys;

QString name(int i) { return QStringLiteral("客户_%1").arg(i, 8, 10, QLatin1Char('0')); }
QString place(int i) { return QStringLiteral("城区%1").arg(i % 7); }

void writeLines(const QString& path, const std::vector<QString>& lines) {
  QByteArray bytes;
  bytes.reserve(qsizetype(lines.size()) * 24);
  for (const QString& l : lines) bytes += l.toUtf8() + '\n';
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

qint64 countLines(const QString& path, bool bothOnly = false) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray b = f.readAll();
  if (!bothOnly) return b.count('\n');
  // `comm`'s third column: lines that start with two tabs.
  qint64 n = 0;
  for (qsizetype at = 0; at < b.size();) {
    if (b.size() - at > 1 && b[at] == '\t' && b[at + 1] == '\t') ++n;
    const qsizetype nl = b.indexOf('\n', at);
    at = nl < 0 ? b.size() : nl + 1;
  }
  return n;
}

struct Fixture {
  QTemporaryDir dir;
  QString l1, l2;

  Fixture(int n, bool twoKeys) : l1(dir.filePath("l1.txt")), l2(dir.filePath("l2.txt")) {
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
    auto lines = [&](const std::vector<int>& ids) {
      std::vector<QString> out;
      out.reserve(ids.size());
      for (int id : ids) out.push_back(twoKeys ? name(id) + u'\t' + place(id) : name(id));
      return out;
    };
    writeLines(l1, lines(ids1));
    writeLines(l2, lines(ids2));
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

// The two lists and their duplicate lists as a check window holds them.
struct Window {
  platform::DataWindow l1, l2, d1, d2;
  QRadioButton rb_1;
  QPushButton cb_4;
  list_check::CheckLists lists;

  explicit Window(CheckKeys keys) {
    l1.setDataObject("l1", list_check::listColumns(keys, 1, 900, 150));
    l2.setDataObject("l2", list_check::listColumns(keys, 2, 900, 150));
    d1.setDataObject("d1", list_check::duplicateColumns(keys, 1, 700, 150));
    d2.setDataObject("d2", list_check::duplicateColumns(keys, 2, 700, 150));
    // Alone, the button would refuse to be cleared: the window's second button clears it.
    rb_1.setAutoExclusive(false);
    lists = list_check::CheckLists{&l1, &l2, &d1, &d2, &rb_1, nullptr, keys};
  }
};

struct Counts {
  qint64 set1 = 0, set2 = 0, pairs = 0;
  bool operator==(const Counts&) const = default;
};

// "导入文件" into list 1, "导入文件" into list 2, "核对名单", answering each dialog as the
// user would.
Counts runJob(Window& w, const QString& l1, const QString& l2,
              platform::fakes::FakeDialogs& dialogs) {
  const QString full = list_check::initialResult(w.lists.keys) == QStringLiteral("全不同")
                           ? QStringLiteral("全相同")
                           : QStringLiteral("相同");
  dialogs.answerOpen(l1);
  dialogs.answerBox(1);
  w.rb_1.setChecked(true);
  list_check::importFile(w.lists, QStringLiteral("1"), QStringLiteral("1"));
  dialogs.answerOpen(l2);
  dialogs.answerBox(1);
  w.rb_1.setChecked(false);
  list_check::importFile(w.lists, QStringLiteral("1"), QStringLiteral("1"));
  dialogs.answerBox(1);
  list_check::runCheck(w.lists, &w.cb_4);
  Counts c;
  c.set1 = w.d1.RowCount();
  c.set2 = w.d2.RowCount();
  const int jg = w.l1.columnNumber(QStringLiteral("jg"));
  for (qsizetype r = 1; r <= w.l1.RowCount(); ++r)
    if (w.l1.GetItemString(r, jg) == full) ++c.pairs;
  return c;
}

QString toolScript(const Fixture& fx, const QString& d) {
  // Each tool a process of its own, timed with its peak memory into `d`/mem.
  const QString t = QStringLiteral("/usr/bin/time -a -o '%1/mem' -f %M ").arg(d);
  return QStringLiteral(
             "export LC_ALL=C; rm -f '%1/mem'; "
             "%2sort -o '%1/s1' '%3' && %2sort -o '%1/s2' '%4' && "
             "%2uniq '%1/s1' '%1/u1' && %2uniq '%1/s2' '%1/u2' && "
             "%2comm -23 '%1/s1' '%1/u1' > '%1/d1' && %2comm -23 '%1/s2' '%1/u2' > '%1/d2' && "
             "%2comm '%1/u1' '%1/u2' > '%1/pairs'")
      .arg(d, t, fx.l1, fx.l2);
}

double largestPeakMiB(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  long most = 0;
  for (const QByteArray& line : f.readAll().split('\n')) most = std::max(most, line.trimmed().toLong());
  return most / 1024.0;
}

void BM_CheckJobVsTools(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool two = state.range(1) != 0;
  const CheckKeys keys = two ? CheckKeys::NameAndSecond : CheckKeys::Name;
  Fixture& fx = fixture(n, two);
  const QString d = fx.dir.path();
  bool failed = false;
  auto dialogs = std::make_unique<platform::fakes::FakeDialogs>([&](const QString& what) {
    failed = true;
    state.SkipWithError(("unscripted dialog: " + what.toStdString()).c_str());
  });
  platform::fakes::FakeDialogs& fake = *dialogs;
  platform::Services::setDialogs(std::move(dialogs));

  benchsupport::Pairs pairs("tools");
  Counts ours, tools;
  for (auto _ : state) {
    double s = 0;
    {
      Window w(keys);
      const auto t0 = Clock::now();
      ours = runJob(w, fx.l1, fx.l2, fake);
      s = secondsSince(t0);
    }
    const double t = benchsupport::timeCommand(toolScript(fx, d));
    tools = {countLines(d + "/d1"), countLines(d + "/d2"), countLines(d + "/pairs", true)};
    if (failed) return;
    if (!(ours == tools)) {
      std::fprintf(stderr, "ours %lld %lld %lld, tools %lld %lld %lld\n", (long long)ours.set1,
                   (long long)ours.set2, (long long)ours.pairs, (long long)tools.set1,
                   (long long)tools.set2, (long long)tools.pairs);
      state.SkipWithError("ours and the tools disagree");
      return;
    }
    pairs.add(state, s, t);
  }
  pairs.report(state);
  state.counters["pairs"] = double(ours.pairs);
  state.counters["set_aside"] = double(ours.set1 + ours.set2);
  state.counters["tools_peak_mib"] = largestPeakMiB(d + QStringLiteral("/mem"));
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  benchsupport::timeCommand(QStringLiteral("rm -f '%1/ours_mem'; /usr/bin/time -o '%1/ours_mem' -f %M '%2' "
                                           "--job '%3' '%4' %5 > /dev/null")
                                .arg(d, self, fx.l1, fx.l2, two ? QStringLiteral("2") : QStringLiteral("1")));
  state.counters["ours_peak_mib"] = largestPeakMiB(d + QStringLiteral("/ours_mem"));
}
BENCHMARK(BM_CheckJobVsTools)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "two_keys"})
    ->Args({1000000, 0})->Args({1000000, 1})->Args({4000000, 0})->Args({4000000, 1})
    ->Iterations(5);

// `--job L1 L2 KEYS`: the whole job once in this process, for its peak memory.
int runJobOnce(int argc, char** argv) {
  platform::setUpMemory();  // as the program's start sets it
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::Services::setDialogs(std::make_unique<platform::fakes::FakeDialogs>([](const QString& what) {
    std::fprintf(stderr, "unscripted dialog: %s\n", qPrintable(what));
    std::exit(2);
  }));
  auto& fake = static_cast<platform::fakes::FakeDialogs&>(platform::Services::dialogs());
  const CheckKeys keys = std::atoi(argv[4]) == 2 ? CheckKeys::NameAndSecond : CheckKeys::Name;
  Window w(keys);
  const Counts c = runJob(w, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), fake);
  std::printf("%lld %lld %lld\n", (long long)c.set1, (long long)c.set2, (long long)c.pairs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--job") == 0) return runJobOnce(argc, argv);
  return benchsupport::runOffscreen(argc, argv);
}
