// The timed batch window as it opens (settings, password files), and its list filled from
// a folder with the size totals and their messages, on small temporary trees.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "harness.h"
#include "platform/buttons.h"
#include "platform/profile.h"
#include "timed_batch/passwords.h"
#include "timed_batch/sizes.h"
#include "ysbf_fixture.h"

using timed_batch::w_ysbf;

namespace {

using harness::writeFile;

// --- opening ---

TEST_F(YsbfWindow, FirstStartWithoutSettingsOrPasswordFiles) {
  open();
  EXPECT_EQ(w->pfile0, QString());
  // These boxes are filled from the settings keys and the password files, so with neither present
  // they have to come up empty.
  for (QLineEdit* e : {w->sle_5, w->sle_6, w->sle_9, w->sle_4, w->sle_7}) EXPECT_EQ(e->text(), QString());
  EXPECT_TRUE(w->rb_1->isChecked());
  // With no time taken over from the settings, em_1 starts at the current minute of the fake
  // clock, which stands at 09:41:30.
  EXPECT_EQ(w->em_1->text(), QStringLiteral("09:41"));
  EXPECT_TRUE(w->st_7->isHidden());
  EXPECT_TRUE(w->st_10->isHidden());
  EXPECT_EQ(w->cb_4->text(), QStringLiteral("确定"));
  EXPECT_TRUE(w->cbx_2->isChecked());
  EXPECT_TRUE(w->rb_3->isChecked());
  EXPECT_TRUE(w->rb_5->isChecked());
  EXPECT_EQ(w->dw_1->footerText(), QStringLiteral("总数:0"));
  // Both password paths are set at open even though neither file exists yet.
  EXPECT_EQ(w->profilemm, program + QStringLiteral("/mima1.gig"));
  EXPECT_EQ(w->profilemm2, program + QStringLiteral("/mima2.gig"));
}

TEST_F(YsbfWindow, ReadsItsSettingsKeys) {
  // The keys have to be in the settings file before open(), because the window reads them while it
  // opens.
  const QString ini = platform::globals().profile;
  const QString other = QStringLiteral("other");
  platform::SetProfileString(ini, other, QStringLiteral("Pfile"), QStringLiteral("7zz"));
  platform::SetProfileString(ini, other, QStringLiteral("gxmc"), QStringLiteral("//server/share"));
  platform::SetProfileString(ini, other, QStringLiteral("yspf"), QStringLiteral("/mnt/share"));
  platform::SetProfileString(ini, other, QStringLiteral("gxyf"), QStringLiteral("张三"));
  platform::SetProfileString(ini, other, QStringLiteral("gjsj"), QStringLiteral("23:30"));
  open();
  EXPECT_EQ(w->pfile0, QStringLiteral("7zz"));
  EXPECT_EQ(w->sle_5->text(), QStringLiteral("//server/share"));
  EXPECT_EQ(w->sle_6->text(), QStringLiteral("/mnt/share"));
  EXPECT_EQ(w->sle_9->text(), QStringLiteral("张三"));
  EXPECT_EQ(w->gjsj, QStringLiteral("23:30"));
  // Not in automatic mode: the time is kept but nothing changes on the window.
  EXPECT_EQ(w->em_1->text(), QStringLiteral("09:41"));
}

TEST_F(YsbfWindow, PasswordFilesAtOpen) {
  const struct {
    const char* name;
    // No value means the file is missing, an empty QByteArray means a file of zero bytes. The two
    // open differently: missing files select "不使用密码" (rb_1), empty ones leave "使用密码" (rb_2)
    // selected with an empty password.
    std::optional<QByteArray> mima1, mima2;
    QString yspw, sle_4, webpw, sle_7;
    bool noPassword;
    bool notFiles = false;  // a FIFO stands at mima1.gig, a folder at mima2.gig
  } cases[] = {
      {"both missing", std::nullopt, std::nullopt, "", "", "", "", true},
      // Reading a FIFO would wait for a writer for good: what is not a file holds no password.
      {"not files", std::nullopt, std::nullopt, "", "", "", "", true, true},
      {"both empty", QByteArray(), QByteArray(), "", "", "", "", false},
      {"both present",
       timed_batch::uf_pub_encrypt(timed_batch::passwordBytes(QStringLiteral("压缩 pw")), timed_batch::kArchiveKey),
       timed_batch::uf_pub_encrypt(timed_batch::passwordBytes(QStringLiteral("share")), timed_batch::kShareKey),
       QStringLiteral("压缩 pw"), w_ysbf::passwordMask(), "share", w_ysbf::passwordMask(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left behind. mima1.gig is a file or a FIFO, and remove() unlinks
    // either. mima2.gig may be a folder or a file, so both calls are made and the one that does
    // not fit simply fails.
    QFile::remove(program + QStringLiteral("/mima1.gig"));
    QDir(program).rmdir(QStringLiteral("mima2.gig"));
    QFile::remove(program + QStringLiteral("/mima2.gig"));
    if (c.notFiles) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(program + QStringLiteral("/mima1.gig")).constData(), 0600), 0);
      ASSERT_TRUE(QDir(program).mkdir(QStringLiteral("mima2.gig")));
    }
    // The FIFO case carries no contents, so nothing is written here onto the FIFO, where opening
    // for writing would wait for a reader.
    if (c.mima1) writeFile(program + QStringLiteral("/mima1.gig"), *c.mima1);
    if (c.mima2) writeFile(program + QStringLiteral("/mima2.gig"), *c.mima2);
    open();
    // The members hold the password in plain form. "压缩 pw" carries Chinese letters and a blank
    // through encoding, encryption and back.
    EXPECT_EQ(w->yspw, c.yspw);
    EXPECT_EQ(w->webpw, c.webpw);
    // The box never holds the scrambled bytes nor the password itself.
    EXPECT_EQ(w->sle_4->text(), c.sle_4);
    EXPECT_EQ(w->sle_7->text(), c.sle_7);
    EXPECT_EQ(w->rb_1->isChecked(), c.noPassword);
    EXPECT_EQ(w->rb_2->isChecked(), !c.noPassword);
    w->close();
    // No event loop runs between the cases, so the deletion that closing puts off is carried out
    // here, before the next case opens its own window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(YsbfWindow, AutomaticModeTakesTheShutdownTimeOncePerRun) {
  platform::SetProfileString(platform::globals().profile, QStringLiteral("other"), QStringLiteral("gjsj"),
                             QStringLiteral("23:30"));
  // Automatic mode is looked at during open(), so both the flag and the time must be in place
  // before it.
  platform::globals().g_zdqd = true;
  open();
  // Opening in automatic mode lowers g_scdk once the time is taken. The second open() below finds
  // it lowered and starts like an ordinary window, at 09:41 and without plan 5, although g_zdqd is
  // still set.
  EXPECT_FALSE(platform::globals().g_scdk);
  EXPECT_EQ(w->em_1->text(), QStringLiteral("23:30"));
  EXPECT_TRUE(w->rw_5->isChecked());
  // Only plan 5, the power-off, is ticked for the automatic run.
  for (QCheckBox* c : {w->rw_1, w->rw_2, w->rw_3, w->rw_4}) EXPECT_FALSE(c->isChecked());
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  open();  // opened again in the same run
  EXPECT_EQ(w->em_1->text(), QStringLiteral("09:41"));
  EXPECT_FALSE(w->rw_5->isChecked());
}

// --- size figures ---

TEST(SizeFigures, RoundAndWriteWithoutTrailingZeros) {
  const double gib = 1024.0 * 1024 * 1024;
  // The last argument counts the files whose size could not be read; at 0 the message ends after
  // the figures. 1.5 GB is 1.5 * 1024 = 1536 MB.
  EXPECT_EQ(timed_batch::sizeMessage(QStringLiteral("12个文件，总大小："), 1.5 * gib, 0),
            QStringLiteral("12个文件，总大小：1.5GB(1536MB)"));
  EXPECT_EQ(timed_batch::sizeMessage(QStringLiteral("导入成功。文件总大小："), 0, 0),
            QStringLiteral("导入成功。文件总大小：0GB(0MB)"));
  // The second argument is the power of 1024 to divide by: 2 gives MB, 3 gives GB. 12.345 MB
  // becomes 12.35, while 1.004 MB rounds to 1.00 and loses its zeros.
  EXPECT_EQ(timed_batch::sizeFigure(1024.0 * 1024 * 12.345, 2), QStringLiteral("12.35"));  // half up
  EXPECT_EQ(timed_batch::sizeFigure(1024.0 * 1024 * 1.004, 2), QStringLiteral("1"));
  // 5 * 1024 GB in bytes is about 5.5e12, so neither the byte count nor the division may pass
  // through a 32-bit integer.
  EXPECT_EQ(timed_batch::sizeFigure(5.0 * gib * 1024, 3), QStringLiteral("5120"));  // past 32 bits
  // 1 MB is about 0.00098 GB, which two decimals turn into 0, so the GB figure can read 0 for
  // files that are not empty.
  EXPECT_EQ(timed_batch::sizeMessage(QStringLiteral("x"), 1024.0 * 1024, 2),
            QStringLiteral("x0GB(1MB)，其中2个文件无法读取大小"));
}

// --- the folder button ---

class YsbfScan : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    root = tmp.path() + QStringLiteral("/src");
    // The sizes are chosen to add up in halves of a MB: b.txt 1 MB, A.txt and sub/c.txt 0.5 MB
    // each. The other files hold one byte.
    writeFile(root + QStringLiteral("/b.txt"), QByteArray(1024 * 1024, 'b'));
    writeFile(root + QStringLiteral("/A.txt"), QByteArray(512 * 1024, 'a'));
    writeFile(root + QStringLiteral("/.hidden"), "h");
    writeFile(root + QStringLiteral("/sub/c.txt"), QByteArray(512 * 1024, 'c'));
    writeFile(root + QStringLiteral("/sub/deeper/d.txt"), "d");
    writeFile(root + QStringLiteral("/ro.txt"), "r");
    // Without write permission the file counts as read-only, and a scan leaves it out unless cbx_4
    // is ticked.
    QFile::setPermissions(root + QStringLiteral("/ro.txt"), QFile::ReadOwner);
    // The two links differ on purpose: the one to a file is listed like a file, the one to a
    // folder would bring c.txt and d.txt in twice if it were followed.
    QFile::link(root + QStringLiteral("/b.txt"), root + QStringLiteral("/link-to-b"));
    QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/link-to-sub"));
    open();
  }
  void scan() {
    // The answer must be waiting before the click, since the handler asks for the folder while it
    // runs.
    harness::dialogs().answerFolder(root);
    w->cb_1_clicked();
  }
  QString root;
};

TEST_F(YsbfScan, WholeTreeWithFullPathsAndSizes) {
  // cbx_2 is ticked from the start, so this scan takes in the subfolders; cbx_11 asks for the
  // sizes as well.
  w->cbx_11->setChecked(true);
  scan();
  // Folders sort as "[name]", ahead of the letters; a link to a folder is not entered.
  EXPECT_EQ(rows(), (QStringList{root + "/sub/deeper/d.txt", root + "/sub/c.txt", root + "/A.txt",
                                 root + "/b.txt", root + "/link-to-b"}));
  // 0.5 + 1 + 1 (the link counts its target) + 0.5 MB + 1 byte.
  EXPECT_EQ(w->filelu, 3.0 * 1024 * 1024 + 1);
  // 3145729 bytes are a hair over 3 MB and about 0.003 GB, so the message shows 3MB and 0GB.
  EXPECT_EQ(harness::dialogs().boxes().last(), QStringLiteral("提示|导入成功。文件总大小：0GB(3MB)"));
  EXPECT_EQ(w->ls_path1, root);
  EXPECT_EQ(w->dw_1->footerText(), QStringLiteral("总数:5"));
}

TEST_F(YsbfScan, FlatScanHiddenFilesAndTheRememberedTotal) {
  // cbx_2 off keeps the scan to the top folder, so nothing from sub appears; cbx_4 on lets .hidden
  // and ro.txt in.
  w->cbx_2->setChecked(false);
  w->cbx_4->setChecked(true);
  w->filelu = 7;
  scan();  // without sizes the total stays as it was
  EXPECT_EQ(rows(), (QStringList{root + "/.hidden", root + "/A.txt", root + "/b.txt", root + "/link-to-b",
                                 root + "/ro.txt"}));
  EXPECT_EQ(w->filelu, 7);
  EXPECT_EQ(harness::dialogs().boxes().last(), QStringLiteral("提示|导入成功。"));

  // Adding with sizes reports the old total plus the new files.
  w->cbx_1->setChecked(true);
  w->cbx_11->setChecked(true);
  w->cbx_4->setChecked(false);
  scan();
  EXPECT_EQ(w->dw_1->RowCount(), 5 + 3);  // hidden and read-only files left out
  EXPECT_EQ(w->filelu, 7 + 2.5 * 1024 * 1024);
}

TEST_F(YsbfScan, WholeTreeReplacingWithoutSizesForgetsTheTotal) {
  w->filelu = 99;
  scan();
  // Unlike the flat scan without sizes, which leaves the total alone, the whole-tree scan that
  // replaces the list sets it to 0.
  EXPECT_EQ(w->filelu, 0);
  EXPECT_EQ(harness::dialogs().boxes().last(), QStringLiteral("提示|导入成功。"));
}

TEST_F(YsbfScan, CancelledDialogChangesNothing) {
  setRows({"/kept"});
  // A null path stands for the user cancelling the folder dialog.
  harness::dialogs().answerFolder(QString());
  w->cb_1_clicked();
  EXPECT_EQ(rows(), QStringList{"/kept"});
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|文件夹选择被取消。"});
}

TEST_F(YsbfScan, ARefusedScanKeepsTheListItWouldHaveReplaced) {
  // Each name has 250 characters, within the usual limit of 255 for one name, yet the whole path
  // runs past 500 and is too wide for the column.
  const QString deep = root + QLatin1Char('/') + QString(250, u'a') + QLatin1Char('/') + QString(250, u'b');
  writeFile(deep + QStringLiteral("/f.txt"));
  setRows({"/kept"});
  harness::dialogs().clear();
  scan();
  // The old row survives only if the widths are checked before the list is emptied; one path that
  // does not fit refuses the whole import.
  EXPECT_EQ(rows(), QStringList{"/kept"});
  ASSERT_EQ(harness::dialogs().boxes().size(), 1);
  EXPECT_TRUE(harness::dialogs().boxes().first().endsWith(QStringLiteral("列的内容超出列宽，未导入任何行")));
}

// --- ":" ---

TEST_F(YsbfScan, TotalOfTheShownRows) {
  harness::dialogs().clear();
  w->cb_21_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|还没有导入,不能计算总文件大小"});
  EXPECT_FALSE(w->cbx_11->isChecked());

  // Blanks around a path are not part of it; a missing file counts 0 and is named.
  setRows({"  " + root + "/b.txt ", root + "/A.txt", root + "/gone.txt", root + "/sub"});
  // setRows replaces the rows directly, and clearing the boxes leaves only the message of the next
  // click to compare.
  harness::dialogs().clear();
  w->cb_21_clicked();
  // b.txt and A.txt give 1 + 0.5 MB. gone.txt and the folder sub add nothing, but still count
  // among the 4 files and make up the 2 that could not be read.
  EXPECT_EQ(w->filelu, 1.5 * 1024 * 1024);
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{"提示|4个文件，总大小：0GB(1.5MB)，其中2个文件无法读取大小"});
  EXPECT_TRUE(w->cbx_11->isChecked());

  // A filter narrows the total to the rows shown.
  w->sle_1->setText(QStringLiteral("A.txt"));
  // setChecked() does not emit clicked(), so the handler is called by hand to apply the filter.
  w->rb_4->setChecked(true);
  w->rb_4_clicked();
  harness::dialogs().clear();
  w->cb_21_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|1个文件，总大小：0GB(0.5MB)"});
}

TEST_F(YsbfScan, AFileWithoutReadPermissionIsStillMeasured) {
  const QString secret = root + QStringLiteral("/secret.bin");
  writeFile(secret, QByteArray(2048, 's'));
  // With all permissions gone an ordinary user cannot open the file, so its size has to come from
  // the file's metadata. 2048 bytes are about 0.002 MB, shown as 0MB.
  QFile::setPermissions(secret, QFileDevice::Permissions());
  setRows({secret});
  w->cb_21_clicked();
  EXPECT_EQ(w->filelu, 2048);
  EXPECT_EQ(harness::dialogs().boxes().last(), QStringLiteral("提示|1个文件，总大小：0GB(0MB)"));
}

TEST_F(YsbfScan, ClosingIsRefusedWhileAScanRuns) {
  harness::dialogs().answerFolder(root);
  bool tried = false;
  // The scan reports its progress through this hook, which makes it a way to act in the middle of
  // the scan. Only the first report tries to close the window.
  harness::frame().onMicroHelp = [&](const QString&) {
    if (tried) return;
    tried = true;
    EXPECT_FALSE(w->close());
  };
  w->cb_1_clicked();
  // The function refers to the local variable tried, so it must not stay in the frame after this
  // test.
  harness::frame().onMicroHelp = nullptr;
  // Without this check the test would pass even if no report had come and closing had never been
  // tried.
  EXPECT_TRUE(tried);
  // Had the refused close still asked for a deletion, it would happen here and the next line would
  // notice.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->dw_1->RowCount(), 5);  // the scan went on to its end
  EXPECT_TRUE(w->xhjs);
}

}  // namespace

namespace {

TEST(YsbfLayout, ControlsStayInsideAndDoNotOverlap) {
  w_ysbf w;  // at its design size: not scaled
  const QRect design(0, 0, 1366, 768);
  QList<QWidget*> shown;
  // Only direct children are compared; the inner parts of the grid and other composite controls
  // naturally lie on top of their owners.
  for (QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (c == static_cast<QWidget*>(w.lb_1) || c == w.st_10) continue;  // never shown
    EXPECT_TRUE(design.contains(c->geometry())) << c->objectName().toStdString();
    // Group boxes surround other controls and would overlap them by design, so they are checked
    // for staying inside the window but not against the rest.
    if (!qobject_cast<QGroupBox*>(c)) shown << c;
  }
  // Starting j at i + 1 compares each pair once and no control with itself.
  for (qsizetype i = 0; i < shown.size(); ++i)
    for (qsizetype j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
  // Every group box frames the controls the window puts in it.
  for (QWidget* c : std::initializer_list<QWidget*>{w.rb_3, w.rb_4})
    EXPECT_TRUE(w.gb_4->geometry().contains(c->geometry())) << c->objectName().toStdString();
  // The framed controls are children of the window, not of the group box, so moving a box does not
  // move them along.
  for (QWidget* c : std::initializer_list<QWidget*>{w.rb_1, w.rb_2, w.sle_4, w.cb_10})
    EXPECT_TRUE(w.gb_2->geometry().contains(c->geometry())) << c->objectName().toStdString();
  for (QWidget* c : std::initializer_list<QWidget*>{w.rb_5, w.rb_6, w.rb_7})
    EXPECT_TRUE(w.gb_3->geometry().contains(c->geometry())) << c->objectName().toStdString();
  for (QWidget* c : std::initializer_list<QWidget*>{w.rw_1, w.rw_5, w.cb_15, w.sle_3, w.st_7})
    EXPECT_TRUE(w.gb_1->geometry().contains(c->geometry())) << c->objectName().toStdString();
}

}  // namespace
