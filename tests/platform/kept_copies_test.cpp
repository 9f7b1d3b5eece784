// What a failed save keeps of the new content, and what it tells the user about it: a box
// names only a file that is there, by the bytes its path has; the record of copies kept
// under their hidden name loses no line to saves that fail at once in several processes,
// and knows each copy by its folder and its name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "harness.h"
#include "in_child.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "platform/text.h"
#include "save_cases.h"
#include "standins.h"

using namespace platform;
using harness::Share;

namespace {

// The user's state folder, and with it the record of kept copies, in a folder of the
// test's own while one lives.
class OwnState {
 public:
  OwnState() : old_(qgetenv("XDG_STATE_HOME")) { qputenv("XDG_STATE_HOME", QFile::encodeName(dir_.path())); }
  ~OwnState() { qputenv("XDG_STATE_HOME", old_); }
  QString record() const { return QFile::decodeName(stateFolder()) + "/kept-files"; }

 private:
  QTemporaryDir dir_;
  QByteArray old_;
};

QByteArray bytesAt(const QByteArray& path) {
  QFile f;
  return openRegularFile(path, f) ? f.readAll() : QByteArray("<nothing there>");
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && written;
}

}  // namespace

// The file a save wrote loses its name before its rename (another client's sweep, which
// cannot see the save's mark, or a user), so that every rename of it fails. Where the file
// is still open, its content goes to a kept name of its own, which the box names; where it
// is not (a share that renames no open file had it closed first), nothing is kept and the
// box says only that the save failed. The record lists no file of the folder.
TEST(KeptCopies, AWrittenFileThatLostItsNameIsKeptFromItsDescriptorOrNamedNowhere) {
  const struct {
    const char* name;
    std::optional<Share> share;
    bool old;           // a file stands at the path before the save
    int renamesBefore;  // renames of the written file before the one that finds its name gone
    bool kept;
  } cases[] = {
      {"a new file on this disk", std::nullopt, false, 0, true},
      {"a new file on a share", Share::Named, false, 0, true},
      {"over a file the share removed, its cache still showing it", Share::CachedLook, true, 0, true},
      {"on a share that renames no open file, the file closed first", Share::BusyOpen, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnState state;
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    if (c.old) harness::writeFile(path, "old");
    QByteArray kept = "unset";
    {
      std::optional<harness::OnShare> share;
      if (c.share) share.emplace(*c.share);
      const harness::NameTaken taken(c.renamesBefore);
      EXPECT_FALSE(writeTextFile(path, QStringLiteral("new"), &kept));
    }
    const QString keptName = dir.filePath("list (新内容).txt");
    if (c.kept) {
      EXPECT_EQ(kept, QFile::encodeName(keptName));
      EXPECT_EQ(bytesAt(kept), "new");
      EXPECT_EQ(harness::entriesButLocks(dir.path()), QStringList{"list (新内容).txt"});
      EXPECT_EQ(saveFailedText(path, kept), "保存失败：" + path + "\n新内容已保存在：" + keptName);
    } else {
      EXPECT_EQ(kept, QByteArray());
      EXPECT_EQ(harness::entriesButLocks(dir.path()), QStringList{});
      EXPECT_EQ(saveFailedText(path, kept), "保存失败：" + path);
    }
    EXPECT_FALSE(harness::readFile(state.record()).contains(QFile::encodeName(dir.path())))
        << harness::readFile(state.record()).toStdString();
  }
}

// A file whose name is not UTF-8 (GB18030, as unpacked from a Windows archive), saved
// through a link: the copy a failed save keeps is named by the bytes its path has, its
// words in the name's own encoding; the writers find it by those, and the box shows it as
// a name that is not UTF-8 shows.
TEST(KeptCopies, ACopyOfAFileNamedInGb18030IsNamedByItsBytes) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray real = folder + "/\xC3\xFB\xB5\xA5.txt";  // 名单.txt
  ASSERT_TRUE(writeBytes(real, "old"));
  const QString link = dir.filePath("list.txt");
  ASSERT_EQ(::symlink(real.constData(), QFile::encodeName(link).constData()), 0);
  QByteArray kept;
  {
    const harness::OnShare share(Share::CachedLook);
    EXPECT_FALSE(writeTextFile(link, QStringLiteral("new"), &kept));
  }
  EXPECT_EQ(kept, folder + "/\xC3\xFB\xB5\xA5 (\xD0\xC2\xC4\xDA\xC8\xDD).txt");  // 名单 (新内容).txt
  EXPECT_EQ(bytesAt(kept), "new");
  EXPECT_EQ(keptCopyOf(QFile::encodeName(link)), kept);
  EXPECT_EQ(keptCopyOf(real), kept);
  EXPECT_EQ(saveFailedText(link, kept),
            "保存失败：" + link + "\n新内容已保存在：" + dir.path() + "/名单 (新内容).txt");
  // The next save lands in the file the link leads to, and leaves the copy.
  EXPECT_TRUE(writeTextFile(link, QStringLiteral("newer")));
  EXPECT_EQ(bytesAt(real), "newer");
  EXPECT_EQ(bytesAt(kept), "new");
  // The temporary folder goes by names it reads as text.
  for (const QByteArray& file : {real, kept}) ::unlink(file.constData());
}
// Saves in several processes fail at once on a share whose connection is lost, each
// keeping its copy under its hidden name: the record takes every one of them, so that once
// the files stand again the saves that follow take none of them away.
TEST(KeptCopies, CopiesKeptAtOnceByManyProcessesAreAllRecorded) {
  constexpr int kSaves = 6;
  const OwnState state;
  QTemporaryDir dir;
  std::vector<QString> paths;
  for (int i = 0; i < kSaves; ++i) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QString::number(i))));
    paths.push_back(dir.filePath(QString::number(i) + "/list.txt"));
    harness::writeFile(paths.back(), "old");
  }
  int go[2];
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kSaves; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Each is a running copy of the program: the record's lock is waited for on the
      // clock of the machine.
      Services::setClock(nullptr);
      ::close(go[1]);
      char c;
      while (::read(go[0], &c, 1) < 0) {
      }
      const harness::OnShare lost(Share::TwoStepRename, -2);
      QByteArray kept;
      const bool failed = !writeTextFile(paths[size_t(i)], "new " + QString::number(i), &kept);
      ::_exit(failed && kept.contains("/.saveas-") ? 0 : 1);
    }
    if (pid > 0) children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // all of them go at once
  for (const pid_t pid : children) {
    const bool ended = harness::detail::endsWithin(pid, 60);
    EXPECT_TRUE(ended);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(int(children.size()), kSaves);
  for (int i = 0; i < kSaves; ++i) {
    SCOPED_TRACE(i);
    const QString folder = dir.filePath(QString::number(i));
    const QStringList beside = harness::entriesButLocks(folder);
    ASSERT_EQ(beside.size(), 1) << beside.join(' ').toStdString();
    const QString kept = folder + "/" + beside.first();
    EXPECT_EQ(harness::readFile(kept), "new " + QByteArray::number(i));
    EXPECT_TRUE(writeTextFile(paths[size_t(i)], QStringLiteral("again")));
    EXPECT_TRUE(writeTextFile(paths[size_t(i)], QStringLiteral("once more")));
    EXPECT_EQ(harness::readFile(kept), "new " + QByteArray::number(i)) << "a copy whose line was lost taken";
  }
}

// The record knows a copy by its folder and its name, whatever its file's device and inode
// were when it was recorded (a record of an earlier run, in the form it has on the disk):
// a copy the user saved over (another inode), or one on a share mounted again (another
// device number), stays; a killed save's leftover that got the inode of a recorded copy
// gone since goes with the next save.
TEST(KeptCopies, TheRecordKnowsACopyByItsFolderAndName) {
  const struct {
    const char* name;
    dev_t devMoved;
    ino_t inoMoved;
    bool sameName;  // the line names the file itself, else a copy gone since
    bool stays;
  } cases[] = {
      {"a copy the user saved over", 0, 1, true, true},
      {"a copy on a share mounted again", 1, 0, true, true},
      {"a killed save's leftover with the inode of a copy gone since", 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnState state;
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    harness::writeFile(path, "old");
    const QString left = harness::leftByAKilledSave(path);
    ASSERT_FALSE(left.isEmpty());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(left).constData(), &st), 0);
    const QString named = c.sameName ? left : dir.filePath(".saveas-abcdefgh-abcdefgh.txt");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(stateFolder())));
    harness::writeFile(state.record(), QByteArray::number(quint64(st.st_dev + c.devMoved)) + ' ' +
                                           QByteArray::number(quint64(st.st_ino + c.inoMoved)) + ' ' +
                                           QFile::encodeName(named) + '\n');
    EXPECT_TRUE(writeTextFile(path, QStringLiteral("new")));
    EXPECT_EQ(QFileInfo::exists(left), c.stays);
    EXPECT_EQ(keptCopyOf(QFile::encodeName(path)).isEmpty(), !c.stays);
  }
}
