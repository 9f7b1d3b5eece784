/*
 * Supplies the real clock and the event pump on top of Qt's event loop. Waits and yields hold a
 * BusyScope while events run, so that windows closed meanwhile outlast the routine that waits.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/busy.h"

namespace platform {

void yieldEvents() {
  const BusyScope busy;
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

class SystemClock final : public Clock {
 public:
  SystemClock() { started_.start(); }

  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 ticks() const override { return started_.elapsed(); }

  void wait(qint64 ms) override {
    // A zero or negative time returns at once, without running pending events.
    if (ms <= 0 || !QCoreApplication::instance()) return;
    const BusyScope busy;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
  }

  int startTimer(qint64 intervalMs, std::function<void()> fn) override {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(intervalMs));
    QObject::connect(timer.get(), &QTimer::timeout, std::move(fn));
    timer->start();
    // Counting up before use makes the first id 1, and the id of a stopped timer is not handed out
    // again.
    const int id = ++lastId_;
    timers_[id] = std::move(timer);
    return id;
  }

  // Erasing the entry destroys its QTimer, which ends the calls; an unknown id changes nothing.
  void stopTimer(int id) override { timers_.erase(id); }

 private:
  QElapsedTimer started_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  int lastId_ = 0;
};

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace platform
