#pragma once
// Stand-ins for the system calls through which a file system or a disk refuses what the
// program asks, which no test can make them refuse for real: while a Failing lives, the
// program's calls of those functions in this process fail with the error given. A call
// can also be made the place where the process stops (pauseAt), so that a test can kill a
// child process at exactly that moment of a save.

#include <initializer_list>

namespace harness {

enum class Call {
  Fsync,      // fsync and fdatasync
  Fchmod,
  Fchown,
  Fsetxattr,
  Fallocate,
  TmpFile,    // openat with O_TMPFILE: a file system without files that have no name
  Rename,     // renameat
  Count
};

class Failing {
 public:
  Failing(std::initializer_list<Call> calls, int error);
  ~Failing();
  Failing(const Failing&) = delete;
  Failing& operator=(const Failing&) = delete;

 private:
  unsigned calls_ = 0;  // one bit a Call
};

// From now on, the first call of `call` writes "paused" and a line break to standard
// output and waits there until the process is killed. For a child process only.
void pauseAt(Call call);

}  // namespace harness
