// The table dictionary at 100,000 described columns (5,000 tables of 20 columns): the import
// that stores them all in one transaction, each run beside the sqlite3 command reading the
// same rows from a file into a scratch table and filling both tables from it; then the
// browser's queries over them, the table list with every box empty and the column list of
// one table. Counters: median times and the median ratio ours / sqlite3, and the peak memory
// of both sides.
// Run: build/bench/bench_dictionary (offscreen). HOME and ODBCINI point into a temporary
// folder for the run: the data source it registers never reaches the user's ~/.odbc.ini.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "bench_support.h"
#include "platform/datawindow.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "sql_library/sql_store.h"

using namespace benchsupport;

namespace {

constexpr int kTables = 5'000;
constexpr int kColumnsPerTable = 20;

using benchsupport::median;

std::vector<sql_library::DescriptionRow> descriptions() {
  std::vector<sql_library::DescriptionRow> rows;
  rows.reserve(size_t(kTables) * kColumnsPerTable);
  for (int t = 0; t < kTables; ++t) {
    const QString table = QStringLiteral("T_%1_DATA").arg(t, 5, 10, QLatin1Char('0'));
    for (int c = 0; c < kColumnsPerTable; ++c)
      rows.push_back({table, QStringLiteral("COL_%1").arg(c, 2, 10, QLatin1Char('0')),
                      c % 2 ? QStringLiteral("VARCHAR2") : QStringLiteral("NUMBER"), qint64(c * 10 + 1),
                      QStringLiteral("第%1号业务表").arg(t)});
  }
  return rows;
}

// The rows as the tool's tab-separated file.
QString writeTsv(const QString& dir, const std::vector<sql_library::DescriptionRow>& rows) {
  QFile f(dir + QStringLiteral("/rows.tsv"));
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  QString text;
  for (const auto& r : rows)
    text += *r.tn + u'\t' + *r.cn + u'\t' + *r.dt + u'\t' + QString::number(*r.dl) + u'\t' + *r.pu + u'\n';
  f.write(text.toUtf8());
  return f.fileName();
}

QString schemaDatabase(const QString& db) {
  const QString schema = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../db/schema.sql"));
  timeCommand(QStringLiteral("sqlite3 -bail '") + db + QStringLiteral("' '.read ") + schema + QStringLiteral("'"));
  return db;
}

// The sqlite3 command that reads the rows into a scratch table and fills both tables from it.
QString toolCommand(const QString& db, const QString& tsv) {
  return QStringLiteral("sqlite3 -bail '") + db +
         QStringLiteral("' 'create table scratch ( tn , cn , dt , dl integer , pu )' '.mode tabs' '.import ") + tsv +
         QStringLiteral(" scratch' 'begin' 'insert into base0 select tn , min ( pu ) from scratch group by tn' "
                        "'insert into bases1 select tn , cn , dt , dl from scratch' 'commit'");
}

// A fresh database of the program's schema, with sqlca connected to it.
void freshDatabase(const QString& dir, int run) {
  const QString db = schemaDatabase(dir + QStringLiteral("/tavo%1.db").arg(run));
  if (!platform::regodbc(QStringLiteral("bench_dictionary"), db)) std::abort();
  platform::Transaction& t = platform::sqlca();
  t.disconnect();
  t.DBMS = QStringLiteral("ODBC");
  t.DBParm = platform::odbcDbParm(QStringLiteral("bench_dictionary"), QString(), QString());
  if (!t.connect()) std::abort();
}

void BM_DictionaryImportAndBrowse(benchmark::State& state) {
  QTemporaryDir dir;
  const auto rows = descriptions();
  const QString tsv = writeTsv(dir.path(), rows);
  std::vector<double> tables, columns;
  benchsupport::Pairs pairs("sqlite3");
  int run = 0;
  for (auto _ : state) {
    freshDatabase(dir.path(), run);
    auto t0 = Clock::now();
    if (!sql_library::importDescriptions(rows).ok) std::abort();
    const double s = secondsSince(t0);
    const QString toolDb = schemaDatabase(dir.path() + QStringLiteral("/tool%1.db").arg(run++));
    const double tool = timeCommand(toolCommand(toolDb, tsv));
    pairs.add(state, s, tool);

    platform::DataWindow list;
    sql_library::setupBase0Grid(list);
    t0 = Clock::now();
    if (sql_library::retrieveBase0(list, sql_library::dictionaryFilter("", "", "", "")) != kTables) std::abort();
    tables.push_back(secondsSince(t0));

    platform::DataWindow cols;
    sql_library::setupBase2Grid(cols);
    t0 = Clock::now();
    if (sql_library::retrieveBase2(cols, QStringLiteral("T_02500_DATA")) != kColumnsPerTable) std::abort();
    columns.push_back(secondsSince(t0));
  }
  platform::sqlca().disconnect();
  pairs.report(state);

  // Peak memory: ours as the growth of a child process that runs the import once (its
  // connection included), the tool's as GNU time sees the whole sqlite3 process.
  freshDatabase(dir.path(), run);
  platform::sqlca().disconnect();
  state.counters["ours_peak_MiB"] = childPeakGrowthMiB([&] {
    if (!platform::sqlca().connect() || !sql_library::importDescriptions(rows).ok) std::abort();
  });
  const QString toolDb = schemaDatabase(dir.path() + QStringLiteral("/tool%1.db").arg(run));
  const QString peakFile = dir.path() + QStringLiteral("/peak");
  timeCommand(QStringLiteral("/usr/bin/time -f %M -o '") + peakFile + QStringLiteral("' ") + toolCommand(toolDb, tsv));
  QFile peak(peakFile);
  state.counters["sqlite3_peak_MiB"] = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toDouble() / 1024 : -1;
  state.counters["table_list_ms"] = 1000.0 * median(tables);
  state.counters["column_list_ms"] = 1000.0 * median(columns);
}
BENCHMARK(BM_DictionaryImportAndBrowse)->Name("import 100,000 column descriptions, then browse")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return runOffscreenWithTemporaryHome(argc, argv); }
