// Quitting while a sheet is in the middle of something: the frame asks every sheet first,
// a sheet whose run must not be cut short refuses with its own text, and no window is
// deleted while a routine of it waits (for a program, in a loop watched for Esc, on a
// box, a file dialog or a modal window). Each case closes the frame from inside the wait
// and lets the deletions that fell due be delivered there, as the wait's event loop does.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QToolBar>
#include <functional>

#include "file_rename/w_frn.h"
#include "harness.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/process.h"
#include "platform/window.h"
#include "shell/w_chpwd2.h"
#include "shell/w_main.h"
#include "shell_fixture.h"
#include "timed_batch/w_ysbf.h"
#include "wiring.h"

using namespace shell;
using platform::globals;
using timed_batch::w_ysbf;

namespace {

const QString kPlanRuns = QStringLiteral("提示|计划任务正在执行，不能关闭窗口。");
const QString kImportRuns = QStringLiteral("提示|导入或导出操作未结束，不能关闭窗口。");

// The ways to close the frame.
enum class Way { Menu, Toolbar, Tray, CloseBox };

const char* nameOf(Way way) {
  switch (way) {
    case Way::Menu: return "退出 of the menu";
    case Way::Toolbar: return "退出 of the toolbar";
    case Way::Tray: return "退出 of the icon's menu";
    case Way::CloseBox: return "close()";
  }
  return "";
}

// Runs `fn` at the next moment events run: inside the first wait that lets them.
void whenEventsRun(std::function<void()> fn) {
  QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
}

class Quit : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    globals().profile = path("tavo.ini");
    globals().ls_path = dir.path();
    ASSERT_TRUE(files.isValid());
  }
  void TearDown() override {
    harness::dialogs().whileShown = nullptr;
    delete frame.data();
    harness::deliverDeletions();
    ShellTest::TearDown();
  }

  // The frame as the program opens it: it deletes itself once closed.
  void openFrame(Way way) {
    frame = new w_main;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    frame->onOpen();
    if (way == Way::Tray) {
      frame->menu()->item(QStringLiteral("m_隐藏至托盘"))->trigger();
      ASSERT_TRUE(tray->shown);
    }
  }
  template <class W>
  W* openSheet(const char* item) {
    frame->menu()->item(QString::fromUtf8(item))->trigger();
    return qobject_cast<W*>(platform::openWindow(W::windowClassName()));
  }
  void quit(Way way) {
    switch (way) {
      case Way::Menu: frame->menu()->item(QStringLiteral("m_退出"))->trigger(); break;
      case Way::Toolbar: frame->menu()->toolbar()->actions().last()->trigger(); break;
      case Way::Tray: frame->m_main1()->actions().last()->trigger(); break;
      case Way::CloseBox: frame->close(); break;
    }
  }
  // The frame as the user sees it: on the screen, or as the icon.
  bool frameOpen() const { return frame && (frame->isVisible() || tray->shown); }
  QStringList boxes() const { return harness::dialogs().boxes(); }

  QStringList makeFiles(const QString& folder, int count) {
    QStringList made;
    for (int i = 0; i < count; ++i) {
      made << folder + QStringLiteral("/f%1.txt").arg(i);
      harness::writeFile(made.last(), "data");
    }
    return made;
  }
  static void list(w_ysbf* w, const QStringList& paths) {
    w->dw_1->Reset();
    w->dw_1->ImportString(paths.join(u'\n'));
  }

  QPointer<w_main> frame;
  QTemporaryDir files;
};

}  // namespace

// The reported crash: "2、压缩" waits for the archiver and the frame is closed meanwhile.
// The run ends as it would have (its rows marked, "成功"), and once it has, the same
// request closes the frame with its sheet.
TEST_F(Quit, DuringAnArchiveTheBatchSheetKeepsTheFrameOpen) {
  for (Way way : {Way::Menu, Way::Toolbar, Way::Tray, Way::CloseBox}) {
    SCOPED_TRACE(nameOf(way));
    harness::dialogs().clear();
    openFrame(way);
    const QPointer<w_ysbf> batch = openSheet<w_ysbf>("m_压缩和备份");
    ASSERT_TRUE(batch);
    list(batch, makeFiles(files.path(), 2));
    batch->pfile0 = QStringLiteral("7zz");
    harness::dialogs().answerSave(files.filePath("out.zip"));
    harness::processes().answerExit(0);
    bool openDuring = false;
    harness::processes().whileRunning = [&](const platform::ProcessCall&) {
      quit(way);
      harness::deliverDeletions();
      openDuring = frameOpen() && batch && batch->isVisibleTo(frame);
    };
    EXPECT_TRUE(harness::userClick(batch->cb_22));
    harness::processes().whileRunning = nullptr;
    EXPECT_TRUE(openDuring);
    EXPECT_EQ(boxes(), (QStringList{kPlanRuns, "提示|成功"}));
    ASSERT_TRUE(batch && frameOpen());
    EXPECT_TRUE(batch->dw_1->IsSelected(1) && batch->dw_1->IsSelected(2));

    quit(way);
    EXPECT_FALSE(tray->shown);
    harness::deliverDeletions();
    EXPECT_FALSE(batch);
    EXPECT_FALSE(frame);
  }
}

// The armed chain running plan 4 at its minute, with the frame in the notification area
// as automatic mode leaves it.
TEST_F(Quit, DuringTheChainsProgramTheBatchSheetKeepsTheFrameOpen) {
  openFrame(Way::Tray);
  const QPointer<w_ysbf> batch = openSheet<w_ysbf>("m_压缩和备份");
  ASSERT_TRUE(batch);
  harness::clock().setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 41, 30)));
  batch->sle_3->setText(QStringLiteral("job"));
  batch->rw_4->setChecked(true);
  batch->em_1->setText(QStringLiteral("09:42"));
  ASSERT_TRUE(harness::userClick(batch->cb_4));
  ASSERT_TRUE(batch->schedule().armed());
  harness::processes().answerExit(0);
  bool openDuring = false;
  harness::processes().whileRunning = [&](const platform::ProcessCall&) {
    quit(Way::Tray);
    harness::deliverDeletions();
    openDuring = frameOpen() && batch;
  };
  harness::clock().advance(2 * 60 * 1000);
  EXPECT_TRUE(openDuring);
  EXPECT_EQ(boxes(), QStringList{kPlanRuns});
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->st_7->text(), QStringLiteral("计划完成次数:1次"));
  quit(Way::Tray);
  harness::deliverDeletions();
  EXPECT_FALSE(frame);
}

// Runs watched for Esc: the sheet's own guard speaks; the run goes on to its end and then
// the frame closes.
TEST_F(Quit, DuringARunWatchedForEscTheSheetKeepsTheFrameOpen) {
  struct Case {
    const char* name;
    Way way;
    std::function<QAbstractButton*(Quit&)> prepare;  // opens the sheet; the button that starts
    QStringList boxes;
    std::function<bool()> done;  // the run did all its work
  };
  const QString src = files.filePath("src"), out = files.filePath("out");
  const auto copied = [&](const char* a, const char* b) {
    return [=] { return QFile::exists(out + a) && QFile::exists(out + b); };
  };
  const Case cases[] = {
      {"the renaming run", Way::Tray,
       [&](Quit& t) -> QAbstractButton* {
         auto* w = t.openSheet<file_rename::w_frn>("m_文件批量处理");
         t.makeFiles(src, 2);
         harness::dialogs().answerFolder(src);
         w->cb_1_clicked();
         w->ddlb_1->setCurrentIndex(5);  // to upper case
         w->ddlb_1_modified();
         w->cb_5_clicked();
         harness::dialogs().answerFolder(out);
         w->pb_1_clicked();
         harness::dialogs().clear();
         return w->cb_3;
       },
       {"提示|文件操作正在执行，不能关闭窗口。", "提示|操作完成"}, copied("/F0.TXT", "/F1.TXT")},
      {"a copy by hand", Way::Menu,
       [&](Quit& t) -> QAbstractButton* {
         auto* w = t.openSheet<w_ysbf>("m_压缩和备份");
         list(w, t.makeFiles(src, 2));
         w->rb_7->setChecked(true);
         harness::dialogs().answerFolder(out);
         return w->cb_18;
       },
       {kPlanRuns, "提示|成功"}, copied("/f0.txt", "/f1.txt")},
      // The scan lets events run after every 512 entries.
      {"a folder scan", Way::CloseBox,
       [&](Quit& t) -> QAbstractButton* {
         auto* w = t.openSheet<w_ysbf>("m_压缩和备份");
         t.makeFiles(src, 513);
         harness::dialogs().answerFolder(src);
         return w->cb_1;
       },
       {kImportRuns, "提示|导入成功。"},
       [] {
         auto* w = qobject_cast<w_ysbf*>(platform::openWindow(w_ysbf::windowClassName()));
         return w && w->dw_1->RowCount() == 513;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(src).removeRecursively();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    harness::dialogs().clear();
    openFrame(c.way);
    QAbstractButton* start = c.prepare(*this);
    QPointer<QWidget> sheet = start;
    while (sheet && !qobject_cast<platform::SheetWindow*>(sheet)) sheet = sheet->parentWidget();
    bool inRun = false, openDuring = false;
    whenEventsRun([&] {
      inRun = platform::EscMonitor::watches(sheet);
      quit(c.way);
      harness::deliverDeletions();
      openDuring = frameOpen() && sheet && sheet->isVisibleTo(frame);
    });
    EXPECT_TRUE(harness::userClick(start));
    EXPECT_TRUE(inRun);
    EXPECT_TRUE(openDuring);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_TRUE(c.done());
    ASSERT_TRUE(sheet && frameOpen());

    quit(c.way);
    harness::deliverDeletions();
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(frame);
  }
}

// A box, a file dialog or a modal window of a sheet or of the frame: nothing refuses, so
// the frame closes; but the routine that asked finishes before anything is deleted.
TEST_F(Quit, DuringADialogTheFrameClosesOnlyAfterTheRoutine) {
  struct Case {
    const char* name;
    Way way;
    std::function<void(Quit&)> act;
    QStringList boxes;  // what the routine still says after the frame closed
  };
  const Case cases[] = {
      {"a file dialog of the batch sheet", Way::Menu,
       [](Quit& t) {
         auto* w = t.openSheet<w_ysbf>("m_压缩和备份");
         harness::dialogs().answerOpen(QString());
         EXPECT_TRUE(harness::userClick(w->cb_16));
       },
       {"信息提示|没有指定导入文件!"}},
      {"a box of the renaming sheet", Way::CloseBox,
       [](Quit& t) {
         auto* w = t.openSheet<file_rename::w_frn>("m_文件批量处理");
         EXPECT_TRUE(harness::userClick(w->cb_2));
       },
       {"提示|还没有源文件"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::dialogs().clear();
    openFrame(c.way);
    bool once = false, aliveDuring = false;
    QPointer<QWidget> sub;
    harness::dialogs().whileShown = [&] {
      if (once) return;
      once = true;
      sub = frame->mdi_1->subWindowList().value(0);
      quit(c.way);
      harness::deliverDeletions();
      aliveDuring = frame && sub && !frame->isVisible() && !sub->isVisible();
    };
    c.act(*this);
    harness::dialogs().whileShown = nullptr;
    EXPECT_TRUE(aliveDuring);
    EXPECT_EQ(boxes(), c.boxes);
    harness::deliverDeletions();
    EXPECT_FALSE(sub);
    EXPECT_FALSE(frame);
  }
}

// A sheet that another sheet took with it as the frame was asking them (its frame in the
// client area closed, its deletion waiting) is not asked a second time: asked again, a
// sheet that refuses once it is past its close would keep the frame open for a window the
// user no longer sees.
TEST_F(Quit, ASheetClosedWhileTheFrameAsksIsNotAskedAgain) {
  struct Sheet : platform::SheetWindow {
    Sheet() : platform::SheetWindow(QStringLiteral("w_test"), QStringLiteral("test"), {400, 400}, false) {
      setAttribute(Qt::WA_DeleteOnClose);
    }
    void closeEvent(QCloseEvent* e) override {
      ++asked;
      if (companion) companion->parentWidget()->close();
      if (asked > 1) e->ignore();
    }
    QPointer<Sheet> companion;
    int asked = 0;
  };
  openFrame(Way::CloseBox);
  auto* first = new Sheet;
  auto* second = new Sheet;
  frame->openSheet(first, false);
  frame->openSheet(second, false);
  first->companion = second;
  const QPointer<Sheet> gone = second;

  quit(Way::CloseBox);

  EXPECT_FALSE(frameOpen());
  ASSERT_TRUE(gone);  // its deletion is still to come
  EXPECT_EQ(gone->asked, 1);
  harness::deliverDeletions();
  EXPECT_FALSE(gone);
  EXPECT_FALSE(frame);
}

// "退出" of the icon's menu while "返回" asks for the return password: the frame closes
// without a password, the password window (the frame's child) lives until it is
// answered, and a right answer then does not bring a closed frame back.
TEST_F(Quit, FromTheTrayWhileTheReturnPasswordIsAsked) {
  globals().g_fhmm = QStringLiteral("abc");
  openFrame(Way::Tray);
  bool aliveDuring = false;
  harness::dialogs().answerModal([&](QDialog* d) {
    const QPointer<QDialog> dialog(d);
    quit(Way::Tray);
    harness::deliverDeletions();
    aliveDuring = frame && dialog;
    ASSERT_TRUE(dialog);
    auto* w = static_cast<w_chpwd2*>(d);
    w->sle_newpw->setText(QStringLiteral("abc"));
    w->cb_ok_clicked();
  });
  frame->m_main1()->actions().first()->trigger();
  EXPECT_TRUE(aliveDuring);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(tray->shown);
  harness::deliverDeletions();
  EXPECT_FALSE(frame);
}

// The real archiver and the real runner's nested event loop: the frame is closed while
// 7-Zip works on a file big enough that the wait is still on when events run.
TEST_F(Quit, DuringARealArchiveRunNothingIsFreed) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  openFrame(Way::Tray);
  const QPointer<w_ysbf> batch = openSheet<w_ysbf>("m_压缩和备份");
  ASSERT_TRUE(batch);
  const QString big = files.filePath("noise.bin");
  QByteArray noise(4 << 20, '\0');
  QRandomGenerator random(7);
  random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
  harness::writeFile(big, noise);
  list(batch, {big, files.filePath("small.txt")});
  harness::writeFile(files.filePath("small.txt"), "small");
  batch->pfile0 = QStringLiteral("7zz");
  const QString archive = files.filePath("out.zip");
  harness::dialogs().answerSave(archive);
  bool inRun = false, openDuring = false;
  whenEventsRun([&] {
    inRun = batch && batch->manualRun;
    quit(Way::Tray);
    harness::deliverDeletions();
    openDuring = frameOpen() && batch;
  });
  EXPECT_TRUE(harness::userClick(batch->cb_22));
  EXPECT_TRUE(inRun);
  EXPECT_TRUE(openDuring);
  EXPECT_EQ(boxes(), (QStringList{kPlanRuns, "提示|成功"}));
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->dw_1->IsSelected(1) && batch->dw_1->IsSelected(2));
  EXPECT_TRUE(QFile::exists(archive));
  quit(Way::Tray);
  harness::deliverDeletions();
  EXPECT_FALSE(frame);
}
