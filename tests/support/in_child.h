#pragma once
// Runs a check that could block for good (a read of a FIFO, say) in a child process with a
// time limit, so that a hang fails its one case instead of stopping the whole test
// executable at its time limit. gtest's assertions do not report from the child: the
// check says by its result whether it passed.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>

#include "harness.h"

namespace harness {

namespace detail {

// Whether the child `pid` ends within `seconds`; it is not reaped.
inline bool endsWithin(pid_t pid, int seconds) {
  // A pidfd turns readable when the child ends, so the wait is one poll.
  const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, seconds * 1000)) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    return r == 1;
  }
  // A kernel without pidfds: asked every few milliseconds until the deadline.
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const time_t deadline = now.tv_sec + seconds;
  siginfo_t info;
  do {
    info.si_pid = 0;
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid == pid) return true;
    ::poll(nullptr, 0, 5);
    ::clock_gettime(CLOCK_MONOTONIC, &now);
  } while (now.tv_sec < deadline);
  return false;
}

}  // namespace detail

// True when `check`, run in a child process, returned true within `seconds` (a check that
// must not wait: kChildLimitSeconds). A child still running then is killed. The child ends without running exit handlers or flushing what
// the parent had buffered.
inline bool inChild(int seconds, const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    bool ok = false;
    try {
      ok = check();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  const bool ended = detail::endsWithin(pid, seconds);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace harness
