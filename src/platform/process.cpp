#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>
#include <map>
#include <vector>

#include "platform/busy.h"

extern char** environ;

namespace platform {

namespace {

// Both ends of a pipe, closed when it goes out of scope unless handed on.
struct Pipe {
  int fd[2] = {-1, -1};
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void close(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
  ~Pipe() {
    close(0);
    close(1);
  }
};

// A NUL-terminated vector of C strings over byte arrays that it keeps alive.
class CStrings {
 public:
  void add(QByteArray s) { keep_.push_back(std::move(s)); }
  char** data() {
    ptrs_.clear();
    for (QByteArray& s : keep_) ptrs_.push_back(s.data());
    ptrs_.push_back(nullptr);
    return ptrs_.data();
  }

 private:
  std::vector<QByteArray> keep_;
  std::vector<char*> ptrs_;
};

CStrings environmentWith(const QStringList& added) {
  // Our own entries replace those of the same name; the rest of the environment stays.
  std::map<QByteArray, QByteArray> entries;
  std::vector<QByteArray> order;
  const auto put = [&](const QByteArray& entry) {
    const qsizetype eq = entry.indexOf('=');
    if (eq <= 0) return;
    const QByteArray name = entry.left(eq);
    if (!entries.count(name)) order.push_back(name);
    entries[name] = entry;
  };
  for (char** e = environ; e && *e; ++e) put(QByteArray(*e));
  for (const QString& entry : added) put(entry.toUtf8());
  CStrings env;
  for (const QByteArray& name : order) env.add(entries[name]);
  return env;
}

// A NUL byte ends a C string: what comes after it would silently not reach the program.
bool callHoldsNul(const ProcessCall& call) {
  if (call.program.contains(QChar(0))) return true;
  if (!call.byteArguments.isEmpty()) {
    for (const QByteArray& a : call.byteArguments)
      if (a.contains('\0')) return true;
  } else {
    for (const QString& a : call.arguments)
      if (a.contains(QChar(0))) return true;
  }
  for (const QString& e : call.environment)
    if (e.contains(QChar(0))) return true;
  return false;
}

// Writes without SIGPIPE: a program that ends without reading its input must not end us.
ssize_t writeQuietly(int fd, const char* data, size_t size) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  const ssize_t n = ::write(fd, data, size);
  if (n < 0 && errno == EPIPE) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return n;
}

// Started with posix_spawn rather than QProcess, whose arguments are Unicode text: a file
// name that is not UTF-8 must reach the program as its own bytes.
class SystemProcessRunner final : public ProcessRunner {
 public:
  ProcessResult run(const ProcessCall& call) override {
    const BusyScope busy;
    ProcessResult result;
    if (callHoldsNul(call)) {
      result.reason = QStringLiteral("程序名或参数含有NUL字符，未启动程序");
      return result;
    }
    CStrings argv;
    argv.add(QFile::encodeName(call.program));
    if (!call.byteArguments.isEmpty())
      for (const QByteArray& a : call.byteArguments) argv.add(a);
    else
      for (const QString& a : call.arguments) argv.add(a.toUtf8());
    CStrings env = environmentWith(call.environment);

    Pipe in, out;
    if (!in.open() || (call.captureOutput && !out.open())) return result;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], STDIN_FILENO);
    if (call.captureOutput) posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    // The program ignores SIGXFSZ (see file_ops.h); the child should not inherit that,
    // nor a signal mask of ours, nor an ignored SIGCHLD that our own parent gave us.
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    char** args = argv.data();
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attr, args, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
      result.reason = QStringLiteral("不能启动程序：") + QString::fromLocal8Bit(std::strerror(spawned));
      return result;
    }
    result.started = true;
    in.close(0);
    out.close(1);

    QEventLoop loop;
    int status = 0;
    bool ended = false;
    // Input goes as the program takes it, then its end; the wait never blocks on it.
    qsizetype written = 0;
    ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
    std::unique_ptr<QSocketNotifier> writable;
    const auto feed = [&] {
      while (written < call.input.size()) {
        const ssize_t n = writeQuietly(in.fd[1], call.input.constData() + written,
                                       size_t(call.input.size() - written));
        if (n > 0) {
          written += n;
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        break;  // the program closed its input
      }
      if (writable) writable->setEnabled(false);
      in.close(1);
    };
    feed();
    if (in.fd[1] >= 0) {
      writable = std::make_unique<QSocketNotifier>(in.fd[1], QSocketNotifier::Write);
      QObject::connect(writable.get(), &QSocketNotifier::activated, &loop, feed);
    }
    const auto drain = [&] {
      if (out.fd[0] < 0) return;
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(out.fd[0], buffer, sizeof buffer);
        if (n > 0) {
          result.output.append(buffer, n);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
      }
    };
    std::unique_ptr<QSocketNotifier> readable;
    if (call.captureOutput) {
      ::fcntl(out.fd[0], F_SETFL, O_NONBLOCK);
      readable = std::make_unique<QSocketNotifier>(out.fd[0], QSocketNotifier::Read);
      QObject::connect(readable.get(), &QSocketNotifier::activated, &loop, drain);
    }
    // The end of exactly this child, asked for without blocking; events run in between.
    // A wait that fails (ECHILD: SIGCHLD was ignored after all, or someone else reaped the
    // child) cannot tell how the program ended, so it must not pass for a success.
    QTimer poll;
    bool unknown = false;
    const auto reap = [&] {
      if (ended) return;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) {
        unknown = r != pid;
        ended = true;
        loop.quit();
      }
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, reap);
    poll.start(5);
    reap();
    if (!ended) loop.exec();
    poll.stop();
    readable.reset();
    writable.reset();
    drain();

    result.crashed = unknown || !WIFEXITED(status);
    result.exitStatus = result.crashed ? -1 : WEXITSTATUS(status);
    if (unknown) result.reason = QStringLiteral("无法得知程序的结束状态");
    return result;
  }
};

}  // namespace

std::unique_ptr<ProcessRunner> makeSystemProcessRunner() {
  return std::make_unique<SystemProcessRunner>();
}

void defaultChildSignal() { ::signal(SIGCHLD, SIG_DFL); }

}  // namespace platform
