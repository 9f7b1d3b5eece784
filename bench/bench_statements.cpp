// The statement import storing 100,000 statements and sweeping the library of repeats,
// through ODBC, against the sqlite3 command's .import of the same rows into an empty
// library. Counters: ours and the tool's median time and the ratio ours / tool. Run:
// build/bench/bench_statements (offscreen). HOME and ODBCINI point into a temporary folder
// for the run: the data source it registers never reaches the user's own ~/.odbc.ini.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "bench_support.h"
#include "platform/odbc_source.h"
#include "platform/transaction.h"
#include "sql_library/sql_store.h"

using namespace benchsupport;

namespace {

constexpr int kRows = 100'000;

// Statements of some 60 characters under 500 purposes; every tenth repeats the one before,
// so the sweep has work.
std::vector<sql_library::StatementRow> statements() {
  std::vector<sql_library::StatementRow> rows;
  rows.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    const int k = i % 10 == 0 ? i - 1 : i;
    rows.push_back({QStringLiteral("select 列%1, name, amount from orders where id = %1 and flag = 1").arg(k),
                    QStringLiteral("用途%1").arg(k % 500)});
  }
  return rows;
}

// The same rows as the tool's tab-separated import file, numbered from 1.
QString writeTsv(const QString& dir, const std::vector<sql_library::StatementRow>& rows) {
  QFile f(dir + QStringLiteral("/rows.tsv"));
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  QString text;
  qint64 n = 0;
  for (const auto& r : rows) text += *r.sql + u'\t' + *r.purpose + u'\t' + QString::number(++n) + u'\n';
  f.write(text.toUtf8());
  return f.fileName();
}

QString emptyDatabase(const QString& path) {
  QFile::remove(path);
  const QString schema = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../db/schema.sql"));
  timeCommand(QStringLiteral("sqlite3 -bail '") + path + QStringLiteral("' '.read ") + schema + QStringLiteral("'"));
  return path;
}

void BM_ImportVsSqlite3(benchmark::State& state) {
  QTemporaryDir dir;
  const std::vector<sql_library::StatementRow> rows = statements();
  const QString tsv = writeTsv(dir.path(), rows);
  const QString ours_db = dir.path() + QStringLiteral("/tavo.db");
  const QString tool_db = dir.path() + QStringLiteral("/tool.db");
  if (!platform::regodbc(QStringLiteral("bench_statements"), ours_db)) std::abort();
  platform::Transaction& t = platform::sqlca();
  t.DBMS = QStringLiteral("ODBC");
  t.DBParm = platform::odbcDbParm(QStringLiteral("bench_statements"), QString(), QString());
  const QString tool = QStringLiteral("sqlite3 -bail '") + tool_db + QStringLiteral("' '.mode tabs' '.import ") +
                       tsv + QStringLiteral(" sqlt'");
  benchsupport::Pairs pairs("sqlite3");
  for (auto _ : state) {
    emptyDatabase(ours_db);
    if (!t.connect()) std::abort();
    const auto t0 = Clock::now();
    const sql_library::ImportOutcome out = sql_library::importStatements(rows);
    const double s = secondsSince(t0);
    t.disconnect();
    if (!out.ok || out.removed != kRows / 10) std::abort();
    emptyDatabase(tool_db);
    const double tt = timeCommand(tool);
    pairs.add(state, s, tt);
  }
  pairs.report(state);
}
BENCHMARK(BM_ImportVsSqlite3)->Name("import and sweep 100,000 statements vs sqlite3 .import")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return runOffscreenWithTemporaryHome(argc, argv); }
