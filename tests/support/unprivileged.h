#pragma once
// Tests of what file modes forbid (a folder that cannot be read, a target that cannot be
// written): root passes every mode, and CI runs as root. There such a test runs again in a
// child process of the test executable as the account "nobody", whom the modes bind, and
// the test takes the child's verdict; it is skipped only where no such account exists.

#include <gtest/gtest.h>

#include <QString>

namespace harness {

struct UnprivilegedRun {
  bool elsewhere = false;  // the test ran in a child (or cannot run): the caller stops
  QString skipped;         // why it cannot run at all, "" when it ran
};

// Here when the process is not root: the caller runs the test itself. As root, runs the
// current test in a child as "nobody" and reports its failures as this test's.
UnprivilegedRun runUnprivileged();

}  // namespace harness

// The first statement of such a test.
#define RUN_WHERE_FILE_MODES_BIND()                                            \
  if (const ::harness::UnprivilegedRun unprivileged_ = ::harness::runUnprivileged(); \
      unprivileged_.elsewhere) {                                                \
    if (!unprivileged_.skipped.isEmpty()) GTEST_SKIP() << unprivileged_.skipped.toStdString(); \
    return;                                                                     \
  }
