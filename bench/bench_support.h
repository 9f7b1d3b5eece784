#pragma once
// What the benchmarks that race the system tools share: wall time, running a shell
// command, the renaming grid's layout, and a main that runs offscreen.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/datawindow.h"

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Runs a shell command and returns its wall time in seconds.
inline double timeCommand(const QString& command) {
  const auto t0 = Clock::now();
  const int rc = std::system(command.toLocal8Bit().constData());
  const double s = secondsSince(t0);
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, qPrintable(command));
  return s;
}

// The renaming window's grid columns.
inline std::vector<platform::ColumnDef> frn1Columns() {
  return {{"xh", platform::ColumnType::Long, "xh", 165},
          {"ypath", platform::ColumnType::String, "ypath", 681},
          {"filey", platform::ColumnType::String, "filey", 485},
          {"filen", platform::ColumnType::String, "filen", 517},
          {"npath", platform::ColumnType::String, "npath", 544},
          {"jg", platform::ColumnType::String, "jg", 197},
          {"zml", platform::ColumnType::String, "zml", 1143}};
}

inline int runOffscreen(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
