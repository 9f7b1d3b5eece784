#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../common/raw_names_fixture.h"
#include "harness.h"
#include "platform/file_ops.h"

using namespace platform;

namespace {

// "中文" and "照片" as a Windows archive stores them (GBK), and what a UTF-8 decoder
// makes of the first: the name of a file that must never be taken for it.
const QByteArray kGbkName = "\xd6\xd0\xce\xc4.txt";
const QByteArray kGbkFolder = "\xd5\xd5\xc6\xac";
const QString kGbkText = QStringLiteral("中文.txt");

class FileOps : public ::testing::Test {
 protected:
  ~FileOps() override { harness::removeTree(tmp.path()); }  // names that are not UTF-8 too

  QTemporaryDir tmp;
  QByteArray path(const QByteArray& rel) const { return QFile::encodeName(tmp.path()) + '/' + rel; }
  QString text(const QString& rel) const { return tmp.path() + u'/' + rel; }

  void put(const QByteArray& rel, const QByteArray& content, mode_t mode = 0644) {
    // The folders by their bytes: a name that is not UTF-8 does not survive a QString.
    for (qsizetype slash = rel.indexOf('/'); slash > 0; slash = rel.indexOf('/', slash + 1))
      ::mkdir(path(rel.left(slash)).constData(), 0755);
    const QByteArray p = path(rel);
    FILE* f = ::fopen(p.constData(), "wb");
    ASSERT_NE(f, nullptr) << p.constData();
    ::fwrite(content.constData(), 1, size_t(content.size()), f);
    ::fclose(f);
    ASSERT_EQ(::chmod(p.constData(), mode), 0);
  }
  QByteArray content(const QByteArray& rel) const {
    FILE* f = ::fopen(path(rel).constData(), "rb");
    if (!f) return "<none>";
    QByteArray out;
    char buf[4096];
    size_t n;
    while ((n = ::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, qsizetype(n));
    ::fclose(f);
    return out;
  }
  // Names of the folder's entries, hidden ones included.
  QStringList entries(const QString& rel = {}) const {
    return QDir(rel.isEmpty() ? tmp.path() : text(rel))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
};

TEST_F(FileOps, CopyWritesBesideItsTargetAndKeepsModeAndTimes) {
  put("a.sh", "#!/bin/sh\n", 0751);
  const struct timespec times[2] = {{1000000000, 0}, {1400000000, 123}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("a.sh").constData(), times, 0), 0);
  std::optional<FileId> written;
  ASSERT_TRUE(copyFile(path("a.sh"), path("b.sh"), false, &written));
  struct stat st;
  ASSERT_EQ(::stat(path("b.sh").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123);
  EXPECT_EQ(written, fileIdOf(path("b.sh")));
  EXPECT_EQ(content("b.sh"), "#!/bin/sh\n");
  EXPECT_EQ(entries(), (QStringList{"a.sh", "b.sh"}));  // no temporary file left
}

TEST_F(FileOps, CopyReplacesOnlyWhenAsked) {
  put("new", "new");
  put("old", "old");
  std::optional<FileId> written;
  EXPECT_FALSE(copyFile(path("new"), path("old"), false, &written));
  EXPECT_EQ(content("old"), "old");
  EXPECT_FALSE(written);
  EXPECT_TRUE(copyFile(path("new"), path("old"), true, &written));
  EXPECT_EQ(content("old"), "new");
  EXPECT_EQ(entries(), (QStringList{"new", "old"}));
}

TEST_F(FileOps, OnlyRegularFilesAreCopiedOrMoved) {
  // A FIFO would block the open for good; a folder and a missing file are no files either.
  ASSERT_EQ(::mkfifo(path("pipe").constData(), 0644), 0);
  QDir().mkpath(text("folder"));
  put("real.txt", "real");
  ASSERT_EQ(::symlink("real.txt", path("link.txt").constData()), 0);
  ASSERT_EQ(::symlink("pipe", path("link-to-pipe").constData()), 0);
  for (const char* bad : {"pipe", "folder", "missing", "link-to-pipe"}) {
    EXPECT_FALSE(copyFile(path(bad), path("copy"), false)) << bad;
    EXPECT_FALSE(moveFile(path(bad), path("moved"))) << bad;
  }
  EXPECT_EQ(content("copy"), "<none>");
  EXPECT_EQ(content("moved"), "<none>");
  // A link to a file copies the file and moves as the link.
  EXPECT_TRUE(copyFile(path("link.txt"), path("copy"), false));
  EXPECT_EQ(content("copy"), "real");
  EXPECT_TRUE(moveFile(path("link.txt"), path("moved")));
  struct stat st;
  ASSERT_EQ(::lstat(path("moved").constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileOps, RenameAndMoveNeverReplace) {
  put("a", "a");
  put("b", "b");
  const auto idA = fileIdOf(path("a"));
  EXPECT_FALSE(renameNoReplace(path("a"), path("b")));
  std::optional<FileId> written;
  EXPECT_FALSE(moveFile(path("a"), path("b"), &written));
  EXPECT_EQ(content("a"), "a");
  EXPECT_EQ(content("b"), "b");
  EXPECT_TRUE(moveFile(path("a"), path("c"), &written));
  EXPECT_EQ(written, idA);  // a rename keeps the file
  EXPECT_EQ(content("c"), "a");
  EXPECT_EQ(content("a"), "<none>");
  EXPECT_TRUE(renameNoReplace(path("c"), path("d")));
  EXPECT_EQ(entries(), (QStringList{"b", "d"}));
}

TEST_F(FileOps, MoveAcrossFileSystemsCopiesThenRemovesTheSource) {
  QTemporaryDir other(QStringLiteral("/dev/shm/trinkwell-test-XXXXXX"));
  struct stat here, there;
  if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 ||
      ::stat(QFile::encodeName(tmp.path()).constData(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at hand";
  put("big", QByteArray(300000, 'x'), 0640);
  const QByteArray dst = QFile::encodeName(other.path()) + "/big";
  std::optional<FileId> written;
  ASSERT_TRUE(moveFile(path("big"), dst, &written));
  EXPECT_EQ(content("big"), "<none>");
  EXPECT_EQ(written, fileIdOf(dst));
  ASSERT_EQ(::stat(dst.constData(), &there), 0);
  EXPECT_EQ(there.st_size, 300000);
  EXPECT_EQ(there.st_mode & 07777, 0640u);
  EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"big"});
  // Onto an existing file it refuses, across file systems as well.
  put("again", "again");
  EXPECT_FALSE(moveFile(path("again"), dst));
  EXPECT_EQ(content("again"), "again");
}

TEST_F(FileOps, IdentityFollowsLinksAndHardLinks) {
  put("a", "a");
  put("b", "a");
  ASSERT_EQ(::link(path("a").constData(), path("hard").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(tmp.path()).constData(), path("up").constData()), 0);
  EXPECT_TRUE(sameFile(path("a"), path("hard")));
  EXPECT_TRUE(sameFile(path("a"), path("up/a")));
  EXPECT_TRUE(sameFile(path("a"), path("./a")));
  EXPECT_FALSE(sameFile(path("a"), path("b")));  // equal content is not the same file
  EXPECT_FALSE(sameFile(path("missing"), path("missing")));
  EXPECT_FALSE(fileIdOf(path("missing")));
}

TEST(FileNames, ShownTextOfRawNames) {
  struct Case {
    QByteArray raw;
    QString shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xe4\xb8\xad\xe6\x96\x87.txt", kGbkText},  // UTF-8
      {kGbkName, kGbkText},                        // GBK
      {"\xff\xfe.txt", QStringLiteral("\uFFFD\uFFFD.txt")},  // neither
      {"\xef\xbb\xbf" "a.txt", QStringLiteral("\uFEFFa.txt")},    // U+FEFF is the name's own
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameText(c.raw), c.shown) << c.raw.toHex().constData();
}

TEST_F(FileOps, ShownPathsFindExactlyTheFileTheyShow) {
  put(kGbkFolder + '/' + kGbkName, "gbk in gbk");
  put("utf8/" + kGbkText.toUtf8(), "utf8");
  put("gbk/" + kGbkName, "gbk");
  // The file a UTF-8 decoder would have shown the GBK name as.
  put("gbk/" + QString::fromUtf8(kGbkName).toUtf8(), "decoy");
  put("bytes/\xff\xfe.txt", "bytes");
  put("twins/" + kGbkName, "gbk twin");
  put("twins/" + kGbkText.toUtf8(), "utf8 twin");
  put("fffd/\xff.txt", "byte");
  put("fffd/\xef\xbf\xbd.txt", "replacement character");
  put("feff/\xef\xbb\xbf" "a.txt", "feff");
  put("feff/a.txt", "plain");

  const QByteArray root = QFile::encodeName(tmp.path());
  struct Case {
    QString shown;
    std::optional<QByteArray> want;  // relative to the folder; none: ambiguous
  } cases[] = {
      {"plain/new.txt", QByteArray("plain/new.txt")},
      {"utf8/" + kGbkText, "utf8/" + kGbkText.toUtf8()},
      {"gbk/" + kGbkText, "gbk/" + kGbkName},
      {QStringLiteral("照片/") + kGbkText, kGbkFolder + '/' + kGbkName},
      // A new name in a GBK folder: the folder as it is, the new part in UTF-8.
      {QStringLiteral("照片/新.txt"), kGbkFolder + "/\xe6\x96\xb0.txt"},
      {QStringLiteral("新/") + kGbkText, "\xe6\x96\xb0/" + kGbkText.toUtf8()},
      {QStringLiteral("bytes/\uFFFD\uFFFD.txt"), QByteArray("bytes/\xff\xfe.txt")},
      {"twins/" + kGbkText, std::nullopt},
      {QStringLiteral("fffd/\uFFFD.txt"), std::nullopt},
      // The name as a listing shows it leads back to that file, not to its look-alike.
      {"feff/" + fileNameText("\xef\xbb\xbf" "a.txt"), QByteArray("feff/\xef\xbb\xbf" "a.txt")},
      // No name holds U+0000; cut there, these would be "plain/new" and the GBK file.
      {QStringLiteral("plain/new") + QChar(0) + ".txt", std::nullopt},
      {"gbk/" + kGbkText + QChar(0) + ".bak", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = diskPath(text(c.shown));
    const std::optional<QByteArray> want =
        c.want ? std::optional<QByteArray>(root + '/' + *c.want) : std::nullopt;
    EXPECT_EQ(got, want) << c.shown.toStdString();
  }
}

// Handed a path with a NUL byte, the trash would reach the file named before it (a name
// that is not UTF-8 as much as any other).
TEST_F(FileOps, TheTrashRefusesAPathHoldingANulByte) {
  const QString trash = harness::home() + QStringLiteral("/.local/share/Trash");
  const auto inTrash = [&] {
    return QDir(trash + QStringLiteral("/files")).entryList(QDir::AllEntries | QDir::Hidden) +
           QDir(trash + QStringLiteral("/info")).entryList(QDir::AllEntries | QDir::Hidden);
  };
  const QStringList before = inTrash();
  for (const QByteArray& name : {QByteArray("keep.txt"), kGbkName}) {
    put(name, "keep");
    EXPECT_FALSE(moveToTrash(path(name) + QByteArray("\0.bak", 5))) << name.constData();
    EXPECT_EQ(content(name), "keep") << name.constData();
  }
  EXPECT_EQ(inTrash(), before);
}

// A size is what the shown path names, links followed, in 64 bits; anything that is no
// measurable regular file has none (never a number that could pass for a size).
TEST_F(FileOps, FileSizeOfWhatAShownPathNames) {
  put("three", "abc");
  put("empty", "");
  put(kGbkFolder + '/' + kGbkName, "gbk name");
  put("twins/" + kGbkName, "gbk twin");
  put("twins/" + kGbkText.toUtf8(), "utf8 twin");
  ASSERT_EQ(::symlink(path("three").constData(), path("link").constData()), 0);
  ASSERT_EQ(::symlink(path("twins").constData(), path("folderlink").constData()), 0);
  ASSERT_EQ(::symlink(path("gone").constData(), path("dangling").constData()), 0);
  ASSERT_EQ(::mkfifo(path("pipe").constData(), 0644), 0);
  const int fd = ::open(path("big").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const qint64 fiveGiB = qint64(5) << 30;  // beyond 32 bits; a hole takes no room
  const bool big = ::ftruncate(fd, fiveGiB) == 0;
  ::close(fd);

  struct Case {
    QString shown;
    std::optional<qint64> size;
  } cases[] = {
      {"three", 3},
      {"empty", 0},
      {"link", 3},
      {QStringLiteral("照片/") + kGbkText, 8},
      {"twins/" + kGbkText, std::nullopt},  // two files show so: neither is measured
      {"twins", std::nullopt},
      {"folderlink", std::nullopt},
      {"dangling", std::nullopt},
      {"pipe", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fileSize(text(c.shown)), c.size) << c.shown.toStdString();
  EXPECT_EQ(fileSize(QString()), std::nullopt);
  if (big) {
    EXPECT_EQ(fileSize(text("big")), fiveGiB);
  }
}

}  // namespace

namespace {

// A name that is not UTF-8 goes to the home trash by its own bytes, with the info a file
// manager reads to put it back; the UTF-8 file that shows alike stays, and a second file
// of that name gets a name of its own in the trash.
TEST(Trash, NamesThatAreNotUtf8GoByTheirOwnBytes) {
  QTemporaryDir dir(harness::home() + QStringLiteral("/trash-XXXXXX"));  // the trash's file system
  ASSERT_TRUE(dir.isValid());
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray trash = QFile::encodeName(harness::home()) + "/.local/share/Trash";
  ASSERT_EQ(::mkdir(folder + "/sub", 0700), 0);
  const QByteArray first = folder + '/' + kGbkName, second = folder + "/sub/" + kGbkName;
  const QByteArray alike = folder + '/' + kGbkText.toUtf8();
  for (const auto& [p, data] : {std::pair{first, "gbk"}, {second, "second"}, {alike, "utf-8"}})
    ASSERT_TRUE(rawnames::put(p, data));
  harness::clock().setNow(QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)));

  ASSERT_TRUE(moveToTrash(first));
  ASSERT_TRUE(moveToTrash(second));
  const auto read = rawnames::content;
  struct stat st;
  EXPECT_NE(::lstat(first.constData(), &st), 0);
  EXPECT_NE(::lstat(second.constData(), &st), 0);
  EXPECT_EQ(read(alike), "utf-8");
  struct Trashed {
    QByteArray name, data, from;
  } trashed[] = {{kGbkName, "gbk", first}, {kGbkName + ".2", "second", second}};
  for (const auto& t : trashed) {
    EXPECT_EQ(read(trash + "/files/" + t.name), t.data);
    EXPECT_EQ(read(trash + "/info/" + t.name + ".trashinfo"),
              "[Trash Info]\nPath=" + t.from.toPercentEncoding("/") +
                  "\nDeletionDate=2026-12-13T03:04:05\n");
  }
  EXPECT_TRUE(trashed[0].from.toPercentEncoding("/").endsWith("/%D6%D0%CE%C4.txt"));
  // The info files are the owner's alone.
  ASSERT_EQ(::stat(trash + "/info/" + kGbkName + ".trashinfo", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  harness::removeTree(dir.path());
  harness::removeTree(QFile::decodeName(trash));
}

}  // namespace
