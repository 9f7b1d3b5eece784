// Plan 4 runs its own process and releases the drive after it; plan 5 powers off through
// the power service. One test runs a real script, so that the command line is seen to
// work as a shell would split it, blanks in the path included.

#include "timed_batch/program_plan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "harness.h"
#include "timed_batch/schedule.h"

namespace {

using timed_batch::programCall;

QString callText(const std::optional<platform::ProcessCall>& c) {
  if (!c) return QStringLiteral("<none>");
  return (QStringList{c->program} + c->arguments).join(u'|');
}

TEST(ProgramCall, SplitsLikeAShellAndRunsScriptsThroughSh) {
  const QString home = harness::home();
  harness::writeFile(home + "/plain.txt", "echo hi\n");  // no run bit
  harness::writeFile(home + "/tool", "#!/bin/sh\n");
  // The run bit is what sets this file apart from plain.txt: it is expected to start directly,
  // while plain.txt has to go through /bin/sh.
  QFile::setPermissions(home + "/tool", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Two blanks in a row make no empty argument, and quotes hold a blank together and are then
  // dropped. "backup.SH" need not exist: its ending decides, in either case of letters. Blanks
  // alone and an empty pair of quotes name no program, so no call comes back.
  const struct {
    QString line;
    QString expected;
  } cases[] = {
      {"/usr/bin/env a  b", "/usr/bin/env|a|b"},
      {"\"/opt/my tools/run.sh\" --now", "/bin/sh|/opt/my tools/run.sh|--now"},
      {"backup.SH", "/bin/sh|backup.SH"},
      {home + "/plain.txt x", "/bin/sh|" + home + "/plain.txt|x"},
      {home + "/tool", home + "/tool"},
      {"", "<none>"},
      {"   ", "<none>"},
      {"\"\"", "<none>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(callText(programCall(c.line)), c.expected) << c.line.toStdString();
}

TEST(ProgramCall, AChosenPathComesBackWhole) {
  for (const QString& path :
       {QStringLiteral("/home/u/backup.sh"), QStringLiteral("/home/u/my scripts/b.sh"),
        QStringLiteral("/tmp/q\"uote d/x"), QStringLiteral("/tmp/年 末/备份"),
        QStringLiteral("/tmp/tab\there.sh"), QStringLiteral("/tmp/line\nbreak"),
        QStringLiteral("/tmp/wide\u3000space"), QStringLiteral("/tmp/no\u00a0break")}) {
    // A round trip: the text made for a path must split back into that same single path, whatever
    // quotes, tabs, line breaks or wide blanks it holds.
    const auto call = programCall(timed_batch::commandTextForPath(path));
    ASSERT_TRUE(call);
    // A path ending in .sh comes back as the first argument of /bin/sh, any other as the program
    // itself. value(0) gives an empty string if there are no arguments, so a wrong split fails the
    // comparison instead of stopping the run.
    const QString program = call->program == "/bin/sh" ? call->arguments.value(0) : call->program;
    EXPECT_EQ(program, path);
  }
  // Quotes are added only where the path needs them, so a plain path stays as the user would type
  // it.
  EXPECT_EQ(timed_batch::commandTextForPath("/a b/c.sh"), "\"/a b/c.sh\"");
  EXPECT_EQ(timed_batch::commandTextForPath("/ab/c.sh"), "/ab/c.sh");
}

// The done flag tells whether the program started, not how it ended: an exit code of 3 and a crash
// both count as done, so neither would break off the chain of plans.
TEST(ProgramPlan, FailsOnlyWhenTheProgramCannotStart) {
  auto& runner = harness::processes();
  runner.answerExit(0);
  auto out = timed_batch::runProgramPlan("/usr/local/bin/job.sh a", {});
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.statusText, "");
  EXPECT_EQ(runner.commandLines(), QStringList{"/bin/sh /usr/local/bin/job.sh a"});

  runner.answerExit(3);
  out = timed_batch::runProgramPlan("job", {});
  EXPECT_TRUE(out.done);
  // An exit code other than zero is only reported, in the result and in the frame's help line;
  // zero leaves the text empty.
  EXPECT_EQ(out.statusText, "程序结束，返回值：3");
  EXPECT_EQ(harness::frame().microHelp, "程序结束，返回值：3");

  runner.answerCrash();
  EXPECT_TRUE(timed_batch::runProgramPlan("job", {}).done);

  runner.answerNotStarted();
  EXPECT_FALSE(timed_batch::runProgramPlan("no-such-program", {}).done);
  EXPECT_FALSE(timed_batch::runProgramPlan("  ", {}).done);
  // The runs with exit 0, exit 3, the crash and the failed start make four calls. The blank
  // command is the fifth run and never reaches the runner.
  EXPECT_EQ(runner.calls().size(), 4u);  // an empty command starts nothing
  EXPECT_TRUE(harness::netDrive().calls().empty());
}

TEST(ProgramPlan, ReleasesTheDriveAndRetriesOnceAfterFiftySeconds) {
  auto& runner = harness::processes();
  auto& drive = harness::netDrive();
  runner.answerExit(0);
  drive.answer(true);
  auto out = timed_batch::runProgramPlan("job", "  /home/u/share  ");
  EXPECT_EQ(out.releasedDrive, "/home/u/share");
  ASSERT_EQ(drive.calls().size(), 1u);
  // map is false for a release. The folder arrives without the blanks that stood around it in the
  // setting.
  EXPECT_FALSE(drive.calls()[0].map);
  EXPECT_EQ(drive.calls()[0].localFolder, "/home/u/share");
  // The first release worked, so nothing was waited for. This also makes the total further down
  // belong to the second run alone.
  EXPECT_EQ(harness::clock().waitedTotal(), 0);

  runner.answerExit(0);
  drive.answer(false);
  drive.answer(false);  // the second result is not looked at
  out = timed_batch::runProgramPlan("job", "/home/u/share");
  EXPECT_TRUE(out.done);
  // One call from the first run, then a failed release and its single retry: 1 + 2 = 3.
  EXPECT_EQ(drive.calls().size(), 3u);
  // The wait between the two attempts runs on the fake clock, so the test itself does not take
  // fifty seconds.
  EXPECT_EQ(harness::clock().waitedTotal(), 50001);

  runner.answerNotStarted();  // no program: no release either
  EXPECT_FALSE(timed_batch::runProgramPlan("job", "/home/u/share").done);
  EXPECT_EQ(drive.calls().size(), 3u);
}

// Plan 4 as a real script in a folder with a blank, then plan 5 on the fake power service:
// the script has ended and left its marker before the power-off is asked for.
TEST(ProgramPlan, RealScriptRunsBeforeThePowerOff) {
  const QString dir = harness::home() + "/my scripts";
  const QString marker = harness::home() + "/marker.txt";
  harness::writeFile(dir + "/mark.sh", "echo \"$1\" > \"$2\"\n");
  // Gives the quoted script path, the word done and the quoted marker path. The script writes its
  // first argument into the file named by its second, so the marker shows that both arrived whole.
  const QString command =
      timed_batch::commandTextForPath(dir + "/mark.sh") + " done \"" + marker + "\"";
  auto real = platform::makeSystemProcessRunner();

  struct Host : timed_batch::ScheduleHost {
    QString command, marker;
    platform::ProcessRunner* runner = nullptr;
    // Read at the moment of the power-off. A marker read after the clock has advanced would not
    // show which of the two came first.
    QByteArray markerAtPowerOff;
    bool runPlan(int) override { return timed_batch::runProgramPlan(command, {}, runner).done; }
    void runShutdown() override {
      markerAtPowerOff = harness::readFile(marker);
      timed_batch::runShutdownPlan();
    }
    void showClockLine(const QString&) override {}
    void showStatusLine(const QString&, bool) override {}
    void scheduleStateChanged(bool, bool) override {}
  } host;
  host.command = command;
  host.marker = marker;
  host.runner = real.get();

  // The schedule works through the host, so the host is declared first and goes away last.
  timed_batch::Schedule schedule(host);
  // The clock must be set before arming, because a time that is not later than now is refused.
  harness::clock().setNow(QDateTime(QDate(2026, 1, 5), QTime(21, 0)));
  timed_batch::ArmRequest r;
  r.time = "21:01";
  // Plans are counted from 0 here: index 3 is plan 4 and index 4 is plan 5.
  r.plans[3] = r.plans[4] = true;
  ASSERT_TRUE(schedule.arm(r).ok);
  harness::clock().advance(2 * 60 * 1000);
  EXPECT_EQ(host.markerAtPowerOff, "done\n");
  EXPECT_EQ(harness::power().calls, 1);
  EXPECT_TRUE(harness::power().lastForce);
  EXPECT_EQ(schedule.completedChains(), 1);
}

}  // namespace
