#pragma once
// Scripted stand-ins for the process runner and the network drives. Nothing here starts
// a process or mounts anything: each call is recorded and answered from the script.

#include <deque>
#include <functional>
#include <vector>

#include "platform/fakes/fake_services.h"
#include "platform/netdrive.h"
#include "platform/process.h"

namespace platform::fakes {

class FakeProcessRunner final : public ProcessRunner {
 public:
  explicit FakeProcessRunner(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

  // Scripting, in the order the calls will come.
  void answerExit(int status, const QByteArray& output = {});
  void answerCrash();
  void answerNotStarted();
  bool hasUnusedAnswers() const { return !answers_.empty(); }

  // Every call, in order.
  const std::vector<ProcessCall>& calls() const { return calls_; }
  // "program arg1 arg2 ..." of every call, for short assertions (byte arguments read as
  // UTF-8).
  QStringList commandLines() const;

  // Runs while each program "runs", as events run during a real wait, e.g. to close the
  // frame in the middle of an archive.
  std::function<void(const ProcessCall&)> whileRunning;

  // A call nobody scripted fails the test and is answered as a program that could not
  // start.
  ProcessResult run(const ProcessCall& call) override;

 private:
  FailureHandler onFailure_;
  std::deque<ProcessResult> answers_;
  std::vector<ProcessCall> calls_;
};

struct NetDriveCall {
  bool map = true;  // false: unmap
  QString share;
  QString user;
  QString password;
  QString localFolder;
};

class FakeNetDrive final : public NetDrive {
 public:
  explicit FakeNetDrive(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

  // Scripting: the outcome of the next map or unmap, in order.
  void answer(bool succeeds) { answers_.push_back(succeeds); }
  bool hasUnusedAnswers() const { return !answers_.empty(); }
  const std::vector<NetDriveCall>& calls() const { return calls_; }

  bool map(const QString& share, const QString& user, const QString& password,
           const QString& localFolder) override;
  bool unmap(const QString& localFolder) override;
  // Scripting: what refusal() tells after the next unmap (nothing unless scripted).
  void answerRefusal(const QString& text) { nextRefusal_ = text; }
  QString refusal() const override { return refusal_; }

 private:
  bool take(const QString& what);

  FailureHandler onFailure_;
  std::deque<bool> answers_;
  std::vector<NetDriveCall> calls_;
  QString nextRefusal_, refusal_;
};

}  // namespace platform::fakes
