// The renaming window acts on exactly the file a row lists: a name the folder scan read
// keeps its blanks in the run (as source and as target) and in the deletion, a GBK name
// reaches its own file and no other that shows alike, and a FIFO in a pasted list hangs
// nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QRadioButton>

#include "../common/raw_names_fixture.h"
#include "platform/buttons.h"
#include "frn_fixture.h"
#include "harness.h"

namespace {

using rawnames::bytes;

class FrnExactNames : public FrnWindow {
 protected:
  void SetUp() override {
    FrnWindow::SetUp();
    src = tmp.path() + QStringLiteral("/src/");
    out = tmp.path() + QStringLiteral("/out/");
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(QDir().mkpath(out));
  }
  ~FrnExactNames() override { harness::removeTree(tmp.path()); }  // names that are not UTF-8 too

  void scan() {
    harness::dialogs().answerFolder(src);
    w->cb_1_clicked();
    harness::dialogs().clear();
  }
  // Selects the rows whose source name shows as `name`, and only those.
  void select(const QString& name) {
    w->dw_1->SelectRow(0, false);
    for (qsizetype r = 1; r <= w->dw_1->RowCount(); ++r)
      if (cell(r, "filey") == name) w->dw_1->SelectRow(r, true);
  }

  QString src, out;
};

TEST_F(FrnExactNames, TheRunTakesAScannedNameAsItStands) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    ASSERT_TRUE(rawnames::put(bytes(src + " lead.txt"), "blank"));
    ASSERT_TRUE(rawnames::put(bytes(src + "lead.txt"), "plain"));
    w->cb_8_clicked();
    scan();
    ASSERT_EQ(column("filey"), QStringList({" lead.txt", "lead.txt"}));
    w->dw_1->SetItem(1, "filen", QStringLiteral("from blank.txt"));
    w->dw_1->SetItem(2, "filen", QStringLiteral("from plain.txt"));
    harness::dialogs().answerFolder(out);
    w->pb_1_clicked();
    w->rb_5->setChecked(move);
    w->rb_6->setChecked(!move);
    w->cb_3_clicked();
    EXPECT_EQ(column("jg"), QStringList({"成功", "成功"}));
    EXPECT_EQ(rawnames::content(bytes(out + "from blank.txt")), "blank");
    EXPECT_EQ(rawnames::content(bytes(out + "from plain.txt")), "plain");
    EXPECT_EQ(rawnames::content(bytes(src + " lead.txt")), move ? "<none>" : "blank");
    EXPECT_EQ(rawnames::content(bytes(src + "lead.txt")), move ? "<none>" : "plain");
    harness::removeTree(out);
    QDir().mkpath(out);
  }
}

// Names that differ from one another only by an outer blank, kept as their target names
// ("8.保留原文件名"): each file reaches the target folder under its own name with its own
// bytes, whichever way the run goes.
TEST_F(FrnExactNames, BlankEdgedNamesLandUnderTheirOwnNames) {
  const std::pair<const char*, QByteArray> files[] = {
      {" lead.txt", "13 bytes here"}, {"lead.txt", "8 bytes!"}, {"tail.txt ", "tail, blank after"}};
  for (const bool move : {false, true})
    for (const bool overwrite : {false, true}) {
      SCOPED_TRACE(QStringLiteral("move %1 overwrite %2").arg(move).arg(overwrite).toStdString());
      harness::removeTree(src);
      harness::removeTree(out);
      QDir().mkpath(src);
      QDir().mkpath(out);
      for (const auto& [name, data] : files) ASSERT_TRUE(rawnames::put(bytes(src + name), data));
      w->cb_8_clicked();
      scan();
      ASSERT_EQ(column("filey"), QStringList({" lead.txt", "lead.txt", "tail.txt "}));
      w->ddlb_1->setCurrentIndex(8);
      w->ddlb_1_modified();
      w->cb_5_clicked();
      EXPECT_EQ(column("filen"), QStringList({" lead.txt", "lead.txt", "tail.txt "}));
      harness::dialogs().answerFolder(out);
      w->pb_1_clicked();
      w->rb_5->setChecked(move);
      w->rb_6->setChecked(!move);
      w->rb_7->setChecked(overwrite);
      w->rb_8->setChecked(!overwrite);
      w->cb_3_clicked();
      EXPECT_EQ(column("jg"), QStringList({"成功", "成功", "成功"}));
      EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
                QStringList({" lead.txt", "lead.txt", "tail.txt "}));
      for (const auto& [name, data] : files) {
        EXPECT_EQ(rawnames::content(bytes(out + name)), data) << name;
        EXPECT_EQ(rawnames::content(bytes(src + name)), move ? "<none>" : data) << name;
      }
    }
}

// A typed name with outer blanks names no file as it stands: its blanks go, in the
// preview's basis as in the run, while the scanned name beside it keeps its own.
TEST_F(FrnExactNames, TypedBlanksStillGo) {
  ASSERT_TRUE(rawnames::put(bytes(src + " lead.txt"), "blank"));
  ASSERT_TRUE(rawnames::put(bytes(src + "lead.txt"), "plain"));
  scan();
  w->dw_1->SetItem(2, "filey", QStringLiteral("  lead.txt "));  // typed over the scanned name
  w->ddlb_1->setCurrentIndex(8);
  w->ddlb_1_modified();
  w->cb_5_clicked();
  EXPECT_EQ(column("filen"), QStringList({" lead.txt", "lead.txt"}));
  harness::dialogs().answerFolder(out);
  w->pb_1_clicked();
  w->cb_3_clicked();
  EXPECT_EQ(column("jg"), QStringList({"成功", "成功"}));
  EXPECT_EQ(rawnames::content(bytes(out + " lead.txt")), "blank");
  EXPECT_EQ(rawnames::content(bytes(out + "lead.txt")), "plain");
}

TEST_F(FrnExactNames, DeletionRemovesOnlyTheFileTheRowShows) {
  const QString gbk = QStringLiteral("中文.txt");
  const QString decoy = QString::fromUtf8(rawnames::kGbkName);  // how UTF-8 shows the GBK bytes
  const QString ask = QStringLiteral("提示|按确定将删除文件，而且不能从回收站还原文件（%1。）");
  const QString gone = QStringLiteral("提示|不存在文件");
  struct Case {
    const char* what;
    std::vector<QByteArray> files;  // names on disk, each file holding its own name
    QString row;                    // the shown name of the rows to delete
    QStringList boxes;
    std::vector<QByteArray> left;
  };
  const Case cases[] = {
      {"blank name beside plain", {" a.txt", "a.txt"}, " a.txt", {ask.arg(src + " a.txt")}, {"a.txt"}},
      {"plain name beside blank", {" a.txt", "a.txt"}, "a.txt", {ask.arg(src + "a.txt")}, {" a.txt"}},
      {"GBK name beside its UTF-8 misreading",
       {rawnames::kGbkName, decoy.toUtf8()}, gbk, {ask.arg(src + gbk)}, {decoy.toUtf8()}},
      {"the misreading beside the GBK name",
       {rawnames::kGbkName, decoy.toUtf8()}, decoy, {ask.arg(src + decoy)}, {rawnames::kGbkName}},
      // Both rows show one text: neither says which file it lists, and neither goes.
      {"GBK and UTF-8 names shown alike",
       {rawnames::kGbkName, gbk.toUtf8()}, gbk, {gone + src + gbk, gone + src + gbk},
       {rawnames::kGbkName, gbk.toUtf8()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::removeTree(src);
    QDir().mkpath(src);
    for (const QByteArray& f : c.files) ASSERT_TRUE(rawnames::put(bytes(src) + f, f));
    scan();
    select(c.row);
    for (int i = 0; i < c.boxes.size(); ++i) harness::dialogs().answerBox(1);
    w->cb_13_clicked();
    EXPECT_EQ(harness::dialogs().boxes(), c.boxes);
    for (const QByteArray& f : c.files) {
      const bool kept = std::find(c.left.begin(), c.left.end(), f) != c.left.end();
      EXPECT_EQ(rawnames::content(bytes(src) + f), kept ? f : "<none>") << f.toHex().constData();
    }
    EXPECT_EQ(w->dw_1->RowCount(), qsizetype(c.left.size()));
  }
}

TEST_F(FrnExactNames, AFifoInAPastedListHangsNothing) {
  ASSERT_EQ(::mkfifo(bytes(src + "pipe").constData(), 0644), 0);
  ASSERT_TRUE(rawnames::put(bytes(src + "a.txt"), "a"));
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t%1\tpipe\tpipe\t%2\n2\t%1\ta.txt\ta.txt\t%2\n")
                                            .arg(src, out));
  w->cb_17->click();
  ASSERT_EQ(column("filey"), QStringList({"pipe", "a.txt"}));

  w->dw_1_doubleclicked(1);
  EXPECT_TRUE(harness::opener().opened.isEmpty());
  w->dw_1_doubleclicked(2);
  EXPECT_EQ(harness::opener().opened, QStringList{"file:" + src + "a.txt"});

  w->cb_3_clicked();
  EXPECT_EQ(column("jg"), QStringList({"失败", "成功"}));
  EXPECT_EQ(rawnames::content(bytes(out + "a.txt")), "a");
  EXPECT_FALSE(QFile::exists(out + "pipe"));

  select("pipe");
  w->cb_13_clicked();
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList({"提示|你要打开的文件不存在", "提示|操作完成", "提示|不存在文件" + src + "pipe"}));
  EXPECT_TRUE(rawnames::isFifo(bytes(src + "pipe")));
}

}  // namespace
