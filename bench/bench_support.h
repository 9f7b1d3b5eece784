#pragma once
// What the benchmarks that race the system tools share: wall time, running a shell
// command or a whole process, the peak memory of a piece of work, the machine's load, the
// renaming grid's layout, and a main that runs offscreen.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/datawindow.h"

extern char** environ;

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The median of some timings (0 for none).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a shell command and returns its wall time in seconds.
inline double timeCommand(const QString& command) {
  const auto t0 = Clock::now();
  const int rc = std::system(command.toLocal8Bit().constData());
  const double s = secondsSince(t0);
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, qPrintable(command));
  return s;
}

// A figure of /proc/self/status in KiB ("VmHWM:", "VmRSS:"); 0 when unknown.
inline long statusKiB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kib = std::atol(line + n);
  std::fclose(f);
  return kib;
}

// How many MiB the peak memory of a child process grows by while it runs `work`, which
// must leave what it built alive at its end; -1 on failure. A child starts from this
// process's pages, so what other benchmarks hold here counts for neither side.
inline double childPeakGrowthMiB(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    // Memory freed here before must be taken anew, not found again; the peak then starts
    // from what is held now.
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    const long before = statusKiB("VmRSS:");
    work();
    const long grown = statusKiB("VmHWM:") - before;
    if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long grown = -1;
  const bool got = read(fds[0], &grown, sizeof grown) == sizeof grown;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown / 1024.0 : -1;
}

// One finished process: its wall time and peak resident memory.
struct Run {
  double seconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Runs `args` with standard output on /dev/null and waits for it. The peak memory comes
// from GNU time around the command when it is installed (a child of this process would
// count this process's own memory as its peak); it adds the same small start to both
// sides of a pair.
inline Run runProcess(std::vector<QByteArray> args) {
  static const QString gnuTime = QStandardPaths::findExecutable(QStringLiteral("time"),
                                                                {QStringLiteral("/usr/bin")});
  static QTemporaryDir scratch;
  const QString peakFile = scratch.path() + QStringLiteral("/peak");
  if (!gnuTime.isEmpty())
    args.insert(args.begin(), {gnuTime.toLocal8Bit(), "-f", "%M", "-o", peakFile.toLocal8Bit()});
  std::vector<char*> argv;
  for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.seconds = secondsSince(t0);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  QFile peak(peakFile);
  if (!gnuTime.isEmpty() && peak.open(QIODevice::ReadOnly))
    run.peakMiB = peak.readAll().trimmed().toDouble() / 1024.0;
  return run;
}

// The machine's load average over the last minute (/proc/loadavg); -1 when unknown.
inline double loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  const double load = f.readLine().split(' ').value(0).toDouble(&ok);
  return ok ? load : -1;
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

// Ours and the tool's time, pair by pair (the tool right after ours, so that what else the
// machine does falls on both); the counters give their medians and the median of the
// pairs' ratios. `tool` names the tool's counter, e.g. "find" gives "find_ms".
struct Pairs {
  explicit Pairs(const char* tool) : toolCounter(std::string(tool) + "_ms") {}
  void add(benchmark::State& state, double s, double t) {
    state.SetIterationTime(s);
    ours.push_back(s);
    tool.push_back(t);
    ratio.push_back(s / t);
  }
  void report(benchmark::State& state) const {
    if (ours.empty()) return;
    state.counters["ours_ms"] = 1000.0 * median(ours);
    state.counters[toolCounter] = 1000.0 * median(tool);
    state.counters["ratio"] = median(ratio);
  }
  std::string toolCounter;
  std::vector<double> ours, tool, ratio;
};

inline int runOffscreen(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// As runOffscreen, with HOME and the ODBC user settings in a temporary folder, so that a
// benchmark's data sources never reach the user's own.
inline int runOffscreenWithTemporaryHome(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("ODBCINI", (home.path() + QStringLiteral("/.odbc.ini")).toLocal8Bit());
  return runOffscreen(argc, argv);
}

}  // namespace benchsupport
