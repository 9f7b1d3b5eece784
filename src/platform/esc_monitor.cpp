#include "platform/esc_monitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/edit_modified.h"
#include "platform/window.h"

namespace platform {

namespace {
std::vector<const EscMonitor*>& monitors() {
  static std::vector<const EscMonitor*> list;
  return list;
}

// These base classes refuse a close of a window under a run themselves, after the
// window's own close-query has had its say.
bool refusesCloseItself(const QWidget* w) {
  return qobject_cast<const SheetWindow*>(w) || qobject_cast<const PopupWindow*>(w);
}
}  // namespace

EscMonitor::EscMonitor(QWidget* window) : window_(window) {
  // Filters installed later are asked first: this one must come before the accelerators'.
  watchAccelerators();
  if (qApp) qApp->installEventFilter(this);
  monitors().push_back(this);
}

EscMonitor::~EscMonitor() {
  if (qApp) qApp->removeEventFilter(this);
  std::erase(monitors(), this);
}

bool EscMonitor::watches(const QWidget* window) {
  return window && std::any_of(monitors().begin(), monitors().end(),
                               [window](const EscMonitor* m) { return m->window_ == window; });
}

bool EscMonitor::pressed() {
  yieldEvents();
  return latched_;
}

bool EscMonitor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress) latched_ = true;
        return true;
      }
      break;
    }
    default:
      break;
  }
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || !window_ || !(w == window_ || window_->isAncestorOf(w))) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
      return true;
    case QEvent::Close:
      if (w == window_ && refusesCloseItself(w)) return false;
      // Refused, not merely swallowed: the run still works on the window.
      event->ignore();
      return true;
    default:
      return false;
  }
}

}  // namespace platform
