// A save ended at any moment (the program killed) leaves nothing beside its file that the
// next save of that file does not take away, and no save takes away what another live
// save is writing. The save runs in a child process that stops at the chosen moment and
// is killed there.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/profile.h"
#include "save_cases.h"
#include "standins.h"

using namespace platform;
using harness::Call;

namespace {

// The file systems a save is killed on.
enum { kLocal, kNamed, kNfs };

// In the child: "WRITER CALL NAMED PATH", the save it makes and where it stops.
constexpr char kRole[] = "TRINKWELL_KILLED_SAVE";

struct Writer {
  const char* file;
  std::function<bool(const QString&)> save;
  std::function<bool(const QString&)> wrote;
};

const QString kBig(100000, u'值');

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"tavo.ini",
       [](const QString& p) { return SetProfileString(p, "Other", "big", kBig); },
       [](const QString& p) { return ProfileString(p, "Other", "big", "") == kBig; }},
      {"list.txt",
       [](const QString& p) {
         DataWindow dw;
         dw.setDataObject("t", {{"name", ColumnType::String, "Name", 200}});
         dw.ImportString("a\n中文\n");
         return dw.SaveAs(p, SaveAsType::Text, false) == 1;
       },
       [](const QString& p) { return harness::readFile(p) == "a\n中文\n"; }},
  };
  return all;
}

// A save of writer `writer` to `path` in a child process, stopped at the first `call`.
// `named`: on a file system without files that have no name.
class StoppedSave {
 public:
  StoppedSave(int writer, Call call, bool named, const QString& path) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRole, QStringLiteral("%1 %2 %3 %4").arg(writer).arg(int(call)).arg(int(named)).arg(path));
    child_.setProcessEnvironment(env);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child_.start(QStringLiteral("/proc/self/exe"),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    QByteArray out;
    while (!out.contains("paused\n") && child_.waitForReadyRead(harness::kChildLimitMs)) out += child_.readAllStandardOutput();
    stopped_ = out.contains("paused\n");
  }
  ~StoppedSave() { kill(); }
  bool stopped() const { return stopped_; }
  void kill() {
    if (child_.state() == QProcess::NotRunning) return;
    child_.kill();
    child_.waitForFinished();
  }

 private:
  QProcess child_;
  bool stopped_ = false;
};

// The child's part: the save, which never returns where it stops.
bool runAsChild() {
  const QStringList role = qEnvironmentVariable(kRole).split(u' ');
  if (role.size() != 4) return false;
  static std::optional<harness::Failing> noUnnamedFiles;
  if (role[2] == "1") noUnnamedFiles.emplace(std::initializer_list<Call>{Call::TmpFile}, EOPNOTSUPP);
  harness::pauseAt(Call(role[1].toInt()));
  writers()[role[0].toInt()].save(role[3]);
  return true;
}

}  // namespace

TEST(KilledSaves, ASaveKilledAtAnyMomentLeavesNothingThatTheNextSaveKeeps) {
  if (qEnvironmentVariableIsSet(kRole)) {
    runAsChild();
    FAIL() << "the save did not stop where it was told";
  }
  for (int w = 0; w < int(writers().size()); ++w) {
    const Writer& writer = writers()[w];
    for (const Call call : {Call::Fsync, Call::Rename}) {
      // On NFS, where an exclusive lock needs a descriptor open for writing, the next save
      // takes away what the killed one left all the same.
      for (const int fs : {kLocal, kNamed, kNfs}) {
        const bool named = fs != kLocal;
        SCOPED_TRACE(writer.file);
        SCOPED_TRACE(call == Call::Fsync ? "killed while the bytes are written back" : "killed before the rename");
        SCOPED_TRACE(fs == kLocal ? "files without a name" : fs == kNamed ? "files have names" : "on NFS");
        QTemporaryDir dir;
        const QString path = dir.filePath(writer.file);
        harness::writeFile(path, "old");
        StoppedSave child(w, call, named, path);
        ASSERT_TRUE(child.stopped());
        // Only a file that has a name is seen beside the target while the save lives.
        const bool seen = named || call == Call::Rename;
        EXPECT_EQ(harness::entriesButLocks(dir.path()).size(), seen ? 2 : 1);
        // The grid's save takes no lock of its own: another save of the file lands
        // meanwhile, and leaves the live save's file alone.
        if (w == 1) {
          EXPECT_TRUE(writer.save(path));
          EXPECT_EQ(harness::entriesButLocks(dir.path()).size(), seen ? 2 : 1);
        } else {
          EXPECT_EQ(harness::readFile(path), "old");
        }
        child.kill();
        std::optional<harness::OnShare> nfs;
        if (fs == kNfs) nfs.emplace(harness::Share::Nfs);
        EXPECT_TRUE(writer.save(path));
        EXPECT_TRUE(writer.wrote(path));
        EXPECT_EQ(harness::entriesButLocks(dir.path()), QStringList{writer.file});
      }
    }
  }
}
