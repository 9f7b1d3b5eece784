// Every save of the runtime layer that replaces a file writes to the file a symbolic link
// names, never over the link, and keeps the old file's permission bits (and group); a new
// file gets the usual permissions.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

#include "harness.h"
#include "two_rows.h"
#include "in_child.h"
#include "platform/autostart.h"
#include "platform/datawindow.h"
#include "platform/netdrive.h"
#include "platform/odbc_source.h"
#include "platform/profile.h"
#include "platform/save_target.h"
#include "platform/text.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"
#include "save_cases.h"
#include "unprivileged.h"

using namespace platform;
using harness::SaveWriter;

namespace {

using harness::twoRows;

// A number the writing library's 16 digits do not give back: the finished package is
// rewritten with 17.
std::unique_ptr<DataWindow> exactNumber() {
  auto dw = std::make_unique<DataWindow>();
  dw->setDataObject("t", {{"x", ColumnType::Number, "X", 100, 0, false}});
  dw->SetItem(dw->InsertRow(0), "x", 0.1 + 0.2);
  return dw;
}

std::optional<WorkbookValue> cellOf(const QString& path, int row, int column) {
  Workbook wb;
  return wb.open(path) ? wb.value(row, column) : std::nullopt;
}

bool holdsTwoRows(const QString& path) {
  const auto v = cellOf(path, 3, 2);
  return v && v->text == "b";
}

bool holdsExactNumber(const QString& path) {
  const auto v = cellOf(path, 2, 1);
  return v && v->kind == WorkbookValue::Number && v->number == 0.1 + 0.2;
}

auto savedAs(SaveAsType type, std::unique_ptr<DataWindow> (*grid)() = twoRows) {
  return [type, grid](const QString& path) { return grid()->SaveAs(path, type, true) == 1; };
}

auto inFolder(const char* name) {
  return [name](const QString& dir) { return dir + "/" + name; };
}

const QByteArray kText = "N\tName\n1\ta\n2\tb\n";
const QByteArray kCsv = "N,Name\r\n1,a\r\n2,b\r\n";

// Points the driver manager at another user file for a while.
class OdbcIniScope {
 public:
  explicit OdbcIniScope(const QString& path) : old_(qgetenv("ODBCINI")) {
    setenv("ODBCINI", QFile::encodeName(path).constData(), 1);
  }
  ~OdbcIniScope() { setenv("ODBCINI", old_.constData(), 1); }

 private:
  QByteArray old_;
};

// The grid's saves, which the user points anywhere.
const std::vector<SaveWriter>& gridSaves() {
  static const std::vector<SaveWriter> writers = {
      {"Excel", inFolder("out.xlsx"), savedAs(SaveAsType::Excel), holdsTwoRows},
      {"Excel, a name not in ASCII", inFolder("报告.表格"), savedAs(SaveAsType::Excel), holdsTwoRows},
      {"Excel, 17 digits", inFolder("exact.xlsx"), savedAs(SaveAsType::Excel, exactNumber),
       holdsExactNumber},
      {"Text", inFolder("out.txt"), savedAs(SaveAsType::Text),
       [](const QString& p) { return harness::readFile(p) == kText; }},
      {"CSV", inFolder("out.csv"), savedAs(SaveAsType::CSV),
       [](const QString& p) { return harness::readFile(p) == kCsv; }},
  };
  return writers;
}

// Every other save of the runtime layer: the settings file, the data source entry, the
// autostart entry, the network drives' record and the workbook writer on its own.
std::vector<SaveWriter> programSaves() {
  std::vector<SaveWriter> writers;
  writers.push_back({"workbook writer, 17 digits", inFolder("writer.xlsx"),
                     [](const QString& p) {
                       XlsxWriter w(p, false);
                       w.addSheet();
                       w.setNumbers([](int r, int c) {
                         return r == 1 && c == 0 ? std::optional(0.1 + 0.2) : std::nullopt;
                       });
                       w.writeString(0, 0, "X");
                       w.writeNumber(1, 0, 0.1 + 0.2);
                       return w.ok() && w.close();
                     },
                     holdsExactNumber});
  SaveWriter settings{"settings", inFolder("tavo.ini"),
                      [](const QString& p) { return SetProfileString(p, "ODBC", "DSN_Name", "saved"); },
                      [](const QString& p) { return ProfileString(p, "ODBC", "DSN_Name", "") == "saved"; }};
  settings.ownerOnly = true;
  writers.push_back(settings);
  writers.push_back({"data source", inFolder("odbc.ini"),
                     [](const QString& p) {
                       const OdbcIniScope scope(p);
                       return regodbc("saved", "/data/tavo.db");
                     },
                     [](const QString& p) {
                       return ProfileString(p, "saved", "Database", "") == "/data/tavo.db" &&
                              ProfileString(p, "saved", "Driver", "") == kOdbcDriver &&
                              ProfileString(p, "other", "Driver", "") == "PostgreSQL";
                     },
                     "[other]\nDriver=PostgreSQL\n"});
  writers.push_back({"autostart entry", [](const QString&) { return autostartEntryPath("qmr_closem"); },
                     [](const QString&) { return setAutostart("qmr_closem", "/opt/tavo/tavo"); },
                     [](const QString& p) { return harness::readFile(p).contains("\nExec=/opt/tavo/tavo\n"); }});
  writers.push_back({"network drives' record", inFolder("netdrive-links"),
                     [](const QString& p) {
                       static const QTemporaryDir links;
                       const QByteArray link = QFile::encodeName(links.filePath("drive"));
                       if (!QFileInfo::exists(links.filePath("drive"))) (void)::symlink("/nowhere", link.constData());
                       return gvfs::recordLink({"/proc", "/nowhere", QFile::encodeName(p)}, link);
                     },
                     [](const QString& p) { return harness::readFile(p).endsWith("/drive\n"); }});
  return writers;
}

std::vector<SaveWriter> everySave() {
  std::vector<SaveWriter> writers = gridSaves();
  for (const SaveWriter& w : programSaves()) writers.push_back(w);
  return writers;
}

}  // namespace

TEST(SaveTargets, EverySaveKeepsTheLinkAndTheMode) {
  const std::vector<SaveWriter> writers = everySave();
  harness::onEveryKindOfFile([&] {
    harness::expectSavesKeepLinksAndModes(writers);
    harness::expectSavesRefuseWhatIsNoFile(writers);
  });
}

TEST(SaveTargets, EverySaveKeepsTheGroupAndTheAcl) {
  const std::vector<SaveWriter> writers = everySave();
  QString unchecked;
  harness::onEveryKindOfFile([&] { harness::expectSavesKeepGroupAndAcl(writers, &unchecked); });
  if (!unchecked.isEmpty()) GTEST_SKIP() << unchecked.toStdString();
}

TEST(SaveTargets, ASaveWhoseBytesDoNotFitFailsAndKeepsTheOldFile) {
  const std::vector<SaveWriter> writers = everySave();
  QString unchecked;
  harness::onEveryKindOfFile([&] { harness::expectSavesFailWholeWhenBytesDoNotFit(writers, &unchecked); });
  if (!unchecked.isEmpty()) GTEST_SKIP() << unchecked.toStdString();
}

TEST(SaveTargets, AGridSaveThroughALinkToNothingMakesTheFileOrFails) {
  harness::onEveryKindOfFile([&] { harness::expectSavesThroughLinksToNothing(gridSaves()); });
}

TEST(SaveTargets, AGridSaveKeepsTheOldFilesBitsAndGroup) {
  bool grouped = true;
  harness::onEveryKindOfFile([&] { grouped = harness::expectSavesKeepBitsAndGroup(gridSaves()) && grouped; });
  if (!grouped)
    GTEST_SKIP() << "no second group to give a file: the group was not checked";
}

TEST(SaveTargets, EverySaveLandsWhereTheFileSystemTakesNoModeGroupOrAcl) {
  harness::onEveryKindOfFile([&] { harness::expectSavesLandWhereNoBitsAreTaken(everySave()); });
}

TEST(SaveTargets, EverySaveLandsOnEveryShareAndKeepsTheOnlyCopy) {
  const std::vector<SaveWriter> writers = everySave();
  harness::expectSavesLandOnEveryShare(writers);
  harness::expectSavesKeepTheOnlyCopy(writers);
  harness::expectSavesFailWhereTheModeCannotBeSet(writers);
}

// A file of the user's whose name reads like one a save writes beside its target is the
// file saved, never a leftover: a save of it that fails leaves it.
TEST(SaveTargets, AFileNamedLikeALeftoverIsSavedAndNeverTakenAway) {
  for (const char* name : {".saveas-12345678.txt", ".saveas-abcdefgh-abcdefgh.txt"}) {
    SCOPED_TRACE(name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    harness::writeFile(path, "the user's list");
    {
      const harness::FileSizeLimit limit(1);
      EXPECT_NE(twoRows()->SaveAs(path, SaveAsType::Text, true), 1);
    }
    EXPECT_EQ(harness::readFile(path), "the user's list");
    EXPECT_EQ(twoRows()->SaveAs(path, SaveAsType::Text, true), 1);
    EXPECT_EQ(harness::readFile(path), kText);
    EXPECT_EQ(harness::entriesOf(dir.path()), QStringList{name});
  }
}

// Whether a file may be written is the effective user's question, not the real one's: a
// program whose real user is root but whose effective user is not refuses a file that
// only root may write. An ordinary account, whose real and effective users are one,
// refuses a file of its own whose write bit is off.
TEST(SaveTargets, TheEffectiveUserDecidesWhetherAFileMayBeReplaced) {
  if (::geteuid() != 0) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    harness::writeFile(path, "old");
    ASSERT_TRUE(harness::setMode(path, 0444));
    EXPECT_FALSE(writeTextFile(path, QStringLiteral("new")));
    EXPECT_EQ(harness::readFile(path), "old");
    EXPECT_EQ(harness::entriesOf(dir.path()), QStringList{"list.txt"});
    return;
  }
  QTemporaryDir dir(harness::tempPathForOthers() + QStringLiteral("/trinkwell-euid-XXXXXX"));
  const uid_t nobody = 65534;
  ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody, gid_t(-1)), 0);
  const QString path = dir.filePath("list.txt");
  harness::writeFile(path, "old");
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, gid_t(-1)), 0);
  ASSERT_TRUE(harness::setMode(path, 0444));
  const bool refused = harness::inChild(60, [&] {
    if (::setresuid(0, nobody, 0) != 0) return false;
    return !writeTextFile(path, QStringLiteral("new")) && harness::readFile(path) == "old";
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(harness::readFile(path), "old");
  EXPECT_EQ(harness::entriesOf(dir.path()), QStringList{"list.txt"});
}

// On a FAT share another program's rename leaves the name missing for a moment: a target
// gone between the save's first look and its look at the write bits is a new file.
TEST(SaveTargets, ATargetGoneAtTheLookAtItsWriteBitsIsANewFile) {
  harness::onEveryKindOfFile([] {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    harness::writeFile(path, "old");
    {
      const harness::Failing gone({harness::Call::Faccessat}, ENOENT);
      EXPECT_TRUE(writeTextFile(path, QStringLiteral("new")));
    }
    EXPECT_EQ(harness::readFile(path), "new");
    EXPECT_EQ(harness::entriesOf(dir.path()), QStringList{"list.txt"});
    const harness::Failing refused({harness::Call::Faccessat}, EACCES);
    EXPECT_FALSE(writeTextFile(path, QStringLiteral("newer")));
    EXPECT_EQ(harness::readFile(path), "new");
  });
}

// Each failed save keeps its own copy under a name of its own, never over an earlier one;
// the newest is the one to go on from.
TEST(SaveTargets, EachKeptCopyHasANameOfItsOwn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.txt");
  const QStringList kept = {dir.filePath("list (新内容).txt"), dir.filePath("list (新内容 2).txt")};
  for (const QByteArray content : {"first", "second"}) {
    harness::writeFile(path, "old");
    SaveFile save(path);
    ASSERT_TRUE(save.write(content));
    {
      const harness::OnShare share(harness::Share::CachedLook);
      EXPECT_FALSE(save.commit());
    }
    EXPECT_EQ(save.keptPath(), QFile::encodeName(kept[content == "first" ? 0 : 1]));
    EXPECT_EQ(keptCopyOf(QFile::encodeName(path)), save.keptPath());
  }
  EXPECT_EQ(harness::readFile(kept[0]), "first");
  EXPECT_EQ(harness::readFile(kept[1]), "second");
  QStringList left = harness::entriesOf(dir.path());
  EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
  harness::writeFile(path, "old");
  EXPECT_TRUE(writeTextFile(path, QStringLiteral("new")));
  EXPECT_EQ(harness::readFile(kept[0]), "first");
  EXPECT_EQ(harness::readFile(kept[1]), "second");
}

// "new" saved over `path` on a share whose connection is lost for every rename: the save
// fails and keeps its file under the hidden name it has; that file's path.
namespace {
QString keptByALostShare(const QString& path) {
  const harness::OnShare lost(harness::Share::TwoStepRename, -2);
  SaveFile save(path);
  EXPECT_TRUE(save.write("new"));
  EXPECT_FALSE(save.commit());
  return QFile::decodeName(save.keptPath());
}
}  // namespace

// Where the share's connection is lost for good, the written file cannot even take a
// visible name: it stays under its hidden one, the only copy of the content, and the save
// names it. Once the file stands again, no later save takes that copy for a killed save's
// leftover, in this process or another, while a killed save's leftover still goes. A
// folder whose name holds a line break is recorded as well as any.
TEST(SaveTargets, ACopyKeptUnderItsHiddenNameIsNeverTakenAway) {
  QTemporaryDir top;
  std::vector<std::pair<QString, QString>> keptOf;  // each target with its kept copy
  for (const char* folderName : {"plain", "line\nbreak"}) {
    SCOPED_TRACE(folderName);
    const QString folder = top.filePath(QString::fromUtf8(folderName));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/list.txt";
    harness::writeFile(path, "old");
    const QString kept = keptByALostShare(path);
    ASSERT_TRUE(QFileInfo(kept).fileName().startsWith(".saveas-")) << kept.toStdString() << harness::entriesOf(folder).join(" ").toStdString();
    EXPECT_EQ(QFileInfo(kept).path(), folder);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(harness::readFile(kept), "new");
    EXPECT_EQ(keptCopyOf(QFile::encodeName(path)), QFile::encodeName(kept)) << "a write of a few keys starts from it";

    EXPECT_TRUE(writeTextFile(path, QStringLiteral("again")));
    EXPECT_TRUE(writeTextFile(path, QStringLiteral("once more")));
    EXPECT_EQ(harness::readFile(kept), "new") << "the kept copy taken for a leftover";
    const QString left = harness::leftByAKilledSave(path);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_TRUE(writeTextFile(path, QStringLiteral("in this run")));
    EXPECT_FALSE(QFileInfo::exists(left)) << "a killed save's leftover kept";
    EXPECT_EQ(harness::readFile(kept), "new");

    // The next run knows the copy from the record alone.
    const QString nextLeft = harness::leftByAKilledSave(path);
    ASSERT_FALSE(nextLeft.isEmpty());
    EXPECT_TRUE(harness::inChild(60, [&] {
      return writeTextFile(path, QStringLiteral("in the next run")) && !QFileInfo::exists(nextLeft) &&
             harness::readFile(kept) == "new";
    }));
    EXPECT_EQ(harness::readFile(path), "in the next run");
    keptOf.push_back({path, kept});
  }
  // The record keeps every copy it holds when it takes another.
  for (const auto& [path, kept] : keptOf) {
    (void)harness::leftByAKilledSave(path);
    EXPECT_TRUE(writeTextFile(path, QStringLiteral("last")));
    EXPECT_EQ(harness::readFile(kept), "new") << kept.toStdString();
  }
}

// A record that cannot be written (the state folder cannot be made) leaves the failed save
// as it is: the copy stays under its hidden name and the save names it.
TEST(SaveTargets, ACopyKeptWhereNoRecordCanBeWrittenIsStillNamed) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.txt");
  harness::writeFile(path, "old");
  harness::writeFile(dir.filePath("no folder"), "");
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("no folder/state")));
  const QString kept = keptByALostShare(path);
  qputenv("XDG_STATE_HOME", state);
  EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(".saveas-")) << kept.toStdString();
  EXPECT_EQ(harness::readFile(kept), "new");
  EXPECT_EQ(harness::entriesOf(dir.path()).size(), 2);
}

// The settings, the data sources and the drive record change a few keys of a file and
// write it back. While the file is missing after a save that kept its only copy, the
// write starts from that copy: every key it holds stays, and the copy stays too.
TEST(SaveTargets, AWriteOfAFewKeysStartsFromTheKeptCopyOfAMissingFile) {
  static const QTemporaryDir links;
  const auto linkRecorded = [](const QString& record, const char* name) {
    const QByteArray link = QFile::encodeName(links.filePath(name));
    if (!QFileInfo::exists(links.filePath(name))) (void)::symlink("/nowhere", link.constData());
    return gvfs::recordLink({"/proc", "/nowhere", QFile::encodeName(record)}, link);
  };
  const struct {
    const char* name;
    const char* file;
    std::function<bool(const QString&)> first, second;  // the save that keeps, the next
    std::function<bool(const QString&)> holdsBoth;
  } writers[] = {
      {"settings", "tavo.ini",
       [](const QString& p) { return SetProfileString(p, "Other", "Pfile", "/usr/bin/7z"); },
       [](const QString& p) { return SetProfileString(p, "ODBC", "DSN_Name", "saved"); },
       [](const QString& p) {
         return ProfileString(p, "Other", "Pfile", "") == "/usr/bin/7z" && ProfileString(p, "ODBC", "DSN_Name", "") == "saved";
       }},
      {"data sources", "odbc.ini",
       [](const QString& p) {
         const OdbcIniScope scope(p);
         return regodbc("first", "/data/one.db");
       },
       [](const QString& p) {
         const OdbcIniScope scope(p);
         return regodbc("second", "/data/two.db");
       },
       [](const QString& p) {
         return ProfileString(p, "first", "Database", "") == "/data/one.db" &&
                ProfileString(p, "second", "Database", "") == "/data/two.db";
       }},
      {"drive record", "netdrive-links", [&](const QString& p) { return linkRecorded(p, "first"); },
       [&](const QString& p) { return linkRecorded(p, "second"); },
       [](const QString& p) {
         const QByteArray record = harness::readFile(p);
         return record.contains("/first\n") && record.contains("/second\n");
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(w.file);
    harness::writeFile(path, "");
    {
      const harness::OnShare lost(harness::Share::TwoStepRename, -1);
      EXPECT_FALSE(w.first(path));
    }
    const QString kept = QFile::decodeName(keptCopyOf(QFile::encodeName(path)));
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_FALSE(QFileInfo::exists(path));
    const QByteArray keptBytes = harness::readFile(kept);
    EXPECT_TRUE(w.second(path));
    EXPECT_TRUE(w.holdsBoth(path));
    EXPECT_EQ(harness::readFile(kept), keptBytes) << "the kept copy stays";
    EXPECT_EQ(keptCopyOf(QFile::encodeName(path)), QFile::encodeName(kept));
    const QStringList left = harness::entriesButLocks(dir.path());
    EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains(QFileInfo(kept).fileName()) && left.contains(w.file)) << left.join(' ').toStdString();
  }
}

TEST(SaveTargets, EverySaveRefusesAFileTheUserMayNotWrite) {
  RUN_WHERE_FILE_MODES_BIND();
  harness::onEveryKindOfFile([&] { harness::expectSavesRefuseAFileTheUserMayNotWrite(everySave()); });
}

// What is no regular file is refused when the save is set up, before a writer gets a file
// to write a byte to.
TEST(SaveTargets, ASaveOntoWhatIsNoFileIsRefusedBeforeAByteIsWritten) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  ASSERT_TRUE(harness::makeLink(fifo, dir.filePath("to-fifo")));
  QStringList nodes{fifo, dir.filePath("to-fifo")};
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod(QFile::encodeName(dir.filePath("null")).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    nodes << dir.filePath("null");
  }
  const QStringList before = harness::entriesOf(dir.path());
  for (const QString& node : nodes) {
    SCOPED_TRACE(node.toStdString());
    EXPECT_TRUE(FileBeside(node).path().isEmpty());
    EXPECT_FALSE(SaveFile(node).isOpen());
    EXPECT_FALSE(SaveFile(node, SaveBits::OwnerOnly, InPlace::WhereFolderTakesNoFile).isOpen());
    EXPECT_EQ(harness::entriesOf(dir.path()), before);
  }
}
