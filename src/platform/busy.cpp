#include "platform/busy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace platform {

namespace {

int depth = 0;

// Deletes the windows it carries when it is deleted itself.
class Carrier final : public QObject {
 public:
  explicit Carrier(std::vector<QPointer<QObject>> windows) : windows_(std::move(windows)) {}
  ~Carrier() override {
    for (const QPointer<QObject>& o : windows_) delete o.data();
  }

 private:
  std::vector<QPointer<QObject>> windows_;
};

// A window closed with WA_DeleteOnClose posts its own deletion, and a nested event loop
// delivers it before the routine that runs the loop has returned. The deletion is held
// here instead and posted anew once no routine waits.
class DeletionHold final : public QObject {
 public:
  using QObject::QObject;

  static DeletionHold* instance() {
    static QPointer<DeletionHold> hold;
    if (!hold && QCoreApplication::instance()) {
      hold = new DeletionHold(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(hold);
    }
    return hold;
  }

  void release() {
    if (held_.empty()) return;
    // Qt drops a second deletion posted for an object whose first one was taken here, so
    // a fresh object carries them: posted from here, its deletion waits for the event loop
    // below the routine that ended, and the windows go with it.
    auto* carrier = new Carrier(std::exchange(held_, {}));
    carrier->deleteLater();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::DeferredDelete || depth == 0 || !isWindowPart(watched)) return false;
    held_.emplace_back(watched);
    return true;
  }

 private:
  // A window, a sheet, or a sheet's frame in the client area: what a routine of a window
  // may still be working in; or windows already on their way.
  static bool isWindowPart(QObject* o) {
    if (dynamic_cast<Carrier*>(o)) return true;
    auto* w = qobject_cast<QWidget*>(o);
    return w && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w) || qobject_cast<SheetWindow*>(w));
  }

  std::vector<QPointer<QObject>> held_;
};

}  // namespace

BusyScope::BusyScope() {
  DeletionHold::instance();
  ++depth;
}

BusyScope::~BusyScope() {
  if (--depth > 0) return;
  if (DeletionHold* hold = DeletionHold::instance()) hold->release();
}

bool busy() { return depth > 0; }

}  // namespace platform
