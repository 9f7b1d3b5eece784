#pragma once
// Every "now", wait and timer of the program goes through one clock, so tests run on a
// fake clock and never sleep.

#include <QDateTime>
#include <functional>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Milliseconds on a monotonic counter (the runtime's CPU()).
  virtual qint64 ticks() const = 0;
  // Waits while the event loop keeps running; never spins. No window is deleted
  // meanwhile (BusyScope).
  virtual void wait(qint64 ms) = 0;
  // Calls `fn` every `intervalMs` until stopped. Returns an id > 0.
  virtual int startTimer(qint64 intervalMs, std::function<void()> fn) = 0;
  virtual void stopTimer(int id) = 0;
};

// Lets pending events run (the runtime's Yield()); a window closed meanwhile is deleted
// only after the caller has gone back to the event loop.
void yieldEvents();

}  // namespace platform
