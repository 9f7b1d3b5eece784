// What is no regular file (a FIFO, a link to one, a folder, a device) chosen where a file is
// read fails at once, through the reader's own failure result as a missing file does: an open
// of a FIFO for reading would wait for a writer for good and freeze the window. Each read
// runs in a child process with a time limit, so a reader that waits fails its case.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "harness.h"
#include "in_child.h"
#include "platform/datawindow.h"
#include "platform/text.h"
#include "platform/tray.h"
#include "platform/workbook.h"
#include "source_tree.h"

using namespace platform;

namespace {

// A refusal takes milliseconds; only a reader that waits for good reaches the limit.
constexpr int kLimit = harness::kChildLimitSeconds;

const QString kCannotOpen = QStringLiteral("文件不能打开：");

struct Place {
  const char* what;
  std::function<bool(const QString& dir, const QString& at)> make;
};

bool fifo(const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0644) == 0; }
bool link(const QString& target, const QString& at) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

const Place kPlaces[] = {
    {"a FIFO", [](const QString&, const QString& at) { return fifo(at); }},
    {"a link to a FIFO",
     [](const QString& dir, const QString& at) { return fifo(dir + "/pipe") && link(dir + "/pipe", at); }},
    {"a folder", [](const QString&, const QString& at) { return QDir().mkdir(at); }},
    {"a link to a device", [](const QString&, const QString& at) { return link("/dev/null", at); }},
};

struct Reader {
  const char* what;
  const char* name;  // the file's name, which picks the reader's way of reading
  std::function<bool(const QString& path)> fails;  // read as the caller reads; true on its failure result
};

bool textFileFails(const QString& path) {
  QString text = QStringLiteral("kept");
  QStringList lines = {QStringLiteral("kept")};
  return !readTextFile(path, &text) && text == "kept" && !readTextLines(path, &lines) && lines == QStringList{"kept"};
}

bool importFails(const QString& path) {
  DataWindow dw;
  dw.setDataObject("one", {{"a", ColumnType::String, "甲", 300, 0, false}});
  const qsizetype kept = dw.InsertRow(0);
  dw.SetItem(kept, "a", QStringLiteral("kept"));
  return dw.ImportFile(path) == -8 && dw.lastImportError().describe() == kCannotOpen + path &&
         dw.RowCount() == 1 && dw.GetItemString(1, "a") == QStringLiteral("kept");
}

bool workbookFails(const QString& path) {
  Workbook book;
  return !book.open(path) && book.errorText() == kCannotOpen + path && book.sheetCount() == 0;
}

const Reader kReaders[] = {
    {"the text file reader", "list.txt", textFileFails},
    {"the grid's text import", "list.txt", importFails},
    {"the grid's CSV import", "list.csv", importFails},
    {"the workbook reader, .xlsx", "list.xlsx", workbookFails},
    {"the workbook reader, .xls", "list.xls", workbookFails},
    {"the workbook reader, CSV", "list.csv", workbookFails},
    {"the workbook reader, text", "list.txt", workbookFails},
    {"the icon reader", "t1.ico", [](const QString& path) { return loadIconFile(path).isNull(); }},
};

}  // namespace

TEST(NoWaitReaders, WhatIsNoRegularFileFailsEveryReaderAtOnce) {
  for (const Reader& r : kReaders) {
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(std::string(r.what) + " on " + p.what);
      QTemporaryDir dir;
      const QString path = dir.filePath(QLatin1String(r.name));
      ASSERT_TRUE(p.make(dir.path(), path));
      EXPECT_TRUE(harness::inChild(kLimit, [&] { return r.fails(path); }));
    }
  }
}

// What the readers still read: a regular file through a link.
TEST(NoWaitReaders, ALinkToARegularFileIsRead) {
  QTemporaryDir dir;
  const QString icon = dir.filePath("t1.ico");
  ASSERT_TRUE(link(harness::sourceFile("resources/t1.ico"), icon));
  EXPECT_FALSE(loadIconFile(icon).isNull());
  harness::writeFile(dir.filePath("real.txt"), "a\tb\n");
  const QString text = dir.filePath("list.txt");
  ASSERT_TRUE(link(dir.filePath("real.txt"), text));
  QString read;
  ASSERT_TRUE(readTextFile(text, &read));
  EXPECT_EQ(read, "a\tb\n");
  Workbook book;
  ASSERT_TRUE(book.open(text));
  EXPECT_EQ(book.firstSheet()->text(1, 2), QStringLiteral("b"));
}

// The helper itself: a check that waits is stopped at the limit and fails, one that returns
// false fails, one that returns true passes.
TEST(NoWaitReaders, AChildThatWaitsFailsAtTheLimit) {
  EXPECT_TRUE(harness::inChild(kLimit, [] { return true; }));
  EXPECT_FALSE(harness::inChild(kLimit, [] { return false; }));
  EXPECT_FALSE(harness::inChild(1, [] {
    ::pause();
    return true;
  }));
}
