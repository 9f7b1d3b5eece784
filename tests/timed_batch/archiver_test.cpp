/*
 * Checks how an archiver program is found and classified, how a target archive is proposed and
 * completed, and how a job becomes command lines, is run and is reported on. Most run tests queue
 * answers in the scripted process runner, call runArchiver and then read the recorded calls back,
 * so the answers have to be queued before the run and in the order of the calls. One test installs
 * a recording runner of its own instead, and the last fixture installs the system's runner to
 * start the 7zz found on the machine. Files are made under the harness home, and stamps come from
 * its clock or from a time given in the test.
 */
#include "timed_batch/archiver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "harness.h"
#include "platform/file_ops.h"
#include "platform/services.h"

namespace timed_batch {
namespace {

using harness::dialogs;
using harness::home;
using harness::processes;
using harness::writeFile;

// The archiver's arguments as text; it gets them as bytes.
QStringList texts(const platform::ProcessCall& call) {
  QStringList out;
  // Bytes that are not valid UTF-8 would be replaced here, so a test about a name's raw bytes
  // compares byteArguments itself.
  for (const QByteArray& a : call.byteArguments) out << QString::fromUtf8(a);
  return out;
}

void makeProgram(const QString& path) {
  writeFile(path, "#!/bin/sh\n");
  // setPermissions replaces the whole mode, so reading and writing are named beside the execute
  // bit. The file has to exist first.
  QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner);
}

// PATH pointing at one folder for the length of a test.
class ScopedPath {
 public:
  // The old value is kept in the initializer, before the body overwrites PATH.
  explicit ScopedPath(const QString& folder) : saved_(qgetenv("PATH")) {
    qputenv("PATH", folder.toUtf8());
  }
  // Two of these may be alive at once: they end in reverse order, so the outermost one puts the
  // original PATH back last.
  ~ScopedPath() { qputenv("PATH", saved_); }

 private:
  QByteArray saved_;
};

TEST(ArchiverProgram, ResolvesPfileInTheProgramFolderThenOnPath) {
  const QString prog = home() + "/prog";
  const QString bin = home() + "/bin";
  makeProgram(bin + "/7z");
  // The longer name must not count as a 7zz on PATH; the row with an empty pfile would otherwise
  // not end at 7z.
  makeProgram(bin + "/7zz-other");
  makeProgram(prog + "/7za");
  ScopedPath path(bin);

  // The empty pfile has an order of its own: the 7za in the program folder is passed over in
  // favour of the 7z on PATH.
  struct Case {
    QString pfile;
    QString expected;
  } cases[] = {
      {"tools/7zz", "tools/7zz"},          // a "/" makes a path, relative ones too
      {"/opt/x/Rar.exe", "/opt/x/Rar.exe"},
      {"7za", prog + "/7za"},              // the program folder first
      {"7zz-other", bin + "/7zz-other"},   // then PATH
      {"nosuch", prog + "/nosuch"},        // found nowhere: where it was looked for first
      {"", bin + "/7z"},                   // no rar here and no 7zz on PATH
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveArchiver(c.pfile, prog), c.expected) << c.pfile.toStdString();

  // Made only after the table, whose last row needs a program folder without rar. With it there,
  // an empty pfile gives rar although PATH still offers 7z.
  makeProgram(prog + "/rar");
  EXPECT_EQ(resolveArchiver("", prog), prog + "/rar");
  // Hides the bin folder, and the other program folder hides rar, so nothing is left to find and
  // the bare name 7zz comes back.
  ScopedPath nothing(home() + "/empty");
  EXPECT_EQ(resolveArchiver("", home() + "/elsewhere"), "7zz");
}

// The whole base name decides, whatever its case and with or without ".exe": 7Z.EXE is 7-Zip, but
// 7zzz and unrar are not matched by a part of their names. A folder called 7z does not count
// either.
TEST(ArchiverProgram, KindByBaseName) {
  struct Case {
    const char* program;
    ArchiverKind kind;
  } cases[] = {
      {"/usr/bin/7zz", ArchiverKind::SevenZip},  {"/x/7Z.EXE", ArchiverKind::SevenZip},
      {"/x/7za", ArchiverKind::SevenZip},        {"/x/7zr", ArchiverKind::SevenZip},
      {"/x/HaoZipC.exe", ArchiverKind::SevenZip}, {"/x/RAR", ArchiverKind::Rar},
      {"/x/rar.exe", ArchiverKind::Rar},         {"/x/unrar", ArchiverKind::Unknown},
      {"/x/7zzz", ArchiverKind::Unknown},        {"/x/zip", ArchiverKind::Unknown},
      {"/7z/tar", ArchiverKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(archiverKind(c.program), c.kind) << c.program;
}

TEST(ArchiverProgram, MissingFileIsReportedBeforeAnUnknownName) {
  const QString tar = home() + "/bin/tar";
  makeProgram(tar);
  // The name "gone" is unknown as well, yet the missing file is what gets reported.
  EXPECT_EQ(archiverProblem(home() + "/bin/gone"),
            "指定的可执行文件不存在" + home() + "/bin/gone");
  // A known name alone is not enough: without a folder it names no existing file here.
  EXPECT_EQ(archiverProblem("7zz"), "指定的可执行文件不存在7zz");
  EXPECT_EQ(archiverProblem(tar), "本软件可调用的压缩程序为Rar.exe、7z.exe或HaoZipC.exe");
  EXPECT_EQ(archiverProblem("/usr/bin/7zz"), "");
}

class ArchiveTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed clock makes the stamp predictable: 2026-03-04 05:06:07 becomes 260304050607, two
    // digits for each part, the year first.
    harness::clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    makeProgram(sevenZip);
    makeProgram(rar);
    QDir().mkpath(out);
  }
  // These are initialised while the fixture is constructed, so SetUp can already use them.
  const QString sevenZip = home() + "/prog/7zz";
  const QString rar = home() + "/prog/rar";
  const QString out = home() + "/out";
};

TEST_F(ArchiveTarget, RefusalsComeAsMessagesWithoutTheDialog) {
  // A saved list is no help to 7-Zip, so zero rows are refused even with listFile true. Rar is
  // refused only when rows and list are both missing. In the last row there are rows, and the
  // missing program is the reason.
  struct Case {
    QString program;
    qsizetype rows;
    bool listFile;
    QString box;
  } cases[] = {
      {sevenZip, 0, true, "提示|数据窗口中无数据，表示还没有选择要压缩的文件"},
      {rar, 0, false, "提示|数据窗口中无数据且无listfile.lst文件，表示还没有选择要压缩的文件"},
      {home() + "/prog/gone", 3, false, "提示|指定的可执行文件不存在" + home() + "/prog/gone"},
  };
  for (const Case& c : cases) {
    const TargetProposal p = proposeTarget(c.program, c.rows, c.listFile, harness::clock().now());
    // The message is the text alone; the same title is put before it on both sides to give the
    // "TITLE|TEXT" form.
    EXPECT_EQ("提示|" + p.message, c.box);
    EXPECT_EQ(p.name, "");  // no dialog follows
  }
}

TEST_F(ArchiveTarget, ProposesTheStampedNameForEachKind) {
  const TargetProposal zip = proposeTarget(sevenZip, 2, false, harness::clock().now());
  EXPECT_EQ(zip.message, "");
  EXPECT_EQ(zip.name, "260304050607.zip");
  EXPECT_EQ(zip.filter, "压缩文件(*.zip),*.zip");
  // Rar may run on the list saved earlier.
  const TargetProposal r = proposeTarget(rar, 0, true, harness::clock().now());
  // Zero rows are accepted here because listFile is true; the same call with false is refused in
  // the test above.
  EXPECT_EQ(r.name, "260304050607.rar");
  EXPECT_EQ(r.extension, "rar");
  EXPECT_EQ(r.filter, "压缩文件(*.rar),*.rar");
}

// The folder alone comes back only when the proposed name was kept and the plan is ticked. It ends
// in "/", and completeTarget later adds a fresh stamp to it. A name the user changed is kept
// whole, ticked or not.
TEST_F(ArchiveTarget, KeptNameWithPlanOneGivesTheFolderAlone) {
  struct Case {
    QString answer;
    bool planTicked;
    QString expected;
  } cases[] = {
      {out + "/260304050607.zip", true, out + "/"},
      {out + "/260304050607.zip", false, out + "/260304050607.zip"},
      {out + "/my archive.zip", true, out + "/my archive.zip"},
  };
  for (const Case& c : cases) {
    QString message;
    EXPECT_EQ(targetFromChoice(c.answer, "260304050607.zip", c.planTicked, &message), c.expected);
    EXPECT_EQ(message, "");
  }
  QString message;
  // The folder of the answer has to exist, which is why SetUp creates `out`. An empty result
  // always comes with a message here, while an accepted one leaves the message empty.
  EXPECT_EQ(targetFromChoice(home() + "/no such folder/a.zip", "260304050607.zip", false, &message), "");
  EXPECT_EQ(message, "请重新选择文件");
}

TEST_F(ArchiveTarget, FolderTargetIsCompletedWithTheRunsStamp) {
  // Differs from the fixture's clock on purpose: the stamp must come from the time passed in,
  // giving 271231235958.
  const QDateTime now(QDate(2027, 12, 31), QTime(23, 59, 58));
  EXPECT_EQ(completeTarget(out + "/", ArchiverKind::SevenZip, now), out + "/271231235958.zip");
  // Without the trailing "/" the path is still completed, as `out` is an existing folder. The kind
  // picks the extension.
  EXPECT_EQ(completeTarget(out, ArchiverKind::Rar, now), out + "/271231235958.rar");
  EXPECT_EQ(completeTarget(out + "/a.zip", ArchiverKind::SevenZip, now), out + "/a.zip");
  // An empty target stays empty rather than turning into a bare stamp.
  EXPECT_EQ(completeTarget("", ArchiverKind::SevenZip, now), "");
}

// For 7-Zip the password is never an argument: a bare -p makes it ask, and the answer goes in on
// standard input, ended by a line break. The "--" ends the switches, so a file called -sdel stays
// a file, and -spd turns wildcard matching off. Rar gets its password joined to -hp as a single
// argument.
TEST(ArchiverArguments, PasswordsAndNamesNeverBecomeSwitches) {
  struct Case {
    QString password;
    QStringList files;
  } cases[] = {
      {"", {"/d/a.txt"}},
      {"two words", {"/d/with blank.txt", "/d/b"}},
      {"x -sdel", {"/d/-sdel"}},
      {"\"quoted\" 'and' \\ $HOME", {"/d/\"q\".txt"}},
      {"-hpX", {"/d/-hpX"}},
  };
  for (const Case& c : cases) {
    processes().answerExit(0);
    ArchiveJob job{"/usr/bin/7zz", "/out/t.zip", c.files, c.password, "/prog", {}, 4000};
    ASSERT_TRUE(runArchiver(job).ok());
    const platform::ProcessCall call = processes().calls().back();
    QStringList expected = {"a", "-tzip", "-spd"};
    if (!c.password.isEmpty()) expected << "-p";
    expected << "--" << "/out/t.zip" << c.files;
    EXPECT_EQ(texts(call), expected) << c.password.toStdString();
    // Without a password there is no -p, and the input must be empty too.
    EXPECT_EQ(call.input, c.password.isEmpty() ? QByteArray() : c.password.toUtf8() + '\n');
  }
  for (const Case& c : cases) {
    // Only the argument list is built here; no Rar is run. Blanks need no quoting, since each list
    // element is one argument.
    const QStringList args = rarArguments("/out/t b.rar", "/prog/listfile.lst", c.password);
    QStringList expected = {"a"};
    if (!c.password.isEmpty()) expected << "-hp" + c.password;
    expected << "--" << "/out/t b.rar" << "@/prog/listfile.lst";
    EXPECT_EQ(args, expected);
  }
}

TEST(ArchiverRun, FilesGoInChunksAndEachChunkIsReported) {
  // Five names at two per call make three calls, so three answers are queued.
  processes().answerExit(0);
  processes().answerExit(0);
  processes().answerExit(0);
  QList<std::pair<qsizetype, qsizetype>> packed;
  ArchiveJob job{"/usr/bin/7zz", "rel/t.zip", {"/a", " ", "rel b", "/c ", "/d", "/e"}, "", "/prog",
                 [&](qsizetype first, qsizetype n) { packed.append({first, n}); }, 2};
  ASSERT_TRUE(runArchiver(job).ok());
  // Blank rows name no file; relative paths are taken from the program folder.
  EXPECT_EQ(processes().commandLines(),
            QStringList({"/usr/bin/7zz a -tzip -spd -- /prog/rel/t.zip /a /prog/rel b",
                         "/usr/bin/7zz a -tzip -spd -- /prog/rel/t.zip /c /d",
                         "/usr/bin/7zz a -tzip -spd -- /prog/rel/t.zip /e"}));
  // The ranges count rows of the job, blank ones included, so that the caller can map them back.
  // Rows 0 to 2 hold only two names, but the first call reports {0, 3}; then come {3, 2} and {5,
  // 1}.
  EXPECT_EQ(packed, (QList<std::pair<qsizetype, qsizetype>>{{0, 3}, {3, 2}, {5, 1}}));
}

// Answers every call with success and keeps what it was given.
class RecordingRunner final : public platform::ProcessRunner {
 public:
  // The runner is handed over to Services, so it records into a vector that belongs to the test,
  // which can still read it after the run.
  explicit RecordingRunner(std::vector<platform::ProcessCall>* calls) : calls_(calls) {}
  platform::ProcessResult run(const platform::ProcessCall& call) override {
    calls_->push_back(call);
    return {true, false, 0, {}};
  }

 private:
  std::vector<platform::ProcessCall>* calls_;
};

TEST(ArchiverRun, LongListsStayUnderTheArgumentLimitInFewCalls) {
  std::vector<platform::ProcessCall> calls;
  platform::Services::setProcesses(std::make_unique<RecordingRunner>(&calls));
  QStringList files;
  // Each path is 201 characters plus 1 to 5 digits, at most 206 bytes.
  const QString folder = "/" + QString(200, u'd');
  for (int i = 0; i < 30000; ++i) files << folder + QString::number(i);
  // The last field is left at its default, so the limit on bytes is tested together with the usual
  // limit on names per call.
  ArchiveJob job{"/usr/bin/7zz", "/t.zip", files, "", "/prog", {}};
  ASSERT_TRUE(runArchiver(job).ok());

  QStringList passed;
  for (const platform::ProcessCall& call : calls) {
    qsizetype bytes = 0;
    // An argument costs its bytes, the ending NUL and an 8-byte pointer, so the longest path
    // counts 206 + 9 = 215. The 400 bytes of slack below cover one such path and the five fixed
    // arguments, which cost 63.
    for (const QByteArray& a : call.byteArguments) bytes += a.size() + 1 + 8;
    EXPECT_LE(bytes, 1024 * 1024 + 400);
    ASSERT_EQ(texts(call).mid(0, 5), QStringList({"a", "-tzip", "-spd", "--", "/t.zip"}));
    // The first five arguments are the same in each call; what follows them, joined over the
    // calls, must give the input list again.
    passed += texts(call).mid(5);
  }
  EXPECT_EQ(passed, files);  // every file once, in order
  // 6.5 MB of names: a handful of calls (about 1 MiB each), not thousands.
  EXPECT_GE(calls.size(), 7u);
  EXPECT_LE(calls.size(), 30u);
}

// Four files at two per call need two calls. When the second one fails, the two rows of the first
// stay reported as packed; when the first cannot start, none are. A crash is shown as exit status
// -1.
TEST(ArchiverRun, StopsAtTheFirstFailedCallAndReportsIt) {
  struct Case {
    std::function<void()> script;
    ArchiveOutcome::State state;
    QString text;
  } cases[] = {
      {[] { processes().answerExit(0), processes().answerExit(2); }, ArchiveOutcome::Failed,
       "压缩失败，压缩程序的返回值：2"},
      {[] { processes().answerExit(0), processes().answerCrash(); }, ArchiveOutcome::Failed,
       "压缩失败，压缩程序的返回值：-1"},
      {[] { processes().answerNotStarted(); }, ArchiveOutcome::NotStarted,
       "调用/usr/bin/7zz出错！"},
  };
  for (const Case& c : cases) {
    // Each row queues just the answers its run uses up, so none is left over for the next row.
    c.script();
    qsizetype packedRows = 0;
    ArchiveJob job{"/usr/bin/7zz", "/t.zip", {"/a", "/b", "/c", "/d"}, "pw", "/prog",
                   [&](qsizetype, qsizetype n) { packedRows += n; }, 2};
    const ArchiveOutcome outcome = runArchiver(job);
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_EQ(manualFailureText(outcome, job.program), c.text);
    EXPECT_EQ(packedRows, c.state == ArchiveOutcome::NotStarted ? 0 : 2);
  }
  // An outcome in its default state has no failure text.
  EXPECT_EQ(manualFailureText({}, "/usr/bin/7zz"), "");
}

// What must never reach the archiver refuses the whole run before any call: no archive
// without the password asked for, no 7-Zip password it cannot take, no FIFO (7-Zip would
// wait on it for good) or folder, and for Rar no name its UTF-8 list cannot hold.
TEST(ArchiverRun, RefusesBeforeAnyCallWhatCannotGoToTheArchiver) {
  const QString dir = home() + "/refuse";
  QDir().mkpath(dir + "/folder");
  const QString fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  writeFile(dir + "/ok.txt");
  // These four bytes are not valid UTF-8. The file is made with fopen so that its name reaches the
  // disk byte for byte.
  const QByteArray gbk = QFile::encodeName(dir) + "/\xb1\xa8\xb1\xed.txt";
  FILE* raw = std::fopen(gbk.constData(), "w");
  ASSERT_NE(raw, nullptr);
  std::fclose(raw);
  // The text form under which such a name travels through the program; messages show it as well.
  const QString gbkShown = platform::fileNameText(gbk);
  // No rar file is made here: the base name alone settles the kind, and the run is refused before
  // anything starts.
  const QString sevenZip = "/usr/bin/7zz", rar = dir + "/rar";
  const QString needPassword =
      "已选择“使用密码”，但密码还没有保存：请输入密码并点击“保存”，或选择“不使用密码”。";
  const QString asciiOnly = "7-Zip压缩成ZIP文件时，密码只能使用英文字母、数字和英文符号（ASCII字符）。";
  struct Case {
    const char* what;
    QString program;
    QStringList files;
    QString password;
    // Copied to passwordRequired. It matters for a missing password only: a password that is not
    // ASCII is refused for 7-Zip either way.
    bool required;
    // Names the first offending file or row. In the FIFO row a good file stands before it and is
    // still not packed, so the whole list is checked before the first call.
    QString reason;
  } cases[] = {
      {"no password", sevenZip, {dir + "/ok.txt"}, "", true, needPassword},
      {"no password, Rar", rar, {dir + "/ok.txt"}, "", true, needPassword},
      {"Chinese password", sevenZip, {dir + "/ok.txt"}, "密码", true, asciiOnly},
      {"Chinese password not required", sevenZip, {dir + "/ok.txt"}, "密码", false, asciiOnly},
      {"FIFO", sevenZip, {dir + "/ok.txt", fifo}, "", false, "不是普通文件，未压缩任何文件：" + fifo},
      {"folder", rar, {dir + "/folder"}, "", false, "不是普通文件，未压缩任何文件：" + dir + "/folder"},
      {"line break, Rar", rar, {dir + "/a\nb.txt"}, "", false,
       "文件名含有换行符或不是UTF-8编码，不能写入listfile.lst，未压缩任何文件：" + dir + "/a\nb.txt"},
      {"GBK name, Rar", rar, {gbkShown}, "", false,
       "文件名含有换行符或不是UTF-8编码，不能写入listfile.lst，未压缩任何文件：" + gbkShown},
      // Cut at U+0000 the name would be ok.txt; the row is counted among blank ones, and
      // a FIFO listed before it is not even looked at.
      {"U+0000", sevenZip, {fifo, "", dir + "/ok.txt" + QChar(0) + ".bak"}, "", false,
       "第3行的文件名含有不能使用的字符，未处理任何文件"},
      {"U+0000, Rar", rar, {dir + "/ok.txt", dir + "/ok.txt" + QChar(0)}, "", false,
       "第2行的文件名含有不能使用的字符，未处理任何文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveJob job{c.program, dir + "/t.zip", c.files, c.password, dir, {}};
    job.passwordRequired = c.required;
    const ArchiveOutcome outcome = runArchiver(job);
    EXPECT_EQ(outcome.state, ArchiveOutcome::Refused);
    EXPECT_EQ(manualFailureText(outcome, c.program), c.reason);
    // For Rar the refusal has to come before the list is written, or a later run without rows
    // would pick that list up.
    EXPECT_FALSE(QFileInfo::exists(dir + "/listfile.lst"));
  }
  // Checked once after the loop, for all rows together.
  EXPECT_TRUE(processes().calls().empty());
  // Rar takes any password; a required one that is there lets the run go.
  EXPECT_EQ(passwordProblem(true, false, "密码", ArchiverKind::Rar), "");
  // With both flags true the text given does not count: "saved" is there and the run is still
  // refused.
  EXPECT_EQ(passwordProblem(true, true, "saved", ArchiverKind::Rar), needPassword);
  // With the first flag false neither the second flag nor the empty password matters.
  EXPECT_EQ(passwordProblem(false, true, "", ArchiverKind::SevenZip), "");
  harness::removeTree(dir);  // also the name that is not UTF-8
}

// 7-Zip gets a GBK name as its own bytes, never the UTF-8 spelling of its shown text.
TEST(ArchiverRun, SevenZipGetsANamesOwnBytes) {
  const QString dir = home() + "/bytes";
  QDir().mkpath(dir);
  const QByteArray gbk = QFile::encodeName(dir) + "/\xb1\xa8\xb1\xed.txt";
  FILE* raw = std::fopen(gbk.constData(), "w");
  ASSERT_NE(raw, nullptr);
  std::fclose(raw);
  processes().answerExit(0);
  ArchiveJob job{"/usr/bin/7zz", dir + "/t.zip", {platform::fileNameText(gbk)}, "", dir, {}};
  ASSERT_TRUE(runArchiver(job).ok());
  ASSERT_EQ(processes().calls().size(), 1u);
  // File names come last on the command line, so the last argument is the one file. It is compared
  // as bytes, which shows that the text form turns back into the original name.
  EXPECT_EQ(processes().calls()[0].byteArguments.constLast(), gbk);
  harness::removeTree(dir);
}

TEST(ArchiverRun, RarWritesTheListOrUsesTheOneSavedEarlier) {
  const QString prog = home() + "/prog";
  QDir().mkpath(prog);
  ArchiveJob job{prog + "/rar", "/out/t.rar", {}, "sec ret", prog, {}, 4000};
  // No rows and no saved list: nothing runs and nothing is said.
  EXPECT_EQ(runArchiver(job).state, ArchiveOutcome::NoList);
  EXPECT_TRUE(processes().calls().empty());

  job.files = {"/d/a b.txt", "/d/中文.txt"};
  processes().answerExit(0);
  ASSERT_TRUE(runArchiver(job).ok());
  // One name per line in UTF-8, the last line ended too. Blanks need no quotes there.
  EXPECT_EQ(harness::readFile(prog + "/listfile.lst"), "/d/a b.txt\n/d/中文.txt\n");
  EXPECT_EQ(processes().calls().back().arguments,
            QStringList({"a", "-hpsec ret", "--", "/out/t.rar", "@" + prog + "/listfile.lst"}));
  // One message and its clearing, from the single run so far that started Rar; the run without a
  // list added nothing.
  EXPECT_EQ(harness::frame().microHelpLog, QStringList({"正在压缩.", ""}));

  // Without rows the saved list is used as it stands. It must not be overwritten with an empty
  // one.
  job.files.clear();
  processes().answerExit(0);
  ASSERT_TRUE(runArchiver(job).ok());
  EXPECT_EQ(harness::readFile(prog + "/listfile.lst"), "/d/a b.txt\n/d/中文.txt\n");
}

TEST(ArchiverRun, ListFileThatCannotBeWrittenSaysSo) {
  Notices told;
  EXPECT_FALSE(slistf(home() + "/no such folder", {"/a"}, &told));
  EXPECT_EQ(told, Notices{Notice({"", "sa"})});
  // No rows also gives false, but without a notice: `told` still holds just the one from the call
  // before.
  EXPECT_FALSE(slistf(home(), {}, &told));
  EXPECT_EQ(told.size(), 1);
  // A Rar run that cannot write its list says the same and runs nothing.
  ArchiveJob job{home() + "/no such folder/rar", "/t.rar", {"/a"}, "", home() + "/no such folder", {}};
  const ArchiveOutcome outcome = runArchiver(job);
  EXPECT_EQ(outcome.state, ArchiveOutcome::NoList);
  EXPECT_EQ(outcome.told, Notices{Notice({"", "sa"})});
  EXPECT_TRUE(processes().calls().empty());
}

// The real 7-Zip, on small files in the temporary home.
class RealSevenZip : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!QFileInfo(sevenZip).isExecutable()) GTEST_SKIP() << "7zz is not installed";
    platform::Services::setProcesses(platform::makeSystemProcessRunner());
    for (const QString& name : names) writeFile(src + "/" + name, name.toUtf8() + " content");
  }
  // Exit status of a 7zz check; `output` gets what it printed.
  int check(const QStringList& args, QByteArray* output = nullptr) {
    platform::ProcessCall call{sevenZip, args, {}, {}, true, {}};
    const platform::ProcessResult r = platform::Services::processes().run(call);
    if (output) *output = r.output;
    return r.succeeded() ? 0 : r.exitStatus;
  }
  QStringList paths() const {
    QStringList p;
    for (const QString& name : names) p << src + "/" + name;
    return p;
  }
  const QString sevenZip = "/usr/bin/7zz";
  const QString src = home() + "/src dir";
  // Names that could be misread: a blank, a switch, a wildcard, a list file and characters outside
  // ASCII.
  const QStringList names = {"a b.txt", "-sdel", "x*y", "@list", "中文.txt"};
};

TEST_F(RealSevenZip, ArchiveWithAndWithoutPasswordOpensAsExpected) {
  for (const QString& password : {QString("x -sdel"), QString()}) {
    // Each round has its own archive; 7-Zip's "a" would add to an existing one.
    const QString target = home() + "/out dir/" + (password.isEmpty() ? "plain.zip" : "pw.zip");
    QDir().mkpath(home() + "/out dir");
    // Five files at two per call take three calls, so this also shows that later calls add to the
    // archive of the first.
    ArchiveJob job{sevenZip, target, paths(), password, home(), {}, 2};
    ASSERT_TRUE(runArchiver(job).ok()) << password.toStdString();

    // Had "-sdel" from the password or the file name been taken as a switch, 7-Zip would have
    // deleted the sources.
    for (const QString& name : names)
      EXPECT_EQ(harness::readFile(src + "/" + name), name.toUtf8() + " content");
    QByteArray listing;
    const QStringList pw = password.isEmpty() ? QStringList() : QStringList{"-p" + password};
    ASSERT_EQ(check(QStringList{"l", "-slt"} + pw + QStringList{"--", target}, &listing), 0);
    for (const QString& name : names)
      EXPECT_TRUE(listing.contains(("Path = " + name + "\n").toUtf8())) << name.toStdString();
    // The listing has one such line for each encrypted entry, so a count below the number of names
    // would mean that a later call packed without the password.
    EXPECT_EQ(listing.count("Encrypted = +"), password.isEmpty() ? 0 : names.size());
    EXPECT_EQ(check(QStringList{"t"} + pw + QStringList{"--", target}), 0);
    if (!password.isEmpty()) {
      // Opening with the right password proves little if a wrong one works too.
      EXPECT_NE(check({"t", "-pwrong", "--", target}), 0);
    }
  }
}

TEST_F(RealSevenZip, MissingFileIsNoSuccess) {
  // One file exists and one does not. 7-Zip ends with status 1, its code for a warning, and the
  // run must count that as a failure.
  ArchiveJob job{sevenZip, home() + "/m.zip", {src + "/a b.txt", src + "/gone.txt"}, "", home(),
                 {}, 4000};
  bool packed = false;
  job.onPacked = [&](qsizetype, qsizetype) { packed = true; };
  const ArchiveOutcome outcome = runArchiver(job);
  EXPECT_EQ(outcome.state, ArchiveOutcome::Failed);
  EXPECT_EQ(manualFailureText(outcome, sevenZip), "压缩失败，压缩程序的返回值：1");
  // No rows are reported as packed, not even the one whose file exists.
  EXPECT_FALSE(packed);
}

}  // namespace
}  // namespace timed_batch
