// An archive of many small files made through the timed batch's archiving engine (the
// real process runner, 7-Zip as the archiver) against `7zz` called directly with the same
// files in the same run: the difference is the program's own overhead. Each pair runs
// ours and then the tool right beside it; the counters give the medians over the pairs:
// ours, the tool's and the ratio ours / tool.
//
// Arguments: the number of files; 1 to give the archive a password (on standard input
// for both sides).

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "bench_support.h"
#include "platform/services.h"
#include "timed_batch/archiver.h"

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

const QString kSevenZip = QStringLiteral("/usr/bin/7zz");

struct Files {
  QTemporaryDir dir;
  QStringList paths;
};

// `count` files of a few dozen bytes each, made once per size for the whole run.
const Files& smallFiles(int count) {
  static std::map<int, std::unique_ptr<Files>> made;
  auto& f = made[count];
  if (f) return *f;
  f = std::make_unique<Files>();
  for (int i = 0; i < count; ++i) {
    const QString path = f->dir.path() + QStringLiteral("/file_%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    out.write(QStringLiteral("line %1 of a small text file\n").arg(i).repeated(3).toUtf8());
    f->paths << path;
  }
  return *f;
}

// Runs 7zz with `args` straight from fork and exec (no shell, whose one command string
// could not hold thousands of names), the password on standard input, its report thrown
// away. Returns the wall time in seconds, or -1 when it did not end with status 0.
double timeDirect(const QStringList& args, const QByteArray& input) {
  std::vector<QByteArray> bytes;
  bytes.push_back(kSevenZip.toUtf8());
  for (const QString& a : args) bytes.push_back(a.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);

  const auto t0 = Clock::now();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[0]);
  if (!input.isEmpty() && write(fds[1], input.constData(), input.size()) != input.size()) {
    std::fprintf(stderr, "writing the password failed\n");
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = secondsSince(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void BM_ArchiveVs7zz(benchmark::State& state) {
  if (!QFile::exists(kSevenZip)) {
    state.SkipWithError("7zz is not installed");
    return;
  }
  const Files& files = smallFiles(static_cast<int>(state.range(0)));
  const QString password = state.range(1) ? QStringLiteral("bench pw") : QString();
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  QTemporaryDir out;
  const QString ours = out.path() + QStringLiteral("/ours.zip");
  const QString theirs = out.path() + QStringLiteral("/theirs.zip");

  // The tool's call: the same argument vector with every file at once.
  const QStringList direct =
      timed_batch::sevenZipArguments(theirs, files.paths, !password.isEmpty());
  const QByteArray input = password.isEmpty() ? QByteArray() : password.toUtf8() + '\n';

  timed_batch::ArchiveJob job;
  job.program = kSevenZip;
  job.target = ours;
  job.files = files.paths;
  job.password = password;
  job.lsPath = out.path();

  benchsupport::Pairs pairs("7zz");
  for (auto _ : state) {
    QFile::remove(ours);
    QFile::remove(theirs);
    const auto t0 = Clock::now();
    const bool ok = timed_batch::runArchiver(job).ok();
    const double s = secondsSince(t0);
    if (!ok) {
      state.SkipWithError("the engine's run failed");
      break;
    }
    const double t = timeDirect(direct, input);
    if (t < 0) {
      state.SkipWithError("7zz called directly failed");
      break;
    }
    pairs.add(state, s, t);
  }
  pairs.report(state);
}

BENCHMARK(BM_ArchiveVs7zz)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({10000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runOffscreen(argc, argv); }
