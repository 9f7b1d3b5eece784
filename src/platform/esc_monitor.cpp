#include "platform/esc_monitor.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/clock.h"
#include "platform/edit_modified.h"

namespace platform {

EscMonitor::EscMonitor(QWidget* window) : window_(window) {
  // Filters installed later are asked first: this one must come before the accelerators'.
  watchAccelerators();
  if (qApp) qApp->installEventFilter(this);
}

EscMonitor::~EscMonitor() {
  if (qApp) qApp->removeEventFilter(this);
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
      // Refused, not merely swallowed: an accepted close would delete the window while
      // the run still works on it.
      event->ignore();
      return true;
    default:
      return false;
  }
}

}  // namespace platform
