// The folder scan measuring its files, and the folder button's ways for a list of full
// paths: the sizes and totals it hands back, and the texts it is given to say.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QWidget>

#include "common/folder_scan.h"
#include "common/list_import.h"
#include "common/list_routines.h"
#include "harness.h"
#include "platform/datawindow.h"
#include "scan_tree_fixture.h"
#include "unprivileged.h"

namespace {

using common::ScanOptions;
using common::ScanRow;
using common::scanFolder;

constexpr qint64 kFiveGiB = qint64(5) << 30;

// "zml|filey|size" for every row.
QStringList sized(const std::vector<ScanRow>& rows) {
  QStringList out;
  for (const auto& r : rows)
    out << r.zml.value_or(QStringLiteral("-")) + u'|' + r.filey + u'|' + QString::number(r.size);
  return out;
}

class ScanSizes : public ScanTree {
 protected:
  // A file of five GiB that takes no room on disk; false where the file system has no holes.
  bool sparse(const QString& rel) {
    const int fd = ::open(QFile::encodeName(root() + u'/' + rel).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, kFiveGiB) == 0;
    ::close(fd);
    return ok;
  }
  // Lets the test remove what it locked.
  void unlockLater(const QString& rel) { locked_ << root() + u'/' + rel; }
  ~ScanSizes() override {
    for (const QString& p : locked_) ::chmod(QFile::encodeName(p).constData(), 0755);
  }

 private:
  QStringList locked_;
};

// Every listed file is measured as its link leads; links to folders, hidden and read-only
// files follow the listing's own rules, and the totals add up what was listed.
TEST_F(ScanSizes, RowsCarryTheSizeOfWhatTheyListAndTheTotalsAddThemUp) {
  file("a.txt", 0644, "abc");
  file("empty.txt", 0644, "");
  file("sub/b.bin", 0644, QByteArray(1000, 'b'));
  file(".hidden", 0644, "12345");
  file("ro.txt", 0444, "1234567");
  link(root() + "/sub/b.bin", "alias.bin");
  link(root() + "/sub/b.bin", ".hidden-alias");
  link(root() + "/sub", "lnkdir");  // neither listed nor entered
  link(root() + "/gone", "dangling");
  const bool big = sparse("big.iso");

  struct Case {
    bool hidden;
    QStringList rows;
  } cases[] = {
      {false, {"|a.txt|3", "|alias.bin|1000", "|empty.txt|0", "sub/|b.bin|1000"}},
      {true,
       {"|.hidden|5", "|.hidden-alias|1000", "|a.txt|3", "|alias.bin|1000", "|empty.txt|0",
        "|ro.txt|7", "sub/|b.bin|1000"}},
  };
  for (const Case& c : cases) {
    ScanOptions o;
    o.includeSubfolders = true;
    o.includeHidden = c.hidden;
    o.measureSizes = true;
    const auto res = scanFolder(root(), o);
    QStringList want = c.rows;
    qint64 bytes = 0;
    for (const QString& row : want) bytes += row.section(u'|', 2).toLongLong();
    if (big) {
      want << "|big.iso|" + QString::number(kFiveGiB);
      bytes += kFiveGiB;
    }
    QStringList got = sized(res.rows);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "hidden " << c.hidden;
    EXPECT_EQ(res.bytes, bytes) << "hidden " << c.hidden;
    EXPECT_EQ(res.unmeasured, 0);
    EXPECT_EQ(res.files, qint64(want.size()));

    // Not asked to measure: no sizes, no totals, the same rows.
    o.measureSizes = false;
    const auto plain = scanFolder(root(), o);
    EXPECT_EQ(plain.files, res.files);
    EXPECT_EQ(plain.bytes, 0);
    for (const auto& r : plain.rows) EXPECT_EQ(r.size, -1) << r.filey.toStdString();
  }
}

// A folder that may be read but not searched shows its names and nothing more: its files
// are listed unmeasured when every file is asked for, and left out when their write bit
// decides. A folder that cannot be read at all lists nothing and counts as unreadable.
TEST_F(ScanSizes, FilesThatCannotBeMeasuredAreListedUnmeasured) {
  RUN_WHERE_FILE_MODES_BIND();
  file("ok.txt", 0644, "12");
  file("dim/seen.txt", 0644, "123");
  file("shut/hidden-away.txt", 0644, "1234");
  ASSERT_EQ(::chmod(QFile::encodeName(root() + "/dim").constData(), 0444), 0);
  unlockLater("dim");
  ASSERT_EQ(::chmod(QFile::encodeName(root() + "/shut").constData(), 0), 0);
  unlockLater("shut");

  ScanOptions o;
  o.includeSubfolders = true;
  o.includeHidden = true;
  o.measureSizes = true;
  const auto all = scanFolder(root(), o);
  EXPECT_EQ(sized(all.rows), (QStringList{"dim/|seen.txt|-1", "|ok.txt|2"}));
  EXPECT_EQ(all.bytes, 2);
  EXPECT_EQ(all.unmeasured, 1);
  EXPECT_EQ(all.unreadableFolders, 1);

  o.includeHidden = false;
  const auto plain = scanFolder(root(), o);
  EXPECT_EQ(sized(plain.rows), QStringList{"|ok.txt|2"});
  EXPECT_EQ(plain.unmeasured, 0);
}

// The timed batch list: one column of full paths, filled by the folder button.
class FullPathImport : public ScanTree {
 protected:
  FullPathImport() {
    dw.setDataObject(QStringLiteral("ysby"),
                     {{"filey", platform::ColumnType::String, "filey", 2807, 500}});
    spec.dw = &dw;
    spec.window = &window;
    spec.seqColumn.clear();
    spec.folderColumn.clear();
    spec.subfolderColumn.clear();
    spec.fullPath = true;
    spec.measureSizes = true;
    spec.cancelText = QStringLiteral("文件夹选择被取消。");
    spec.doneText.clear();
  }
  QStringList grid() const {
    QStringList out;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r)
      out << dw.GetItemString(r, 1).value_or(QStringLiteral("~"));
    return out;
  }
  platform::DataWindow dw;
  QWidget window;
  common::FolderImport spec;
};

TEST_F(FullPathImport, RowsAreFullPathsAndTheTotalsComeBack) {
  file("a.txt", 0644, "abc");
  file("照片/b.jpg", 0644, QByteArray(2048, 'j'));
  const QString r = root() + u'/';
  dw.ImportString(QStringLiteral("/kept/before.txt"));
  spec.append = true;
  spec.recursive = true;
  spec.clearStatus = false;
  harness::dialogs().answerFolder(root());
  QString folder;
  common::FolderImportTotals totals;
  ASSERT_TRUE(common::f_folder_import(spec, folder, &totals));
  EXPECT_EQ(grid(), (QStringList{"/kept/before.txt", r + QStringLiteral("照片/b.jpg"), r + "a.txt"}));
  EXPECT_EQ(totals.files, 2);
  EXPECT_EQ(totals.bytes, 2051);
  EXPECT_EQ(totals.unmeasured, 0);
  EXPECT_EQ(folder, root());
  // No message of its own: the caller reports the sizes. The status line keeps the
  // scan's text.
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  EXPECT_TRUE(harness::frame().microHelp.startsWith(QStringLiteral("正在导入")))
      << harness::frame().microHelp.toStdString();

  // A flat scan replacing the list clears the status line by default.
  spec.append = false;
  spec.recursive = false;
  spec.clearStatus = true;
  harness::dialogs().answerFolder(root());
  ASSERT_TRUE(common::f_folder_import(spec, folder, &totals));
  EXPECT_EQ(grid(), QStringList{r + "a.txt"});
  EXPECT_EQ(totals.files, 1);
  EXPECT_EQ(totals.bytes, 3);
  EXPECT_EQ(harness::frame().microHelp, QString());
}

// A grid with more columns: the full path goes into the name column and nothing into
// the folder or subfolder columns, the running number still into its own.
TEST_F(FullPathImport, OnlyTheNameAndNumberColumnsAreWritten) {
  file("d/x.txt");
  dw.setDataObject(QStringLiteral("t"), {{"xh", platform::ColumnType::Long, "xh", 100},
                                         {"ypath", platform::ColumnType::String, "p", 100},
                                         {"filey", platform::ColumnType::String, "y", 100},
                                         {"zml", platform::ColumnType::String, "z", 100}});
  common::FolderRows rows(dw, "xh", "ypath", "filey", "zml", true);
  ScanOptions o;
  o.includeSubfolders = true;
  common::scanFolderRows(root(), o,
                         [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml,
                             QStringView filey, qint64) { rows.add(xh, ypath, zml, filey); });
  ASSERT_TRUE(rows.appendTo(dw));
  ASSERT_EQ(dw.RowCount(), 1);
  EXPECT_EQ(dw.GetItemString(1, "xh"), QStringLiteral("1"));
  EXPECT_EQ(dw.GetItemString(1, "ypath"), std::nullopt);
  EXPECT_EQ(dw.GetItemString(1, "filey"), root() + "/d/x.txt");
  EXPECT_EQ(dw.GetItemString(1, "zml"), std::nullopt);
}

// The cancel text is the caller's; the renaming window keeps its own. A path longer than
// its column refuses the import, and then no totals come back.
TEST_F(FullPathImport, CancelAndRefusalLeaveListAndTotalsAlone) {
  file("a.txt", 0644, "abc");
  dw.ImportString(QStringLiteral("/kept.txt"));
  common::FolderImportTotals totals{7, 8, 9};
  QString folder = QStringLiteral("/before");

  struct Case {
    QString cancelText;  // empty: the default
    QString shown;
  } cases[] = {{QStringLiteral("文件夹选择被取消。"), QStringLiteral("提示|文件夹选择被取消。")},
               {QString(), QStringLiteral("提示|文件夹选择被取消")}};
  for (const Case& c : cases) {
    common::FolderImport s = spec;
    s.cancelText = c.cancelText.isEmpty() ? common::FolderImport{}.cancelText : c.cancelText;
    harness::dialogs().clear();
    harness::dialogs().answerFolder(QString());
    EXPECT_FALSE(common::f_folder_import(s, folder, &totals));
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{c.shown});
  }
  EXPECT_EQ(folder, QStringLiteral("/before"));

  dw.setDataObject(QStringLiteral("ysby"),
                   {{"filey", platform::ColumnType::String, "filey", 2807, int(root().size())}});
  dw.ImportString(QStringLiteral("/kept.txt"));
  harness::dialogs().clear();
  harness::dialogs().answerFolder(root());
  spec.append = true;
  spec.clearStatus = false;
  EXPECT_FALSE(common::f_folder_import(spec, folder, &totals));
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{QStringLiteral("提示|第1行第1列的内容超出列宽，未导入任何行")});
  EXPECT_EQ(grid(), QStringList{"/kept.txt"});
  EXPECT_EQ(totals.files, 7);
  EXPECT_EQ(totals.bytes, 8);
  EXPECT_EQ(totals.unmeasured, 9);
  EXPECT_EQ(harness::frame().microHelp, QString());
}

}  // namespace
