// The GVfs drive's own decisions, on a temporary folder that stands in for GVfs's FUSE
// folder, /proc and the record of our links; gio is the scripted process runner and every
// wait the fake clock. Nothing is mounted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/netdrive.h"

namespace {

using namespace platform;
using gvfs::Standing;

QByteArray linkTarget(const QByteArray& link) {
  char buf[4096];
  const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
  return n > 0 ? QByteArray(buf, n) : QByteArray();
}

class GvfsDriveFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    base_ = QFile::encodeName(tmp_.path());
    roots_ = {base_ + "/proc", base_ + "/gvfs", base_ + "/state/netdrive-links"};
    for (const char* f : {"/proc", "/gvfs", "/drives"}) ASSERT_EQ(::mkdir(base_ + f, 0700), 0);
    drive_ = makeGvfsNetDrive(&harness::processes(), roots_);
  }

  QByteArray mount(const char* share = "docs") const {
    return roots_.mounts + "/smb-share:server=srv,share=" + share;
  }
  QByteArray folder(const char* name) const { return base_ + "/drives/" + name; }
  // GVfs's mount appears only later, as its FUSE side does.
  void mountAppearsAfter(qint64 ms, const QByteArray& at) {
    harness::clock().startTimer(ms, [at] { ::mkdir(at.constData(), 0700); });
  }
  void scriptMount(int mountStatus, const QByteArray& at) {
    harness::processes().answerExit(mountStatus);
    harness::processes().answerExit(0, "uri: smb://srv/docs/\nlocal path: " + at + "\n");
  }
  bool map(const char* name, const char* share = "\\\\srv\\docs") {
    return drive_->map(QString::fromUtf8(share), "me", "pw", QFile::decodeName(folder(name)));
  }
  bool unmap(const char* name) { return drive_->unmap(QFile::decodeName(folder(name))); }
  // A process of ours with `path` open as its descriptor 4.
  void openInProcess(const QByteArray& path, const char* pid = "4711") {
    const QByteArray fd = roots_.proc + '/' + pid + "/fd";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(fd)));
    ASSERT_EQ(::symlink(path.constData(), (fd + "/4").constData()), 0);
  }
  // A process of ours whose current folder (`place` "cwd") or root ("root") is `path`.
  void workIn(const char* place, const QByteArray& path, const char* pid = "4712") {
    const QByteArray process = roots_.proc + '/' + pid;
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(process + "/fd")));
    ASSERT_EQ(::symlink(path.constData(), (process + '/' + place).constData()), 0);
  }
  QStringList gioCalls() const {
    QStringList out = harness::processes().commandLines();
    out.replaceInStrings(QFile::decodeName(base_), "T");
    return out;
  }

  QTemporaryDir tmp_;
  QByteArray base_;
  gvfs::Roots roots_;
  std::unique_ptr<NetDrive> drive_;
};

TEST_F(GvfsDriveFolders, MapsOnlyOnceTheShareCanBeReadAndUnmapsWhatItMapped) {
  scriptMount(0, mount());
  mountAppearsAfter(2000, mount());
  const qint64 start = harness::clock().ticks();
  ASSERT_TRUE(map("Z"));
  EXPECT_GE(harness::clock().ticks() - start, 2000);
  EXPECT_LT(harness::clock().ticks() - start, 2500);
  EXPECT_EQ(linkTarget(folder("Z")), mount());
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);

  harness::processes().answerExit(0);
  EXPECT_TRUE(unmap("Z"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Nothing);
  EXPECT_EQ(gioCalls(), (QStringList{"gio mount smb://srv/docs", "gio info smb://srv/docs",
                                     "gio mount -u T/gvfs/smb-share:server=srv,share=docs"}));
}

TEST_F(GvfsDriveFolders, AShareThatNeverBecomesReadableFailsAfterTenSecondsAndIsUndone) {
  scriptMount(0, mount());
  harness::processes().answerExit(0);  // the unmount of what it mounted
  const qint64 start = harness::clock().ticks();
  EXPECT_FALSE(map("Z"));
  EXPECT_GE(harness::clock().ticks() - start, gvfs::kReadableLimitMs);
  EXPECT_LT(harness::clock().ticks() - start, gvfs::kReadableLimitMs + 500);
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Nothing);
  EXPECT_EQ(gioCalls().last(), "gio mount -u T/gvfs/smb-share:server=srv,share=docs");
}

TEST_F(GvfsDriveFolders, WhatStandsAtTheFolderAndIsNotOursIsNeverTouched) {
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  ASSERT_EQ(::mkdir(folder("real").constData(), 0700), 0);
  ASSERT_EQ(::symlink("/tmp", folder("elsewhere").constData()), 0);
  // The user's own link to the share.
  ASSERT_EQ(::symlink(mount().constData(), folder("users").constData()), 0);
  scriptMount(0, mount());
  ASSERT_TRUE(map("kept"));  // a live link of ours is in use as well
  const int before = harness::processes().calls().size();

  for (const char* name : {"real", "elsewhere", "users", "kept"}) {
    const QByteArray was = linkTarget(folder(name));
    EXPECT_FALSE(map(name)) << name;
    if (std::string(name) != "kept") {
      EXPECT_FALSE(unmap(name)) << name;
    }
    EXPECT_EQ(linkTarget(folder(name)), was) << name;
  }
  struct stat st;
  EXPECT_TRUE(::lstat(folder("real").constData(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(int(harness::processes().calls().size()), before);  // gio never asked
}

TEST_F(GvfsDriveFolders, AStaleLinkOfOursIsReplacedByTheNextMappingAndGoesOnDisconnect) {
  scriptMount(0, mount());
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  ASSERT_TRUE(map("Z"));
  ASSERT_EQ(::rmdir(mount().constData()), 0);  // ejected behind the program's back
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::OursStale);

  scriptMount(0, mount("new"));
  mountAppearsAfter(1000, mount("new"));
  ASSERT_TRUE(map("Z", "//srv/new"));
  EXPECT_EQ(linkTarget(folder("Z")), mount("new"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);

  ASSERT_EQ(::rmdir(mount("new").constData()), 0);
  const int before = harness::processes().calls().size();
  EXPECT_TRUE(unmap("Z"));  // nothing left to unmount: only the link goes
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Nothing);
  EXPECT_EQ(int(harness::processes().calls().size()), before);
}

TEST_F(GvfsDriveFolders, TheShareIsUnmountedOnlyWhenNoOtherLinkOfOursReachesIt) {
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  ASSERT_EQ(::mkdir(mount() + "/sub", 0700), 0);
  scriptMount(0, mount());
  ASSERT_TRUE(map("Y"));
  scriptMount(2, mount() + "/sub");  // already mounted; a folder inside the share
  ASSERT_TRUE(map("Z", "//srv/docs/sub"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).mount, mount());

  EXPECT_TRUE(unmap("Y"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);
  EXPECT_EQ(harness::processes().calls().size(), 4u);  // no unmount yet
  harness::processes().answerExit(0);
  EXPECT_TRUE(unmap("Z"));
  EXPECT_EQ(gioCalls().last(), "gio mount -u T/gvfs/smb-share:server=srv,share=docs");
}

TEST_F(GvfsDriveFolders, AFileOpenOnTheShareOrAFailedUnmountKeepsTheMapping) {
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  scriptMount(0, mount());
  ASSERT_TRUE(map("Z"));
  openInProcess(mount() + "/report.xlsx");
  EXPECT_FALSE(unmap("Z"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);
  EXPECT_EQ(harness::processes().calls().size(), 2u);  // gio was not asked to unmount

  ASSERT_EQ(::unlink(roots_.proc + "/4711/fd/4"), 0);
  harness::processes().answerExit(1);
  EXPECT_FALSE(unmap("Z"));
  EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);
}

// A shell whose current folder lies on the share ("cd Z/sub") would find "." gone; a
// process confined below it would lose its whole file system.
TEST_F(GvfsDriveFolders, AProcessWorkingOnTheShareKeepsTheMapping) {
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  scriptMount(0, mount());
  ASSERT_TRUE(map("Z"));
  for (const char* place : {"cwd", "root"}) {
    SCOPED_TRACE(place);
    workIn(place, mount() + "/sub");
    EXPECT_FALSE(unmap("Z"));
    EXPECT_EQ(gvfs::lookAt(roots_, folder("Z")).standing, Standing::Ours);
    EXPECT_EQ(harness::processes().calls().size(), 2u);  // gio was not asked to unmount
    harness::removeTree(QFile::decodeName(roots_.proc + "/4712"));
  }
  // Working beside the share, or in a neighbour whose name begins alike, is no use of it.
  workIn("cwd", mount("docs2"));
  workIn("root", "/", "4713");
  harness::processes().answerExit(0);
  EXPECT_TRUE(unmap("Z"));
}

// Without the record of its links the program cannot tell its own link from the user's:
// it removes neither, and says which link it is and that the user may remove it.
TEST_F(GvfsDriveFolders, ALinkTheRecordNoLongerNamesIsLeftWithAWord) {
  ASSERT_EQ(::mkdir(mount().constData(), 0700), 0);
  const QString notice = QStringLiteral("无法确认“%1”是本程序建立的链接，未断开。如不再需要，请手工删除该链接。");
  struct Case {
    const char* what;
    QByteArray record;  // written over the record; "-" removes it
  } cases[] = {{"record missing", "-"}, {"record damaged", "garbage\n\x01\x02 3\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(folder("Z").constData());  // the link the case before left
    scriptMount(0, mount());
    ASSERT_TRUE(map("Z"));
    const auto before = harness::processes().calls().size();
    if (c.record == "-")
      ASSERT_EQ(::unlink(roots_.record.constData()), 0);
    else
      harness::writeFile(QFile::decodeName(roots_.record), c.record);
    EXPECT_FALSE(unmap("Z"));
    EXPECT_EQ(drive_->refusal(), notice.arg(QFile::decodeName(folder("Z"))));
    EXPECT_EQ(linkTarget(folder("Z")), mount());
    EXPECT_EQ(harness::processes().calls().size(), before);
  }
  // A link elsewhere is no drive of any kind: the caller's own failure says enough, and a
  // refusal of an earlier call is not told again.
  ASSERT_EQ(::symlink("/tmp", folder("elsewhere").constData()), 0);
  EXPECT_FALSE(unmap("elsewhere"));
  EXPECT_EQ(drive_->refusal(), QString());
}

TEST_F(GvfsDriveFolders, FilesOpenBelowAFolder) {
  const QByteArray share = mount();
  openInProcess(mount("docs2") + "/x", "10");  // a neighbour whose name starts alike
  openInProcess("/etc/hostname", "11");
  EXPECT_FALSE(gvfs::inUseBelow(roots_.proc, share));
  for (const QByteArray& open : {share, share + "/a/b.txt", share + "/c (deleted)"}) {
    harness::removeTree(QFile::decodeName(roots_.proc + "/12"));
    openInProcess(open, "12");
    EXPECT_TRUE(gvfs::inUseBelow(roots_.proc, share)) << open.constData();
  }
  // Another user's processes are theirs to worry about (only root can look at them).
  if (::chown((roots_.proc + "/12").constData(), 12345, 12345) == 0) {
    EXPECT_FALSE(gvfs::inUseBelow(roots_.proc, share));
  }
  EXPECT_FALSE(gvfs::inUseBelow(base_ + "/no-proc", share));
}

}  // namespace
