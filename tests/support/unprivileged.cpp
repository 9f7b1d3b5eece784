#include "unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"

namespace harness {

namespace {
// The child's exit status when it could not take the account, and when the account cannot
// reach its folder.
constexpr int kCannotSwitch = 125;
constexpr int kCannotReach = 124;
}  // namespace

UnprivilegedRun runUnprivileged() {
  if (::geteuid() != 0) return {};
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody)
    return {true, QStringLiteral("run as root, whom file modes do not bind, and there is no account "
                                 "\"nobody\" to run it as")};
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());

  // The child keeps its temporary files in a folder of its own, where the account may reach
  // it: this run's folder is root's and closed to others. The child's test executable
  // removes what it made there.
  QTemporaryDir tmp(tempPathForOthers() + QStringLiteral("/trinkwell-nobody-XXXXXX"));
  if (!tmp.isValid() || ::chown(QFile::encodeName(tmp.path()).constData(), uid, gid) != 0) {
    ADD_FAILURE() << "cannot make a temporary folder for the account nobody";
    return {true, {}};
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // What points into this run's folder, which the account cannot enter, the child's own
  // start sets anew or goes without.
  env.remove(QStringLiteral("TRINKWELL_TEST_HOME"));
  env.remove(QStringLiteral("ODBCSYSINI"));
  env.insert(QStringLiteral("TMPDIR"), tmp.path());
  child.setProcessEnvironment(env);
  child.setWorkingDirectory(tmp.path());
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setChildProcessModifier([uid, gid, folder = QFile::encodeName(tmp.path())] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(kCannotSwitch);
    if (::access(folder.constData(), W_OK | X_OK) != 0) ::_exit(kCannotReach);
  });
  // The executable as the kernel holds it: the folders on its path (a checkout in root's
  // home) may be closed to the account.
  child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + name});
  if (!child.waitForFinished(240000)) {
    ADD_FAILURE() << "the test did not end as the account nobody";
    child.kill();
    child.waitForFinished();
    return {true, {}};
  }
  const QString out = QString::fromUtf8(child.readAll());
  if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kCannotSwitch && !out.contains("[==========]"))
    return {true, QStringLiteral("run as root, whom file modes do not bind, and the account nobody cannot be taken")};
  // A test run by hand, whose TMPDIR is closed to others (scripts/test names a folder).
  if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kCannotReach && !out.contains("[==========]")) {
    ADD_FAILURE() << "the account nobody cannot reach " << tmp.path().toStdString()
                  << ": run the tests as root with a TMPDIR that others may pass through";
    return {true, {}};
  }
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  // The child ran the test itself, and did not skip it.
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
  return {true, {}};
}

}  // namespace harness
