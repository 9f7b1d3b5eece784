// The saved-results grid retrieving 1,000,000 rows of htt1 through ODBC, against the
// sqlite3 command reading the same rows to /dev/null. Counters: ours and the tool's
// median time and the ratio ours / tool; the rows' size as CSV, the growth of our peak
// memory while a grid retrieves them (in a child process of its own, connection
// included) and the sqlite3 command's peak as GNU time sees it. Run: build/bench/bench_retrieve (offscreen).
// HOME and ODBCINI point into a temporary folder for the run: the data source it
// registers never reaches the user's own ~/.odbc.ini.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "list_check/htt1_store.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"

using namespace benchsupport;

namespace {

constexpr int kRows = 1'000'000;

// A database of the program's schema holding kRows saved results: names of 20 to 30
// characters, results and dates that repeat, a note on every tenth row.
QString makeDatabase(const QString& dir) {
  const QString db = dir + QStringLiteral("/tavo.db");
  const QString schema = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../db/schema.sql"));
  QFile fill(dir + QStringLiteral("/fill.sql"));
  if (!fill.open(QIODevice::WriteOnly)) std::abort();
  fill.write(("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
              std::to_string(kRows) +
              ") insert into htt1 (xh, bs, rq, md, jg, bz) select i, i % 10, "
              "printf('2024-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1), "
              "printf('/home/user/名单/第%07d号文件.txt', i), "
              "case when i % 3 = 0 then '相同' else '不同' end, "
              "case when i % 10 = 0 then '已核对' end from n;\n")
                 .c_str());
  fill.close();
  timeCommand(QStringLiteral("sqlite3 -bail '") + db + QStringLiteral("' '.read ") + schema +
              QStringLiteral("' '.read ") + fill.fileName() + QStringLiteral("'"));
  return db;
}

void BM_RetrieveVsSqlite3(benchmark::State& state) {
  QTemporaryDir dir;
  const QString db = makeDatabase(dir.path());
  if (!platform::regodbc(QStringLiteral("bench_retrieve"), db)) std::abort();
  platform::Transaction& t = platform::sqlca();
  t.DBMS = QStringLiteral("ODBC");
  t.DBParm = platform::odbcDbParm(QStringLiteral("bench_retrieve"), QString(), QString());
  if (!t.connect()) std::abort();
  const QString tool = QStringLiteral("sqlite3 '") + db + QStringLiteral(
      "' \"select bh, xh, bs, rq, md, jg, bz from htt1 where bs >= 0 and bs <= 9 and "
      "rq >= '1989-01-01 00:00:00' and rq <= '3000-01-01 00:00:00' and md like '%' and "
      "jg like '%'\" > /dev/null");
  list_check::Htt1Query q;
  q.rq1 = QDateTime(QDate(1989, 1, 1), QTime(0, 0));
  q.rq2 = QDateTime(QDate(3000, 1, 1), QTime(0, 0));
  // Both sides once untimed, so that each pair finds the file in the cache alike.
  timeCommand(tool);
  benchsupport::Pairs pairs("sqlite3");
  for (auto _ : state) {
    platform::DataWindow dw;
    list_check::setupHtmdcx(dw);
    const auto t0 = Clock::now();
    const qint64 n = list_check::retrieveHtmdcx(dw, q);
    const double s = secondsSince(t0);
    if (n != kRows) std::abort();
    const double tt = timeCommand(tool);
    pairs.add(state, s, tt);
  }
  t.disconnect();
  pairs.report(state);

  const double ours = benchsupport::childPeakGrowthMiB([&] {
    if (!t.connect()) std::abort();
    auto* dw = new platform::DataWindow;  // left alive: the child ends at once
    list_check::setupHtmdcx(*dw);
    if (list_check::retrieveHtmdcx(*dw, q) != kRows) std::abort();
  });
  const QString peakFile = dir.path() + QStringLiteral("/peak");
  timeCommand(QStringLiteral("/usr/bin/time -f %M -o '") + peakFile + QStringLiteral("' ") + tool);
  const QString csvFile = dir.path() + QStringLiteral("/rows.csv");
  timeCommand(QString(tool).replace(QStringLiteral("sqlite3 '"), QStringLiteral("sqlite3 -csv '"))
                  .replace(QStringLiteral("/dev/null"), csvFile));
  QFile peak(peakFile);
  state.counters["ours_peak_MiB"] = ours;
  state.counters["sqlite3_peak_MiB"] = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toDouble() / 1024 : -1;
  state.counters["rows_csv_MiB"] = double(QFileInfo(csvFile).size()) / (1 << 20);
}
BENCHMARK(BM_RetrieveVsSqlite3)->Name("retrieve 1,000,000 htt1 rows vs sqlite3")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return runOffscreenWithTemporaryHome(argc, argv); }
