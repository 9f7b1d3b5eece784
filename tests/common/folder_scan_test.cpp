#include "harness.h"
#include "common/folder_scan.h"
#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/datawindow.h"
#include "scan_tree_fixture.h"
#include "unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace {

using common::ScanOptions;
using common::ScanRow;
using common::scanFolder;

using FolderScan = ScanTree;

TEST_F(FolderScan, RecursiveRowsFollowTheSortedListWithFoldersAsBracketedNames) {
  file("b.jpg");
  file("a.jpg");
  file("2014/c.jpg");
  file("1.txt");        // digits sort before "[", so before every folder
  file("B/inner.txt");  // a folder sorts as "[b]": before every letter
  file("_x.txt");       // "_" sorts after "[": after the folders, before the letters
  file("z/zz.txt");
  file("Apple.txt");
  file("apple.txt");    // equal without case: code point order, "A" first

  ScanOptions o;
  o.includeSubfolders = true;
  o.firstNumber = 6;  // five rows already in the grid
  const auto res = scanFolder(root(), o);
  ASSERT_TRUE(res.listed);
  EXPECT_EQ(names(res.rows),
            (QStringList{"|1.txt", "2014/|c.jpg", "B/|inner.txt", "z/|zz.txt", "|_x.txt",
                         "|a.jpg", "|Apple.txt", "|apple.txt", "|b.jpg"}));
  for (size_t i = 0; i < res.rows.size(); ++i) {
    EXPECT_EQ(res.rows[i].xh, qint64(6 + i));
    EXPECT_EQ(res.rows[i].ypath, root() + u'/' + *res.rows[i].zml);
  }
  EXPECT_EQ(res.folders, 4);
}

TEST_F(FolderScan, FlatListingHasNoFoldersAndNoSubfolderColumn) {
  file("a.txt");
  file("sub/b.txt");
  const auto res = scanFolder(root() + u'/', ScanOptions{});  // trailing "/" is dropped
  EXPECT_EQ(names(res.rows), QStringList{"-|a.txt"});
  EXPECT_EQ(res.rows[0].ypath, root() + u'/');
  EXPECT_EQ(res.rows[0].xh, 1);
}

TEST_F(FolderScan, HiddenAndReadOnlyEntriesOnlyWhenAsked) {
  file("plain.txt");
  file(".hidden.txt");
  file("ro.txt", 0444);  // owner write bit clear: read-only, also for root
  file(".cache/in-hidden-folder.txt");
  file("sub/.h2");
  for (bool recursive : {false, true}) {
    ScanOptions o;
    o.includeSubfolders = recursive;
    auto off = scanFolder(root(), o);
    QStringList want{"plain.txt"};
    QStringList got;
    for (const auto& r : off.rows) got << r.filey;
    EXPECT_EQ(got, want) << "recursive " << recursive;

    o.includeHidden = true;
    auto on = scanFolder(root(), o);
    got.clear();
    for (const auto& r : on.rows) got << r.filey;
    want = recursive ? QStringList{".hidden.txt", "in-hidden-folder.txt", ".h2", "plain.txt",
                                   "ro.txt"}
                     : QStringList{".hidden.txt", "plain.txt", "ro.txt"};
    EXPECT_EQ(got, want) << "recursive " << recursive;
  }
}

TEST_F(FolderScan, EntriesAreJudgedByTypeNotByBrackets) {
  file("x]");
  file("report[1]");
  file("]");
  folder("[odd]");
  file("[odd]/in.txt");
  ScanOptions o;
  o.includeSubfolders = true;
  const auto res = scanFolder(root(), o);
  EXPECT_EQ(names(res.rows), (QStringList{"[odd]/|in.txt", "|]", "|report[1]", "|x]"}));
}

TEST_F(FolderScan, LinksToFoldersAreNotEnteredSoLoopsEnd) {
  file("a/real.txt");
  link(root(), "a/up");          // a loop back to the top
  link(root() + "/a", "b");      // a second way into a
  link(root() + "/a/real.txt", "alias.txt");  // a link to a file is a file
  link(root() + "/gone", "dangling");
  ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/pipe").constData(), 0644), 0);
  ScanOptions o;
  o.includeSubfolders = true;
  o.includeHidden = true;
  const auto res = scanFolder(root(), o);
  EXPECT_EQ(names(res.rows), (QStringList{"a/|real.txt", "|alias.txt"}));
}

TEST_F(FolderScan, ChineseFolderNamesKeepTheirCharacters) {
  file("照片/二〇一四/文件.txt");
  ScanOptions o;
  o.includeSubfolders = true;
  const auto res = scanFolder(root(), o);
  ASSERT_EQ(res.rows.size(), 1u);
  EXPECT_EQ(*res.rows[0].zml, QStringLiteral("照片/二〇一四/"));
  EXPECT_EQ(res.rows[0].ypath, root() + QStringLiteral("/照片/二〇一四/"));
  EXPECT_EQ(res.rows[0].filey, QStringLiteral("文件.txt"));
}

TEST_F(FolderScan, NamesThatAreNotUtf8ShowAsGb18030) {
  // "照片/中文.txt" as a Windows archive unpacks it (GBK), beside a UTF-8 name.
  const QByteArray top = QFile::encodeName(root());
  ASSERT_EQ(::mkdir((top + "/\xd5\xd5\xc6\xac").constData(), 0755), 0);
  for (const QByteArray& rel : {QByteArray("/\xd5\xd5\xc6\xac/\xd6\xd0\xce\xc4.txt"),
                                QByteArray("/\xff.txt")}) {
    const int fd = ::open((top + rel).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  file("文件.txt");
  ScanOptions o;
  o.includeSubfolders = true;
  const auto res = scanFolder(root(), o);
  // Bytes that are neither UTF-8 nor GB18030 show as the replacement character.
  EXPECT_EQ(names(res.rows), (QStringList{QStringLiteral("照片/|中文.txt"),
                                          QStringLiteral("|文件.txt"),
                                          QStringLiteral("|\uFFFD.txt")}));
  ASSERT_FALSE(res.rows.empty());
  EXPECT_EQ(res.rows[0].ypath, root() + QStringLiteral("/照片/"));
}

TEST_F(FolderScan, MissingFolderGivesNoRowsAndEmptyFolderIsListed) {
  const auto missing = scanFolder(root() + "/nope", ScanOptions{});
  EXPECT_FALSE(missing.listed);
  EXPECT_TRUE(missing.rows.empty());
  folder("empty");
  const auto empty = scanFolder(root() + "/empty", ScanOptions{true});
  EXPECT_TRUE(empty.listed);
  EXPECT_TRUE(empty.rows.empty());
}

TEST_F(FolderScan, UnlistableSubfolderIsSkippedAndTheWalkGoesOn) {
  RUN_WHERE_FILE_MODES_BIND();
  file("a/x.txt");
  file("b/y.txt");
  file("c.txt");
  ASSERT_EQ(::chmod(QFile::encodeName(root() + "/a").constData(), 0), 0);
  ScanOptions o;
  o.includeSubfolders = true;
  const auto res = scanFolder(root(), o);
  ::chmod(QFile::encodeName(root() + "/a").constData(), 0755);
  EXPECT_EQ(names(res.rows), (QStringList{"b/|y.txt", "|c.txt"}));
  EXPECT_EQ(res.unreadableFolders, 1);
}

TEST_F(FolderScan, ProgressComesEveryFewEntriesAndCanStopTheScan) {
  for (int i = 0; i < 10; ++i) file(QStringLiteral("f%1.txt").arg(i));
  ScanOptions o;
  o.progressEvery = 4;
  std::vector<qint64> seen;
  auto all = scanFolder(root(), o, [&](const common::ScanProgress& p) {
    seen.push_back(p.entries);
    EXPECT_EQ(p.folder, root());
    return true;
  });
  EXPECT_EQ(seen, (std::vector<qint64>{4, 8}));
  EXPECT_EQ(all.rows.size(), 10u);
  EXPECT_FALSE(all.stopped);

  auto stopped = scanFolder(root(), o, [](const common::ScanProgress&) { return false; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_LT(stopped.rows.size(), 10u);
}

TEST(FolderScanRoot, TheRootKeepsOneSlash) {
  EXPECT_EQ(common::sourceFolderValue("/"), "/");
  EXPECT_EQ(common::sourceFolderValue("/tmp//x/"), "/tmp/x");
  // Walk the real root only until the first report: every row's folder has one leading
  // "/" and its subfolder column is that folder below "/".
  ScanOptions o;
  o.includeSubfolders = true;
  o.progressEvery = 200;
  int reports = 0;
  const auto res = scanFolder("/", o, [&](const common::ScanProgress&) { return ++reports < 3; });
  ASSERT_TRUE(res.listed);
  for (const auto& r : res.rows) {
    EXPECT_TRUE(r.ypath.startsWith(u'/') && !r.ypath.startsWith(QStringLiteral("//")))
        << r.ypath.toStdString();
    EXPECT_EQ(u'/' + *r.zml, r.ypath);
  }
}

TEST(FolderScanOrder, ListOrderTable) {
  struct Case {
    const char* a;
    bool af;
    const char* b;
    bool bf;
    bool less;
  } cases[] = {
      {"a", false, "B", false, true},     // without case
      {"B", false, "b", false, true},     // ties by code point
      {"b", true, "b.txt", false, true},  // "[b]" before "b.txt"
      {"zz", true, "_a", false, true},    // "[" before "_"
      {"9", false, "a", true, true},      // digits before "["
      {"中", false, "a", false, false},   // letters before CJK
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::listOrderLess(QString::fromUtf8(c.a), c.af, QString::fromUtf8(c.b), c.bf),
              c.less)
        << c.a << " vs " << c.b;
  }
}


// ASCII names are ordered without a folded copy of their own; every mix of them with
// folders, brackets, case ties and other characters still sorts exactly as listOrderLess.
TEST_F(FolderScan, ScanOrderIsListOrderForEveryMixOfNames) {
  const QStringList files = {"A", "Ab", "aB", "[b", "[b]x", "[ab", "B.txt", "_", "a_", "a[", "Zeta",
                             "zeta", "é", "[É", "e", "ss", "SS", "Straße", "ｆｕｌｌ", "Ｆｕｌｌ",
                             "中文", "😀", "\uFFFD", "~", "0", "9z"};
  const QStringList folders = {"b", "B", "a", "ab", "ß", "É", "Z", "中"};
  for (const QString& f : files) file(f);
  for (const QString& d : folders) file(d + QStringLiteral("/in"));
  std::vector<std::pair<QString, bool>> expected;
  for (const QString& f : files) expected.emplace_back(f, false);
  for (const QString& d : folders) expected.emplace_back(d, true);
  std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
    return common::listOrderLess(x.first, x.second, y.first, y.second);
  });
  QStringList want;
  for (const auto& [name, isFolder] : expected)
    want << (isFolder ? name + QStringLiteral("/|in") : u'|' + name);

  ScanOptions o;
  o.includeSubfolders = true;
  EXPECT_EQ(names(scanFolder(root(), o).rows), want);
}

// The row receiver gets what scanFolder keeps, row for row, and the status alike.
TEST_F(FolderScan, RowReceiverSeesTheRowsScanFolderKeeps) {
  file("b.txt");
  file("Sub/x.txt");
  file("Sub/Deeper/y.txt");
  file(".hidden");
  for (const bool sub : {false, true}) {
    ScanOptions o;
    o.includeSubfolders = sub;
    o.includeHidden = true;
    o.firstNumber = 41;
    std::vector<ScanRow> got;
    const common::ScanStatus status = common::scanFolderRows(
        root(), o,
        [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml, QStringView filey,
            qint64) {
          got.push_back(ScanRow{xh, ypath, filey.toString(), zml});
        });
    const auto kept = scanFolder(root(), o);
    ASSERT_EQ(got.size(), kept.rows.size()) << sub;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].xh, kept.rows[i].xh);
      EXPECT_EQ(got[i].ypath, kept.rows[i].ypath);
      EXPECT_EQ(got[i].filey, kept.rows[i].filey);
      EXPECT_EQ(got[i].zml, kept.rows[i].zml);
    }
    EXPECT_EQ(status.files, qint64(got.size()));
    EXPECT_EQ(status.folders, kept.folders);
    EXPECT_TRUE(status.listed);
  }
}

// The folder button's rows go into the grid's columns directly; they must read as the
// rows a window's import puts in: numbers by the column's type, untouched columns null,
// rows after the rows there, and a field too long for its column refusing them all.
class FolderRowsIntoGrid : public FolderScan {
 protected:
  void layout(platform::ColumnType seqType, int folderLimit) {
    dw.setDataObject(QStringLiteral("t"),
                     {{"xh", seqType, "xh", 100},
                      {"ypath", platform::ColumnType::String, "ypath", 100, folderLimit},
                      {"filey", platform::ColumnType::String, "filey", 100},
                      {"jg", platform::ColumnType::String, "jg", 100},
                      {"zml", platform::ColumnType::String, "zml", 100}});
  }
  void scanInto(bool sub, const QString& subColumn = QStringLiteral("zml")) {
    common::FolderRows rows(dw, "xh", "ypath", "filey", subColumn);
    ScanOptions o;
    o.includeSubfolders = sub;
    o.firstNumber = dw.RowCount() + 1;
    common::scanFolderRows(
        root(), o,
        [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml, QStringView filey,
            qint64) {
          rows.add(xh, ypath, zml, filey);
        });
    rows.appendTo(dw);
  }
  // Every shown row as "xh|ypath|filey|jg|zml", a null cell as "~".
  QStringList grid() const {
    QStringList out;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r) {
      QStringList cells;
      for (int c = 1; c <= dw.columnCount(); ++c)
        cells << dw.GetItemString(r, c).value_or(QStringLiteral("~"));
      out << cells.join(u'|');
    }
    return out;
  }
  platform::DataWindow dw;
};

TEST_F(FolderRowsIntoGrid, RowsReadAsAWindowsImport) {
  file("a.txt");
  file("d/b.txt");
  const QString r = root() + u'/';
  for (const auto type : {platform::ColumnType::Long, platform::ColumnType::String}) {
    layout(type, 0);
    dw.ImportString(QStringLiteral("7\tx\ty\tz\tw"));
    scanInto(true);
    EXPECT_EQ(grid(), (QStringList{"7|x|y|z|w", "2|" + r + "d/|b.txt|~|d/", "3|" + r + "|a.txt|~|"}));
    EXPECT_EQ(dw.GetItem(2, 1).index(), type == platform::ColumnType::Long ? 2u : 1u);
    // A flat listing leaves the subfolder null; a grid without that column takes none.
    layout(type, 0);
    scanInto(false);
    scanInto(true, QString());
    EXPECT_EQ(grid(), (QStringList{"1|" + r + "|a.txt|~|~", "2|" + r + "d/|b.txt|~|~",
                                   "3|" + r + "|a.txt|~|~"}));
  }
}

TEST_F(FolderRowsIntoGrid, AFieldLongerThanItsColumnRefusesAllRows) {
  file("a.txt");
  file("deeper/b.txt");
  layout(platform::ColumnType::Long, int((root() + u'/').size()));  // "deeper/" does not fit
  dw.ImportString(QStringLiteral("1\tx\ty\tz\tw"));
  scanInto(true);
  EXPECT_EQ(grid(), (QStringList{"1|x|y|z|w"}));
  scanInto(false);  // the chosen folder itself fits
  EXPECT_EQ(dw.RowCount(), 2);
}

TEST_F(FolderRowsIntoGrid, TheFolderButtonSaysWhichFieldDidNotFit) {
  file("a.txt");
  file("deeper/b.txt");
  layout(platform::ColumnType::Long, int((root() + u'/').size()));
  dw.ImportString(QStringLiteral("1\tx\ty\tz\tw"));
  QWidget window;
  common::FolderImport spec;
  spec.dw = &dw;
  spec.window = &window;
  spec.append = true;
  spec.recursive = true;
  harness::dialogs().answerFolder(root());
  QString folder;
  EXPECT_FALSE(common::f_folder_import(spec, folder));
  // "deeper/" is listed first, as the folder list orders it, and its folder is too long.
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{"提示|第1行第2列的内容超出列宽，未导入任何行"});
  EXPECT_EQ(grid(), (QStringList{"1|x|y|z|w"}));
}

}  // namespace
