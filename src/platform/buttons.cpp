/*
 * Builds the shared push buttons, and finds and closes the window around a control. The closing
 * button looks its window up with owningWindow, keeps it in window_ and filters its events, so
 * that a click and an Esc press take the same path: the replacement script if one is set,
 * otherwise closeWindow. The hint button sends its tag to the status line as the pointer moves
 * over it.
 */
#include "platform/buttons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include "platform/layout.h"
#include "platform/services.h"

namespace platform {

QWidget* owningWindow(QWidget* control) {
  QWidget* w = control ? control->parentWidget() : nullptr;
  // Stops just below a QMdiSubWindow, so a control in a sheet yields the sheet and not the frame
  // around it; a null control or one without a parent yields null.
  while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
    w = w->parentWidget();
  return w;
}

bool closeWindow(QWidget* window) {
  if (!window) return false;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub->close();
  return window->close();
}

uo_ok::uo_ok(QWidget* parent) : QPushButton(QStringLiteral("确定(&Y)"), parent) {
  setObjectName(QStringLiteral("uo_ok"));
  setDesignFont(this, QStringLiteral("宋体"), 9);
  resize(unitsToPxX(402), unitsToPxY(84));
  setAutoDefault(false);
  setDefault(false);
}

uo_close::uo_close(QWidget* parent) : QPushButton(QStringLiteral("取消(&Q)"), parent) {
  setObjectName(QStringLiteral("uo_close"));
  setDesignFont(this, QStringLiteral("宋体"), 12);
  resize(unitsToPxX(366), unitsToPxY(128));
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (script_)
      script_();
    else
      closeParent();
  });
  attach();
}

void uo_close::closeParent() { closeWindow(window_); }

void uo_close::attach() {
  QWidget* w = owningWindow(this);
  if (w == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = w;
  if (window_) window_->installEventFilter(this);
}

bool uo_close::event(QEvent* e) {
  // An ancestor given a new parent sends this button no ParentChange, so Show looks the window up
  // again; attach returns early when it is unchanged.
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) attach();
  return QPushButton::event(e);
}

// Esc that no control of the window took for itself reaches the window: it presses
// this button, wherever the focus is.
bool uo_close::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && isEnabled()) {
      click();
      return true;
    }
  }
  return QPushButton::eventFilter(watched, e);
}

uo_button::uo_button(QWidget* parent) : QPushButton(QStringLiteral("none"), parent) {
  setObjectName(QStringLiteral("uo_button"));
  setDesignFont(this, QStringLiteral("Arial"), 12);
  resize(unitsToPxX(457), unitsToPxY(128));
  setAutoDefault(false);
  // Without tracking, MouseMove would arrive only while a mouse button is held down.
  setMouseTracking(true);
}

bool uo_button::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::HoverMove:
      // The hint stays after the pointer leaves, until the next status text.
      SetMicroHelp(tag_);
      break;
    default:
      break;
  }
  return QPushButton::event(e);
}

}  // namespace platform
