/*
 * Checks runRename against real files in a temporary folder: a test lays out source files, builds
 * a list of rows, runs them as a copy or a move, and then compares the reported outcome with what
 * is left on disk. The outcome says how the run ended, at which row it stopped, and what became of
 * the rows carried out. RenameRun supplies the helpers for this, and GbkNames adds byte-level
 * paths for names that are not UTF-8 and rows taken from the folder scan. A move takes its source
 * away, so loops over both modes refill the folders or let the move come last. targetFolderFor,
 * stopMessage and resultWord are checked on their own values too.
 */
#include "../common/raw_names_fixture.h"
#include "harness.h"
#include "unprivileged.h"
#include "common/folder_scan.h"
#include "file_rename/rename_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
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
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// RowResult. A failed comparison then prints the result's word instead of raw bytes.
inline void PrintTo(RowResult r, std::ostream* os) { *os << resultWord(r).toStdString(); }
}  // namespace file_rename

namespace {

using namespace file_rename;

// GoogleTest builds a new fixture for each test, so each one starts in an empty temporary folder
// of its own and leaves nothing to the next.
class RenameRun : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  QString dir(const QString& rel) const { return tmp.path() + u'/' + rel; }
  // The folder as a grid column holds it.
  QString col(const QString& rel) const { return dir(rel) + u'/'; }

  // Makes the missing parent folders first and replaces any earlier content, so a loop can call it
  // again to restore a source. The ASSERT needs a void function and returns only from this helper:
  // after a failed open the test itself carries on.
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
    // Any failed open gives this marker, so a file that exists but cannot be read looks the same
    // as a missing one.
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return f.readAll();
  }
  // The arguments read as source folder, source name, target folder, new name, while RunRow wants
  // the new name before the target folder. The swap happens here, so do not pass them straight
  // through.
  RunRow row(const QString& from, const QString& name, const QString& to, const QString& newName) {
    return RunRow{col(from), name, newName, col(to)};
  }
  // The chosen target folder is always "out" here, even when a row points elsewhere. Tests that
  // need another one call runRename directly.
  RunOutcome run(const std::vector<RunRow>& rows, bool move, bool overwrite,
                 const RunCallbacks& cb = {}) {
    return runRename(rows, RunOptions{move, overwrite, dir("out")}, cb);
  }
  QStringList leftovers() const {
    QStringList l;
    // The searched names start with a dot, so QDir::Hidden is needed for the walk to see them at
    // all.
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      if (p.contains(QStringLiteral(".trinkwell-"))) l << p;
    }
    return l;
  }
};

// In the same folder an existing target stays even with overwrite on: a copy gives SameName, a
// move Invalid. In another folder overwrite lets a copy replace the target but still refuses a
// move as Invalid, and without overwrite both give Cancelled. Each refusal must leave both files
// as they were.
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
    // Each case gets its own folders, such as case1/src and case1/out, so what one case leaves
    // cannot serve as another's existing target.
    const QString base = QStringLiteral("case%1").arg(++n);
    const QString src = base + "/src";
    const QString dst = c.sameFolder ? src : base + "/out";
    put(src + "/a.txt", "new");
    QDir().mkpath(dir(dst));
    // The source holds "new" and an existing target "old", so the content read afterwards tells a
    // replaced target from one left alone.
    if (c.targetThere) put(dst + u'/' + c.newName, "old");
    const auto out = runRename({row(src, "a.txt", dst, c.newName)},
                               RunOptions{c.move, c.overwrite, dir(base + "/out")});
    ASSERT_EQ(out.end, RunEnd::Completed) << c.what;
    // Has to stop the test here, since the next line reads results[0].
    ASSERT_EQ(out.results.size(), 1u) << c.what;
    EXPECT_EQ(out.results[0], c.want) << c.what;
    EXPECT_EQ(content(src + "/a.txt"), QByteArray(c.sourceAfter)) << c.what;
    // In the two "onto itself" cases this is the same path as the source, so both checks read one
    // file.
    EXPECT_EQ(content(dst + u'/' + c.newName), QByteArray(c.targetAfter)) << c.what;
  }
  // Runs after all the cases, so neither a finished row nor a refused one may leave a temporary
  // file anywhere in the tree.
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(RenameRun, FailuresGiveTheirWordAndTheRunGoesOn) {
  put("src/a.txt", "a");
  // A plain file at this path makes it impossible to create the folder out/blocker/sub that the
  // second row asks for.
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
    // The copy pass leaves this file behind. In the move pass it would be an existing target, and
    // the last row would come out Invalid instead of Success.
    QFile::remove(dir("out/fine.txt"));
    put("src/a.txt", "a");
    const auto out = run(rows, move, true);
    // A failed row does not end the run: each row still gets its own result, in list order, and
    // the good row after four failures is carried out.
    EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Failure, RowResult::Failure,
                                                   RowResult::Failure, RowResult::Failure,
                                                   RowResult::Success}))
        << "move " << move;
    // Joined to the out folder, "../escape.txt" would land directly in the temporary folder, so
    // that is where to look.
    EXPECT_EQ(content("escape.txt"), "<none>");
    EXPECT_EQ(content("out/fine.txt"), "a");
  }
}

TEST_F(RenameRun, ReadOnlyTargetFolderFails) {
  // Root is not held back by mode bits, so the locked-folder row proves something only for an
  // ordinary user.
  RUN_WHERE_FILE_MODES_BIND();
  put("src/a.txt", "a");
  // /proc takes no new files, whoever asks.
  std::vector<RunRow> rows = {RunRow{col("src"), "a.txt", "a.txt", QStringLiteral("/proc/")}};
  QDir().mkpath(dir("out/locked"));
  // 0555 lets the folder be listed and entered but takes no new entries, so the target folder
  // exists and only the writing fails.
  ASSERT_EQ(::chmod(QFile::encodeName(dir("out/locked")).constData(), 0555), 0);
  rows.push_back(row("src", "a.txt", "out/locked", "a.txt"));
  for (bool move : {false, true}) {
    const auto out = runRename(rows, RunOptions{move, true, QStringLiteral("/proc")});
    EXPECT_EQ(out.results, std::vector<RowResult>(rows.size(), RowResult::Failure));
    // Matters most in the move pass: a source may go only once its target is in place.
    EXPECT_EQ(content("src/a.txt"), "a");
  }
  ::chmod(QFile::encodeName(dir("out/locked")).constData(), 0755);
}

TEST_F(RenameRun, KeptSubfoldersAreMadeBelowTheTargetFolder) {
  put("src/a.txt", "top");
  put("src/x/y/b.txt", "deep");
  // The first value is the folder below src, with its trailing slash, and is empty for a file at
  // the top. The second pair therefore gives the source folder src/x/y/ and the target folder
  // out/x/y/.
  const std::vector<std::pair<QString, QString>> files = {{"", "a.txt"}, {"x/y/", "b.txt"}};
  std::vector<RunRow> rows;
  for (const auto& [zml, name] : files) {
    const auto npath = targetFolderFor(dir("out"), true, zml);
    ASSERT_TRUE(npath);
    rows.push_back(RunRow{col("src") + zml, name, name, *npath});
  }
  // Only the chosen folder is made beforehand. The run has to create out/x/y by itself.
  QDir().mkpath(dir("out"));
  const auto out = run(rows, true, false);
  EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Success, RowResult::Success}));
  EXPECT_EQ(content("out/a.txt"), "top");
  EXPECT_EQ(content("out/x/y/b.txt"), "deep");
  EXPECT_EQ(content("src/x/y/b.txt"), "<none>");
}

// The result ends in exactly one slash, so "/" is not doubled. Without keep the subfolder is
// ignored. With keep, an empty subfolder means the chosen folder itself, while an absent one gives
// no result.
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
  // Answers yes only to the third question. The run asks once per row, so that is row 3.
  cb.escPressed = [&] { return ++asked == 3; };
  cb.afterRow = [&](qint64 r, RowResult) { after.push_back(r); };
  const auto out = run(rows, false, true, cb);
  EXPECT_EQ(out.end, RunEnd::Escaped);
  EXPECT_EQ(out.stopRow, 3);
  // Row 3 is announced before Esc is asked about, so it shows up here but not in the afterRow
  // list, and its file is not copied. Row numbers start at 1.
  EXPECT_EQ(before, (std::vector<qint64>{1, 2, 3}));
  EXPECT_EQ(after, (std::vector<qint64>{1, 2}));
  EXPECT_EQ(content("out/2.txt"), "x");
  EXPECT_EQ(content("out/3.txt"), "<none>");
  // The user stopped the run on purpose, so there is no message to show.
  EXPECT_EQ(stopMessage(RunEnd::Escaped), QString());
}

TEST_F(RenameRun, EmptyNameOrFolderStopsTheRun) {
  put("src/a.txt", "a");
  // A missing new name and one made only of blanks count alike as empty. The folder case uses a
  // missing value.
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
    // Each case runs the same first row again, so its output is cleared to keep that row a plain
    // copy into a free name.
    QFile::remove(dir("out/first.txt"));
    QFile::remove(dir("out/third.txt"));
    const auto out = run({row("src", "a.txt", "out", "first.txt"), c.bad,
                          row("src", "a.txt", "out", "third.txt")},
                         false, true);
    EXPECT_EQ(out.end, c.end);
    EXPECT_EQ(out.stopRow, 2);
    // This stop comes when the run reaches the bad row: row 1 is done and stays done, row 2 gets
    // no result and row 3 is not started.
    EXPECT_EQ(out.results, std::vector<RowResult>{RowResult::Success});
    EXPECT_EQ(content("out/third.txt"), "<none>");
    EXPECT_EQ(stopMessage(out.end), QString::fromUtf8(c.message));
  }
}

// A value cut at U+0000 would name another file (or folder): a row holding it, in any of
// its four values, refuses the whole run before the first row, and no file is touched.
TEST_F(RenameRun, ARowHoldingNulRefusesTheWholeRun) {
  // QString counts its length, so the character stays inside the value. A C string call would cut
  // "keep.txt", U+0000, ".bak" to "keep.txt", which is a real file here.
  const QChar nul(0);
  struct Case {
    const char* what;
    RunRow bad;
  } cases[] = {
      {"source name", RunRow{col("src"), QString("keep.txt") + nul + ".bak", QString("new.txt"), col("out")}},
      {"source folder", RunRow{dir("src") + nul + "x/", QString("keep.txt"), QString("new.txt"), col("out")}},
      {"target name", RunRow{col("src"), QString("keep.txt"), QString("new.txt") + nul + ".bak", col("out")}},
      {"target folder", RunRow{col("src"), QString("keep.txt"), QString("new.txt"), dir("out") + nul + "x/"}},
  };
  for (const auto& c : cases) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (move ? ", move" : ", copy"));
      // Removed so that its absence after the run shows that not even the target folder was made.
      QDir(dir("out")).removeRecursively();
      put("src/a.txt", "a");
      put("src/keep.txt", "keep");
      // The three callbacks share one counter, so zero means the refusal came before any row was
      // announced, asked about or finished.
      int called = 0;
      RunCallbacks cb;
      cb.beforeRow = [&](qint64) { ++called; };
      cb.escPressed = [&] {
        ++called;
        return false;
      };
      cb.afterRow = [&](qint64, RowResult) { ++called; };
      const auto out = run({row("src", "a.txt", "out", "first.txt"), c.bad,
                            row("src", "keep.txt", "out", "third.txt")},
                           move, true, cb);
      EXPECT_EQ(out.end, RunEnd::NulName);
      // The bad row is the second, yet the first has no result either: the whole list is checked
      // before any work. The number goes on into the message.
      EXPECT_EQ(out.stopRow, 2);
      EXPECT_TRUE(out.results.empty());
      EXPECT_EQ(called, 0);
      EXPECT_EQ(stopMessage(out.end, out.stopRow),
                QStringLiteral("第2行的文件名含有不能使用的字符，未处理任何文件"));
      EXPECT_EQ(content("src/a.txt"), "a");
      EXPECT_EQ(content("src/keep.txt"), "keep");
      EXPECT_FALSE(QFileInfo::exists(dir("out")));
      // An exact listing, hidden files included, also rules out a renamed source or a temporary
      // file left in src.
      EXPECT_EQ(QDir(dir("src")).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "keep.txt"}));
    }
  }
}

// Overwrite is on, so only recognising the source as its own target protects the content.
// Comparing path text would miss these rows.
TEST_F(RenameRun, TheSameFileByAnotherSpellingIsLeftAlone) {
  put("src/a.txt", "precious");
  QDir().mkpath(dir("out"));
  ASSERT_EQ(::symlink(QFile::encodeName(dir("src")).constData(),
                      QFile::encodeName(dir("out/via-link")).constData()),
            0);
  // Both names lead to the same inode. Even fully resolved paths differ here, so the files
  // themselves have to be compared.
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
    // Both folders are emptied because the copy pass leaves its sources and out/same.txt behind,
    // and the latter would spoil the first row of the move pass.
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
    // Although overwrite is on, "same.txt" already holds the first row's work. Replacing it during
    // a move would lose that content, as its source is gone by then.
    EXPECT_EQ(out.results[1], move ? RowResult::Invalid : RowResult::SameName);
    EXPECT_EQ(content("out/same.txt"), "first");
    EXPECT_EQ(content("src/second.txt"), "second") << "move " << move;  // nothing lost
  }
}

// Counterpart to the test above: the protection covers only targets written in this run, not files
// that were there before it.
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
  // Set explicitly so that the umask has no say in the mode being compared.
  ASSERT_EQ(::chmod(src.constData(), 0751), 0);
  // The first entry is the access time and the second the modification time. The odd 123
  // nanoseconds show a copy that keeps only whole seconds.
  const struct timespec times[2] = {{1000000000, 0}, {1400000000, 123}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.constData(), times, 0), 0);
  QDir().mkpath(dir("out"));
  ASSERT_EQ(run({row("src", "a.sh", "out", "b.sh")}, false, true).results,
            std::vector<RowResult>{RowResult::Success});
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(dir("out/b.sh")).constData(), &st), 0);
  // st_mode also holds the file type, and the mask leaves just the permission bits.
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
    // Compares each number with the one before it, so a wrap, a gap or a repeat shows at the row
    // where it happens.
    EXPECT_EQ(r, last + 1);
    last = r;
  };
  const auto out = run(rows, false, true, cb);
  EXPECT_EQ(last, n);
  EXPECT_EQ(qint64(out.results.size()), n);
  EXPECT_EQ(out.end, RunEnd::Completed);
}

TEST_F(RenameRun, TheChosenFolderItselfIsMadeWhenItIsMissing) {
  put("src/a.txt", "a");
  put("src/b.txt", "b");
  // Rows into the chosen folder and into a folder below it, the chosen one gone meanwhile.
  const auto out = runRename({row("src", "a.txt", "gone", "a.txt"),
                              row("src", "b.txt", "gone/sub", "b.txt")},
                             RunOptions{true, true, dir("gone")});
  EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Success, RowResult::Success}));
  EXPECT_EQ(content("gone/a.txt"), "a");
  EXPECT_EQ(content("gone/sub/b.txt"), "b");
}

TEST_F(RenameRun, ANameIsUsedAsItStandsWhenItNamesAFile) {
  // Blanks go only from a name that names nothing as it stands (typed or imported).
  struct Case {
    const char* what;
    QStringList files;  // in src, each holding its own name
    const char* filey;
    RowResult want;
    const char* moved;  // the content that reached out/moved.txt
  } cases[] = {
      {"read from disk, its trimmed twin beside it", {" lead.txt", "lead.txt"}, " lead.txt",
       RowResult::Success, " lead.txt"},
      {"read from disk, alone", {" lead.txt"}, " lead.txt", RowResult::Success, " lead.txt"},
      {"typed with blanks", {"lead.txt"}, "  lead.txt ", RowResult::Success, "lead.txt"},
      {"names nothing either way", {"other.txt"}, " lead.txt", RowResult::Failure, "<none>"},
  };
  for (const auto& c : cases) {
    QDir(dir("src")).removeRecursively();
    QDir(dir("out")).removeRecursively();
    QDir().mkpath(dir("out"));
    // Each file holds its own name, so the content that reaches out/moved.txt tells which file the
    // run picked.
    for (const QString& f : c.files) put("src/" + f, f.toUtf8());
    const auto out = run({row("src", c.filey, "out", "moved.txt")}, true, true);
    ASSERT_EQ(out.results.size(), 1u) << c.what;
    EXPECT_EQ(out.results[0], c.want) << c.what;
    EXPECT_EQ(content("out/moved.txt"), QByteArray(c.moved)) << c.what;
    for (const QString& f : c.files) {  // every file but the moved one is where it was
      if (f.toUtf8() == c.moved) continue;
      EXPECT_EQ(content("src/" + f), f.toUtf8()) << c.what;
    }
  }
}

// Names as Windows archives unpack them (GBK bytes), listed by the folder scan and acted
// on by the run: each row reaches exactly the file it shows, never another file whose
// name looks alike.
class GbkNames : public RenameRun {
 protected:
  // A derived destructor body runs before the base's members are destroyed, so tmp still gives a
  // valid path here.
  ~GbkNames() override { harness::removeTree(tmp.path()); }  // names that are not UTF-8 too

  const QByteArray gbkName = rawnames::kGbkName;    // 中文.txt
  const QByteArray gbkFolder = "\xd5\xd5\xc6\xac";  // 照片
  const QString shown = QStringLiteral("中文.txt");

  // Builds the path from bytes throughout. Going through QString could change bytes that are not
  // valid UTF-8 and so name another file.
  QByteArray raw(const QByteArray& rel) const { return rawnames::bytes(tmp.path()) + '/' + rel; }
  // mkdir creates one level only and its result is ignored, so an existing folder is fine but a
  // missing parent is not. "src/" must have been filled before anything is put in a folder below
  // it.
  void putRaw(const QByteArray& rel, const QByteArray& data) {
    const QByteArray p = raw(rel);
    ::mkdir(p.left(p.lastIndexOf('/')).constData(), 0755);
    ASSERT_TRUE(rawnames::put(p, data)) << p.constData();
  }
  QByteArray rawContent(const QByteArray& rel) const { return rawnames::content(raw(rel)); }
  // Turns a folder scan into rows whose targets are r1.txt, r2.txt and so on in scan order, and
  // collects the shown path of each in names. The fixed target names let a test check which file
  // each row reached.
  std::vector<RunRow> scanned(const QString& rel, const QString& to, QStringList* names) {
    common::ScanOptions o;
    // Needed by the loop below, which dereferences zml: a flat listing has none.
    o.includeSubfolders = true;
    std::vector<RunRow> rows;
    int n = 0;
    for (const auto& r : common::scanFolder(dir(rel), o).rows) {
      *names << *r.zml + r.filey;
      rows.push_back({r.ypath, r.filey, QStringLiteral("r%1.txt").arg(++n), col(to)});
    }
    return rows;
  }
};

TEST_F(GbkNames, EveryRowActsOnTheFileItShows) {
  putRaw("src/" + gbkName, "gbk");
  putRaw("src/" + gbkFolder + '/' + gbkName, "gbk in gbk");
  // What a UTF-8 decoder shows the GBK name as: a file of its own.
  putRaw("src/" + QString::fromUtf8(gbkName).toUtf8(), "decoy");
  QDir().mkpath(dir("out"));
  for (bool move : {false, true}) {
    QStringList names;
    const auto rows = scanned("src", "out", &names);
    // The scan order fixes the targets: the file in the subfolder becomes r1.txt, the GBK name
    // r2.txt and the decoy r3.txt.
    EXPECT_EQ(names, (QStringList{QStringLiteral("照片/中文.txt"), shown,
                                  QString::fromUtf8(gbkName)}))
        << "move " << move;
    const auto out = run(rows, move, true);
    EXPECT_EQ(out.results, std::vector<RowResult>(3, RowResult::Success)) << "move " << move;
    EXPECT_EQ(content("out/r1.txt"), "gbk in gbk");
    EXPECT_EQ(content("out/r2.txt"), "gbk");
    EXPECT_EQ(content("out/r3.txt"), "decoy");
    // Clears the copies so that the move pass finds no existing targets, which it would refuse.
    for (const char* r : {"out/r1.txt", "out/r2.txt", "out/r3.txt"}) QFile::remove(dir(r));
    if (move) {
      EXPECT_EQ(rawContent("src/" + gbkName), "<none>");
    } else {
      EXPECT_EQ(rawContent("src/" + gbkName), "gbk");
      EXPECT_EQ(rawContent("src/" + gbkFolder + '/' + gbkName), "gbk in gbk");
    }
  }
}

TEST_F(GbkNames, AGbkNameKeepsItsFileWhenTheRowRenamesInPlace) {
  putRaw("src/" + gbkName, "gbk");
  // The target shows the same text as the GBK file: that file is the existing target.
  const auto same = run({row("src", shown, "src", shown)}, true, true);
  // The refusal leaves the file where it is, which the rename that follows depends on.
  EXPECT_EQ(same.results, std::vector<RowResult>{RowResult::Invalid});
  const auto renamed = run({row("src", shown, "src", QStringLiteral("新.txt"))}, true, true);
  EXPECT_EQ(renamed.results, std::vector<RowResult>{RowResult::Success});
  EXPECT_EQ(content(QStringLiteral("src/新.txt")), "gbk");
  EXPECT_EQ(rawContent("src/" + gbkName), "<none>");
}

TEST_F(GbkNames, TwoFilesShownAlikeAreBothLeftAlone) {
  putRaw("src/" + gbkName, "gbk");
  putRaw("src/" + shown.toUtf8(), "utf8");
  QDir().mkpath(dir("out"));
  QStringList names;
  const auto rows = scanned("src", "out", &names);
  // The two names differ in bytes but give the same text, so a row cannot say which file it means.
  // Failing both avoids acting on the wrong one.
  EXPECT_EQ(names, (QStringList{shown, shown}));
  for (bool move : {false, true}) {
    const auto out = run(rows, move, true);
    EXPECT_EQ(out.results, std::vector<RowResult>(2, RowResult::Failure));
    EXPECT_EQ(rawContent("src/" + gbkName), "gbk");
    EXPECT_EQ(rawContent("src/" + shown.toUtf8()), "utf8");
    EXPECT_TRUE(QDir(dir("out")).isEmpty());
  }
}

TEST_F(RenameRun, AFifoInTheListFailsAtOnce) {
  QDir().mkpath(dir("src"));
  QDir().mkpath(dir("out"));
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // run that opened it like a file would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir("src/pipe")).constData(), 0644), 0);
  put("src/a.txt", "a");
  for (bool move : {false, true}) {
    // The pipe is tried both into another folder and under a new name in its own, so neither path
    // may skip the check. The ordinary file last shows that the run goes on.
    const auto out = run({row("src", "pipe", "out", "pipe"), row("src", "pipe", "src", "p2"),
                          row("src", "a.txt", "out", "a.txt")},
                         move, true);
    EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Failure, RowResult::Failure,
                                                   RowResult::Success}))
        << "move " << move;
    QFile::remove(dir("out/a.txt"));
    put("src/a.txt", "a");
  }
  struct stat st;
  // After the move pass as well, the pipe must still stand under its old name and still be a FIFO.
  ASSERT_EQ(::lstat(QFile::encodeName(dir("src/pipe")).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(content("out/pipe"), "<none>");
}

TEST_F(RenameRun, ACopyBeyondTheFileSizeLimitFailsAndLeavesNothing) {
  put("src/big.bin", QByteArray(256 * 1024, 'x'));
  put("src/small.txt", "small");
  QDir().mkpath(dir("out"));
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limited = old;
  // Only the soft limit is lowered. With the hard limit untouched, an ordinary process may raise
  // it again afterwards. The 256 KiB file exceeds these 64 KiB, while the five-byte one fits.
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // Passing the limit raises SIGXFSZ, which ends the process unless it is ignored or handled; only
  // then does the write fail with an error. No assertion stands between lowering and restoring the
  // limit, so an early return cannot leave it in force for later tests.
  const auto out = run({row("src", "big.bin", "out", "big.bin"),
                        row("src", "small.txt", "out", "small.txt")},
                       false, true);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(out.results, (std::vector<RowResult>{RowResult::Failure, RowResult::Success}));
  // The part that fitted under the limit must not remain under the target name, nor, as checked
  // below, under a temporary one.
  EXPECT_EQ(content("out/big.bin"), "<none>");
  EXPECT_EQ(content("out/small.txt"), "small");
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// The window tests read these same words from the grid's jg column, so a change here has to be
// made there too.
TEST(RunWords, ResultWords) {
  EXPECT_EQ(resultWord(RowResult::Success), "成功");
  EXPECT_EQ(resultWord(RowResult::Failure), "失败");
  EXPECT_EQ(resultWord(RowResult::SameName), "同名");
  EXPECT_EQ(resultWord(RowResult::Invalid), "无效");
  EXPECT_EQ(resultWord(RowResult::Cancelled), "取消");
}

}  // namespace
