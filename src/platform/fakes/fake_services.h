#pragma once
// Scripted stand-ins for the platform services, for tests. Nothing here shows a window,
// waits for a person, sleeps, opens a file or powers anything off.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/busy.h"
#include "platform/services.h"

namespace platform::fakes {

// Called when something asks for an answer nobody scripted; tests report it as a failure.
using FailureHandler = std::function<void(const QString& what)>;

struct ShownDialog {
  enum Kind { Box, Folder, OpenFile, SaveFile, Modal } kind;
  QString title;
  QString text;  // box text, or the filter of a file dialog, or the window's name
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::OK;
  QWidget* owner = nullptr;  // the window the dialog belonged to
  int beneath = 0;           // dialogs already open when this one showed
};

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

  // Scripting, in the order the dialogs will come.
  void answerBox(int button);
  void answerFolder(const QString& folder);  // empty: cancelled
  void answerOpen(const QString& path);      // empty: cancelled
  // Empty path: cancelled. `filter`: the description of the type chosen, one of those
  // the dialog offers; empty: the dialog does not tell.
  void answerSave(const QString& path, const QString& filter = {});
  // A callback that plays the user's part in a modal window; it must close the window.
  void answerModal(std::function<void(QDialog*)> play);

  const std::vector<ShownDialog>& shown() const { return shown_; }
  // "title|text" of every message box, in order.
  QStringList boxes() const;
  bool hasUnusedAnswers() const { return !answers_.empty(); }
  // How many dialogs are open at this moment (asked for and not yet answered).
  int openNow() const { return open_; }
  // Runs while each dialog is up, e.g. to move the focus as a window manager does when a
  // dialog closes.
  std::function<void()> whileShown;
  void clear();

  int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons,
                 int defaultButton) override;
  int GetFolder(const QString& title, QString& folder) override;
  FileChoice GetFileOpenName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override;
  FileChoice GetFileSaveName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override;
  void runModal(QDialog* dialog) override;

 private:
  struct Answer {
    ShownDialog::Kind kind;
    int button = 0;
    QString text;
    std::function<void(QDialog*)> play;
    QString filter;
  };
  bool take(ShownDialog::Kind kind, Answer* out, const QString& what);
  void record(ShownDialog shown, const DialogOwner& owner);

  // Counts a dialog as open for as long as its call lasts.
  struct Opened {
    explicit Opened(int& n) : n_(n) { ++n_; }
    ~Opened() { --n_; }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    int& n_;
  };

  FailureHandler onFailure_;
  std::deque<Answer> answers_;
  std::vector<ShownDialog> shown_;
  int open_ = 0;
};

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
 public:
  FakeClock();
  QDateTime now() const override { return now_; }
  qint64 ticks() const override { return ticks_; }
  // Moves the clock on; timers that fall due fire in order.
  void wait(qint64 ms) override {
    const BusyScope busy;
    advance(ms);
  }
  int startTimer(qint64 intervalMs, std::function<void()> fn) override;
  void stopTimer(int id) override;

  void setNow(const QDateTime& t) { now_ = t; }
  void advance(qint64 ms);
  qint64 waitedTotal() const { return waited_; }
  bool timerRunning(int id) const { return timers_.count(id) > 0; }
  size_t timerCount() const { return timers_.size(); }

 private:
  struct Timer {
    qint64 interval;
    qint64 due;
    std::function<void()> fn;
  };
  QDateTime now_;
  qint64 ticks_ = 0;
  qint64 waited_ = 0;
  std::map<int, Timer> timers_;
  int lastId_ = 0;
};

class FakeOpener final : public Opener {
 public:
  bool openFile(const QString& path) override;
  bool openFolder(const QString& path) override;
  bool openUrl(const QString& url) override;
  QStringList opened;   // "file:PATH", "folder:PATH", "url:URL"
  bool succeed = true;
};

class FakePower final : public Power {
 public:
  bool powerOff(bool force) override;
  int calls = 0;
  bool lastForce = false;
};

// A frame without a window: records the status line and the tray calls.
class FakeFrame final : public Frame {
 public:
  void SetMicroHelp(const QString& text) override;
  bool addtotray() override;
  void removefromtray() override { inTray = false; }
  void openSheet(QWidget* sheet, bool maximized) override;
  void activateSheet(QWidget* sheet) override;
  void setFrameVisible(bool visible) override { visible_ = visible; }
  bool frameVisible() const override { return visible_; }
  QWidget* widget() override { return nullptr; }

  QString microHelp;
  QStringList microHelpLog;
  // Lets a test act at a given moment of a long run, e.g. press Esc at a row.
  std::function<void(const QString&)> onMicroHelp;
  bool trayAvailable = true;
  bool inTray = false;
  int trayAdds = 0;

 private:
  bool visible_ = true;
};

// The real file systems, except that the folder set as the own top, and everything below
// it, count as a file system of their own with that top: no test may mount one. Set before
// a trash call starts on another thread and left alone while it runs.
class FakeFileSystems final : public FileSystems {
 public:
  bool sameFileSystem(const QByteArray& folder, dev_t dev, const QByteArray& place) const override;
  QByteArray topOf(const QByteArray& folder, dev_t dev) const override;
  // Kept as its real path; empty ends it.
  void setOwnTop(const QByteArray& top);

 private:
  bool below(const QByteArray& folder) const;
  QByteArray ownTop_;
};

}  // namespace platform::fakes
