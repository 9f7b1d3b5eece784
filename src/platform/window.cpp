#include "platform/window.h"

#include <QApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QScreen>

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
  setWindowTitle(title);
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
}

PopupWindow::PopupWindow(const QString& name, const QString& title, QSize designUnits)
    : QWidget(Services::frame() ? Services::frame()->widget() : nullptr, Qt::Window) {
  setObjectName(name);
  setWindowTitle(title);
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
}

ResponseBase::ResponseBase(const QString& name, const QString& title, QSize designUnits)
    : QDialog(QApplication::activeWindow() ? QApplication::activeWindow()
              : Services::frame()         ? Services::frame()->widget()
                                          : nullptr) {
  setObjectName(name);
  setWindowTitle(title);
  resize(unitsToPxX(designUnits.width()), unitsToPxY(designUnits.height()));
}

void ResponseBase::done(int r) {
  finished_ = true;
  QDialog::done(r);
}

}  // namespace platform
