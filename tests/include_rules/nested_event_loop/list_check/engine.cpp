#include <QEventLoop>

// A tool that waits by itself, not through the clock's processEvents.
void wait() { QCoreApplication::processEvents(); }
void pause() {
  QEventLoop loop;
  loop.exec();
}
