#pragma once
// The three shared command buttons: "确定(&Y)", "取消(&Q)" (closes its window; Esc
// presses it) and the hint button that shows its tag in the frame's status line.

#include <QPointer>
#include <QPushButton>
#include <functional>

namespace platform {

class uo_ok : public QPushButton {
  Q_OBJECT
 public:
  explicit uo_ok(QWidget* parent = nullptr);
};

class uo_close : public QPushButton {
  Q_OBJECT
 public:
  explicit uo_close(QWidget* parent = nullptr);
  // The window the button closes: the nearest enclosing window or sheet.
  QWidget* closesWindow() const { return window_; }
  // A window that must do something else than close (the login window ends the
  // program) puts its own script in place of the closing.
  void replaceClicked(std::function<void()> script) { script_ = std::move(script); }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void attach();
  void closeParent();

  QPointer<QWidget> window_;
  std::function<void()> script_;
};

class uo_button : public QPushButton {
  Q_OBJECT
 public:
  explicit uo_button(QWidget* parent = nullptr);
  void setTag(const QString& tag) { tag_ = tag; }
  const QString& tag() const { return tag_; }

 protected:
  bool event(QEvent* e) override;

 private:
  QString tag_;
};

// The window or sheet that holds a control: the first ancestor that is a window of its
// own or sits directly in the frame's client area.
QWidget* owningWindow(QWidget* control);
// Closes a window, or the frame's sheet that holds it; its close-query may refuse.
bool closeWindow(QWidget* window);

}  // namespace platform
