#pragma once
// Lets a long run of a window be stopped with Esc. While the monitor lives it latches
// Esc, swallows other input meant for the window (so the run cannot be disturbed), and
// consumes the Esc so that it does not also close the window.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class EscMonitor : public QObject {
  Q_OBJECT
 public:
  explicit EscMonitor(QWidget* window);
  ~EscMonitor() override;
  EscMonitor(const EscMonitor&) = delete;
  EscMonitor& operator=(const EscMonitor&) = delete;

  // Lets pending events run, then tells whether Esc was pressed since the start.
  bool pressed();
  // Whether an Esc that has already arrived was seen, without letting events run.
  bool latched() const { return latched_; }
  void reset() { latched_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool latched_ = false;
};

}  // namespace platform
