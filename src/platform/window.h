#pragma once
// The three kinds of window: sheets of the frame, popups of their own, and response
// windows that run modally and hand back a typed result. Each window class exists at
// most once; opening it again brings the open one to the front. A window that has
// closed is gone at once: opening its class again builds a fresh one, even before the
// closed one has been deleted.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/services.h"

namespace platform {

// The open instance of a window class by its name (its objectName), or null.
QWidget* openWindow(const QString& className);
void registerWindow(const QString& className, QWidget* window);
// Forgets a window, under whatever class name it was registered.
void unregisterWindow(QWidget* window);
// Brings a window to the front (its sheet within the frame, or its own window).
void activateWindow(QWidget* window);
// Places a window of its own in the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// A window that lives in the frame's client area.
class SheetWindow : public QWidget {
  Q_OBJECT
 public:
  // `name` is the window class name, e.g. "w_frn"; `designSize` in layout units.
  SheetWindow(const QString& name, const QString& title, QSize designUnits, bool maximized);
  bool startsMaximized() const { return maximized_; }
  // The window's open event: runs once, before the window is shown.
  virtual void onOpen() {}

 protected:
  bool event(QEvent* e) override;

 private:
  bool maximized_;
};

// A window of its own, owned by the frame: the window system keeps it above the frame,
// and it hides when the frame hides (into the notification area) and returns with it.
class PopupWindow : public QWidget {
  Q_OBJECT
 public:
  PopupWindow(const QString& name, const QString& title, QSize designUnits);
  virtual void onOpen() {}
  // Called before the first show, after the class has set its frame buttons.
  void keepAboveOwner();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool hiddenWithOwner_ = false;
};

// Base of the modal windows; `Result` is what the window hands back when it closes.
class ResponseBase : public QDialog {
  Q_OBJECT
 public:
  ResponseBase(const QString& name, const QString& title, QSize designUnits);
  // The open event; it may already close the window, which is then never shown.
  virtual void onOpen() {}
  bool isFinished() const { return finished_; }
  void done(int r) override;

 protected:
  // The size is fixed as the window is first shown, once its controls are laid out: a
  // window manager then offers no maximise and no stretching.
  void showEvent(QShowEvent* e) override;

 private:
  bool finished_ = false;
};

template <class Result>
class ResponseWindow : public ResponseBase {
 public:
  using ResponseBase::ResponseBase;
  const std::optional<Result>& result() const { return result_; }
  // Closes the window with a result.
  void closeWithReturn(Result r) {
    result_ = std::move(r);
    done(QDialog::Accepted);
  }

 private:
  std::optional<Result> result_;
};

// Opens a sheet or popup of class W once. Arguments go to W's constructor.
template <class W, class... Args>
W* open(Args&&... args) {
  const QString name = W::windowClassName();
  if (QWidget* existing = openWindow(name)) {
    activateWindow(existing);
    return static_cast<W*>(existing);
  }
  auto* w = new W(std::forward<Args>(args)...);
  w->setAttribute(Qt::WA_DeleteOnClose);
  registerWindow(name, w);
  w->onOpen();
  if (auto* sheet = dynamic_cast<SheetWindow*>(static_cast<QWidget*>(w))) {
    if (Frame* f = Services::frame())
      f->openSheet(sheet, sheet->startsMaximized());
    else
      sheet->show();
  } else {
    if (auto* popup = dynamic_cast<PopupWindow*>(static_cast<QWidget*>(w))) popup->keepAboveOwner();
    centreOnScreen(w);
    w->show();
  }
  return w;
}

// Runs a response window of class W modally and returns its result (empty when the
// window was closed without one).
template <class W, class... Args>
auto openResponse(Args&&... args) {
  W w(std::forward<Args>(args)...);
  registerWindow(W::windowClassName(), &w);
  w.onOpen();
  if (!w.isFinished()) Services::dialogs().runModal(&w);
  return w.result();
}

// Makes a control of a window under its design name, e.g. makeControl<QPushButton>(this,
// "cb_1", text); the arguments before the parent go to the control's constructor.
template <class T, class... A>
T* makeControl(QWidget* parent, const char* name, A&&... args) {
  T* w = new T(std::forward<A>(args)..., parent);
  w->setObjectName(QLatin1String(name));
  return w;
}

// The control of a window by its name, e.g. control<QPushButton>(w, "cb_1").
template <class T = QWidget>
T* control(QWidget* window, const QString& name) {
  return window->findChild<T*>(name);
}

}  // namespace platform
