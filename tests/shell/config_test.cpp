/*
 * Drives the settings window and the about window by calling their handlers or sending mouse
 * events, then checks what they show, write and open. In the fixture tests the data goes from
 * tavo.ini into the widgets through onOpen(), and back to the file through cb_1_clicked() (save)
 * or cb_3_clicked() (restore), so onOpen() must come first. Message boxes, file choices, archiver
 * runs and opened links are recorded by the harness instead of reaching the desktop. That record
 * grows within a test, so steps that expect an exact list clear it beforehand.
 */
#include <errno.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <optional>

#include "lock_holder.h"
#include "standins.h"
#include "platform/autostart.h"
#include "platform/datawindow.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/write_lock.h"
#include "shell/w_config.h"
#include "shell_fixture.h"
#include "timed_batch/w_ysbf.h"

using namespace shell;
using platform::globals;

namespace {

class ConfigTest : public ShellTest {
 protected:
  // The base class goes first, as path() and dir are used right after it. The globals must point
  // into the test's directory before a window is opened. The autostart entry lives outside the ini
  // file, so one left by an earlier test is removed here; otherwise the checks that none exists
  // would fail.
  void SetUp() override {
    ShellTest::SetUp();
    globals().profile = path("tavo.ini");
    globals().ls_path = dir.path();
    platform::removeAutostart("qmr_closem");
  }
  // Some tests take write permission away from the settings file; it is given back before the base
  // class tears down.
  void TearDown() override {
    QFile::setPermissions(path("tavo.ini"), QFile::ReadOwner | QFile::WriteOwner);
    ShellTest::TearDown();
  }
  QString key(const char* section, const char* k) {
    return platform::ProfileString(path("tavo.ini"), section, k, "<none>");
  }
  // The raw content, for what a lookup by key can't show: line ends, key order, surrounding spaces
  // and leftover lines.
  QByteArray bytes() {
    QFile f(path("tavo.ini"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

}  // namespace

TEST_F(ConfigTest, LoadsTheSettingsWithTheirDefaults) {
  // 30:00 is what the field shows when there is no usable time: no key, or an hour out of range
  // such as 25:00. A usable one is trimmed and padded, so " 08:30 " loads as 08:30 and 8:05 as
  // 08:05. The switches accept more than 0 and 1: dlms=2 selects rb_2 and zdqd=5 ticks the
  // autostart box.
  struct Case {
    const char* text;
    const char* dsn;
    const char* time;
    bool noDb;
    bool autostart;
  } cases[] = {
      {"", "tavo", "30:00", false, false},
      {"[other]\r\ngjsj= 08:30 \r\n", "tavo", "08:30", false, false},
      {"[other]\r\ngjsj=25:00\r\ndlms=2\r\nzdqd=5\r\n", "tavo", "30:00", true, true},
      {"[ODBC]\r\nDSN_Name=mine\r\n[other]\r\ngjsj=8:05\r\n", "mine", "08:05", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeIni(c.text);
    w_config w;
    w.onOpen();
    EXPECT_EQ(w.sle_1->text(), c.dsn);
    EXPECT_EQ(w.em_1->text(), c.time);
    EXPECT_EQ(w.rb_2->isChecked(), c.noDb);
    EXPECT_EQ(w.rb_1->isChecked(), !c.noDb);
    EXPECT_EQ(w.cbx_1->isChecked(), c.autostart);
    EXPECT_TRUE(w.sle_2->text().isEmpty());
  }
}

TEST_F(ConfigTest, SaveWritesFiveKeysAndTheAutostartEntry) {
  writeIni("[other]\r\ndlms=2\r\nzdqd=5\r\n");
  auto* w = new w_config;
  w->onOpen();
  w->show();
  // The two text fields are treated differently: the data source name keeps its spaces in the
  // file, while the archiver path is trimmed. The time 30:00 stands for "none" and is stored as an
  // empty value, which loads as 30:00 again.
  w->sle_1->setText(" mydsn ");
  w->sle_2->setText("  /usr/bin/7zz  ");
  w->em_1->setText("30:00");
  w->cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|保存成功。"});
  EXPECT_TRUE(bytes().contains("DSN_Name= mydsn \r\n"));  // as typed
  EXPECT_EQ(key("other", "Pfile"), "/usr/bin/7zz");
  EXPECT_EQ(key("other", "gjsj"), "");
  // The file held dlms=2 and zdqd=5. Saving goes by the state of the buttons, so both come back as
  // 1.
  EXPECT_EQ(key("other", "dlms"), "1");
  EXPECT_EQ(key("other", "zdqd"), "1");
  QFile entry(platform::autostartEntryPath("qmr_closem"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(entry.readAll().contains("Exec=" + platform::desktopExecQuote(getprg9()).toUtf8() + "\n"));
  // Guards the machine running the tests: the entry must land in the harness's home directory, not
  // in the real user's autostart folder.
  EXPECT_TRUE(platform::autostartEntryPath("qmr_closem").startsWith(harness::home()));
  EXPECT_FALSE(w->isVisible());  // closes after saving
  delete w;

  // Unchecked: the entry goes; an absent entry is no error.
  for (int i = 0; i < 2; ++i) {
    // Without this the second pass would see two boxes. The first pass removes the entry made
    // above; the second saves with none there and must still report success.
    harness::dialogs().clear();
    w_config again;
    again.onOpen();
    again.cbx_1->setChecked(false);
    again.em_1->setText("22:30");
    again.cb_1_clicked();
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|保存成功。"});
    EXPECT_FALSE(QFile::exists(platform::autostartEntryPath("qmr_closem")));
    EXPECT_EQ(key("other", "gjsj"), "22:30");
    EXPECT_EQ(key("other", "zdqd"), "0");
  }
}

TEST_F(ConfigTest, InvalidTimeWritesNothing) {
  const QByteArray before = bytes();
  w_config w;
  w.onOpen();
  w.show();
  // An hour out of range, a minute with one digit, and no time at all.
  for (const char* t : {"25:00", "12:6", ""}) {
    harness::dialogs().clear();
    w.em_1->setText(t);
    w.cb_1_clicked();
    // The expected text is read back from the field rather than taken from t, so the check holds
    // even if the field reshapes what it is given.
    EXPECT_EQ(harness::dialogs().boxes(), QStringList{"错误|这是无效的时间: " + w.em_1->text()});
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(QFile::exists(platform::autostartEntryPath("qmr_closem")));
}

TEST_F(ConfigTest, ReadOnlySettingsFileIsReportedAndKept) {
  const QByteArray before = bytes();
  QFile::setPermissions(path("tavo.ini"), QFile::ReadOwner);
  w_config w;
  w.onOpen();
  w.show();
  // A changed choice, so that a save which got through would alter the file and fail the byte
  // comparison at the end.
  w.rb_2->setChecked(true);
  w.cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"错误|保存失败：" + path("tavo.ini")});
  EXPECT_TRUE(w.isVisible());
  harness::dialogs().clear();
  w.cb_3_clicked();
  // One box: the file could not be opened, so nothing was written.
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{"提示|文件不能打开，未写入任何内容：" + path("tavo.ini")});
  EXPECT_EQ(bytes(), before);
}

// Another copy of the program keeps the settings file's lock: "保存" and the restore each
// give up after ten seconds on the clock, as a failed write does, and the file stays.
TEST_F(ConfigTest, ASettingsLockKeptElsewhereFailsSaveAndRestoreWithNothingChanged) {
  const QByteArray before = bytes();
  harness::LockHolder other(path("tavo.ini"));
  // If the lock were not really held, the save would simply succeed and the test would prove
  // nothing about waiting.
  ASSERT_TRUE(other.holding());
  w_config w;
  w.onOpen();
  w.show();
  w.rb_2->setChecked(true);
  const qint64 start = harness::clock().ticks();
  w.cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"错误|保存失败：" + path("tavo.ini")});
  // The lower bound shows the save waited the full limit for the lock. The upper one allows 100 ms
  // on top; waiting anew for each of the five keys would take about five times the limit.
  EXPECT_GE(harness::clock().ticks() - start, platform::kWriteLockLimitMs);
  EXPECT_LE(harness::clock().ticks() - start, platform::kWriteLockLimitMs + 100);  // one write tried, not five
  EXPECT_TRUE(w.isVisible());
  harness::dialogs().clear();
  w.cb_3_clicked();
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{"提示|文件不能打开，未写入任何内容：" + path("tavo.ini")});
  EXPECT_EQ(bytes(), before);
}

TEST_F(ConfigTest, RestoreWritesExactlyTheDefaultLines) {
  // Holds a foreign section, a line without a key and non-default values. None may survive, since
  // a restore replaces the whole file instead of merging into it.
  writeIni("[x]\r\ny=1\r\n[other]\r\ndlms=1\r\ngjsj=09:00\r\nextra line\r\n");
  // Opens the file to group and others first, so the check at the end shows that the restore
  // narrows the permissions. That check masks out the User bits, which Qt reports for the current
  // user besides the Owner bits.
  QFile::setPermissions(path("tavo.ini"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
  w_config w;
  w.onOpen();
  w.cb_3_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|ini文件恢复成功。"});
  EXPECT_EQ(bytes(),
            QByteArray("[Start]\r\nFirst=true\r\n[ODBC]\r\nDBMS=ODBC\r\nDSN_Name=tavo\r\nAutoCommit=true\r\n"
                       "USER_Name=\r\nUSER_pw=\r\n[other]\r\nPfile=\r\ndlms=0\r\ngxmc=\r\nyspf=\r\n"
                       "gxyf=\r\nzdqd=0\r\ngjsj=\r\n"));
  // The window reloads after the restore: dlms=1 had selected rb_2, and the time had been 09:00.
  EXPECT_TRUE(w.rb_1->isChecked());
  EXPECT_EQ(w.em_1->text(), "30:00");
  // The restored file holds the password key: for its owner alone.
  EXPECT_EQ(QFile::permissions(path("tavo.ini")) & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
}

// A restore that fails with the old file standing says so; one where a share removed the old
// file and then failed the rename kept the default lines beside it, and the box names that file.
TEST_F(ConfigTest, AFailedRestoreSaysWhereTheLinesAre) {
  const QString kept = path("tavo (新内容).ini");
  // The order matters: the true pass leaves the kept file behind, and the false pass expects that
  // there is none.
  for (const bool onShare : {false, true}) {
    SCOPED_TRACE(onShare ? "kept" : "old file stands");
    writeIni("[other]\r\ndlms=1\r\n");
    w_config w;
    w.onOpen();
    harness::dialogs().clear();
    {
      // The failure lasts only for this block, so the checks below read files normally.
      const harness::FailingSave failing(onShare);
      w.cb_3_clicked();
    }
    EXPECT_EQ(harness::dialogs().boxes(),
              QStringList{onShare ? "提示|文件写入错误\n新内容已保存在：" + kept : QStringLiteral("提示|文件写入错误")});
    // The old file has dlms=1 and the default lines dlms=0, so "0" proves that the kept file holds
    // the new content.
    EXPECT_EQ(platform::ProfileString(kept, "other", "dlms", "<none>"), onShare ? "0" : "<none>");
  }
}

TEST_F(ConfigTest, BrowseKeepsTheTextWhenCancelled) {
  w_config w;
  w.onOpen();
  w.sle_2->setText("7zz");
  // A null string plays the user cancelling the file dialog.
  harness::dialogs().answerOpen(QString());
  w.cb_4_clicked();
  EXPECT_EQ(w.sle_2->text(), "7zz");
  harness::dialogs().answerOpen("/opt/rar/rar");
  w.cb_4_clicked();
  EXPECT_EQ(w.sle_2->text(), "/opt/rar/rar");
}

// The archiver is a program without ".exe" here: the one picked is saved as it is and is
// what the next archive runs.
TEST_F(ConfigTest, TheArchiverPickedRunsTheNextArchive) {
  auto* w = new w_config;
  w->onOpen();
  w->show();
  harness::dialogs().answerOpen("/usr/bin/7zz");
  w->cb_4_clicked();
  ASSERT_EQ(harness::dialogs().shown().size(), 1u);
  const auto& shown = harness::dialogs().shown().front();
  EXPECT_EQ(shown.kind, platform::fakes::ShownDialog::OpenFile);
  EXPECT_EQ(shown.title, "选择文件");
  // Every file is offered, under a description that names no ".exe".
  EXPECT_EQ(platform::toQtFilter(shown.text), "调用的压缩程序 (*)");
  EXPECT_EQ(w->sle_2->text(), "/usr/bin/7zz");
  w->cb_1_clicked();
  EXPECT_EQ(key("other", "Pfile"), "/usr/bin/7zz");
  delete w;

  harness::dialogs().clear();
  const QString source = path("a.txt");
  harness::writeFile(source);
  QPointer<timed_batch::w_ysbf> batch = platform::open<timed_batch::w_ysbf>();
  batch->dw_1->SetItem(batch->dw_1->InsertRow(0), "filey", source);
  harness::dialogs().answerSave(path("out.zip"));
  // The archiver's run is answered with exit code 0, so the test doesn't depend on /usr/bin/7zz
  // being installed.
  harness::processes().answerExit(0);
  batch->cb_22_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|成功"});
  ASSERT_EQ(harness::processes().calls().size(), 1u);
  EXPECT_EQ(harness::processes().calls().front().program, "/usr/bin/7zz");
  batch->xhjs = true;
  batch->close();
  // No event loop runs here, so a deletion deferred by close() would stay pending; this carries it
  // out before the fixture is torn down.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Autostart, ExecQuoting) {
  EXPECT_EQ(platform::desktopExecQuote("/opt/tavo/tavo"), "/opt/tavo/tavo");
  EXPECT_EQ(platform::desktopExecQuote("/my apps/tavo"), "\"/my apps/tavo\"");
  // Two escapes add up: inside quotes "$" needs a backslash, and a desktop entry's string value
  // needs that backslash doubled. The result has two backslashes before the "$".
  EXPECT_EQ(platform::desktopExecQuote("/a$b/tavo"), "\"/a\\\\$b/tavo\"");
}

#include <QApplication>
#include <QMouseEvent>

#include "shell/w_about.h"

TEST(About, FourItemsOpenTheirLinksEachTime) {
  shell::w_about w;
  auto click = [](QWidget* target) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  };
  // Seven clicks, five links: p_1 and st_2 open the home page, st_4 docs/, st_5 issues/, while
  // st_1 and st_3 open nothing. The second click on st_2 shows that a link still works after it
  // has been used.
  for (QWidget* c : {static_cast<QWidget*>(w.p_1), static_cast<QWidget*>(w.st_2),
                     static_cast<QWidget*>(w.st_4), static_cast<QWidget*>(w.st_5),
                     static_cast<QWidget*>(w.st_1), static_cast<QWidget*>(w.st_3),
                     static_cast<QWidget*>(w.st_2)})
    click(c);
  const QString home = shell::w_about::linkOf("st_2");
  EXPECT_EQ(harness::opener().opened,
            (QStringList{"url:" + home, "url:" + home, "url:" + home + "docs/", "url:" + home + "issues/",
                         "url:" + home}));
  EXPECT_EQ(w.windowTitle(), "关于");
}

TEST(About, OpensInTheMiddleOfTheScreenWithItsNameWhole) {
  auto* w = platform::open<shell::w_about>();
  const QRect screen = w->screen()->availableGeometry();
  // The horizontal and vertical offsets are added, so 5 pixels across and 3 down still pass; this
  // leaves room for rounding.
  EXPECT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 8);
  // A label narrower than its size hint would cut the name off.
  EXPECT_GE(w->st_1->width(), w->st_1->sizeHint().width());
  w->close();
}

// A share that removes the settings file and then fails the rename keeps the new settings
// beside it: the box names that file, and the window stays open.
TEST_F(ConfigTest, ASettingsWriteWhoseContentWasKeptSaysWhere) {
  w_config w;
  w.onOpen();
  w.show();
  w.sle_1->setText("kept");
  {
    // The share's behaviour ends with this block, before the kept file is read back.
    const harness::OnShare share(harness::Share::CachedLook);
    w.cb_1_clicked();
  }
  const QString kept = path("tavo (新内容).ini");
  EXPECT_EQ(harness::dialogs().boxes(),
            QStringList{"错误|保存失败：" + path("tavo.ini") + "\n新内容已保存在：" + kept});
  // Reads the name typed above from the file beside the original, so the box points to a file that
  // really has the new settings.
  EXPECT_EQ(platform::ProfileString(kept, "ODBC", "DSN_Name", "<none>"), "kept");
  EXPECT_TRUE(w.isVisible());
}
