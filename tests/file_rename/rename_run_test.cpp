#include "harness.h"
#include "file_rename/rename_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>


namespace file_rename {
inline void PrintTo(RowResult r, std::ostream* os) { *os << resultWord(r).toStdString(); }
}  // namespace file_rename

namespace {

using namespace file_rename;

class RenameRun : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  QString dir(const QString& rel) const { return tmp.path() + u'/' + rel; }
  // The folder as a grid column holds it.
  QString col(const QString& rel) const { return dir(rel) + u'/'; }

  void put(const QString& rel, const QByteArray& content) {
    const QString p = dir(rel);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  // The file's content, or "<none>" when nothing stands there.
  QByteArray content(const QString& rel) const {
    QFile f(dir(rel));
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return f.readAll();
  }
  RunRow row(const QString& from, const QString& name, const QString& to, const QString& newName) {
    return RunRow{col(from), name, newName, col(to)};
  }
  RunOutcome run(const std::vector<RunRow>& rows, bool move, bool overwrite,
                 const RunCallbacks& cb = {}) {
    return runRename(rows, RunOptions{move, overwrite, dir("out")}, cb);
  }
  QStringList leftovers() const {
    QStringList l;
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      if (p.contains(QStringLiteral(".trinkwell-"))) l << p;
    }
    return l;
  }
};

TEST_F(RenameRun, DecisionTable) {
  struct Case {
    const char* what;
    bool sameFolder;
    const char* newName;
    bool targetThere;  // "b.txt" (or the other folder's "a.txt"/"b.txt") holds "old"
    bool move;
    bool overwrite;
    RowResult want;
    const char* sourceAfter;
    const char* targetAfter;
  } cases[] = {
      {"copy onto itself", true, "a.txt", false, false, true, RowResult::SameName, "new", "new"},
      {"move onto itself", true, "a.txt", false, true, true, RowResult::Invalid, "new", "new"},
      {"copy beside, new name", true, "b.txt", false, false, true, RowResult::Success, "new", "new"},
      {"rename", true, "b.txt", false, true, true, RowResult::Success, "<none>", "new"},
      {"copy beside an existing", true, "b.txt", true, false, true, RowResult::SameName, "new",
       "old"},
      {"rename onto an existing", true, "b.txt", true, true, true, RowResult::Invalid, "new", "old"},
      {"other: move onto existing", false, "b.txt", true, true, true, RowResult::Invalid, "new",
       "old"},
      {"other: copy replaces", false, "b.txt", true, false, true, RowResult::Success, "new", "new"},
      {"other: copy, no replace", false, "b.txt", true, false, false, RowResult::Cancelled, "new",
       "old"},
      {"other: move, no replace", false, "b.txt", true, true, false, RowResult::Cancelled, "new",
       "old"},
      {"other: move", false, "b.txt", false, true, false, RowResult::Success, "<none>", "new"},
      {"other: copy", false, "b.txt", false, false, false, RowResult::Success, "new", "new"},
      {"other: same name copy", false, "a.txt", false, false, true, RowResult::Success, "new",
       "new"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString base = QStringLiteral("case%1").arg(++n);
    const QString src = base + "/src";
    const QString dst = c.sameFolder ? src : base + "/out";
    put(src + "/a.txt", "new");
    QDir().mkpath(dir(dst));
    if (c.targetThere) put(dst + u'/' + c.newName, "old");
    const auto out = runRename({row(src, "a.txt", dst, c.newName)},
                               RunOptions{c.move, c.overwrite, dir(base + "/out")});
    ASSERT_EQ(out.end, RunEnd::Completed) << c.what;
    ASSERT_EQ(out.results.size(), 1u) << c.what;
    EXPECT_EQ(out.results[0], c.want) << c.what;
    EXPECT_EQ(content(src + "/a.txt"), QByteArray(c.sourceAfter)) << c.what;
    EXPECT_EQ(content(dst + u'/' + c.newName), QByteArray(c.targetAfter)) << c.what;
  }
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(RenameRun, FailuresGiveTheirWordAndTheRunGoesOn) {
  put("src/a.txt", "a");
  put("out/blocker", "a file where a folder should be");
  const std::vector<RunRow> rows = {
      row("src", "missing.txt", "out", "m.txt"),          // no source
      row("src", "a.txt", "out/blocker/sub", "a.txt"),    // target folder cannot be made
      row("src", "a.txt", "out", "../escape.txt"),        // a name that leaves its folder
      RunRow{QStringLiteral("src/"), QStringLiteral("a.txt"), QStringLiteral("r.txt"),
             col("out")},                                  // source not absolute
      row("src", "a.txt", "out", "fine.txt"),
  };
  for (bool move : {false, true}) {
    QFile::remove(dir("out/fine.txt"));
    put("src/a.txt", "a");
    const auto out = run(rows, move, true);
    EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Failure, RowResult::Failure,
                                                   RowResult::Failure, RowResult::Failure,
                                                   RowResult::Success}))
        << "move " << move;
    EXPECT_EQ(content("escape.txt"), "<none>");
    EXPECT_EQ(content("out/fine.txt"), "a");
  }
}

TEST_F(RenameRun, ReadOnlyTargetFolderFails) {
  put("src/a.txt", "a");
  // /proc takes no new files, not even from root (tests run as root in CI).
  std::vector<RunRow> rows = {RunRow{col("src"), "a.txt", "a.txt", QStringLiteral("/proc/")}};
  if (::geteuid() != 0) {
    QDir().mkpath(dir("out/locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir("out/locked")).constData(), 0555), 0);
    rows.push_back(row("src", "a.txt", "out/locked", "a.txt"));
  }
  for (bool move : {false, true}) {
    const auto out = runRename(rows, RunOptions{move, true, QStringLiteral("/proc")});
    EXPECT_EQ(out.results, std::vector<RowResult>(rows.size(), RowResult::Failure));
    EXPECT_EQ(content("src/a.txt"), "a");
  }
  ::chmod(QFile::encodeName(dir("out/locked")).constData(), 0755);
}

TEST_F(RenameRun, KeptSubfoldersAreMadeBelowTheTargetFolder) {
  put("src/a.txt", "top");
  put("src/x/y/b.txt", "deep");
  const std::vector<std::pair<QString, QString>> files = {{"", "a.txt"}, {"x/y/", "b.txt"}};
  std::vector<RunRow> rows;
  for (const auto& [zml, name] : files) {
    const auto npath = targetFolderFor(dir("out"), true, zml);
    ASSERT_TRUE(npath);
    rows.push_back(RunRow{col("src") + zml, name, name, *npath});
  }
  QDir().mkpath(dir("out"));
  const auto out = run(rows, true, false);
  EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Success, RowResult::Success}));
  EXPECT_EQ(content("out/a.txt"), "top");
  EXPECT_EQ(content("out/x/y/b.txt"), "deep");
  EXPECT_EQ(content("src/x/y/b.txt"), "<none>");
}

TEST(TargetFolder, ForEveryChoice) {
  const std::optional<QString> none;
  struct Case {
    QString chosen;
    bool keep;
    std::optional<QString> zml;
    std::optional<QString> want;
  } cases[] = {
      {"/out", false, none, QString("/out/")},
      {"/out", false, QString("a/"), QString("/out/")},
      {"/", false, none, QString("/")},
      {"/out", true, QString("a/b/"), QString("/out/a/b/")},
      {"/out", true, QString(""), QString("/out/")},
      {"/", true, QString("a/"), QString("/a/")},
      {"/out", true, none, none},  // a flat listing has no subfolder to keep
  };
  for (const auto& c : cases)
    EXPECT_EQ(targetFolderFor(c.chosen, c.keep, c.zml), c.want)
        << c.chosen.toStdString() << " keep " << c.keep;
}

TEST_F(RenameRun, EscStopsBeforeTheNextRow) {
  std::vector<RunRow> rows;
  for (int i = 1; i <= 5; ++i) {
    put(QStringLiteral("src/%1.txt").arg(i), "x");
    rows.push_back(row("src", QStringLiteral("%1.txt").arg(i), "out", QStringLiteral("%1.txt").arg(i)));
  }
  std::vector<qint64> before;
  std::vector<qint64> after;
  int asked = 0;
  RunCallbacks cb;
  cb.beforeRow = [&](qint64 r) { before.push_back(r); };
  cb.escPressed = [&] { return ++asked == 3; };
  cb.afterRow = [&](qint64 r, RowResult) { after.push_back(r); };
  const auto out = run(rows, false, true, cb);
  EXPECT_EQ(out.end, RunEnd::Escaped);
  EXPECT_EQ(out.stopRow, 3);
  EXPECT_EQ(before, (std::vector<qint64>{1, 2, 3}));
  EXPECT_EQ(after, (std::vector<qint64>{1, 2}));
  EXPECT_EQ(content("out/2.txt"), "x");
  EXPECT_EQ(content("out/3.txt"), "<none>");
  EXPECT_EQ(stopMessage(RunEnd::Escaped), QString());
}

TEST_F(RenameRun, EmptyNameOrFolderStopsTheRun) {
  put("src/a.txt", "a");
  struct Case {
    RunRow bad;
    RunEnd end;
    const char* message;
  } cases[] = {
      {RunRow{col("src"), "a.txt", std::nullopt, col("out")}, RunEnd::EmptyName, "文件名不能为空"},
      {RunRow{col("src"), "a.txt", QString("   "), col("out")}, RunEnd::EmptyName,
       "文件名不能为空"},
      {RunRow{col("src"), "a.txt", QString("b.txt"), std::nullopt}, RunEnd::EmptyFolder,
       "目标文件路径不能为空"},
  };
  for (const auto& c : cases) {
    QFile::remove(dir("out/first.txt"));
    QFile::remove(dir("out/third.txt"));
    const auto out = run({row("src", "a.txt", "out", "first.txt"), c.bad,
                          row("src", "a.txt", "out", "third.txt")},
                         false, true);
    EXPECT_EQ(out.end, c.end);
    EXPECT_EQ(out.stopRow, 2);
    EXPECT_EQ(out.results, std::vector<RowResult>{RowResult::Success});
    EXPECT_EQ(content("out/third.txt"), "<none>");
    EXPECT_EQ(stopMessage(out.end), QString::fromUtf8(c.message));
  }
}

TEST_F(RenameRun, TheSameFileByAnotherSpellingIsLeftAlone) {
  put("src/a.txt", "precious");
  QDir().mkpath(dir("out"));
  ASSERT_EQ(::symlink(QFile::encodeName(dir("src")).constData(),
                      QFile::encodeName(dir("out/via-link")).constData()),
            0);
  ASSERT_EQ(::link(QFile::encodeName(dir("src/a.txt")).constData(),
                   QFile::encodeName(dir("src/hard.txt")).constData()),
            0);
  const std::vector<RunRow> rows = {
      row("src", "a.txt", "out/via-link", "a.txt"),           // through a linked folder
      RunRow{col("src"), "a.txt", "a.txt", dir("src") + "/./"},  // through "./"
      row("src", "a.txt", "src/../src", "a.txt"),             // through ".."
      RunRow{col("src"), "a.txt", "hard.txt", col("out") + "../src/"},  // a hard link
  };
  const auto out = run(rows, false, true);
  EXPECT_EQ(out.results, std::vector<RowResult>(4, RowResult::SameName));
  EXPECT_EQ(content("src/a.txt"), "precious");
  EXPECT_EQ(content("src/hard.txt"), "precious");
}

TEST_F(RenameRun, ATargetWrittenInThisRunIsNotReplaced) {
  for (bool move : {false, true}) {
    QDir(dir("src")).removeRecursively();
    QDir(dir("out")).removeRecursively();
    put("src/first.txt", "first");
    put("src/second.txt", "second");
    QDir().mkpath(dir("out"));
    const auto out = run({row("src", "first.txt", "out", "same.txt"),
                          row("src", "second.txt", "out", "same.txt")},
                         move, true);
    ASSERT_EQ(out.results.size(), 2u);
    EXPECT_EQ(out.results[0], RowResult::Success);
    EXPECT_EQ(out.results[1], move ? RowResult::Invalid : RowResult::SameName);
    EXPECT_EQ(content("out/same.txt"), "first");
    EXPECT_EQ(content("src/second.txt"), "second") << "move " << move;  // nothing lost
  }
}

TEST_F(RenameRun, AnExistingTargetFromBeforeTheRunIsStillReplaced) {
  put("src/a.txt", "new");
  put("out/a.txt", "old");
  const auto out = run({row("src", "a.txt", "out", "a.txt"), row("src", "a.txt", "out", "a.txt")},
                       false, true);
  // The first row replaces the old file; the second would replace the first's work.
  EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Success, RowResult::SameName}));
  EXPECT_EQ(content("out/a.txt"), "new");
}

TEST_F(RenameRun, CopyKeepsPermissionsAndModificationTime) {
  put("src/a.sh", "#!/bin/sh\n");
  const QByteArray src = QFile::encodeName(dir("src/a.sh"));
  ASSERT_EQ(::chmod(src.constData(), 0751), 0);
  const struct timespec times[2] = {{1000000000, 0}, {1400000000, 123}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.constData(), times, 0), 0);
  QDir().mkpath(dir("out"));
  ASSERT_EQ(run({row("src", "a.sh", "out", "b.sh")}, false, true).results,
            std::vector<RowResult>{RowResult::Success});
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(dir("out/b.sh")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123);
}

TEST_F(RenameRun, RowNumbersDoNotWrapPastSixteenBits) {
  // Rows whose source is missing fail at once, which keeps a long run quick.
  const qint64 n = 40000;
  std::vector<RunRow> rows(size_t(n), row("src", "missing", "out", "x"));
  QDir().mkpath(dir("out"));
  qint64 last = 0;
  RunCallbacks cb;
  cb.beforeRow = [&](qint64 r) {
    EXPECT_EQ(r, last + 1);
    last = r;
  };
  const auto out = run(rows, false, true, cb);
  EXPECT_EQ(last, n);
  EXPECT_EQ(qint64(out.results.size()), n);
  EXPECT_EQ(out.end, RunEnd::Completed);
}

TEST(RunWords, ResultWords) {
  EXPECT_EQ(resultWord(RowResult::Success), "成功");
  EXPECT_EQ(resultWord(RowResult::Failure), "失败");
  EXPECT_EQ(resultWord(RowResult::SameName), "同名");
  EXPECT_EQ(resultWord(RowResult::Invalid), "无效");
  EXPECT_EQ(resultWord(RowResult::Cancelled), "取消");
}

}  // namespace
