#pragma once
// Lets a long run of a window be stopped with Esc. While the monitor lives it latches
// Esc, swallows other input meant for the window (so the run cannot be disturbed), and
// consumes the Esc so that it does not also close the window. The window refuses to
// close meanwhile: a sheet or popup hears the close first, so that its own guard can say
// why; and no window is deleted until the run has ended (BusyScope).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/busy.h"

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
  // Whether a run watched for Esc works in this window now.
  static bool watches(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BusyScope busy_;
  QPointer<QWidget> window_;
  bool latched_ = false;
};

}  // namespace platform
