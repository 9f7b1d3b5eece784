// An Excel save in a process that is out of file descriptors (a low `ulimit -n`, or a
// process that holds many) fails as any failed save does, or lands whole: never a crash,
// the old file byte for byte as it was, nothing beside it but lock files, and nothing in
// its folder held open. Each save runs in a child process under the limit, so that a crash
// fails its case instead of ending the tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "harness.h"
#include "two_rows.h"
#include "in_child.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"
#include "save_cases.h"
#include "standins.h"

using namespace platform;
using harness::Call;

namespace {

using harness::twoRows;

// The workbook writer on its own, in either of the library's modes; `exact` writes a
// number the library's 16 digits do not give back, so that the finished package is
// rewritten.
bool writeBook(const QString& path, bool constantMemory, bool exact) {
  XlsxWriter w(path, constantMemory);
  w.addSheet();
  if (exact)
    w.setNumbers([](int r, int c) { return r == 1 && c == 1 ? std::optional(0.1 + 0.2) : std::nullopt; });
  w.writeString(0, 0, "N");
  w.writeString(0, 1, "Name");
  w.writeNumber(1, 0, 1);
  if (exact)
    w.writeNumber(1, 1, 0.1 + 0.2);
  else
    w.writeString(1, 1, "a");
  return w.ok() && w.close();
}

std::optional<WorkbookValue> cellOf(const QString& path, int row, int column) {
  Workbook wb;
  return wb.open(path) ? wb.value(row, column) : std::nullopt;
}

struct Save {
  const char* what;
  std::function<bool(const QString& path)> save;
  // True when the file at `path` is the whole workbook the save writes.
  std::function<bool(const QString& path)> whole;
};

bool holdsA(const QString& path) {
  const auto v = cellOf(path, 2, 2);
  return v && v->text == "a";
}

// The most descriptors a save is left: every save lands with far fewer.
constexpr int kMostSpare = 24;

// The descriptor numbers open in this process below `limit`, asked without opening one.
std::vector<int> openBelow(int limit) {
  std::vector<int> open;
  for (int fd = 0; fd < limit; ++fd)
    if (::fcntl(fd, F_GETFD) >= 0) open.push_back(fd);
  return open;
}

// Whether a descriptor open now and not `before` is the folder `folder` or a file in it,
// asked without opening one. (The library leaves its own temporary file of a sheet in
// constant-memory mode open when workbook_close fails before it writes the sheet; that
// file lies elsewhere.)
bool holdsAnyIn(const QByteArray& folder, const std::vector<int>& before, int limit) {
  for (const int fd : openBelow(limit)) {
    if (std::find(before.begin(), before.end(), fd) != before.end()) continue;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    const QByteArray path(target, n < 0 ? 0 : n);
    if (n < 0 || path == folder || path.startsWith(folder + '/')) return true;
  }
  return false;
}

// The lowest limit under which exactly `spare` descriptor numbers are free in this process.
int limitLeaving(int spare) {
  for (int fd = 0, free = 0;; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    if (free++ == spare) return fd;
  }
}

// What the child reports, in memory it shares with the parent: a report needs no
// descriptor, which the child may not get.
struct Report {
  int saved = -1;  // 1 saved, 0 failed, -1 never returned
  bool heldFolder = true;  // something in the save's folder held open after the save
};

}  // namespace

TEST(ExcelDescriptors, ASaveOutOfDescriptorsFailsCleanlyOrLandsWhole) {
  std::unique_ptr<DataWindow> grid = twoRows();
  const std::vector<Save> saves = {
      {"the grid's save (constant memory)",
       [&](const QString& p) { return grid->SaveAs(p, SaveAsType::Excel, true) == 1; }, holdsA},
      {"the writer in constant-memory mode", [](const QString& p) { return writeBook(p, true, false); }, holdsA},
      {"the writer in memory", [](const QString& p) { return writeBook(p, false, false); }, holdsA},
      {"the writer, its package rewritten for 17 digits", [](const QString& p) { return writeBook(p, false, true); },
       [](const QString& p) {
         const auto v = cellOf(p, 2, 2);
         return v && v->kind == WorkbookValue::Number && v->number == 0.1 + 0.2;
       }},
  };
  auto* report = static_cast<Report*>(
      ::mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(report, MAP_FAILED);
  const QByteArray old = "the old workbook's bytes";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "with files that have no name" : "on a file system without files that have no name");
    for (const Save& s : saves) {
      SCOPED_TRACE(s.what);
      {
        // Whatever a first save sets up for good (the library loaded, say) is set up
        // before the descriptors are counted.
        QTemporaryDir dir;
        ASSERT_TRUE(s.save(dir.filePath("first.xlsx")));
      }
      bool landed = false;
      for (int spare = 0; spare <= kMostSpare && !landed; ++spare) {
        SCOPED_TRACE(testing::Message() << spare << " descriptors free");
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xlsx");
        harness::writeFile(path, old);
        const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        const int limit = limitLeaving(spare);
        *report = Report();
        const bool returned = harness::inChild(harness::kChildLimitSeconds, [&] {
          std::optional<harness::Failing> noUnnamedFiles;
          if (!unnamed) noUnnamedFiles.emplace(std::initializer_list<Call>{Call::TmpFile}, EOPNOTSUPP);
          const rlimit tight{rlim_t(limit), rlim_t(limit)};
          if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) return false;
          const std::vector<int> before = openBelow(limit);
          report->saved = s.save(path) ? 1 : 0;
          report->heldFolder = holdsAnyIn(folder, before, limit);
          return true;
        });
        EXPECT_TRUE(returned) << "the save crashed or hung";
        if (!returned) continue;
        EXPECT_FALSE(report->heldFolder);
        landed = report->saved == 1;
        if (landed) {
          EXPECT_TRUE(s.whole(path));
        } else {
          EXPECT_EQ(harness::readFile(path), old);
        }
        EXPECT_EQ(harness::entriesButLocks(dir.path()), QStringList{"out.xlsx"});
      }
      EXPECT_TRUE(landed) << "no save landed with " << kMostSpare << " descriptors free";
    }
  }
  ::munmap(report, sizeof(Report));
}

// The first Excel save of a process that has no descriptor to spare cannot load the
// library; once descriptors are free again, the next save must land. Run in a process of
// its own, in which nothing has loaded the library yet.
TEST(ExcelDescriptors, ASaveAfterOneThatCouldNotLoadTheLibraryLands) {
  if (qEnvironmentVariableIsSet("TRINKWELL_FIRST_EXCEL_SAVE")) {
    const QString folder = qEnvironmentVariable("TRINKWELL_FIRST_EXCEL_SAVE");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const rlimit tight{rlim_t(limitLeaving(0)), before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool first = writeBook(folder + "/first.xlsx", false, false);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_FALSE(first) << "a save with no descriptor free landed";
    EXPECT_TRUE(writeBook(folder + "/second.xlsx", false, false));
    EXPECT_TRUE(holdsA(folder + "/second.xlsx"));
    return;
  }
  QTemporaryDir dir;
  QProcess self;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TRINKWELL_FIRST_EXCEL_SAVE", dir.path());
  self.setProcessEnvironment(env);
  self.setProcessChannelMode(QProcess::MergedChannels);
  self.start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=ExcelDescriptors.ASaveAfterOneThatCouldNotLoadTheLibraryLands"});
  ASSERT_TRUE(self.waitForFinished(120000)) << "the process of its own did not end";
  EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(self.exitCode(), 0) << self.readAll().toStdString();
}
