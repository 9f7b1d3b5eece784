/*
 * Checks the services the program reaches through Services, with scripted dialogs and a fake
 * clock, along with the Esc watch, the windows and the unit conversion. Dialog answers are queued
 * through harness::dialogs() before the call that needs them, and what was shown is read back
 * afterwards. Time moves only when a test waits or advances the clock, and due timers fire inside
 * that call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "harness.h"
#include "platform/dialogs.h"
#include "platform/edit_modified.h"
#include "platform/esc_monitor.h"
#include "platform/layout.h"
#include "platform/window.h"
#include "wiring.h"

using namespace platform;

TEST(Dialogs, RuntimeFilterBecomesCaseBlindQtFilter) {
  // The input alternates a label and its patterns, which are parted by semicolons. Each pattern
  // gets an upper-case twin, so *.xls;*.xlsx becomes four patterns.
  EXPECT_EQ(toQtFilter("初始化文件,*.ini"), QStringLiteral("初始化文件 (*.ini *.INI)"));
  EXPECT_EQ(toQtFilter("Excel文件,*.xls;*.xlsx,文本文件,*.txt"),
            QStringLiteral("Excel文件 (*.xls *.XLS *.xlsx *.XLSX);;文本文件 (*.txt *.TXT)"));
}

TEST(Dialogs, FakeRecordsBoxesAndFollowsTheScript) {
  auto& d = Services::dialogs();
  EXPECT_EQ(d.MessageBox("提示", "操作完成"), 1);  // OK alone needs no script
  harness::dialogs().answerBox(2);
  EXPECT_EQ(d.MessageBox("提示", "继续?", Icon::Question, Buttons::OKCancel), 2);
  harness::dialogs().answerFolder("/tmp/x");
  QString folder;
  EXPECT_EQ(d.GetFolder("选择", folder), 1);
  EXPECT_EQ(folder, QStringLiteral("/tmp/x"));
  // An empty name stands for a cancelled dialog, which comes back as rc 0.
  harness::dialogs().answerSave(QString());
  EXPECT_EQ(d.GetFileSaveName("保存", "txt", "文本,*.txt").rc, 0);
  // Only message boxes are listed here, as title|text; the folder and save dialogs are left out.
  EXPECT_EQ(harness::dialogs().boxes(), (QStringList{"提示|操作完成", "提示|继续?"}));
  EXPECT_EQ(harness::dialogs().shown()[1].icon, Icon::Question);
}

TEST(Clock, FakeTimersFireInOrderAndWaitsDoNotSleep) {
  auto& c = harness::clock();
  const QDateTime start = c.now();
  QStringList fired;
  const int a = c.startTimer(30000, [&] { fired << "a@" + QString::number(c.ticks()); });
  c.startTimer(45000, [&] { fired << "b@" + QString::number(c.ticks()); });
  Services::clock().wait(61000);
  // Timers repeat: 61000 ms hold two periods of 30000 and one of 45000. The texts carry absolute
  // ticks, so the clock has to stand at 0 when the test begins.
  EXPECT_EQ(fired, (QStringList{"a@30000", "b@45000", "a@60000"}));
  EXPECT_EQ(c.now(), start.addMSecs(61000));
  // The clock goes on from 61000 to 91000; without this stop, a would come due at 90000 too.
  c.stopTimer(a);
  c.advance(30000);
  EXPECT_EQ(fired.size(), 4);  // only b at 90000
  EXPECT_EQ(fired.last(), QStringLiteral("b@90000"));
}

TEST(Clock, TimerMayStopItselfWhileFiring) {
  auto& c = harness::clock();
  int calls = 0;
  int id = 0;
  // The callback reads id by reference when it fires, after startTimer has returned and set it; a
  // copy captured here would still be 0.
  id = c.startTimer(1000, [&] {
    ++calls;
    c.stopTimer(id);
  });
  c.advance(5000);
  EXPECT_EQ(calls, 1);
}

TEST(EscMonitor, LatchesEscAndSwallowsInputToTheWindow) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  window.show();
  EscMonitor esc(&window);
  EXPECT_FALSE(esc.pressed());
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(edit, &typed);
  EXPECT_TRUE(edit->text().isEmpty());
  QKeyEvent escKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(edit, &escKey);
  EXPECT_TRUE(esc.pressed());
}

// A button's accelerator moves the focus out of a watched edit before the click; during
// a run the Esc watch still swallows it, whichever of the two was set up first.
TEST(EscMonitor, SwallowsAnAcceleratorBesideAWatchedEdit) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* button = new QPushButton(QStringLiteral("确定(&Y)"), &window);
  int clicks = 0, checks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  EscMonitor esc(&window);
  onModified(edit, [&](bool) { ++checks; });
  edit->setText(QStringLiteral("x"));
  // setText does not emit textEdited, so the signal is sent by hand to make the text count as
  // typed.
  emit edit->textEdited(edit->text());
  harness::systemKey(&window, Qt::Key_Y, Qt::AltModifier);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(EscMonitor, InputFlowsAgainAfterTheRun) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  { EscMonitor esc(&window); }
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(edit, &typed);
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

namespace {
class w_demo : public PopupWindow {
 public:
  static QString windowClassName() { return QStringLiteral("w_demo"); }
  w_demo() : PopupWindow("w_demo", "演示", QSize(1000, 800)) {
    auto* b = new QPushButton("确定", this);
    b->setObjectName("cb_1");
  }
  void onOpen() override { ++opens; }
  int opens = 0;
};

// With closeAtOnce the result is set inside onOpen; otherwise the window stays open until a modal
// script closes it.
class w_ask : public ResponseWindow<QString> {
 public:
  static QString windowClassName() { return QStringLiteral("w_ask"); }
  explicit w_ask(bool closeAtOnce) : ResponseWindow("w_ask", "输入", QSize(600, 300)),
                                     closeAtOnce_(closeAtOnce) {
    edit = new QLineEdit(this);
    edit->setObjectName("sle_1");
  }
  void onOpen() override {
    if (closeAtOnce_) closeWithReturn("direct");
  }
  QLineEdit* edit;
  bool closeAtOnce_;
};
}  // namespace

TEST(Windows, OneInstancePerClassAndControlsByName) {
  w_demo* first = open<w_demo>();
  w_demo* again = open<w_demo>();
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->opens, 1);
  EXPECT_NE(control<QPushButton>(first, "cb_1"), nullptr);
  EXPECT_EQ(first->size(), QSize(unitsToPxX(1000), unitsToPxY(800)));
  first->close();
  // Carries out pending deleteLater calls now, since no event loop runs here to do it. After this,
  // first must not be used.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openWindow("w_demo"), nullptr);
  w_demo* fresh = open<w_demo>();
  EXPECT_EQ(fresh->opens, 1);
  fresh->close();
}

TEST(Windows, ResponseWindowHandsBackItsResult) {
  // Queued first because openResponse returns only once the window is closed. The cast holds only
  // while the next modal dialog is a w_ask.
  harness::dialogs().answerModal([](QDialog* d) {
    auto* w = static_cast<w_ask*>(d);
    w->edit->setText("typed");
    w->closeWithReturn(w->edit->text());
  });
  EXPECT_EQ(openResponse<w_ask>(false), std::optional<QString>("typed"));

  // Closing without closeWithReturn gives nullopt, which differs from an empty text.
  harness::dialogs().answerModal([](QDialog* d) { d->close(); });
  EXPECT_EQ(openResponse<w_ask>(false), std::nullopt);

  // A window that closes itself in its open event is never shown.
  EXPECT_EQ(openResponse<w_ask>(true), std::optional<QString>("direct"));
  EXPECT_EQ(harness::dialogs().shown().size(), 2u);
}

TEST(Layout, UnitsToPixels) {
  // Horizontally 32 units make 7 pixels, vertically 4 make 1. Results are rounded: 5897 * 7 / 32
  // is 1289.97 and gives 1290.
  EXPECT_EQ(unitsRect(32, 4, 3200, 400), QRect(7, 1, 700, 100));
  EXPECT_EQ(unitsToPxX(5897), 1290);
  EXPECT_EQ(unitsToPxY(3072), 768);
}
