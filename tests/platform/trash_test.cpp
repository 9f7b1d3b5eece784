// The freedesktop trash on real files under the test home: names too long for an info
// file of their own, a trash that cannot take the info file whole, folders the user may
// not write, and trash folders at the top of a file system that are not the user's own.
// A file system of its own is what the platform is told, never a mount.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "../common/raw_names_fixture.h"
#include "harness.h"
#include "unprivileged.h"
#include "platform/file_ops.h"
#include "platform/text.h"

using platform::moveToTrash;

namespace {

constexpr uid_t kNobody = 65534;
const QByteArray kInfoHead = "[Trash Info]\nPath=";
const QByteArray kInfoDate = "\nDeletionDate=2026-12-13T03:04:05\n";

// The entries of a folder by their bytes, sorted.
QList<QByteArray> entries(const QByteArray& folder) {
  QList<QByteArray> out;
  if (DIR* dir = ::opendir(folder.constData())) {
    while (dirent* d = ::readdir(dir)) {
      const QByteArray name(d->d_name);
      if (name != "." && name != "..") out << name;
    }
    ::closedir(dir);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A file name of exactly `size` bytes in UTF-8: Chinese characters, padding, ".txt".
QByteArray chineseName(int size, char pad = 'x') {
  const QByteArray ch = QStringLiteral("文").toUtf8();
  QByteArray name;
  while (name.size() + ch.size() + 4 <= size) name += ch;
  while (name.size() + 4 < size) name += pad;
  return name + ".txt";
}

// Trashes `file` on a thread of its own: none when that did not come back within a
// minute, so that a trash that loops for ever fails the test instead of hanging the run.
std::optional<bool> trashWithin(const QByteArray& file) {
  auto task = std::make_shared<std::packaged_task<bool()>>([file] { return moveToTrash(file); });
  std::future<bool> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return std::nullopt;
  return done.get();
}

class Trashing : public ::testing::Test {
 protected:
  // Under the home, so that the files and the home trash share one file system.
  QTemporaryDir dir{harness::home() + QStringLiteral("/trash-XXXXXX")};
  QByteArray root() const { return QFile::encodeName(dir.path()); }
  QByteArray homeTrash() const {
    return QFile::encodeName(harness::home()) + "/.local/share/Trash";
  }
  QByteArray put(const QByteArray& rel, const QByteArray& data) {
    const QByteArray p = root() + '/' + rel;
    QDir().mkpath(QFile::decodeName(p.left(p.lastIndexOf('/'))));
    EXPECT_TRUE(rawnames::put(p, data)) << p.constData();
    return p;
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    harness::clock().setNow(QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)));
  }
  void TearDown() override {
    harness::removeTree(dir.path());
    harness::removeTree(QFile::decodeName(homeTrash()));
  }
};

// Names whose info file would pass the file system's 255 bytes once ".trashinfo" is added
// get a shorter name in the trash, cut between characters and keeping ".txt"; the info
// file still names the original, so the file can be put back. Two long names alike up to
// the cut still get a name each.
TEST_F(Trashing, LongNamesGoToTheTrashUnderAShorterNameThatPointsBack) {
  struct Case {
    QByteArray name;
    bool keepsName;
  } const cases[] = {
      {chineseName(200), true},
      {chineseName(245), true},
      {chineseName(246), false},
      {chineseName(255), false},
      {chineseName(255, 'y'), false},  // alike to the one before up to the cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    const QByteArray file = put("long/" + c.name, c.name.right(12));
    const QList<QByteArray> before = entries(homeTrash() + "/files");

    ASSERT_EQ(trashWithin(file), true);

    EXPECT_EQ(rawnames::content(file), "<none>");
    QList<QByteArray> added = entries(homeTrash() + "/files");
    for (const QByteArray& old : before) added.removeOne(old);
    ASSERT_EQ(added.size(), 1);
    const QByteArray entry = added.front();
    EXPECT_EQ(rawnames::content(homeTrash() + "/files/" + entry), c.name.right(12));
    if (c.keepsName) {
      EXPECT_EQ(entry, c.name);
    }
    EXPECT_LE(entry.size() + qsizetype(sizeof ".trashinfo" - 1), 255);
    EXPECT_TRUE(platform::isValidUtf8(entry)) << entry.constData();
    EXPECT_TRUE(entry.endsWith(".txt")) << entry.constData();
    const QByteArray info = rawnames::content(homeTrash() + "/info/" + entry + ".trashinfo");
    EXPECT_EQ(info, kInfoHead + file.toPercentEncoding("/") + kInfoDate);
    const QByteArray pathLine = info.mid(kInfoHead.size()).split('\n').front();
    EXPECT_EQ(QByteArray::fromPercentEncoding(pathLine), file);
  }
}

// A trash file system with no room for the info file (here the file-size limit, which
// fails the write of its first byte as a full disk does): the delete fails, the file stays
// where it was and no empty info file is left, as that would be a file nobody can put
// back. With room again the same file goes.
TEST_F(Trashing, NoRoomForTheInfoFileLeavesTheFileAndNoInfo) {
  const QByteArray names[] = {"full.txt", chineseName(255), rawnames::kGbkName};
  for (const QByteArray& name : names) {
    SCOPED_TRACE(name.size());
    const QByteArray file = put("full/" + name, "keep me");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const std::optional<bool> trashed = trashWithin(file);
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(trashed, false);
    EXPECT_EQ(rawnames::content(file), "keep me");
    EXPECT_EQ(entries(homeTrash() + "/info"), QList<QByteArray>{});
    EXPECT_EQ(entries(homeTrash() + "/files"), QList<QByteArray>{});

    ASSERT_EQ(trashWithin(file), true);
    EXPECT_EQ(rawnames::content(file), "<none>");
    harness::removeTree(QFile::decodeName(homeTrash()));
  }
}

// A trash at the top of the file's own file system is used only when it is a real folder
// of the user's own, and made for the user alone when missing; a link to a folder, a
// folder another user owns (even one open to all) or a plain file there refuses the
// delete: the file stays and goes to no other trash.
enum class There { Nothing, OwnFolder, Link, ForeignOpenFolder, PlainFile };

class TrashAtTheTop : public Trashing {
 protected:
  void deleteWith(There there, bool trashed) {
    const QByteArray uid = QByteArray::number(::getuid());
    QTemporaryDir disk(dir.path() + QStringLiteral("/disk-XXXXXX"));
    ASSERT_TRUE(disk.isValid());
    const QByteArray top = QFile::encodeName(disk.path());
    const QByteArray trash = top + "/.Trash-" + uid;
    const QByteArray elsewhere = top + "/elsewhere";
    for (const QByteArray& f : {elsewhere, elsewhere + "/files", elsewhere + "/info"})
      ASSERT_EQ(::mkdir(f.constData(), 0700), 0);
    switch (there) {
      case There::Nothing: break;
      case There::OwnFolder: ASSERT_EQ(::mkdir(trash.constData(), 0700), 0); break;
      case There::Link: ASSERT_EQ(::symlink("elsewhere", trash.constData()), 0); break;
      case There::ForeignOpenFolder:
        ASSERT_EQ(::mkdir(trash.constData(), 0777), 0);
        ASSERT_EQ(::chmod(trash.constData(), 0777), 0);
        ASSERT_EQ(::chown(trash.constData(), kNobody, kNobody), 0);
        break;
      case There::PlainFile: ASSERT_TRUE(rawnames::put(trash, "x")); break;
    }
    const QByteArray file = top + "/sub/" + rawnames::kGbkName;
    ASSERT_EQ(::mkdir(top + "/sub", 0755), 0);
    ASSERT_TRUE(rawnames::put(file, "data"));
    harness::fileSystems().setOwnTop(top);

    EXPECT_EQ(trashWithin(file), trashed);

    EXPECT_EQ(entries(homeTrash() + "/files"), QList<QByteArray>{});
    EXPECT_EQ(entries(elsewhere + "/files"), QList<QByteArray>{});
    EXPECT_EQ(entries(elsewhere + "/info"), QList<QByteArray>{});
    if (trashed) {
      EXPECT_EQ(rawnames::content(file), "<none>");
      EXPECT_EQ(rawnames::content(trash + "/files/" + rawnames::kGbkName), "data");
      // Kept relative to the top, as the file system may be reached elsewhere next time.
      EXPECT_EQ(rawnames::content(trash + "/info/" + rawnames::kGbkName + ".trashinfo"),
                kInfoHead + "sub/%D6%D0%CE%C4.txt" + kInfoDate);
      struct stat st;
      ASSERT_EQ(::lstat(trash.constData(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_EQ(rawnames::content(file), "data");
      if (there == There::ForeignOpenFolder) {
        EXPECT_EQ(entries(trash), QList<QByteArray>{});
      }
    }
    harness::fileSystems().setOwnTop({});
    harness::removeTree(disk.path());
  }
};

TEST_F(TrashAtTheTop, OnlyWhenItIsTheUsersOwnFolder) {
  struct Case {
    const char* what;
    There there;
    bool trashed;
  } const cases[] = {
      {"nothing yet", There::Nothing, true},
      {"the user's folder", There::OwnFolder, true},
      {"a link to the user's folder", There::Link, false},
      {"a plain file", There::PlainFile, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    deleteWith(c.there, c.trashed);
  }
}

TEST_F(TrashAtTheTop, NotAnotherUsersFolderOpenToAll) {
  if (::getuid() != 0)
    GTEST_SKIP() << "only root can make a folder that another user owns";
  deleteWith(There::ForeignOpenFolder, false);
}

// What an ordinary user meets in folders that are not writable to them: the trash's info
// folder (where the trash once searched for ever for a name it could make), its files
// folder (the info file already made goes again) and a top folder without a trash that
// cannot be made there. Each refuses the delete at once and leaves the file and no info.
TEST_F(Trashing, FoldersTheUserMayNotWriteRefuseAtOnce) {
  RUN_WHERE_FILE_MODES_BIND();
  const QByteArray base = root();
  const QByteArray data = base + "/data", trash = data + "/Trash";
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data);
  for (const QByteArray& folder : {data, trash, trash + "/files", trash + "/info"})
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  ASSERT_EQ(::mkdir(base + "/docs", 0700), 0);
  const QByteArray file = base + "/docs/" + chineseName(250);
  ASSERT_TRUE(rawnames::put(file, "keep"));

  ASSERT_EQ(::chmod(trash + "/info", 0500), 0);
  EXPECT_EQ(trashWithin(file), false) << "info/ not writable: trashed or hangs";
  EXPECT_EQ(rawnames::content(file), "keep") << "info/ not writable: trashed";
  ASSERT_EQ(::chmod(trash + "/info", 0700), 0);

  ASSERT_EQ(::chmod(trash + "/files", 0500), 0);
  EXPECT_EQ(trashWithin(file), false) << "files/ not writable: trashed or hangs";
  EXPECT_EQ(rawnames::content(file), "keep") << "files/ not writable: trashed";
  EXPECT_EQ(entries(trash + "/info"), QList<QByteArray>{})
      << "files/ not writable: an info file is left";
  ASSERT_EQ(::chmod(trash + "/files", 0700), 0);

  const QByteArray top = base + "/disk";
  ASSERT_EQ(::mkdir(top, 0700), 0);
  ASSERT_EQ(::mkdir(top + "/sub", 0700), 0);
  const QByteArray other = top + "/sub/a.txt";
  ASSERT_TRUE(rawnames::put(other, "keep"));
  ASSERT_EQ(::chmod(top, 0500), 0);
  harness::fileSystems().setOwnTop(top);
  EXPECT_EQ(trashWithin(other), false) << "top not writable: trashed or hangs";
  EXPECT_EQ(rawnames::content(other), "keep") << "top not writable: trashed";
  EXPECT_EQ(entries(top), QList<QByteArray>{"sub"}) << "top not writable: something made there";
  harness::fileSystems().setOwnTop({});
  ::chmod(top, 0700);
  EXPECT_EQ(trashWithin(file), true) << "a writable trash refuses";
  qputenv("XDG_DATA_HOME", savedData);
}

// The real places the trash asks for: a folder's file system ends where the device changes
// on the way up, and a place not made yet lies on the file system of the nearest folder
// above it. /proc is a file system of its own on every system the program runs on.
TEST(TrashPlaces, TheRealFileSystemsEndWhereTheDeviceChanges) {
  const platform::FileSystems real;
  const QByteArray process = "/proc/" + QByteArray::number(::getpid());
  const QByteArray home = QFile::encodeName(harness::home());
  struct stat proc, own;
  ASSERT_EQ(::stat(process.constData(), &proc), 0);
  ASSERT_EQ(::stat(home.constData(), &own), 0);
  ASSERT_NE(proc.st_dev, own.st_dev);

  EXPECT_EQ(real.topOf(process, proc.st_dev), "/proc");
  EXPECT_EQ(real.topOf("/", own.st_dev), "/");
  EXPECT_TRUE(real.sameFileSystem(home, own.st_dev, home + "/not/made/yet"));
  EXPECT_FALSE(real.sameFileSystem(process, proc.st_dev, home + "/not/made/yet"));
}

}  // namespace
