#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "harness.h"
#include "lock_holder.h"
#include "renaming_saver.h"
#include "unprivileged.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/write_lock.h"
#include "source_tree.h"

using namespace platform;

namespace {
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("tavo.ini"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}
QByteArray readFile(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// A write while `other` keeps the lock waits ten seconds on the clock, then fails and
// changes nothing; with the lock let go after three seconds it goes through then.
void expectTheWriteWaitsFor(harness::LockHolder& other, const QString& ini) {
  const QByteArray before = readFile(ini);
  auto& clock = harness::clock();
  qint64 start = clock.ticks();
  EXPECT_FALSE(SetProfileString(ini, "other", "gjsj", "01:00"));
  EXPECT_GE(clock.ticks() - start, kWriteLockLimitMs);
  EXPECT_LE(clock.ticks() - start, kWriteLockLimitMs + 100);
  EXPECT_EQ(readFile(ini), before);

  clock.startTimer(3000, [&other] { other.release(); });
  start = clock.ticks();
  EXPECT_TRUE(SetProfileString(ini, "other", "gjsj", "01:00"));
  EXPECT_GE(clock.ticks() - start, 3000);
  EXPECT_LE(clock.ticks() - start, 3100);
  EXPECT_EQ(readFile(ini), "[other]\r\ngjsj=01:00\r\n");
}
}  // namespace

TEST(Profile, ReadsWithClassicSemantics) {
  QTemporaryDir dir;
  const QString ini = writeFile(dir,
                                "; comment\r\n"
                                "[ODBC]\r\n"
                                "  DSN_Name  =  my dsn  \r\n"
                                "dsn_name=second\r\n"
                                "Empty=\r\n"
                                "Quoted=\"C:\\Program Files\\a.exe\"\r\n"
                                "[other]\r\n"
                                "dlms=5\r\n"
                                "zdqd=2x\r\n"
                                "bad=abc\r\n"
                                "blank=\r\n"
                                "[odbc]\r\n"
                                "Late=1\r\n");
  struct Case { const char* section; const char* key; const char* expect; };
  const Case cases[] = {
      {"odbc", "dsn_name", "my dsn"},          // names ignore case; first occurrence wins
      {"ODBC", "Empty", ""},
      {"ODBC", "Quoted", "C:\\Program Files\\a.exe"},
      {"ODBC", "Late", "(default)"},           // only the first section of a name counts
      {"ODBC", "missing", "(default)"},
      {"nosection", "x", "(default)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileString(ini, c.section, c.key, QStringLiteral("(default)")),
              QString::fromUtf8(c.expect))
        << c.section << "/" << c.key;
  EXPECT_EQ(ProfileInt(ini, "other", "dlms", 0), 5);
  EXPECT_EQ(ProfileInt(ini, "other", "zdqd", 0), 2);
  EXPECT_EQ(ProfileInt(ini, "other", "bad", 7), 0);
  EXPECT_EQ(ProfileInt(ini, "other", "blank", 7), 7);
  EXPECT_EQ(ProfileInt(ini, "other", "missing", 9), 9);
  EXPECT_EQ(ProfileString(dir.filePath("none.ini"), "a", "b", "d"), QStringLiteral("d"));
}

TEST(Profile, ReadsGb18030) {
  QTemporaryDir dir;
  const QString ini = writeFile(dir, "[other]\r\ngxmc=\\\\srv\\\xB9\xB2\xCF\xED\r\n");  // 共享
  EXPECT_EQ(ProfileString(ini, "other", "gxmc", ""), QStringLiteral("\\\\srv\\共享"));
}

TEST(Profile, WriteChangesOneLineInPlace) {
  QTemporaryDir dir;
  const QString ini = writeFile(dir, "[A]\r\nx = 1\r\n; keep me\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(SetProfileString(ini, "a", "X", "new"));
  EXPECT_EQ(readFile(ini), QByteArray("[A]\r\nx=new\r\n; keep me\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"));
  ASSERT_TRUE(SetProfileString(ini, "A", "w", "4"));
  EXPECT_EQ(readFile(ini),
            QByteArray("[A]\r\nx=new\r\n; keep me\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n"));
  ASSERT_TRUE(SetProfileString(ini, "C", "k", "中"));
  EXPECT_EQ(readFile(ini), QByteArray("[A]\r\nx=new\r\n; keep me\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n"
                                      "[C]\r\nk=\xE4\xB8\xAD\r\n"));
  EXPECT_EQ(ProfileString(ini, "c", "K", ""), QStringLiteral("中"));
}

TEST(Profile, WriteCreatesMissingFileAndKeepsLfFiles) {
  QTemporaryDir dir;
  const QString fresh = dir.filePath(QStringLiteral("new.ini"));
  ASSERT_TRUE(SetProfileString(fresh, "other", "gjsj", "22:30"));
  EXPECT_EQ(readFile(fresh), QByteArray("[other]\r\ngjsj=22:30\r\n"));

  const QString lf = writeFile(dir, "[other]\ngjsj=\n");
  ASSERT_TRUE(SetProfileString(lf, "other", "gjsj", "01:00"));
  EXPECT_EQ(readFile(lf), QByteArray("[other]\ngjsj=01:00\n"));
}

TEST(Profile, FailedWriteLeavesFileWhole) {
  QTemporaryDir dir;
  const QByteArray before = "[other]\r\ngjsj=22:30\r\n";
  const QString ini = writeFile(dir, before);
  QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_FALSE(SetProfileString(ini, "other", "gjsj", "01:00"));
  EXPECT_EQ(readFile(ini), before);

  // A folder in the file's place cannot be written either.
  QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
  EXPECT_FALSE(SetProfileString(dir.filePath(QStringLiteral("folder.ini")), "a", "b", "c"));
  EXPECT_FALSE(SetProfileString(dir.filePath(QStringLiteral("no/dir/x.ini")), "a", "b", "c"));
}

// Another copy of the program that keeps the lock (hung, stopped) holds a write up for at
// most ten seconds on the program's clock: then the write fails and changes nothing. A
// lock let go meanwhile lets the write through at once.
TEST(Profile, AWriteWaitsForAHeldLockAtMostTenSeconds) {
  QTemporaryDir dir;
  const QString ini = writeFile(dir, "[other]\r\ngjsj=22:30\r\n");
  harness::LockHolder other(ini);
  ASSERT_TRUE(other.holding());
  expectTheWriteWaitsFor(other, ini);
}

// A lock file this user may only read locks all the same (flock needs no write access):
// a copy of the program holding it holds the write up as any other.
TEST(Profile, AReadOnlyLockFileHoldsTheWriteAsAnother) {
  RUN_WHERE_FILE_MODES_BIND();
  QTemporaryDir dir;
  const QString ini = writeFile(dir, "[other]\r\ngjsj=22:30\r\n");
  harness::writeFile(ini + ".lock", "");
  ASSERT_EQ(::chmod(QFile::encodeName(ini + ".lock").constData(), 0400), 0);
  harness::LockHolder other(ini);
  ASSERT_TRUE(other.holding());
  expectTheWriteWaitsFor(other, ini);
}

// In a folder two users share, the other user's running copy holds its lock: one this
// user may read holds the write up as its own would; one this user cannot open at all
// fails the write at once. Either way the file stays as it was, and stays the other's.
// The other user is root, who makes the folder and holds the locks; the writes are
// nobody's.
TEST(Profile, AnotherUsersLockInASharedFolderIsNeverWrittenOver) {
  static const char* const kFolderVariable = "TRINKWELL_TEST_SHARED_FOLDER";
  const QByteArray before = "[other]\r\ngjsj=22:30\r\n";
  std::optional<QTemporaryDir> shared;
  std::optional<harness::LockHolder> readable, closed;
  struct Unset {
    ~Unset() { qunsetenv(kFolderVariable); }
  } unset;
  if (const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr) {
    shared.emplace(harness::tempPathForOthers() + QStringLiteral("/trinkwell-shared-XXXXXX"));
    ASSERT_TRUE(shared->isValid());
    const auto share = [gid = nobody->pw_gid](const QString& path, mode_t mode) {
      const QByteArray p = QFile::encodeName(path);
      return ::chown(p.constData(), 0, gid) == 0 && ::chmod(p.constData(), mode) == 0;
    };
    ASSERT_TRUE(share(shared->path(), 0770));
    for (const char* name : {"readable.ini", "closed.ini"}) {
      harness::writeFile(shared->filePath(name), before);
      ASSERT_TRUE(share(shared->filePath(name), 0660));
    }
    harness::writeFile(shared->filePath("readable.ini.lock"), "");
    ASSERT_EQ(::chmod(QFile::encodeName(shared->filePath("readable.ini.lock")).constData(), 0644), 0);
    readable.emplace(shared->filePath("readable.ini"));
    closed.emplace(shared->filePath("closed.ini"));  // a new lock file: 0600
    ASSERT_TRUE(readable->holding());
    ASSERT_TRUE(closed->holding());
    qputenv(kFolderVariable, QFile::encodeName(shared->path()));
  }
  RUN_WHERE_FILE_MODES_BIND();
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "only root can make another user's lock file";

  struct Case { const char* file; qint64 wait; };
  for (const Case c : {Case{"readable.ini", kWriteLockLimitMs}, Case{"closed.ini", 0}}) {
    const QString ini = folder + u'/' + QLatin1String(c.file);
    const qint64 start = harness::clock().ticks();
    EXPECT_FALSE(SetProfileString(ini, "other", "gjsj", "01:00")) << c.file;
    EXPECT_GE(harness::clock().ticks() - start, c.wait) << c.file;
    EXPECT_LE(harness::clock().ticks() - start, c.wait + 100) << c.file;
    EXPECT_EQ(readFile(ini), before) << c.file;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << c.file;
  }
}

// The lock belongs to the file the save writes: a copy that reaches the settings through a
// link waits for one that holds the lock of the file itself.
TEST(Profile, CopiesThatReachTheFileByOtherPathsShareItsLock) {
  QTemporaryDir dir;
  const QString ini = writeFile(dir, "[other]\r\ngjsj=22:30\r\n");
  const QString link = dir.filePath("elsewhere/tavo.ini");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
  ASSERT_EQ(::symlink(QFile::encodeName(ini).constData(), QFile::encodeName(link).constData()), 0);
  harness::LockHolder other(ini);
  ASSERT_TRUE(other.holding());
  expectTheWriteWaitsFor(other, link);
}

// What stands at the lock's name and is not a regular file locks nothing: the write fails
// at once and changes nothing. It never waits on a FIFO for a writer, nor makes the file
// a link names.
TEST(Profile, ALockThatIsNoFileFailsTheWriteAtOnce) {
  RUN_WHERE_FILE_MODES_BIND();
  struct Case {
    const char* what;
    std::function<bool(const QByteArray& lock, const QByteArray& elsewhere)> make;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const QByteArray& lock, const QByteArray&) { return ::mkfifo(lock.constData(), 0644) == 0; }},
      {"a FIFO this user may only read",
       [](const QByteArray& lock, const QByteArray&) { return ::mkfifo(lock.constData(), 0444) == 0; }},
      {"a link to nothing",
       [](const QByteArray& lock, const QByteArray& elsewhere) {
         return ::symlink(elsewhere.constData(), lock.constData()) == 0;
       }},
      {"a folder", [](const QByteArray& lock, const QByteArray&) { return ::mkdir(lock.constData(), 0755) == 0; }},
  };
  const QByteArray before = "[other]\r\ngjsj=22:30\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString ini = writeFile(dir, before);
    const QByteArray elsewhere = QFile::encodeName(dir.filePath("made"));
    ASSERT_TRUE(c.make(QFile::encodeName(ini + ".lock"), elsewhere));
    const qint64 start = harness::clock().ticks();
    EXPECT_FALSE(SetProfileString(ini, "other", "gjsj", "01:00"));
    EXPECT_EQ(harness::clock().ticks() - start, 0);
    EXPECT_EQ(readFile(ini), before);
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(elsewhere)));
  }
}

// A settings file that is there but cannot be read is no empty one: the next write fails
// and leaves it, instead of replacing it with a file of one key.
TEST(Profile, AFileThatCannotBeReadIsNeverReplacedByOneKey) {
  RUN_WHERE_FILE_MODES_BIND();
  QTemporaryDir dir;
  const QByteArray before = "[ODBC]\r\nDSN_Name=tavo\r\n";
  const QString ini = writeFile(dir, before);
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0200), 0);
  IniDocument doc;
  EXPECT_FALSE(doc.load(ini)) << "a file this user may not read";
  EXPECT_FALSE(SetProfileString(ini, "other", "gjsj", "01:00"));
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
  EXPECT_EQ(readFile(ini), before);

  const QString loop = dir.filePath("loop.ini");
  ASSERT_EQ(::symlink("again.ini", QFile::encodeName(loop).constData()), 0);
  ASSERT_EQ(::symlink("loop.ini", QFile::encodeName(dir.filePath("again.ini")).constData()), 0);
  EXPECT_FALSE(doc.load(loop)) << "links in a loop";
  EXPECT_FALSE(SetProfileString(loop, "other", "gjsj", "01:00"));
  EXPECT_EQ(QFileInfo(loop).symLinkTarget(), dir.filePath("again.ini"));
}

// Another copy of the program saving the settings puts a new file in place by a rename:
// a read meanwhile finds the old file or the new one, never none and so the default.
TEST(Profile, AReadWhileAnotherCopySavesFindsTheKey) {
  QTemporaryDir dir;
  const QByteArray text = "[ODBC]\r\nDSN_Name=shared\r\n";
  const QString ini = writeFile(dir, text);
  int defaults = 0, reads = 0;
  harness::RenamingSaver other(ini, text);
  // Reads go on until the other copy has renamed often meanwhile: on a loaded machine it may
  // get far less time than this thread. Only a copy that never gets there ends them early.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while ((reads < 10000 || other.renames() <= 100) && std::chrono::steady_clock::now() < limit) {
    if (ProfileString(ini, "ODBC", "DSN_Name", "(default)") != QStringLiteral("shared")) ++defaults;
    ++reads;
  }
  EXPECT_EQ(defaults, 0) << "in " << reads << " reads";
  EXPECT_GT(other.renames(), 100) << "in " << reads << " reads, within two minutes";
}

TEST(Profile, DefaultSettingsMatchTheShippedFile) {
  QFile shipped(harness::sourceFile("resources/tavo.ini"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray bytes = shipped.readAll();
  EXPECT_EQ(bytes, defaultSettingsText().toUtf8());
  EXPECT_EQ(bytes.count("\r\n"), 16);
}
