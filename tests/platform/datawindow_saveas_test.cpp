// Save As: the type chosen in the save dialog decides the format and gives a name typed
// without extension its extension; an Excel file takes the place of the one there in one
// step.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "harness.h"
#include "standins.h"
#include "two_rows.h"
#include "platform/datawindow.h"
#include "platform/dialogs.h"

using namespace platform;

namespace platform {
std::unique_ptr<Dialogs> makeQtDialogs();
}

namespace {

const QString kText = QStringLiteral("文本文件 (*.txt)");
const QString kCsv = QStringLiteral("CSV文件 (*.csv)");
const QString kExcel = QStringLiteral("Excel文件 (*.xlsx)");

using harness::twoRows;

// The format of a file written from twoRows(), by its bytes.
QString formatOf(const QString& path) {
  const QByteArray bytes = harness::readFile(path);
  if (bytes == "N\tName\n1\ta\n2\tb\n") return "text";
  if (bytes == "N,Name\r\n1,a\r\n2,b\r\n") return "csv";
  // A zip whose members are a workbook's.
  if (bytes.startsWith("PK\x03\x04") && bytes.contains("xl/worksheets/sheet1.xml")) return "xlsx";
  return "other: " + QString::fromUtf8(bytes.left(40));
}

// Everything in the folder, hidden names included.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(SaveAs, TheChosenTypeDecidesTheFormatAndAddsItsExtension) {
  struct Case {
    const char* typed;
    QString type;
    const char* written;
    const char* format;
  };
  const Case cases[] = {
      {"out", kText, "out.txt", "text"},
      {"out", kCsv, "out.csv", "csv"},
      {"out", kExcel, "out.xlsx", "xlsx"},
      {"名单 一", kExcel, "名单 一.xlsx", "xlsx"},
      {"out.txt", kText, "out.txt", "text"},
      {"out.CSV", kCsv, "out.CSV", "csv"},
      {"out.xlsx", kExcel, "out.xlsx", "xlsx"},
      // A dialog that does not tell the type: the extension typed decides, as before.
      {"out.csv", QString(), "out.csv", "csv"},
      {"out.xlsx", QString(), "out.xlsx", "xlsx"},
      {"out", QString(), "out", "text"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    auto dw = twoRows();
    harness::dialogs().answerSave(dir.filePath(QString::fromUtf8(c.typed)), c.type);
    EXPECT_EQ(dw->SaveAs(), 1) << c.typed;
    EXPECT_EQ(entries(dir.path()), QStringList{QString::fromUtf8(c.written)}) << c.typed;
    EXPECT_EQ(formatOf(dir.filePath(QString::fromUtf8(c.written))), c.format) << c.typed;
  }
  // The dialog offers the three types, text first.
  ASSERT_FALSE(harness::dialogs().shown().empty());
  EXPECT_EQ(harness::dialogs().shown().back().text,
            "文本文件 (*.txt),*.txt,CSV文件 (*.csv),*.csv,Excel文件 (*.xlsx),*.xlsx");
}

// The real save dialog tells the type the user chose, and a name typed without extension
// gets that type's extension (before the dialog looks whether such a file is there).
TEST(SaveAs, TheRealDialogTellsTheChosenType) {
  QTemporaryDir dir;
  const auto dialogs = makeQtDialogs();
  QTimer::singleShot(0, [] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fd, nullptr);
    auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(types && name);
    // As the user does it: the type from the list (twice down from text), then the name.
    types->setFocus();
    for (int i = 0; i < 2; ++i) {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(types, &down);
    }
    name->setText(QStringLiteral("名单"));
    static_cast<QDialog*>(fd)->accept();  // the dialog's own accept, as its button does
  });
  const FileChoice fc = dialogs->GetFileSaveName(
      "另存为", "txt", "文本文件 (*.txt),*.txt,CSV文件 (*.csv),*.csv,Excel文件 (*.xlsx),*.xlsx",
      dir.path());
  EXPECT_EQ(fc.rc, 1);
  EXPECT_EQ(fc.filter, kExcel);
  EXPECT_EQ(fc.path, dir.filePath("名单.xlsx"));
  EXPECT_EQ(fc.name, "名单.xlsx");
}

// The Excel writer takes C strings: "x\0y" would be saved as "x". Such a cell refuses the
// workbook as every other write refuses it, and the file there before stays; a text file
// keeps the character and is saved as ever.
TEST(SaveAs, AnExcelSaveRefusesACellHoldingNul) {
  QTemporaryDir dir;
  const QString target = dir.filePath("out.xlsx");
  harness::writeFile(target, "before");
  auto dw = twoRows();
  dw->SetItem(2, "name", QStringLiteral("x") + QChar(0) + "y");
  harness::dialogs().answerSave(target, kExcel);
  EXPECT_EQ(dw->SaveAs(), -1);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"保存失败|出错信息:文本含有不能保存的字符"});
  EXPECT_EQ(harness::readFile(target), "before");
  EXPECT_EQ(entries(dir.path()), QStringList{"out.xlsx"});  // no temporary file left

  harness::dialogs().clear();
  harness::dialogs().answerSave(dir.filePath("out.txt"), kText);
  EXPECT_EQ(dw->SaveAs(), 1);
  EXPECT_EQ(harness::readFile(dir.filePath("out.txt")), QByteArray("N\tName\n1\ta\n2\tx\0y\n", 17));
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

// The Excel file is written beside the target and renamed over it: the folder never lacks
// the file, which the folder's own record of changes shows (no deletion of its name).
TEST(SaveAs, ExcelReplacesTheFileThereInOneStep) {
  QTemporaryDir dir;
  const QString target = dir.filePath("out.xlsx");
  harness::writeFile(target, "old");
  auto dw = twoRows();

  const int fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  const QByteArray folder = QFile::encodeName(dir.path());
  ASSERT_GE(inotify_add_watch(fd, folder.constData(), IN_DELETE | IN_MOVED_TO), 0);
  ASSERT_EQ(dw->SaveAs(target, SaveAsType::Excel, true), 1);
  QStringList events;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      const QString name = e->len ? QFile::decodeName(e->name) : QString();
      if (name == "out.xlsx") events << ((e->mask & IN_DELETE) ? "deleted" : "moved in");
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  EXPECT_EQ(events, QStringList{"moved in"});
  EXPECT_EQ(formatOf(target), "xlsx");
  EXPECT_EQ(entries(dir.path()), QStringList{"out.xlsx"});  // no temporary file left
}

TEST(SaveAs, AnExcelFileThatCannotTakeThePlaceLeavesWhatWasThere) {
  QTemporaryDir dir;
  // A folder of that name cannot be replaced by a file.
  const QString target = dir.filePath("out.xlsx");
  harness::writeFile(target + "/keep.txt", "kept");
  auto dw = twoRows();
  EXPECT_EQ(dw->SaveAs(target, SaveAsType::Excel, true), -1);
  EXPECT_EQ(harness::readFile(target + "/keep.txt"), "kept");
  EXPECT_EQ(entries(dir.path()), QStringList{"out.xlsx"});  // no temporary file left
}

// A caller that names no file has the grid ask for one with its own dialog, and has no
// path to name in a box of its own: a failed save then shows the box SaveAs() shows, for a
// folder that is not there as for a text the type cannot hold. A caller that names the file
// tells of a failure itself.
TEST(SaveAs, TheDialogOfACallerWithoutAFileShowsAFailedSaveAsSaveAsDoes) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing/out");
  const struct {
    const char* name;
    SaveAsType type;
    QString filter;
    QString written;  // the name the save was meant for
    bool nul;         // a cell holds U+0000, which a workbook cannot keep
    QString box;
    Icon icon;
  } cases[] = {
      {"text", SaveAsType::Text, kText, missing + ".txt", false, "错误|保存失败：" + missing + ".txt", Icon::StopSign},
      {"CSV", SaveAsType::CSV, kCsv, missing + ".csv", false, "错误|保存失败：" + missing + ".csv", Icon::StopSign},
      {"Excel", SaveAsType::Excel, kExcel, missing + ".xlsx", false, "错误|保存失败：" + missing + ".xlsx",
       Icon::StopSign},
      {"a workbook refusing a cell", SaveAsType::Excel, kExcel, dir.filePath("out.xlsx"), true,
       "保存失败|出错信息:文本含有不能保存的字符", Icon::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dw = twoRows();
    if (c.nul) dw->SetItem(2, "name", QStringLiteral("x") + QChar(0) + "y");
    const QString typed = c.nul ? dir.filePath("out") : missing;
    harness::dialogs().clear();
    harness::dialogs().answerSave(typed, c.filter);
    ASSERT_EQ(dw->SaveAs(), -1);
    ASSERT_EQ(harness::dialogs().boxes(), QStringList{c.box});
    const fakes::ShownDialog byDialog = harness::dialogs().shown().back();

    harness::dialogs().clear();
    harness::dialogs().answerSave(typed);
    EXPECT_EQ(dw->SaveAs(QString(), c.type, false), -1);
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{c.box});
    ASSERT_EQ(harness::dialogs().shown().size(), 2u);
    EXPECT_EQ(harness::dialogs().shown().back().icon, c.icon);
    EXPECT_EQ(harness::dialogs().shown().back().icon, byDialog.icon);
    EXPECT_EQ(harness::dialogs().shown().back().buttons, byDialog.buttons);

    harness::dialogs().clear();
    EXPECT_EQ(dw->SaveAs(c.written, c.type, false), -1);
    EXPECT_TRUE(harness::dialogs().shown().empty());
    EXPECT_EQ(entries(dir.path()), QStringList{});
  }
}

// A share that removes the old file and then fails the rename keeps the new content beside
// it: the box names the file it is in, on a line of its own.
TEST(SaveAs, AFailedSaveWhoseContentWasKeptSaysWhere) {
  for (const QString& filter : {kText, kCsv, kExcel}) {
    SCOPED_TRACE(filter.toStdString());
    QTemporaryDir dir;
    const QString ext = filter == kText ? "txt" : filter == kCsv ? "csv" : "xlsx";
    const QString target = dir.filePath("名单." + ext);
    harness::writeFile(target, "before");
    harness::dialogs().clear();
    harness::dialogs().answerSave(target, filter);
    {
      const harness::OnShare share(harness::Share::CachedLook);
      EXPECT_EQ(twoRows()->SaveAs(), -1);
    }
    const QString kept = dir.filePath("名单 (新内容)." + ext);
    EXPECT_EQ(harness::dialogs().boxes(),
              QStringList{"错误|保存失败：" + target + "\n新内容已保存在：" + kept});
    EXPECT_EQ(formatOf(kept), ext == "txt" ? "text" : ext);
  }
}
