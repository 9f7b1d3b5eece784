#pragma once
// What every test executable shares: the application runs offscreen, HOME and ODBCINI
// point into a fresh temporary folder, and the platform services are fakes, new for
// each test.

#include <QString>
#include <ostream>

#include "platform/fakes/fake_processes.h"
#include "platform/fakes/fake_services.h"

// Failed comparisons show texts as text, not as the bytes of the string object.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace harness {

platform::fakes::FakeDialogs& dialogs();
platform::fakes::FakeClock& clock();
platform::fakes::FakeFrame& frame();
platform::fakes::FakeOpener& opener();
platform::fakes::FakePower& power();
platform::fakes::FakeProcessRunner& processes();
platform::fakes::FakeNetDrive& netDrive();
platform::fakes::FakeFileSystems& fileSystems();

// The temporary home folder of this test run.
QString home();
// Where a test run as root makes a folder it hands to another account (nobody, whom file
// modes bind), which that account may reach: the folder scripts/test keeps for that in its
// run's folder (TRINKWELL_TEST_OTHERS_DIR), else the temporary folder the test program was
// started with.
QString tempPathForOthers();

// Small file helpers for fixtures: writing makes missing folders; reading a missing
// file gives "<missing>".
void writeFile(const QString& path, const QByteArray& bytes = "x");
QByteArray readFile(const QString& path);
// Removes a folder with everything in it, also entries whose names are not UTF-8 (which
// QTemporaryDir leaves behind).
void removeTree(const QString& path);

// Deletes now the objects that deleteLater() left for the event loop.
void deliverDeletions();

// How long a test gives a child process, or a check it runs in one, to end by itself: a
// minute, which no machine however loaded needs, so that only a hang reaches it.
inline constexpr int kChildLimitSeconds = 60;
inline constexpr int kChildLimitMs = kChildLimitSeconds * 1000;

// Thrown by HALT in tests, so that nothing after it runs.
struct Halted {};

}  // namespace harness
