// Windows closed while a routine waits with events running: they are deleted only once
// the routine is over, under the real waits; and a sheet under a run watched for Esc
// refuses to close, saying why when it has its own reason.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

#include "harness.h"
#include "platform/busy.h"
#include "platform/clock.h"
#include "platform/esc_monitor.h"
#include "platform/process.h"
#include "platform/window.h"

using namespace platform;

namespace {

class w_guarded : public SheetWindow {
 public:
  w_guarded() : SheetWindow("w_guarded", "演示", QSize(1000, 800), false) {}
  bool importing = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (importing) {
      Services::dialogs().MessageBox("提示", "导入或导出操作未结束，不能关闭窗口。");
      e->ignore();
      return;
    }
    SheetWindow::closeEvent(e);
  }
};

// A program that keeps the wait going until it has read more than a pipe holds, so that
// events run inside the runner's own event loop on any machine.
void waitForAProgram() {
  ProcessCall call;
  call.program = QStringLiteral("cat");
  call.input = QByteArray(1 << 20, 'x');
  call.captureOutput = true;
  EXPECT_TRUE(makeSystemProcessRunner()->run(call).succeeded());
}

}  // namespace

// The windows that can be in the middle of a routine: a sheet in its frame in the client
// area (both delete themselves on close), and a window of its own.
TEST(BusyScope, AWindowClosedDuringAWaitIsDeletedOnlyAfterIt) {
  struct Case {
    const char* name;
    std::function<void()> wait;
  } cases[] = {
      {"events let run by a routine", [] { yieldEvents(); }},
      {"the nested loop of a program wait", waitForAProgram},
      {"an inner wait of a longer one",
       [] {
         const BusyScope outer;
         yieldEvents();
         harness::deliverDeletions();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMdiArea area;
    auto* sheet = new w_guarded;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(sheet);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto* own = new QWidget;
    own->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    own->show();
    const QPointer<QWidget> sheetAlive(sheet), subAlive(sub), ownAlive(own);

    bool closed = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          closed = sub->close() && own->close();
          harness::deliverDeletions();  // as the event loop of the wait does next
        },
        Qt::QueuedConnection);
    c.wait();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sheetAlive && subAlive && ownAlive);
    EXPECT_FALSE(busy());
    harness::deliverDeletions();
    EXPECT_FALSE(sheetAlive || subAlive || ownAlive);
  }
}

TEST(EscMonitor, ASheetUnderARunRefusesToCloseAndSaysWhyWhenItHasAReason) {
  for (const bool importing : {true, false}) {
    SCOPED_TRACE(importing);
    harness::dialogs().clear();
    w_guarded sheet;
    sheet.importing = importing;
    sheet.show();
    {
      EscMonitor run(&sheet);
      EXPECT_FALSE(sheet.close());
      EXPECT_TRUE(sheet.isVisible());
      // A child of the window is refused as before, without a word.
      QWidget child(&sheet);
      child.show();
      EXPECT_FALSE(child.close());
    }
    EXPECT_EQ(harness::dialogs().boxes(),
              importing ? QStringList{"提示|导入或导出操作未结束，不能关闭窗口。"} : QStringList());
    sheet.importing = false;
    EXPECT_TRUE(sheet.close());
  }
}
