#include "platform/window.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShowEvent>

#include "platform/esc_monitor.h"
#include "platform/layout.h"

namespace platform {

namespace {
QHash<QString, QPointer<QWidget>>& instances() {
  static QHash<QString, QPointer<QWidget>> map;
  return map;
}
}  // namespace

QWidget* openWindow(const QString& className) {
  auto it = instances().find(className);
  if (it == instances().end()) return nullptr;
  if (!it.value()) {
    instances().erase(it);
    return nullptr;
  }
  return it.value();
}

void registerWindow(const QString& className, QWidget* window) {
  instances().insert(className, window);
}

void unregisterWindow(QWidget* window) {
  instances().removeIf([window](const auto& it) { return it.value() == window; });
}

namespace {
// After a window handled an event: a close it accepted leaves the window hidden, only
// waiting to be deleted, and opening its class must not bring it back with what the
// user left in it.
void forgetIfClosed(QWidget* window, const QEvent* e) {
  if (e->type() == QEvent::Close && e->isAccepted()) unregisterWindow(window);
}

// A run watched for Esc still works on the window: a close its own close-query let pass
// is refused all the same.
void refuseCloseDuringRun(const QWidget* window, QEvent* e) {
  if (e->type() == QEvent::Close && e->isAccepted() && EscMonitor::watches(window)) e->ignore();
}

QWidget* frameWidget() { return Services::frame() ? Services::frame()->widget() : nullptr; }
}  // namespace

void activateWindow(QWidget* window) {
  if (auto* sheet = dynamic_cast<SheetWindow*>(window)) {
    if (Frame* f = Services::frame()) {
      f->activateSheet(sheet);
      return;
    }
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

SheetWindow::SheetWindow(const QString& name, const QString& title, QSize designUnits,
                         bool maximized)
    : maximized_(maximized) {
  setObjectName(name);
  setWindowTitle(oneLineTitle(title));
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
}

bool SheetWindow::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  refuseCloseDuringRun(this, e);
  forgetIfClosed(this, e);
  return handled;
}

// A window with the frame as its parent: X11 keeps a transient window above its owner.
PopupWindow::PopupWindow(const QString& name, const QString& title, QSize designUnits)
    : QWidget(frameWidget(), Qt::Window) {
  setObjectName(name);
  setWindowTitle(oneLineTitle(title));
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
  if (QWidget* owner = parentWidget()) owner->installEventFilter(this);
}

// X11 learns the window a window belongs to (WM_TRANSIENT_FOR) only for windows of a
// dialog's type: as a plain window a popup would fall behind the frame whenever the frame
// is clicked or a box of the frame closes. The frame buttons the class asked for stay.
void PopupWindow::keepAboveOwner() {
  if (!parentWidget() || windowType() == Qt::Dialog) return;
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

bool PopupWindow::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  refuseCloseDuringRun(this, e);
  forgetIfClosed(this, e);
  return handled;
}

// Qt shows a child window again only when it is told to, so the popup follows its
// owner itself; one the user had hidden stays hidden.
bool PopupWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget()) {
    if (e->type() == QEvent::Hide && !isHidden()) {
      hiddenWithOwner_ = true;
      hide();
    } else if (e->type() == QEvent::Show && hiddenWithOwner_) {
      hiddenWithOwner_ = false;
      show();
    }
  }
  return QWidget::eventFilter(watched, e);
}

ResponseBase::ResponseBase(const QString& name, const QString& title, QSize designUnits)
    : QDialog(dialogOwner()) {
  setObjectName(name);
  // A modal window is closed or answered, never set aside: a close button only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(oneLineTitle(title));
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
}

void ResponseBase::showEvent(QShowEvent* e) {
  // The design size, or what the laid-out controls need when that is more.
  if (minimumSize() != maximumSize()) setFixedSize(size().expandedTo(minimumSizeHint()));
  QDialog::showEvent(e);
}

void ResponseBase::done(int r) {
  finished_ = true;
  unregisterWindow(this);
  QDialog::done(r);
}

}  // namespace platform
