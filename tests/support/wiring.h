#pragma once
// Driving a window through Qt as a user does, for the wiring and tab-order tests: the
// first dialog a control's script asked for, input events sent to a control, and the
// order in which Tab visits a window's controls.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <ostream>
#include <string>

#include "harness.h"

// Qt's own entry for keys from the window system, as its test library uses it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace harness {

// One dialog the fake dialogs were asked for: "box:TITLE|TEXT", "folder:TITLE",
// "open:TITLE", "save:TITLE" or "modal:NAME".
inline QString describe(const platform::fakes::ShownDialog& d) {
  using platform::fakes::ShownDialog;
  switch (d.kind) {
    case ShownDialog::Box: return QStringLiteral("box:") + d.title + u'|' + d.text;
    case ShownDialog::Folder: return QStringLiteral("folder:") + d.title;
    case ShownDialog::OpenFile: return QStringLiteral("open:") + d.title;
    case ShownDialog::SaveFile: return QStringLiteral("save:") + d.title;
    case ShownDialog::Modal: return QStringLiteral("modal:") + d.text;
  }
  return QString();
}

// The first dialog asked for after the first `skip` ones; "" when there was none.
inline QString firstDialog(size_t skip = 0) {
  const auto& shown = dialogs().shown();
  return shown.size() <= skip ? QString() : describe(shown[skip]);
}

// One row of a wiring table: the window made ready, what the user does to one control
// through Qt, and what is seen afterwards. `Ctx` holds the window and what the test needs
// beside it.
template <class Ctx>
struct Wire {
  const char* name;                      // the test's name: the control, and what is done
  std::function<void(Ctx&)> arrange;     // scripted answers and window state; may be null
  std::function<void(Ctx&)> act;
  std::function<QString(Ctx&)> observe;  // null: the first dialog asked for during the act
  QString expected;
};

template <class Ctx>
void PrintTo(const Wire<Ctx>& wire, std::ostream* os) {
  *os << wire.name;
}

// Runs one row; a HALT during the act is seen as "halted".
template <class Ctx>
QString runWire(const Wire<Ctx>& wire, Ctx& ctx) {
  if (wire.arrange) wire.arrange(ctx);
  const size_t before = dialogs().shown().size();
  try {
    wire.act(ctx);
  } catch (const Halted&) {
    return QStringLiteral("halted");
  }
  return wire.observe ? wire.observe(ctx) : firstDialog(before);
}

// The test name of a row, for INSTANTIATE_TEST_SUITE_P.
struct WireName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// A left click as the user makes it: the button must be there (shown within its window)
// and enabled to be clicked.
inline bool userClick(QWidget* control) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (!button || !button->isVisibleTo(button->window()) || !button->isEnabled()) return false;
  button->click();
  return true;
}

inline void keyPress(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

// A key as the window system hands it to the active window, so that Qt resolves it as it
// does a user's: an accelerator (Alt+letter) clicks its button, Tab moves the focus,
// other keys go to the control with the focus. The window must be shown and active.
inline void systemKey(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      const QString& text = QString()) {
  QWindow* handle = window->window()->windowHandle();
  ASSERT_NE(handle, nullptr) << "the window is not shown";
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    qt_handleKeyEvent(handle, type, key, mods, text, false, 1);
}

// Typing text as the window system hands it over, character by character.
inline void systemType(QWidget* window, const QString& text) {
  for (QChar c : text) systemKey(window, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Typing text into a control, character by character.
inline void typeText(QWidget* w, const QString& text) {
  for (QChar c : text) keyPress(w, 0, Qt::NoModifier, QString(c));
}

// Text typed into an edit that has the focus, ended by Enter.
inline void typeAndEnter(QWidget* edit, const QString& text) {
  edit->setFocus();
  typeText(edit, text);
  keyPress(edit, Qt::Key_Return);
}

inline void focusEvent(QWidget* w, QEvent::Type type, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent e(type, reason);
  QApplication::sendEvent(w, &e);
}

inline void mouseEvent(QWidget* w, QEvent::Type type, QPoint at,
                       Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                    ? Qt::NoButton
                                    : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void mouseClick(QWidget* w, QPoint at) {
  mouseEvent(w, QEvent::MouseButtonPress, at);
  mouseEvent(w, QEvent::MouseButtonRelease, at);
}

inline void mouseDoubleClick(QWidget* w, QPoint at) {
  mouseClick(w, at);
  mouseEvent(w, QEvent::MouseButtonPress, at);
  mouseEvent(w, QEvent::MouseButtonDblClick, at);
  mouseEvent(w, QEvent::MouseButtonRelease, at);
}

// The pointer coming onto a control.
inline void mouseEnter(QWidget* w) {
  const QPointF at(2, 2);
  QEnterEvent e(at, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &e);
}

// The name a control answers to: its own, or for a part of a control (the table inside a
// grid) the name of the nearest named control around it.
inline QString controlName(const QWidget* w, const QWidget* window) {
  for (; w && w != window; w = w->parentWidget())
    if (!w->objectName().isEmpty()) return w->objectName();
  return QStringLiteral("<unnamed>");
}

// The controls Tab visits in `window`, in order, once round from the window itself: those
// that take the focus by Tab (themselves, or through a part they hand it to), are shown
// and enabled. A part of a control is no stop of its own where it follows the control.
inline QStringList focusChain(QWidget* window) {
  QStringList names;
  const QWidget* previous = nullptr;  // what the stop before took the focus with
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    QWidget* taker = w;
    while (taker->focusProxy()) taker = taker->focusProxy();
    if ((taker->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !taker->isEnabled()) continue;
    if (taker != w && taker->isAncestorOf(w)) continue;  // the edit inside a spin box
    if (taker == previous) continue;                     // the table right after its grid
    names << controlName(w, window);
    previous = taker;
  }
  return names;
}

// The controls that really take the focus as Tab (or Shift+Tab, `key` Qt::Key_Backtab) is
// pressed `presses` times, starting with the focus on `first`. The window must be shown and
// active.
inline QStringList tabWalk(QWidget* window, QWidget* first, int presses, Qt::Key key = Qt::Key_Tab) {
  first->setFocus(Qt::TabFocusReason);
  QStringList names{controlName(window->focusWidget(), window)};
  const Qt::KeyboardModifiers mods = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
  for (int i = 1; i < presses; ++i) {
    keyPress(window->focusWidget(), key, mods);
    names << controlName(window->focusWidget(), window);
  }
  return names;
}

}  // namespace harness
