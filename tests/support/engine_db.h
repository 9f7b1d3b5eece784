#pragma once
// The program's database on each engine it supports, for tests that must give the same
// rows on all of them: a fresh SQLite file, or fresh tables in a database of the test
// run's own PostgreSQL server (TRINKWELL_PG_HOST, the server's socket folder, and
// TRINKWELL_PG_USER, set by scripts/test). Either is registered as a data source in the
// test's ODBCINI and reached through ODBC as the program reaches its own.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <string>

namespace engine_test {

enum class Engine { SQLite, PostgreSQL };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}
// Both engines, for INSTANTIATE_TEST_SUITE_P.
inline auto engines() { return ::testing::Values(Engine::SQLite, Engine::PostgreSQL); }

// True when this run has a PostgreSQL server to test against.
bool postgresAvailable();

class EngineDb {
 public:
  // Makes the program's tables, empty but for the schema's own rows, on `engine` and
  // registers them as data source `dsn`. Empty, or the reason it failed.
  QString create(Engine engine, const QString& dsn);
  // Registers data source `dsn` for the database made last (a second process reaches it
  // by the name of its PostgreSQL database or the path of its SQLite file, `where`).
  QString attach(Engine engine, const QString& dsn, const QString& where);
  // Where the database is: the SQLite file or the PostgreSQL database name.
  QString where() const { return where_; }
  // Runs SQL outside the program's connection with the engine's command-line tool; the
  // rows one a line, values apart by "|", null as nothing.
  QString cli(const QString& sql);
  Engine engine() const { return engine_; }

 private:
  Engine engine_ = Engine::SQLite;
  QTemporaryDir dir_;
  QString where_;
};

// A test on one engine with the program's tables, sqlca connected to them. On
// PostgreSQL without a server the test is skipped (scripts/test says so loudly).
class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;
  void connect(bool autoCommit = true);
  QString dsn() const;
  QString cli(const QString& sql) { return db.cli(sql); }

  EngineDb db;
};

}  // namespace engine_test
