/*
 * Checks the shared buttons inside real widget trees: their captions, the ways Esc and clicks end
 * in a window's close-query, the hint line, and a table of time-of-day strings. Events go in with
 * sendEvent, which delivers them before it returns, so each expectation can follow directly
 * without an event loop. Guarded counts its close-queries, which tells a refused close from a
 * close that was never tried.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "harness.h"
#include "platform/buttons.h"
#include "platform/time_of_day.h"

using namespace platform;

namespace {
// Only the press is sent, with no release. QApplication hands a key event that a widget leaves
// unaccepted on to its parent, so w need not be the widget that acts on it.
void press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A window whose close-query may refuse, as a window does during a long run.
class Guarded : public QWidget {
 public:
  bool refuse = false;
  int closeQueries = 0;

 protected:
  // A close event arrives accepted, so leaving it alone lets the window hide. The count rises
  // before the refusal, so refused attempts are counted too.
  void closeEvent(QCloseEvent* e) override {
    ++closeQueries;
    if (refuse) e->ignore();
  }
};
}  // namespace

TEST(Buttons, CaptionsAreTheSharedOnes) {
  uo_ok ok;
  uo_close close;
  uo_button hint;
  EXPECT_EQ(ok.text(), "确定(&Y)");
  EXPECT_EQ(close.text(), "取消(&Q)");
  EXPECT_EQ(hint.text(), "none");
  EXPECT_FALSE(ok.isDefault());
  EXPECT_FALSE(ok.autoDefault());
}

TEST(Buttons, EscAnywhereInTheWindowPressesCancel) {
  Guarded window;
  auto* box = new QGroupBox(&window);
  auto* edit = new QLineEdit(box);
  auto* cancel = new uo_close(box);  // inside a group box, still the window's button
  window.show();
  EXPECT_EQ(cancel->closesWindow(), &window);
  // The key goes to the line edit, not to the button, which sits beside it in the group box.
  press(edit, Qt::Key_Escape);
  EXPECT_EQ(window.closeQueries, 1);
  EXPECT_FALSE(window.isVisible());
}

TEST(Buttons, CloseQueryMayRefuse) {
  Guarded window;
  auto* cancel = new uo_close(&window);
  window.refuse = true;
  window.show();
  cancel->click();
  EXPECT_EQ(window.closeQueries, 1);
  EXPECT_TRUE(window.isVisible());
}

TEST(Buttons, TwoCancelButtonsCloseOnceAndEitherCloses) {
  Guarded window;
  auto* a = new uo_close(&window);
  auto* b = new uo_close(&window);
  auto* edit = new QLineEdit(&window);
  window.show();
  int clicks = 0;
  QObject::connect(a, &QPushButton::clicked, [&] { ++clicks; });
  QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
  press(edit, Qt::Key_Escape);
  // Both lambdas add to one counter, so 1 means that Esc clicked exactly one of the two buttons,
  // whichever it was.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(window.isVisible());
  // Closing only hid the window, as it lacks WA_DeleteOnClose, so it can be shown again to try b
  // by itself.
  window.show();
  b->click();
  EXPECT_FALSE(window.isVisible());
}

TEST(Buttons, ReplacedScriptRunsInsteadOfClosing) {
  QWidget window;
  auto* cancel = new uo_close(&window);
  int ran = 0;
  cancel->replaceClicked([&] { ++ran; });
  window.show();
  press(cancel, Qt::Key_Escape);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(window.isVisible());
}

TEST(Buttons, CancelInASheetClosesTheSheet) {
  QMdiArea area;
  auto* sheet = new QWidget;
  auto* cancel = new uo_close(sheet);
  auto* edit = new QLineEdit(sheet);
  // The sheet becomes a child of the subwindow here, so it is no longer a top-level window when
  // closesWindow() is asked.
  QMdiSubWindow* sub = area.addSubWindow(sheet);
  area.show();
  sub->show();
  EXPECT_EQ(cancel->closesWindow(), sheet);
  press(edit, Qt::Key_Escape);
  EXPECT_FALSE(sub->isVisible());
}

TEST(Buttons, HintButtonShowsItsTagAndTheTextStays) {
  QWidget window;
  auto* a = new uo_button(&window);
  auto* b = new uo_button(&window);
  a->setTag("粘贴的内容与顺序与数据窗口列名要一致");
  window.show();
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(a, &move);
  EXPECT_EQ(harness::frame().microHelp, "粘贴的内容与顺序与数据窗口列名要一致");
  QApplication::sendEvent(b, &move);  // an empty tag empties the line
  EXPECT_EQ(harness::frame().microHelp, "");
}

TEST(TimeOfDay, OnlyHoursAndMinutesInRange) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"22:30", true}, {"0:00", true},   {"08:30", true},  {"23:59:59", true},
               {"24:00", false}, {"25:00", false}, {"12:60", false}, {"30:00", false},
               {"", false},      {" 08:30", false}, {"8", false},     {"ab:cd", false},
               {"08:3x", false}, {"__:__", false}};
  // Seconds are optional, so 23:59:59 passes, but minutes are not: a lone 8 fails.
  for (const Case& c : cases) EXPECT_EQ(isTimeOfDay(c.text), c.valid) << c.text;
}
