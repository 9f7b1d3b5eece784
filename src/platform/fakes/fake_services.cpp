/*
 * Stands in for dialogs, clock, opener, power, frame and file systems with state that a test sets
 * and reads back. A dialog call counts itself as open, records what it showed, runs the test's
 * hook and then takes the front answer, whose kind must match. The clock moves only through
 * advance(), which runs due timers inside the call. The opener, power and frame fakes mostly note
 * what was asked, while the file-system fake overrides the real answers for one chosen folder
 * tree.
 */
#include "platform/fakes/fake_services.h"

#include <QWidget>
#include <cstdlib>

namespace platform::fakes {

namespace {
const char* kindName(ShownDialog::Kind k) {
  switch (k) {
    case ShownDialog::Box: return "message box";
    case ShownDialog::Folder: return "folder dialog";
    case ShownDialog::OpenFile: return "file-open dialog";
    case ShownDialog::SaveFile: return "file-save dialog";
    case ShownDialog::Modal: return "modal window";
  }
  return "dialog";
}
}  // namespace

void FakeDialogs::answerBox(int button) { answers_.push_back({ShownDialog::Box, button, {}, {}, {}}); }
void FakeDialogs::answerFolder(const QString& folder) {
  answers_.push_back({ShownDialog::Folder, 0, folder, {}, {}});
}
void FakeDialogs::answerOpen(const QString& path) {
  answers_.push_back({ShownDialog::OpenFile, 0, path, {}, {}});
}
void FakeDialogs::answerSave(const QString& path, const QString& filter) {
  answers_.push_back({ShownDialog::SaveFile, 0, path, {}, filter});
}
void FakeDialogs::answerModal(std::function<void(QDialog*)> play) {
  answers_.push_back({ShownDialog::Modal, 0, {}, std::move(play), {}});
}

QStringList FakeDialogs::boxes() const {
  QStringList out;
  for (const auto& s : shown_)
    if (s.kind == ShownDialog::Box) out << s.title + QLatin1Char('|') + s.text;
  return out;
}

void FakeDialogs::clear() {
  answers_.clear();
  shown_.clear();
}

// An answer of another kind stays in the queue and `out` is left untouched, so one unexpected
// dialog does not use up the script of a later one.
bool FakeDialogs::take(ShownDialog::Kind kind, Answer* out, const QString& what) {
  if (answers_.empty() || answers_.front().kind != kind) {
    QString msg = QStringLiteral("unscripted %1: %2").arg(QLatin1String(kindName(kind)), what);
    if (!answers_.empty())
      msg += QStringLiteral(" (next scripted answer is for a %1)")
                 .arg(QLatin1String(kindName(answers_.front().kind)));
    onFailure_(msg);
    return false;
  }
  *out = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

void FakeDialogs::record(ShownDialog shown, const DialogOwner& owner) {
  shown.owner = owner.widget();
  // The caller's Opened has already counted this dialog, hence the minus one. A box raised while a
  // modal window plays finds open_ at 2 and records 1 beneath it.
  shown.beneath = open_ - 1;
  shown_.push_back(std::move(shown));
  if (whileShown) whileShown();
}

int FakeDialogs::MessageBox(const QString& title, const QString& text, Icon icon,
                            Buttons buttons, int defaultButton) {
  const Opened opened(open_);
  const DialogOwner owner;
  record({ShownDialog::Box, title, text, icon, buttons}, owner);
  // A box with only OK has one possible answer; it needs no script.
  if (buttons == Buttons::OK && (answers_.empty() || answers_.front().kind != ShownDialog::Box))
    return 1;
  Answer a;
  // An unscripted box with a choice answers 2 after reporting the failure; only the OK box above
  // gets by without a script.
  if (!take(ShownDialog::Box, &a, title + QLatin1String(" / ") + text)) return 2;
  return a.button;
}

int FakeDialogs::GetFolder(const QString& title, QString& folder) {
  const Opened opened(open_);
  const DialogOwner owner;
  record({ShownDialog::Folder, title, {}, Icon::None, Buttons::OK}, owner);
  Answer a;
  // A cancelled or unscripted dialog returns 0 and leaves the caller's `folder` as it was.
  if (!take(ShownDialog::Folder, &a, title) || a.text.isEmpty()) return 0;
  folder = a.text;
  return 1;
}

FileChoice FakeDialogs::GetFileOpenName(const QString& title, const QString&,
                                        const QString& filter, const QString&) {
  const Opened opened(open_);
  const DialogOwner owner;
  record({ShownDialog::OpenFile, title, filter, Icon::None, Buttons::OK}, owner);
  Answer a;
  if (!take(ShownDialog::OpenFile, &a, title) || a.text.isEmpty()) return {};
  // The name is what follows the last slash: "/a/b.txt" gives "b.txt". Without a slash lastIndexOf
  // gives -1, so mid(0) keeps the whole text.
  return {1, a.text, a.text.mid(a.text.lastIndexOf(u'/') + 1), {}};
}

FileChoice FakeDialogs::GetFileSaveName(const QString& title, const QString&,
                                        const QString& filter, const QString&) {
  const Opened opened(open_);
  const DialogOwner owner;
  record({ShownDialog::SaveFile, title, filter, Icon::None, Buttons::OK}, owner);
  Answer a;
  if (!take(ShownDialog::SaveFile, &a, title) || a.text.isEmpty()) return {};
  // Descriptions stand at the even places of "description,pattern,...".
  const QStringList parts = filter.split(u',');
  // With "Text,*.txt,All,*" only parts 0 and 2, "Text" and "All", are compared. A type not on
  // offer is reported, but the choice is still returned with it.
  bool offered = a.filter.isEmpty();
  for (qsizetype i = 0; i < parts.size() && !offered; i += 2) offered = parts[i] == a.filter;
  if (!offered) onFailure_(QStringLiteral("the save dialog does not offer the type ") + a.filter);
  return {1, a.text, a.text.mid(a.text.lastIndexOf(u'/') + 1), a.filter};
}

// The window is closed on each normal way out, because the caller goes on as if a modal loop had
// ended. Without a script it is rejected before being shown; with one, the callback plays the user
// and a window still visible afterwards is reported and rejected.
void FakeDialogs::runModal(QDialog* dialog) {
  const Opened opened(open_);
  const DialogOwner owner;
  record({ShownDialog::Modal, dialog->windowTitle(), dialog->objectName(), Icon::None, Buttons::OK},
         owner);
  Answer a;
  if (!take(ShownDialog::Modal, &a, dialog->objectName())) {
    dialog->reject();
    return;
  }
  dialog->show();
  a.play(dialog);
  if (dialog->isVisible()) {
    onFailure_(QStringLiteral("the scripted user left %1 open").arg(dialog->objectName()));
    dialog->reject();
  }
}

FakeClock::FakeClock() : now_(QDate(2026, 1, 5), QTime(9, 0, 0)) {}

// The first due time counts from the present ticks, not from the wall time, so setNow() does not
// shift a timer. Ids start at 1 and are not reused after a stop.
int FakeClock::startTimer(qint64 intervalMs, std::function<void()> fn) {
  const int id = ++lastId_;
  timers_[id] = {intervalMs, ticks_ + intervalMs, std::move(fn)};
  return id;
}

void FakeClock::stopTimer(int id) { timers_.erase(id); }

// Steps from one due time to the next, so a callback sees the clock at its own moment. With a 40
// ms timer started at tick 0, advance(100) fires it at 40 and 80, then moves on to 100 and leaves
// it due at 120. A callback may call this again: its nested step fires what falls due within it,
// and the outer loop then looks afresh.
void FakeClock::advance(qint64 ms) {
  // Adds up what was asked for, nested waits included: advance(100) with a callback that waits 50
  // counts 150, though the ticks may move by only 100.
  waited_ += ms;
  const qint64 end = ticks_ + ms;
  for (;;) {
    // The earliest timer due within the step fires first, at its own time.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due))
        next = it;
    if (next == timers_.end()) break;
    const qint64 step = next->second.due - ticks_;
    ticks_ += step;
    now_ = now_.addMSecs(step);
    // The next due time is set before the callback runs, since that may erase the timer or advance
    // the clock itself. At least 1 ms is added, or a timer with interval 0 would stay due at the
    // same tick and the loop would not end.
    next->second.due += std::max<qint64>(1, next->second.interval);
    auto fn = next->second.fn;  // the callback may stop its own timer
    fn();
  }
  // A callback that waited itself may have moved the clock past the end already.
  if (ticks_ < end) {
    now_ = now_.addMSecs(end - ticks_);
    ticks_ = end;
  }
}

bool FakeOpener::openFile(const QString& path) {
  // Noted whatever the outcome, so a test that sets `succeed` to false still sees the attempt.
  opened << QStringLiteral("file:") + path;
  return succeed;
}
bool FakeOpener::openFolder(const QString& path) {
  opened << QStringLiteral("folder:") + path;
  return succeed;
}
bool FakeOpener::openUrl(const QString& url) {
  opened << QStringLiteral("url:") + url;
  return succeed;
}

bool FakePower::powerOff(bool force) {
  ++calls;
  lastForce = force;
  return true;
}

void FakeFrame::SetMicroHelp(const QString& text) {
  // Text and log are up to date before the hook runs, so the hook can read them.
  microHelp = text;
  microHelpLog << text;
  if (onMicroHelp) onMicroHelp(text);
}

bool FakeFrame::addtotray() {
  // Counts attempts, including those refused because no tray is available.
  ++trayAdds;
  inTray = trayAvailable;
  return trayAvailable;
}

void FakeFrame::openSheet(QWidget* sheet, bool maximized) {
  if (maximized)
    sheet->showMaximized();
  else
    sheet->show();
}

void FakeFrame::activateSheet(QWidget* sheet) {
  sheet->show();
  sheet->raise();
}

bool FakeFileSystems::below(const QByteArray& folder) const {
  // The slash keeps siblings out: with the top "/tmp/own", "/tmp/own/a" is below it but
  // "/tmp/own2" is not.
  return !ownTop_.isEmpty() && (folder == ownTop_ || folder.startsWith(ownTop_ + '/'));
}

bool FakeFileSystems::sameFileSystem(const QByteArray& folder, dev_t dev,
                                     const QByteArray& place) const {
  // A folder under the own top shares a file system with no place at all, which sends
  // moveToTrash() to the trash at that top instead of the home one.
  return !below(folder) && FileSystems::sameFileSystem(folder, dev, place);
}

QByteArray FakeFileSystems::topOf(const QByteArray& folder, dev_t dev) const {
  return below(folder) ? ownTop_ : FileSystems::topOf(folder, dev);
}

void FakeFileSystems::setOwnTop(const QByteArray& top) {
  // moveToTrash() asks with a resolved folder path, so a top kept with links in it would not
  // match. A path that cannot be resolved leaves the top empty, and the real answers apply again.
  char* real = top.isEmpty() ? nullptr : ::realpath(top.constData(), nullptr);
  ownTop_ = real ? QByteArray(real) : QByteArray();
  std::free(real);
}

}  // namespace platform::fakes
