// Plan 2 on real files under the test home: deleting to the trash (and a trash that
// refuses), moving and copying with the replace question answered each way, cancelling,
// a file never put onto itself, and the free-space check with a figure of our choosing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "harness.h"
#include "platform/file_ops.h"
#include "timed_batch/file_plan.h"

namespace {

using timed_batch::FileOpEnd;
using timed_batch::FileOperation;
using timed_batch::Notices;
using timed_batch::ReplaceAnswer;

// Notices as the message boxes would read them, "title|text".
QStringList boxes(const Notices& told) {
  // One string per notice, in the order told, so a single comparison with a list pins the number
  // of boxes, their order and their exact wording. A notice titled "提示" with the text "删除成功"
  // becomes "提示|删除成功".
  QStringList out;
  for (const auto& n : told) out << n.title + u'|' + n.text;
  return out;
}

// The folder dialog answered with `folder` (none: cancelled), counting its openings.
timed_batch::FolderChooser answerFolder(std::optional<QString> folder, int* asked = nullptr) {
  // The folder is captured by value but the counter by pointer, so the caller's int must outlive
  // the chooser. The start folder handed to the dialog is ignored here; a test that cares about it
  // writes its own chooser.
  return [folder, asked](const QString&) {
    if (asked) ++*asked;
    return folder;
  };
}

// Each test gets a fresh fixture and so its own temporary tree with source, target and data
// folders. SetUp creates just the target; the source folder comes into being when make() writes
// the first file, and the data folder is left to the code under test. Paths are computed on each
// call, so a test may remove a folder and build it again under the same name.
class FilePlan : public ::testing::Test {
 protected:
  // Under the home, so that the files and the home trash share one file system.
  QTemporaryDir dir{harness::home() + QStringLiteral("/plan2-XXXXXX")};
  QString src() const { return dir.path() + QStringLiteral("/src"); }
  QString dst() const { return dir.path() + QStringLiteral("/dst"); }
  // A data folder of its own that does not exist yet, as for a new account: the trash
  // is made in it, never next to the program.
  QString data() const { return dir.path() + QStringLiteral("/data"); }
  // Where a trashed file's bytes are expected under its old name; the matching record lies beside
  // it in Trash/info with ".trashinfo" added.
  QString trashed(const QString& name) const { return data() + QStringLiteral("/Trash/files/") + name; }
  // Read while the fixture is being constructed, which is before SetUp replaces the variable.
  // Moving this read into SetUp after the replacement would make TearDown "restore" the temporary
  // folder.
  QByteArray savedData = qgetenv("XDG_DATA_HOME");
  // Returns the full path, ready to be used as a grid row. The one-byte default content is what
  // the trash test reads back, so changing it breaks that comparison.
  QString make(const QString& name, const QByteArray& bytes = "x") {
    const QString path = src() + u'/' + name;
    harness::writeFile(path, bytes);
    return path;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so no
    // test works on a folder that could not be made.
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dst()));
    // The variable belongs to the whole process, hence the restoring in TearDown. It has to be set
    // before the first delete, because this is how the trash ends up under this test's tree, where
    // trashed() looks for it.
    qputenv("XDG_DATA_HOME", data().toUtf8());
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", savedData);
    harness::removeTree(dir.path());  // also names that are not UTF-8
  }
};

// --- delete ------------------------------------------------------------------------

TEST_F(FilePlan, SilentDeleteTrashesEveryListedFilePastEmptyRowsAndEmptiesTheGrid) {
  const QString a = make(QStringLiteral("del-a.txt"));
  const QString b = make(QStringLiteral("del b.txt"));
  const QString c = make(QStringLiteral("del-c.txt"));
  // An empty row in the middle ends nothing; a padded path loses its blanks.
  const QStringList rows{a, QString(), QStringLiteral("   "), QStringLiteral("  ") + b + u' ', c};

  // Silent means no confirmation: the delete runs although no confirmDelete hook is given, while
  // the same call with silent false ends as cancelled. The empty target matters too, since a
  // delete with a folder still set leaves emptyGrid false.
  const auto plan = timed_batch::rw2(rows, FileOperation::Delete, {}, /*silent*/ true);
  EXPECT_TRUE(plan.done);
  EXPECT_TRUE(plan.emptyGrid);
  for (const QString& p : {a, b, c}) EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
  // To the trash, never gone for good.
  EXPECT_EQ(harness::readFile(trashed(QStringLiteral("del b.txt"))), "x");
  EXPECT_TRUE(QFileInfo::exists(data() + QStringLiteral("/Trash/info/del b.txt.trashinfo")));
  // Guards against a trash path built from an empty base, which would put "files" into the working
  // directory.
  EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/files/del b.txt")));
  EXPECT_TRUE(harness::dialogs().shown().empty());
}

TEST_F(FilePlan, DeleteByHandAsksFirstAndANoCancelsWithoutTouchingAFile) {
  const QString a = make(QStringLiteral("ask-a.txt"));
  const QString b = make(QStringLiteral("ask-b.txt"));
  QList<qint64> asked;
  bool answer = false;  // "否"
  timed_batch::FileOpHooks hooks;
  // Both captures are by reference, so flipping `answer` below changes the reply of the same
  // hooks. The hook receives the number of files, and the list of its calls therefore shows one
  // question for the two files instead of one question each.
  hooks.confirmDelete = [&](qint64 files) {
    asked << files;
    return answer;
  };
  Notices told;
  EXPECT_FALSE(timed_batch::runByHand({a, b}, FileOperation::Delete, {}, false, hooks, &told));
  EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b));
  EXPECT_EQ(asked, QList<qint64>{2});
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|操作被中途取消。")});

  told.clear();
  answer = true;  // "是"
  EXPECT_TRUE(timed_batch::runByHand({a, b}, FileOperation::Delete, {}, false, hooks, &told));
  EXPECT_FALSE(QFileInfo::exists(a) || QFileInfo::exists(b));
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|删除成功")});
  // Without anyone to ask, nothing is deleted.
  const QString c = make(QStringLiteral("ask-c.txt"));
  // Silent is false and there is no confirmDelete hook, so a missing hook has to count as a "no".
  EXPECT_EQ(timed_batch::fileop9({c}, FileOperation::Delete, {}, false).end, FileOpEnd::Cancelled);
  EXPECT_TRUE(QFileInfo::exists(c));
}

TEST_F(FilePlan, ATrashThatRefusesIsAFailureAndTheFileStays) {
  const QString a = make(QStringLiteral("stuck.txt"), "keep me");
  const QString b = make(QStringLiteral("fine.txt"));
  // The home trash cannot be made while a plain file stands where it belongs.
  harness::writeFile(data() + QStringLiteral("/Trash"), "not a folder");

  // Both rows are expected in the failed list, in row order: the first refusal does not end the
  // run, and the second file is still tried and reported.
  const auto out = timed_batch::fileop9({a, b}, FileOperation::Delete, {}, true);
  EXPECT_EQ(out.end, FileOpEnd::Failed);
  EXPECT_EQ(out.failed, (QStringList{a, b}));
  EXPECT_EQ(harness::readFile(a), "keep me");
  EXPECT_FALSE(out.allHandled());

  Notices told;
  EXPECT_FALSE(timed_batch::runByHand({a}, FileOperation::Delete, {}, true, {}, &told));
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|有1个文件未能处理：") + a});
  // In the chain the plan fails and the grid keeps its rows.
  const auto plan = timed_batch::rw2({a}, FileOperation::Delete, {}, true);
  // `emptyGrid` must stay false on failure, or the user would lose the list of files that still
  // need handling.
  EXPECT_FALSE(plan.done);
  EXPECT_FALSE(plan.emptyGrid);
  EXPECT_EQ(harness::readFile(a), "keep me");
}

TEST_F(FilePlan, WhatTheTrashCannotTakeSafelyFailsAndStays) {
  // A folder and a FIFO fail their rows; a name that is not UTF-8 (a GBK name from a
  // Windows archive), which Qt cannot spell, goes by its own bytes.
  const QString folder = src() + QStringLiteral("/sub");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fifo = src() + QStringLiteral("/pipe");
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  // Built as raw bytes, because a QString path could not carry this name to the file system
  // unchanged. The file is created with fopen for the same reason.
  const QByteArray gbk = QFile::encodeName(src()) + "/\xb1\xa8\xb1\xed.txt";
  FILE* raw = std::fopen(gbk.constData(), "w");
  ASSERT_NE(raw, nullptr);
  std::fclose(raw);
  // The grid holds text, so the bytes are turned into a displayable form first. The delete has to
  // find its way back from that form to the very same bytes, which the two lstat checks below
  // confirm.
  const QString gbkShown = platform::fileNameText(gbk);
  const auto out = timed_batch::fileop9({folder, fifo, gbkShown}, FileOperation::Delete, {}, true);
  EXPECT_EQ(out.end, FileOpEnd::Failed);
  EXPECT_EQ(out.failed, (QStringList{folder, fifo}));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(QFileInfo::exists(fifo));
  struct stat st;
  // A non-zero result means the source name is gone. lstat takes the raw bytes, where QFileInfo
  // would need a QString.
  EXPECT_NE(::lstat(gbk.constData(), &st), 0);
  EXPECT_EQ(::lstat(QFile::encodeName(data()) + "/Trash/files/\xb1\xa8\xb1\xed.txt", &st), 0);
}

// --- move and copy: the replace question --------------------------------------------

struct ReplaceCase {
  const char* what;
  // Its length is also the expected number of questions, so an answer too many or too few in a
  // case makes that case fail.
  std::vector<ReplaceAnswer> answers;  // in the order asked
  FileOpEnd end;
  QByteArray a, b, c;  // contents in the target folder afterwards ("<missing>": none)
  // In a finished run the two add up to the three rows, as in 1 + 2 for "否 twice"; a cancel at the
  // first question leaves both at 0. Declined files do not count as handled, so allHandled() is
  // expected just for 3.
  qint64 handled, declined;
};

TEST_F(FilePlan, ReplaceQuestionAnsweredEachWayForCopyAndMove) {
  // The target already holds a.txt and b.txt but not c.txt, so two questions are the most a run
  // can ask. "全部是" answers for b.txt as well and leaves one question. "否" skips just its own file,
  // while "取消" ends the run, which is why c.txt is then missing although nothing stood in its way.
  const ReplaceCase cases[] = {
      {"是 twice", {ReplaceAnswer::Yes, ReplaceAnswer::Yes}, FileOpEnd::Finished, "new a", "new b", "new c", 3, 0},
      {"全部是 once", {ReplaceAnswer::YesToAll}, FileOpEnd::Finished, "new a", "new b", "new c", 3, 0},
      {"否 twice", {ReplaceAnswer::No, ReplaceAnswer::No}, FileOpEnd::Finished, "old a", "old b", "new c", 1, 2},
      {"否 then 是", {ReplaceAnswer::No, ReplaceAnswer::Yes}, FileOpEnd::Finished, "old a", "new b", "new c", 2, 1},
      {"取消 at once", {ReplaceAnswer::Cancel}, FileOpEnd::Cancelled, "old a", "old b", "<missing>", 0, 0},
  };
  for (const FileOperation op : {FileOperation::Copy, FileOperation::Move}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (op == FileOperation::Copy ? " copy" : " move"));
      // All rounds share one fixture, so both folders are rebuilt each time. Without this, c.txt
      // copied in one round would still be in the target in the next and raise a third question.
      harness::removeTree(src());
      harness::removeTree(dst());
      const QStringList rows{make("a.txt", "new a"), make("b.txt", "new b"), make("c.txt", "new c")};
      harness::writeFile(dst() + "/a.txt", "old a");
      harness::writeFile(dst() + "/b.txt", "old b");

      QStringList asked;
      size_t next = 0;
      timed_batch::FileOpHooks hooks;
      hooks.askReplace = [&](const QString& name) {
        asked << name;
        // A question beyond the listed answers gets a cancel instead of a read past the end of the
        // vector, and the count of questions below then reports it.
        return next < c.answers.size() ? c.answers[next++] : ReplaceAnswer::Cancel;
      };
      const auto out = timed_batch::fileop9(rows, op, dst(), false, hooks);
      EXPECT_EQ(out.end, c.end);
      EXPECT_EQ(asked.size(), qsizetype(c.answers.size()));
      EXPECT_EQ(out.handled, c.handled);
      EXPECT_EQ(out.declined, c.declined);
      EXPECT_EQ(out.allHandled(), c.handled == 3);
      EXPECT_EQ(harness::readFile(dst() + "/a.txt"), c.a);
      EXPECT_EQ(harness::readFile(dst() + "/b.txt"), c.b);
      EXPECT_EQ(harness::readFile(dst() + "/c.txt"), c.c);
      // A move takes away exactly the sources that went; a copy leaves every source.
      const QByteArray contents[] = {c.a, c.b, c.c};
      for (int i = 0; i < 3; ++i) {
        // Whether a source went is derived from the expected target content: "new b" means it was
        // moved, while "old b" or "<missing>" means it has to be still in the source folder.
        const bool went = op == FileOperation::Move && contents[i].startsWith("new");
        EXPECT_EQ(QFileInfo::exists(rows[i]), !went) << rows[i].toStdString();
      }
      // No working file with ".tavo" in its name may be left in the target, after a cancel either.
      // QDir::Hidden is needed because names starting with a dot are otherwise not listed.
      EXPECT_TRUE(QDir(dst()).entryList(QDir::Hidden | QDir::Files).filter(".tavo").isEmpty());
    }
  }
}

TEST_F(FilePlan, AMoveAcrossFileSystemsCopiesChecksAndRemovesAlsoWhenReplacing) {
  QTemporaryDir other(QStringLiteral("/dev/shm/plan2-XXXXXX"));
  struct stat a, b;
  // Equal device numbers would mean one file system, where a plain rename can do the move and the
  // copying path would go untested. The test is then skipped, not failed, as the machine decides
  // this.
  if (!other.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(dst().toUtf8().constData(), &b) != 0 ||
      a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system at hand";
  const QString replaced = other.path() + QStringLiteral("/r.txt");
  const QString fresh = other.path() + QStringLiteral("/f.txt");
  harness::writeFile(replaced, "new r");
  harness::writeFile(fresh, "new f");
  harness::writeFile(dst() + QStringLiteral("/r.txt"), "old r");
  timed_batch::FileOpHooks hooks;
  hooks.askReplace = [](const QString&) { return ReplaceAnswer::Yes; };
  const auto out = timed_batch::fileop9({replaced, fresh}, FileOperation::Move, dst(), false, hooks);
  EXPECT_TRUE(out.allHandled());
  EXPECT_EQ(harness::readFile(dst() + QStringLiteral("/r.txt")), "new r");
  EXPECT_EQ(harness::readFile(dst() + QStringLiteral("/f.txt")), "new f");
  EXPECT_FALSE(QFileInfo::exists(replaced) || QFileInfo::exists(fresh));
  // Exactly the two moved files: a leftover partial copy or a set-aside old version, hidden or
  // not, would raise the count.
  EXPECT_EQ(QDir(dst()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FilePlan, TheReplaceQuestionByHand) {
  const QString a = make(QStringLiteral("报表.txt"), "new");
  harness::writeFile(dst() + QStringLiteral("/报表.txt"), "old");
  QStringList asked;
  ReplaceAnswer answer = ReplaceAnswer::Cancel;
  timed_batch::FileOpHooks hooks;
  hooks.askReplace = [&](const QString& name) {
    asked << name;
    return answer;
  };
  Notices told;
  EXPECT_FALSE(timed_batch::runByHand({a}, FileOperation::Copy, dst(), false, hooks, &told));
  // The question carries the bare file name, not the full path.
  EXPECT_EQ(asked, QStringList{QStringLiteral("报表.txt")});
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|操作被中途取消。")});
  EXPECT_EQ(harness::readFile(dst() + QStringLiteral("/报表.txt")), "old");

  told.clear();
  answer = ReplaceAnswer::YesToAll;
  // False is not a failure here: the box says "成功" and the content is the new one. A completed
  // delete returns true and a completed copy does not, so a caller must take the outcome from the
  // notices and not from this result.
  EXPECT_FALSE(timed_batch::runByHand({a}, FileOperation::Copy, dst(), false, hooks, &told));
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|成功")});
  EXPECT_EQ(harness::readFile(dst() + QStringLiteral("/报表.txt")), "new");
  // Without anyone to ask, the existing file stays.
  harness::writeFile(dst() + QStringLiteral("/报表.txt"), "old");
  EXPECT_EQ(timed_batch::fileop9({a}, FileOperation::Copy, dst(), false).end, FileOpEnd::Cancelled);
  EXPECT_EQ(harness::readFile(dst() + QStringLiteral("/报表.txt")), "old");
}

TEST_F(FilePlan, CancelStopsBeforeTheNextFileAndProgressCountsListedFiles) {
  const QStringList rows{make("1.txt"), QString(), make("2.txt"), make("3.txt")};
  QStringList seen;
  timed_batch::FileOpHooks hooks;
  hooks.progress = [&](qint64 n, qint64 total, const QString& path) {
    seen << QStringLiteral("%1/%2 %3").arg(n).arg(total).arg(QFileInfo(path).fileName());
  };
  // The cancel is asked for once two files have been announced. 2.txt is announced as the second
  // and still copied; the next poll comes before 3.txt is announced, so "3/3" does not appear. The
  // blank row is left out of both numbers, hence a total of 3 for four rows.
  hooks.cancelRequested = [&] { return seen.size() == 2; };
  const auto out = timed_batch::fileop9(rows, FileOperation::Copy, dst(), false, hooks);
  EXPECT_EQ(out.end, FileOpEnd::Cancelled);
  EXPECT_EQ(seen, (QStringList{"1/3 1.txt", "2/3 2.txt"}));
  EXPECT_TRUE(QFileInfo::exists(dst() + "/2.txt"));
  EXPECT_FALSE(QFileInfo::exists(dst() + "/3.txt"));

  // `seen` still holds two entries, so the cancel is already requested when this run starts, and
  // the chain must take a cancelled run as not done.
  const auto plan = timed_batch::rw2(rows, FileOperation::Copy, dst(), false, hooks);
  EXPECT_FALSE(plan.done);
}

TEST_F(FilePlan, AFileIsNeverCopiedOrMovedOntoItself) {
  const QString a = make(QStringLiteral("self.txt"), "mine");
  // The same folder spelt three ways: as is, through "..", through a link.
  const QString viaLink = dir.path() + QStringLiteral("/link");
  ASSERT_EQ(::symlink(src().toUtf8().constData(), viaLink.toUtf8().constData()), 0);
  // And a hard link in the target folder is the very file too.
  ASSERT_EQ(::link(a.toUtf8().constData(), (dst() + "/self.txt").toUtf8().constData()), 0);
  // The first three lead to the source folder itself and would be caught by comparing resolved
  // paths. The last is a different folder whose self.txt is a hard link to the source, which shows
  // up just by comparing the files' identity.
  const QString targets[] = {src(), dst() + QStringLiteral("/../src"), viaLink, dst()};
  for (const FileOperation op : {FileOperation::Copy, FileOperation::Move}) {
    for (const QString& target : targets) {
      SCOPED_TRACE(target.toStdString());
      timed_batch::FileOpHooks hooks;
      // ADD_FAILURE records the wrong question without ending the test, and the "yes" lets the run
      // go on, so the content check below would also show any damage done by the replacing.
      hooks.askReplace = [](const QString&) {
        ADD_FAILURE() << "asked to replace a file by itself";
        return ReplaceAnswer::Yes;
      };
      const auto out = timed_batch::fileop9({a}, op, target, false, hooks);
      EXPECT_EQ(out.end, FileOpEnd::Failed);
      EXPECT_EQ(harness::readFile(a), "mine");
    }
  }
  Notices told;
  EXPECT_FALSE(timed_batch::runByHand({a}, FileOperation::Move, src(), false, {}, &told));
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|有1个文件未能处理：") + a});
}

TEST_F(FilePlan, WithoutATargetFolderTheChainFailsAndNothingRuns) {
  const QString a = make(QStringLiteral("stay.txt"));
  for (const FileOperation op : {FileOperation::Move, FileOperation::Copy}) {
    EXPECT_FALSE(timed_batch::rw2({a}, op, {}, true).done);
    // A folder that has gone since it was chosen is no folder either, nor is one that
    // would be found from wherever the program happens to run.
    for (const QString& target : {dir.path() + QStringLiteral("/gone"), QStringLiteral("dst")}) {
      const auto out = timed_batch::fileop9({a}, op, target, false);
      EXPECT_EQ(out.end, FileOpEnd::Failed);
      // Shows that the missing target was not created on the way. For the relative "dst" this
      // looks in the working directory, the place where it would wrongly turn up.
      EXPECT_FALSE(QFileInfo::exists(target));
    }
  }
  EXPECT_TRUE(QFileInfo::exists(a));
  EXPECT_TRUE(harness::dialogs().shown().empty());
}

// Cut at U+0000, "keep.txt\0.bak" would be keep.txt: every operation refuses the list
// whole, before any question, progress or file, and names the row as the grid counts it.
TEST_F(FilePlan, ARowHoldingNulRefusesTheWholeRun) {
  const QString a = make(QStringLiteral("a.txt"), "a");
  const QString keep = make(QStringLiteral("keep.txt"), "keep");
  // The bad row is placed last, after a usable file, so the checks show that the list is examined
  // as a whole before the first file is touched. It is row 3 because the empty row counts here,
  // unlike in the progress numbers.
  const QStringList rows{a, QString(), keep + QChar(0) + QStringLiteral(".bak")};
  int hooked = 0;
  timed_batch::FileOpHooks hooks;
  hooks.askReplace = [&](const QString&) {
    ++hooked;
    return ReplaceAnswer::Yes;
  };
  // The hooks answer so that a run would go ahead: this one gives true and cancelRequested gives
  // false, each while counting the call. A count of 0 at the end therefore means that no hook was
  // reached, not that one of them stopped the run.
  hooks.confirmDelete = [&](qint64) { return ++hooked > 0; };
  hooks.progress = [&](qint64, qint64, const QString&) { ++hooked; };
  hooks.cancelRequested = [&] { return ++hooked < 0; };
  for (const FileOperation op : {FileOperation::Delete, FileOperation::Copy, FileOperation::Move}) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(int(op) * 2 + silent);
      const auto out = timed_batch::fileop9(rows, op, dst(), silent, hooks);
      EXPECT_EQ(out.end, FileOpEnd::NulName);
      EXPECT_EQ(out.stopRow, 3);
      EXPECT_FALSE(timed_batch::rw2(rows, op, dst(), silent, hooks).done);
      Notices told;
      EXPECT_FALSE(timed_batch::runByHand(rows, op, dst(), silent, hooks, &told));
      EXPECT_EQ(boxes(told), QStringList{"提示|第3行的文件名含有不能使用的字符，未处理任何文件"});
    }
  }
  EXPECT_EQ(hooked, 0);
  EXPECT_EQ(harness::readFile(a), "a");
  EXPECT_EQ(harness::readFile(keep), "keep");
  EXPECT_TRUE(QDir(dst()).isEmpty());
  EXPECT_TRUE(QDir(data() + QStringLiteral("/Trash/files")).isEmpty());
}

TEST_F(FilePlan, DeleteWithAFolderStillSetDeletesButKeepsTheGrid) {
  const QString a = make(QStringLiteral("old-plan.txt"));
  // The leftover target folder does not turn the delete into a move; its effect is that the rows
  // stay in the grid.
  const auto plan = timed_batch::rw2({a}, FileOperation::Delete, dst(), true);
  EXPECT_TRUE(plan.done);
  EXPECT_FALSE(plan.emptyGrid);
  EXPECT_FALSE(QFileInfo::exists(a));
}

// --- target folder and free space --------------------------------------------------

TEST_F(FilePlan, FreeSpaceComparesRoundedMegabytesEqualCountingAsTooLittle) {
  constexpr qint64 kMb = 1024 * 1024;
  const QString a = make(QStringLiteral("big.bin"));
  ASSERT_TRUE(QFile::resize(a, 100 * kMb));  // sparse: only its size counts
  // `free` is what the measuring function returns, and nullopt stands for a figure that could not
  // be had; it is shown and compared as 0MB. A file in `extra` that cannot be measured adds
  // nothing to the sum and is mentioned at the end of the box.
  struct Case {
    std::optional<qint64> free;
    QStringList extra;
    const char* box;  // "" when there is room
  };
  // Both sides are rounded to two decimals before comparing. kMb / 200 - 1 is 5241 bytes, about
  // 0.004998 MB, so the second case still reads 100.00 and is refused as equal. kMb / 100 is 10485
  // bytes, which rounds to 0.01, and 100.01 against 100 is enough.
  const Case cases[] = {
      {100 * kMb, {}, "源文件大小共100MB；可用空间100MB"},
      {100 * kMb + kMb / 200 - 1, {}, "源文件大小共100MB；可用空间100MB"},  // rounds to 100.00
      {100 * kMb + kMb / 100, {}, ""},                                     // 100.01 MB
      {std::nullopt, {}, "源文件大小共100MB；可用空间0MB"},
      {50 * kMb + kMb / 2, {src() + "/missing.bin"}, "源文件大小共100MB；可用空间50.5MB，其中1个文件无法读取大小"},
  };
  for (const auto& c : cases) {
    QStringList rows{a};
    rows << c.extra;
    const auto told = timed_batch::jckj(dst(), rows, [&](const QString& folder) {
      EXPECT_EQ(folder, dst());
      return c.free;
    });
    const QString box = QString::fromUtf8(c.box);
    EXPECT_EQ(told.has_value(), !box.isEmpty()) << c.box;
    EXPECT_EQ(told ? boxes({*told}) : QStringList(),
              box.isEmpty() ? QStringList() : QStringList{QStringLiteral("可用空间不足。|") + box});
  }
}

TEST_F(FilePlan, TargetFolderChoiceRefusesShortSpaceAndSkipsTheCheckWhenNotAsked) {
  const QString a = make(QStringLiteral("f.txt"));
  // The source is one byte, which rounds to 0MB, and so do the zero bytes free. Equal figures
  // count as too little, so this is refused.
  const auto noRoom = [](const QString&) { return std::optional<qint64>(0); };
  QString lsPath2 = QStringLiteral("/earlier");
  Notices told;
  QString startedAt;
  const timed_batch::FolderChooser chooseDst = [&](const QString& start) {
    startedAt = start;
    return std::optional<QString>(dst());
  };

  EXPECT_EQ(timed_batch::rw2zb({a}, FileOperation::Copy, true, &lsPath2, chooseDst, &told, noRoom), QString());
  EXPECT_EQ(startedAt, QStringLiteral("/earlier"));
  EXPECT_EQ(lsPath2, dst());  // the dialog's folder stays the plan's
  EXPECT_EQ(boxes(told),
            (QStringList{QStringLiteral("可用空间不足。|源文件大小共0MB；可用空间0MB"),
                         QStringLiteral("提示|目标文件夹所在的盘的可用空间不足")}));

  // Without "计算总文件大小" nothing is measured.
  told.clear();
  // The same measuring function would refuse again, so getting the folder back shows that the
  // false flag keeps it out of play.
  EXPECT_EQ(timed_batch::rw2zb({a}, FileOperation::Move, false, &lsPath2, chooseDst, &told, noRoom), dst());
  EXPECT_EQ(boxes(told), QStringList());

  // The folder button takes the refusal as no folder at all.
  auto r = timed_batch::chooseTargetFolder({a}, FileOperation::Copy, true, &lsPath2, chooseDst, noRoom);
  EXPECT_FALSE(r.planSelected);
  EXPECT_FALSE(r.shown.has_value());
  // Here the refusal also clears the plan's folder, while rw2zb above left the chosen one in
  // place. Callers of the two must not expect the same state afterwards.
  EXPECT_EQ(lsPath2, QString());

  told.clear();
  EXPECT_EQ(timed_batch::rw2zb({a}, FileOperation::Copy, false, &lsPath2, answerFolder(std::nullopt), &told),
            QString());  // cancelled
  EXPECT_EQ(boxes(told), QStringList());

  int asked = 0;
  // With no source rows the user is told so before the dialog opens, which the counter of 0
  // confirms.
  EXPECT_EQ(timed_batch::rw2zb({}, FileOperation::Copy, false, &lsPath2, answerFolder(dst(), &asked), &told),
            QString());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(boxes(told), QStringList{QStringLiteral("提示|还没有源文件")});
}

TEST_F(FilePlan, FolderButtonForADeleteAsksForNoFolder) {
  QString lsPath2 = QStringLiteral("/kept");
  int asked = 0;
  auto r = timed_batch::chooseTargetFolder({}, FileOperation::Delete, true, &lsPath2, answerFolder(dst(), &asked));
  EXPECT_FALSE(r.planSelected);
  // Kept aside because `r` is overwritten by the next call, and the two notices are compared
  // together at the end.
  QStringList told = boxes(r.told);
  // A row is enough to select the plan; "/x" is not looked up on disk at this point. The folder
  // from earlier stays as it was, since a delete has no use for a new one.
  r = timed_batch::chooseTargetFolder({QStringLiteral("/x")}, FileOperation::Delete, true, &lsPath2,
                                      answerFolder(dst(), &asked));
  EXPECT_TRUE(r.planSelected);
  EXPECT_FALSE(r.shown.has_value());
  EXPECT_EQ(lsPath2, QStringLiteral("/kept"));
  EXPECT_EQ(asked, 0);
  told << boxes(r.told);
  EXPECT_EQ(told,
            (QStringList{QStringLiteral("提示|数据窗口中还没有源文件，不能执行该任务。"),
                         QStringLiteral("提示|你选择的是删除任务，不用选择目标文件夹。")}));
}

TEST_F(FilePlan, StorageFigureOfARealFolderAndOfNone) {
  EXPECT_TRUE(timed_batch::storageFreeBytes(dst()).has_value());
  EXPECT_FALSE(timed_batch::storageFreeBytes(dir.path() + QStringLiteral("/none")).has_value());
  // A drive letter is just a relative name here, not a folder, so there is no figure, as for the
  // folder that does not exist. The free-space check turns that lack into 0MB and so refuses.
  EXPECT_FALSE(timed_batch::storageFreeBytes(QStringLiteral("D:")).has_value());
}

}  // namespace
