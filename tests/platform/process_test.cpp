#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "harness.h"
#include "platform/netdrive.h"
#include "platform/process.h"
#include "platform/services.h"

using namespace platform;

namespace {

ProcessCall call(const QString& program, const QStringList& args, const QByteArray& input = {},
                 bool capture = true) {
  ProcessCall c;
  c.program = program;
  c.arguments = args;
  c.input = input;
  c.captureOutput = capture;
  return c;
}

// The real runner, on harmless local programs only.
TEST(SystemProcesses, ExitStatusInputOutputAndFailures) {
  const auto runner = makeSystemProcessRunner();
  struct Case {
    const char* what;
    ProcessCall call;
    bool started;
    bool crashed;
    int status;
    QByteArray output;
  } cases[] = {
      {"exit status", call("/bin/sh", {"-c", "exit 3"}), true, false, 3, ""},
      // Binary input arrives whole and ends, so the program does not wait for more.
      {"standard input", call("cat", {}, QByteArray("pass\0word\n", 10)), true, false, 0,
       QByteArray("pass\0word\n", 10)},
      {"arguments are not split or quoted",
       call("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "'c'", "$HOME"}), true, false,
       0, "a b|'c'|$HOME|"},
      // More than a pipe holds, both ways at once: neither side may wait for the other.
      {"large input and output", call("cat", {}, QByteArray(300000, 'x')), true, false, 0,
       QByteArray(300000, 'x')},
      {"missing program", call("/nonexistent/trinkwell-no-such-program", {}), false, false, -1, ""},
      {"ended by a signal", call("/bin/sh", {"-c", "kill -9 $$"}), true, true, -1, ""},
  };
  for (const auto& c : cases) {
    const ProcessResult r = runner->run(c.call);
    EXPECT_EQ(r.started, c.started) << c.what;
    EXPECT_EQ(r.crashed, c.crashed) << c.what;
    EXPECT_EQ(r.exitStatus, c.status) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_EQ(r.succeeded(), c.started && !c.crashed && c.status == 0) << c.what;
  }
}

// A file name that is not UTF-8 (GBK bytes) reaches the program as its own bytes.
TEST(SystemProcesses, ByteArgumentsArriveByteForByte) {
  const auto runner = makeSystemProcessRunner();
  ProcessCall c = call("/bin/sh", {});
  const QByteArray gbk("/tmp/\xb1\xa8\xb1\xed.txt");
  c.byteArguments = {"-c", "printf '%s|' \"$@\"", "sh", gbk, "a b"};
  EXPECT_EQ(runner->run(c).output, gbk + "|a b|");
}

TEST(SystemProcesses, EnvironmentIsAddedAndOutputKeptOnlyWhenAsked) {
  const auto runner = makeSystemProcessRunner();
  ProcessCall c = call("/bin/sh", {"-c", "printf %s \"$TRINKWELL_X\"; [ -n \"$HOME\" ]"});
  c.environment = QStringList{"TRINKWELL_X=a=b"};
  EXPECT_EQ(runner->run(c).output, "a=b");  // the rest of the environment stays
  c.captureOutput = false;
  c.arguments = QStringList{"-c", ": quiet"};
  const ProcessResult r = runner->run(c);
  EXPECT_TRUE(r.succeeded());
  EXPECT_TRUE(r.output.isEmpty());
}

TEST(SystemProcesses, TheWaitLetsEventsRunAndChildrenKeepTheFileSizeSignal) {
  const auto runner = makeSystemProcessRunner();
  // The event goes with this scope: it must never fire into a later test.
  QObject scope;
  bool ranDuringTheWait = false;
  QTimer::singleShot(0, &scope, [&] { ranDuringTheWait = true; });
  // The test program ignores SIGXFSZ, as the program does; a child must not inherit that.
  struct sigaction now;
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &now), 0);
  ASSERT_EQ(now.sa_handler, SIG_IGN);
  // More input than a pipe holds: the child cannot end before the wait has fed it, so the
  // wait runs events however fast the machine is.
  const ProcessResult r = runner->run(
      call("sh", {"-c", "cat >/dev/null; exec awk '/^SigIgn:/ { print $2 }' /proc/self/status"},
           QByteArray(1 << 20, 'x')));
  EXPECT_TRUE(ranDuringTheWait);
  ASSERT_TRUE(r.succeeded());
  bool ok = false;
  const qulonglong ignored = r.output.trimmed().toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << r.output.constData();
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

// A program name or an argument holding a NUL byte would reach the program cut short,
// naming another file: the run is refused and nothing starts. Each call, were it started,
// would make the marker file named before the NUL.
TEST(SystemProcesses, ANulByteAnywhereRefusesTheRun) {
  const auto runner = makeSystemProcessRunner();
  QTemporaryDir dir;
  const QString marker = dir.filePath("keep.txt");
  const QString cut = marker + QChar(0) + ".bak";
  const QStringList touch = {"-c", "touch -- \"$0\"", marker};
  struct Case {
    const char* what;
    ProcessCall call;
  } cases[] = {
      {"text argument", call("/bin/sh", {"-c", "touch -- \"$0\"", cut})},
      {"byte argument", call("/bin/sh", {})},
      {"program", call(QStringLiteral("/bin/sh") + QChar(0) + "x", touch)},
      {"environment entry", call("/bin/sh", touch)},
  };
  cases[1].call.byteArguments = {"-c", "touch -- \"$0\"", cut.toUtf8()};
  cases[3].call.environment = {QStringLiteral("TRINKWELL_X=a") + QChar(0) + "b"};
  for (const auto& c : cases) {
    const ProcessResult r = runner->run(c.call);
    EXPECT_FALSE(r.started) << c.what;
    EXPECT_EQ(r.reason, "程序名或参数含有NUL字符，未启动程序") << c.what;
    EXPECT_FALSE(QFile::exists(marker)) << c.what;
    QFile::remove(marker);
  }
  // The same call without the NUL does run: the refusal is the NUL's alone.
  EXPECT_TRUE(runner->run(call("/bin/sh", touch)).succeeded());
  EXPECT_TRUE(QFile::exists(marker));
}

// Sets a signal's disposition for the scope and puts back the one there before.
class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction a = {};
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    ::sigaction(signal_, &a, &old_);
  }
  ~SignalDisposition() { ::sigaction(signal_, &old_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction old_ = {};
};

// Started by a parent that ignored SIGCHLD, the kernel reaps every child itself and no
// wait can learn how one ended: a child that failed must not come back as a success, nor
// can one that exited 0 be told from it.
TEST(SystemProcesses, AChildWhoseEndCannotBeLearntIsAFailure) {
  const auto runner = makeSystemProcessRunner();
  const SignalDisposition ignored(SIGCHLD, SIG_IGN);
  for (const char* script : {"exit 3", "kill -9 $$", "exit 0"}) {
    const ProcessResult r = runner->run(call("/bin/sh", {"-c", script}));
    EXPECT_TRUE(r.started) << script;
    EXPECT_FALSE(r.succeeded()) << script;
    EXPECT_TRUE(r.crashed) << script;
    EXPECT_EQ(r.exitStatus, -1) << script;
    EXPECT_EQ(r.reason, "无法得知程序的结束状态") << script;
  }
}

// What the program does at start undoes an inherited SIG_IGN, so exit statuses are known
// again; and a child never inherits an ignored SIGCHLD, which would break its own waits.
TEST(SystemProcesses, TheChildSignalGetsItsDefaultAtStartAndInTheChild) {
  const auto runner = makeSystemProcessRunner();
  const SignalDisposition ignored(SIGCHLD, SIG_IGN);
  const ProcessResult child =
      runner->run(call("awk", {"/^SigIgn:/ { print $2 }", "/proc/self/status"}));
  bool ok = false;
  const qulonglong mask = child.output.trimmed().toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << child.output.constData();
  EXPECT_EQ(mask & (1ULL << (SIGCHLD - 1)), 0u);

  defaultChildSignal();
  struct sigaction now;
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  const ProcessResult three = runner->run(call("/bin/sh", {"-c", "exit 3"}));
  EXPECT_FALSE(three.crashed);
  EXPECT_EQ(three.exitStatus, 3);
  EXPECT_TRUE(three.reason.isEmpty());
}

TEST(FakeProcesses, RecordsEachCallAndAnswersFromTheScript) {
  auto& fake = harness::processes();
  fake.answerExit(0, "listing");
  fake.answerExit(2, "not asked for");
  fake.answerNotStarted();
  fake.answerCrash();
  auto& runner = Services::processes();
  EXPECT_EQ(runner.run(call("7zz", {"a", "-p", "--", "x.7z", "f"}, "secret")).output, "listing");
  const ProcessResult two = runner.run(call("7zz", {"t"}, {}, false));
  EXPECT_EQ(two.exitStatus, 2);
  EXPECT_TRUE(two.output.isEmpty());
  EXPECT_FALSE(runner.run(call("rar", {})).started);
  EXPECT_TRUE(runner.run(call("sh", {})).crashed);
  EXPECT_EQ(fake.commandLines(),
            (QStringList{"7zz a -p -- x.7z f", "7zz t", "rar", "sh"}));
  EXPECT_EQ(fake.calls()[0].input, "secret");
  EXPECT_FALSE(fake.hasUnusedAnswers());
}

TEST(FakeProcesses, AnUnscriptedCallFailsTheTest) {
  QStringList failures;
  fakes::FakeProcessRunner fake([&](const QString& what) { failures << what; });
  EXPECT_FALSE(fake.run(call("gio", {"mount", "smb://s/x"})).started);
  EXPECT_EQ(failures, QStringList{"unscripted process: gio mount smb://s/x"});
}

TEST(FakeNetDrive, FailsOrSucceedsAsScriptedAndRecords) {
  auto& fake = harness::netDrive();
  fake.answer(true);
  fake.answer(false);
  auto& drive = Services::netDrive();
  EXPECT_TRUE(drive.map("\\\\srv\\share", "dom\\me", "pw", "/mnt/z"));
  EXPECT_FALSE(drive.unmap("/mnt/z"));
  ASSERT_EQ(fake.calls().size(), 2u);
  EXPECT_TRUE(fake.calls()[0].map);
  EXPECT_EQ(fake.calls()[0].share, "\\\\srv\\share");
  EXPECT_EQ(fake.calls()[0].user, "dom\\me");
  EXPECT_EQ(fake.calls()[0].password, "pw");
  EXPECT_EQ(fake.calls()[0].localFolder, "/mnt/z");
  EXPECT_FALSE(fake.calls()[1].map);
  EXPECT_EQ(fake.calls()[1].localFolder, "/mnt/z");

  QStringList failures;
  fakes::FakeNetDrive strict([&](const QString& what) { failures << what; });
  EXPECT_FALSE(strict.map("//s/x", "", "", "/z"));
  EXPECT_EQ(failures, QStringList{"unscripted network drive call: map //s/x to /z"});
}

// What the GVfs drive hands to gio; the drive itself is never run by a test.
TEST(GvfsDrive, ShareNamesBecomeSmbUris) {
  struct Case {
    QString share;
    QString uri;
  } cases[] = {
      {"\\\\srv\\share", "smb://srv/share"},
      {"//srv/share/", "smb://srv/share"},
      {" smb://srv/share\\sub dir ", "smb://srv/share/sub%20dir"},
      {"\\\\10.0.0.5\\共享", "smb://10.0.0.5/%E5%85%B1%E4%BA%AB"},
      {"\\\\srv", ""},
      {"\\\\srv\\", ""},
      {"srv\\share", ""},
      {"Z:", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gvfs::shareUri(c.share), c.uri) << c.share.toStdString();
}

TEST(GvfsDrive, AnswersLocalPathAndDriveFolders) {
  EXPECT_EQ(gvfs::mountAnswers("me", "pw"), "me\n\npw\n");
  EXPECT_EQ(gvfs::mountAnswers("corp\\me", "密码"), QByteArray("me\ncorp\n") + "密码\n");
  EXPECT_EQ(gvfs::mountAnswers("", ""), "\n\n\n");  // gio's defaults
  // A line break would be read as the next answer; gio reads at most 254 bytes a line.
  EXPECT_EQ(gvfs::mountAnswers("me", "pw\nx"), "");
  EXPECT_EQ(gvfs::mountAnswers("me\r", "pw"), "");
  EXPECT_EQ(gvfs::mountAnswers("me", QString(255, u'x')), "");
  EXPECT_EQ(gvfs::mountAnswers("me", QString(254, u'x')).size(), 3 + 1 + 254 + 1);

  const QByteArray info =
      "display name: share on srv\nuri: smb://srv/share/\n"
      "local path: /run/user/0/gvfs/smb-share:server=srv,share=share\nattributes:\n";
  EXPECT_EQ(gvfs::localPathOf(info), "/run/user/0/gvfs/smb-share:server=srv,share=share");
  EXPECT_EQ(gvfs::localPathOf("uri: smb://srv/share/\n"), "");

  EXPECT_TRUE(gvfs::isDriveFolder("/home/me/Z"));
  EXPECT_TRUE(gvfs::isDriveFolder("/mnt/z/"));
  for (const char* no : {"Z:", "z", "/", "", "relative/z"})
    EXPECT_FALSE(gvfs::isDriveFolder(no)) << no;
}

}  // namespace
