/*
 * Plays external programs and network drives from queues of scripted results. Each call is stored
 * first and then takes the front answer, so scripts must be queued in call order. A call that
 * finds its queue empty goes to the failure handler and gets a failed result. Both fakes hold a
 * BusyScope while they answer, as a real wait would.
 */
#include "platform/fakes/fake_processes.h"

#include <utility>
#include "platform/busy.h"

namespace platform::fakes {

void FakeProcessRunner::answerExit(int status, const QByteArray& output) {
  ProcessResult r;
  r.started = true;
  r.exitStatus = status;
  r.output = output;
  answers_.push_back(r);
}

void FakeProcessRunner::answerCrash() {
  ProcessResult r;
  r.started = true;
  r.crashed = true;
  answers_.push_back(r);
}

void FakeProcessRunner::answerNotStarted() { answers_.push_back(ProcessResult{}); }

// Byte arguments, when a call has them, stand in place of the text arguments and are not added to
// them.
QStringList FakeProcessRunner::commandLines() const {
  QStringList out;
  for (const ProcessCall& c : calls_) {
    QStringList args = c.arguments;
    if (!c.byteArguments.isEmpty()) {
      args.clear();
      for (const QByteArray& a : c.byteArguments) args << QString::fromUtf8(a);
    }
    out << (QStringList{c.program} + args).join(u' ');
  }
  return out;
}

ProcessResult FakeProcessRunner::run(const ProcessCall& call) {
  const BusyScope busy;
  // Stored before anything else: the failure message below takes its text from the last recorded
  // call. The hook runs before the queue is looked at, so it may still script this call's answer.
  calls_.push_back(call);
  if (whileRunning) whileRunning(call);
  if (answers_.empty()) {
    onFailure_(QStringLiteral("unscripted process: ") + commandLines().constLast());
    return {};
  }
  ProcessResult r = std::move(answers_.front());
  answers_.pop_front();
  // Output reaches the caller only when it asked for it, as with a real program.
  if (!call.captureOutput) r.output.clear();
  return r;
}

bool FakeNetDrive::take(const QString& what) {
  // A real mapping waits for gio and on the clock.
  const BusyScope busy;
  if (answers_.empty()) {
    onFailure_(QStringLiteral("unscripted network drive call: ") + what);
    return false;
  }
  const bool ok = answers_.front();
  answers_.pop_front();
  return ok;
}

bool FakeNetDrive::map(const QString& share, const QString& user, const QString& password,
                       const QString& localFolder) {
  calls_.push_back({true, share, user, password, localFolder});
  return take(QStringLiteral("map ") + share + QStringLiteral(" to ") + localFolder);
}

bool FakeNetDrive::unmap(const QString& localFolder) {
  calls_.push_back({false, {}, {}, {}, localFolder});
  // A scripted refusal serves one unmap; the next one without a script sets the text back to
  // empty. Mapping leaves it alone.
  refusal_ = std::exchange(nextRefusal_, QString());
  return take(QStringLiteral("unmap ") + localFolder);
}

}  // namespace platform::fakes
