// Plan 3 over the fake network drive and the fake clock: the tries and the yielding
// minute between them, the share and drive as typed, the credentials a mapping takes,
// "断开", and the settings of "保存". Nothing is mounted.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "harness.h"
#include "platform/profile.h"
#include "timed_batch/drive_plan.h"

namespace {

using timed_batch::DriveState;

const QString kFolder = QStringLiteral("/mnt/z");

TEST(DrivePlan, ThreeFailedTriesEachFollowedByAYieldingWaitOfMoreThanAMinute) {
  auto& net = harness::netDrive();
  auto& clock = harness::clock();
  for (int i = 0; i < 3; ++i) net.answer(false);
  // The window's timer keeps ticking while the plan waits.
  int ticks = 0;
  const int timer = clock.startTimer(30000, [&] { ++ticks; });
  const qint64 start = clock.ticks();

  DriveState state;
  EXPECT_FALSE(timed_batch::mapByHand(QStringLiteral("server/share"), kFolder,
                                      QStringLiteral("pw"), QStringLiteral("me"), &state));
  clock.stopTimer(timer);
  EXPECT_EQ(net.calls().size(), 3u);
  EXPECT_GE(clock.ticks() - start, 3 * 60001);
  EXPECT_LT(clock.ticks() - start, 3 * 60001 + 1000);
  EXPECT_GE(ticks, 6);
  EXPECT_TRUE(harness::dialogs().shown().empty());  // the window tells the outcome
}

TEST(DrivePlan, SuccessOnTheSecondTryAfterOneWait) {
  auto& net = harness::netDrive();
  net.answer(false);
  net.answer(true);
  const qint64 start = harness::clock().ticks();
  DriveState state;
  EXPECT_TRUE(timed_batch::rw3(QStringLiteral("  \\\\srv\\docs "), QStringLiteral(" /mnt/z/ "),
                               QStringLiteral(" secret "), QStringLiteral(" dom\\me "), &state));
  EXPECT_EQ(harness::clock().ticks() - start, 60001);
  ASSERT_EQ(net.calls().size(), 2u);
  for (const auto& call : net.calls()) {
    EXPECT_TRUE(call.map);
    EXPECT_EQ(call.share, QStringLiteral("\\\\srv\\docs"));
    EXPECT_EQ(call.localFolder, kFolder);
    EXPECT_EQ(call.user, QStringLiteral("dom\\me"));
    EXPECT_EQ(call.password, QStringLiteral("secret"));
  }
  EXPECT_EQ(state.lsbf, kFolder);
  EXPECT_TRUE(harness::dialogs().shown().empty());  // the chain's run shows nothing
}

TEST(DrivePlan, ShareGetsItsPrefixOnlyWhenTypedWithoutOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"server\\share", "\\\\server\\share"},   {"\\\\server\\share", "\\\\server\\share"},
      {"\\server\\share", "\\\\\\server\\share"}, {"//server/share", "//server/share"},
      {" smb://server/share ", "smb://server/share"}, {"", "\\\\"},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(timed_batch::shareForMapping(QString::fromUtf8(typed)), QString::fromUtf8(expected))
        << typed;
}

TEST(DrivePlan, ADriveThatNamesNoFolderFailsAtOnceWithoutTriesOrWaits) {
  for (const char* drive : {"Z:", "Z", "", "relative/dir", "/"}) {
    DriveState state;
    EXPECT_FALSE(timed_batch::rw3(QStringLiteral("\\\\s\\x"), QString::fromUtf8(drive), {}, {}, &state))
        << drive;
  }
  EXPECT_TRUE(harness::netDrive().calls().empty());
  EXPECT_EQ(harness::clock().waitedTotal(), 0);
}

TEST(DrivePlan, RememberedCredentialsWinOverTheBoxes) {
  auto& net = harness::netDrive();
  net.answer(true);
  net.answer(true);
  DriveState state;
  state.webpw = QStringLiteral("saved");
  ASSERT_TRUE(timed_batch::rw3(QStringLiteral("s/x"), kFolder, QStringLiteral("typed"),
                               QStringLiteral("first"), &state));
  // The user name was taken from its box once; a later edit of the box does not count.
  ASSERT_TRUE(timed_batch::rw3(QStringLiteral("s/x"), kFolder, QStringLiteral("typed"),
                               QStringLiteral("second"), &state));
  EXPECT_EQ(net.calls()[0].password, QStringLiteral("saved"));
  EXPECT_EQ(net.calls()[1].user, QStringLiteral("first"));
  EXPECT_EQ(state.webuser, QStringLiteral("first"));
}

TEST(DrivePlan, DisconnectTellsBothOutcomes) {
  auto& net = harness::netDrive();
  net.answer(true);
  net.answer(false);
  EXPECT_TRUE(timed_batch::disconnectByHand(kFolder));
  EXPECT_FALSE(timed_batch::disconnectByHand(kFolder));
  // Before any mapping there is no folder to undo: refused without asking the service.
  EXPECT_FALSE(timed_batch::disconnectByHand(QString()));
  EXPECT_EQ(net.calls().size(), 2u);
  EXPECT_FALSE(net.calls()[0].map);
  EXPECT_EQ(net.calls()[0].localFolder, kFolder);
  EXPECT_TRUE(harness::dialogs().shown().empty());  // the window tells the outcome
}

TEST(DrivePlan, SaveWritesTheKeysTrimmedAndAsTyped) {
  const QString ini = harness::home() + QStringLiteral("/drive-keys/tavo.ini");
  harness::writeFile(ini, "[other]\r\nPfile=7zz\r\n");
  ASSERT_TRUE(timed_batch::saveDriveKeys(ini, QStringLiteral("  server\\share "),
                                         QStringLiteral(" /mnt/z "), QStringLiteral(" me ")));
  const auto key = [&](const char* k) {
    return platform::ProfileString(ini, QStringLiteral("other"), QLatin1String(k), QStringLiteral("?"));
  };
  EXPECT_EQ(key("gxmc"), QStringLiteral("server\\share"));
  EXPECT_EQ(key("yspf"), QStringLiteral("/mnt/z"));
  EXPECT_EQ(key("gxyf"), QStringLiteral("me"));
  EXPECT_EQ(key("Pfile"), QStringLiteral("7zz"));

  // A file the user made read-only is not written, and the user hears of it.
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
  EXPECT_FALSE(timed_batch::saveDriveKeys(ini, QStringLiteral("other"), kFolder, {}));
  EXPECT_EQ(key("gxmc"), QStringLiteral("server\\share"));
  EXPECT_TRUE(harness::dialogs().shown().empty());  // the window tells it
}

}  // namespace
