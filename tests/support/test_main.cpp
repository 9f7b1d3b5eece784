#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "harness.h"
#include "platform/start_up.h"
#include "platform/file_ops.h"
#include "platform/globals.h"
#include "platform/layout.h"
#include "platform/process.h"

namespace harness {

namespace {
struct Installed {
  platform::fakes::FakeDialogs* dialogs = nullptr;
  platform::fakes::FakeClock* clock = nullptr;
  platform::fakes::FakeOpener* opener = nullptr;
  platform::fakes::FakePower* power = nullptr;
  platform::fakes::FakeProcessRunner* processes = nullptr;
  platform::fakes::FakeNetDrive* netDrive = nullptr;
  platform::fakes::FakeFileSystems* fileSystems = nullptr;
  platform::fakes::FakeFrame frame;
  QString home;
  QString othersTemp;
};
Installed& installed() {
  static Installed i;
  return i;
}

void failUnscripted(const QString& what) { ADD_FAILURE() << what.toStdString(); }

// The drivers as the system lists them, with their logs off. Debian's list turns the
// PostgreSQL driver's communication log on for the whole driver, and the driver then
// writes a line to /tmp/psqlodbc_<program>_<user><pid>.log at every disconnect, whatever
// the connection asks; a test run leaves nothing in the shared /tmp. The system's data
// sources stay where they are.
void quietDriverList(const QString& home) {
  // Where the driver manager looks, as it would find it: its own calls for this remember
  // their first answer, which must come after the change below.
  const QString dir = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
  const QString file = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
  QFile list(dir + u'/' + file);
  if (!list.open(QIODevice::ReadOnly)) return;
  QByteArray quiet;
  for (const QByteArray& line : list.readAll().split('\n')) {
    const QByteArray key = line.left(line.indexOf('=')).trimmed().toLower();
    quiet += (key == "commlog" || key == "debug") ? line.left(line.indexOf('=') + 1) + "0" : line;
    quiet += '\n';
  }
  const QString own = home + QStringLiteral("/odbc-system");
  QDir().mkpath(own);
  QFile out(own + u'/' + file);
  if (!out.open(QIODevice::WriteOnly) || out.write(quiet) != quiet.size()) return;
  out.close();
  QFile::link(dir + QStringLiteral("/odbc.ini"), own + QStringLiteral("/odbc.ini"));
  setenv("ODBCSYSINI", QFile::encodeName(own).constData(), 1);
}

void installFakes() {
  auto& i = installed();
  auto d = std::make_unique<platform::fakes::FakeDialogs>(failUnscripted);
  auto c = std::make_unique<platform::fakes::FakeClock>();
  auto o = std::make_unique<platform::fakes::FakeOpener>();
  auto p = std::make_unique<platform::fakes::FakePower>();
  auto pr = std::make_unique<platform::fakes::FakeProcessRunner>(failUnscripted);
  auto n = std::make_unique<platform::fakes::FakeNetDrive>(failUnscripted);
  auto fs = std::make_unique<platform::fakes::FakeFileSystems>();
  i.dialogs = d.get();
  i.clock = c.get();
  i.opener = o.get();
  i.power = p.get();
  i.processes = pr.get();
  i.netDrive = n.get();
  i.fileSystems = fs.get();
  platform::Services::setDialogs(std::move(d));
  platform::Services::setClock(std::move(c));
  platform::Services::setOpener(std::move(o));
  platform::Services::setPower(std::move(p));
  platform::Services::setProcesses(std::move(pr));
  platform::Services::setNetDrive(std::move(n));
  platform::Services::setFileSystems(std::move(fs));
  i.frame = platform::fakes::FakeFrame();
  platform::Services::setFrame(&i.frame);
  platform::globals() = platform::Globals();
}

class FreshServices : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { installFakes(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (installed().dialogs && installed().dialogs->hasUnusedAnswers())
      ADD_FAILURE() << "scripted dialog answers were left unused";
    // A test that installed the real runner has destroyed the fake.
    if (installed().processes && &platform::Services::processes() == installed().processes &&
        installed().processes->hasUnusedAnswers())
      ADD_FAILURE() << "scripted process answers were left unused";
    if (installed().netDrive && installed().netDrive->hasUnusedAnswers())
      ADD_FAILURE() << "scripted network drive answers were left unused";
  }
};
}  // namespace

platform::fakes::FakeDialogs& dialogs() { return *installed().dialogs; }
platform::fakes::FakeClock& clock() { return *installed().clock; }
platform::fakes::FakeFrame& frame() { return installed().frame; }
platform::fakes::FakeOpener& opener() { return *installed().opener; }
platform::fakes::FakePower& power() { return *installed().power; }
platform::fakes::FakeProcessRunner& processes() { return *installed().processes; }
platform::fakes::FakeNetDrive& netDrive() { return *installed().netDrive; }
platform::fakes::FakeFileSystems& fileSystems() { return *installed().fileSystems; }
QString home() { return installed().home; }
QString tempPathForOthers() { return installed().othersTemp; }

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot write the fixture " << path.toStdString();
    return;
  }
  if (f.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write the whole fixture " << path.toStdString();
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void removeTree(const QString& path) {
  std::error_code ignored;
  std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

void deliverDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace harness

int main(int argc, char** argv) {
  // As the program does at start, before Qt and the drivers read the locale.
  platform::prepareProcess();
  // A death test runs again in a child that ends without cleaning up: it works in the
  // folders of the run that started it, which that run removes.
  const bool deathTestChild = std::any_of(argv, argv + argc, [](const char* a) {
    return std::strncmp(a, "--gtest_internal_run_death_test", 31) == 0;
  });
  // Taken before TMPDIR moves into this run's own folder, which no other account enters.
  harness::installed().othersTemp =
      QDir::cleanPath(qEnvironmentVariable("TRINKWELL_TEST_OTHERS_DIR", QDir::tempPath()));
  std::optional<QTemporaryDir> ownHome;
  QString homePath = qEnvironmentVariable("TRINKWELL_TEST_HOME");
  if (!deathTestChild || homePath.isEmpty()) {
    ownHome.emplace(QDir::tempPath() + QStringLiteral("/trinkwell-test-XXXXXX"));
    if (!ownHome->isValid()) return 2;
    homePath = ownHome->path();
  }
  const QByteArray h = homePath.toUtf8();
  setenv("TRINKWELL_TEST_HOME", h.constData(), 1);
  // Every temporary folder a test makes lies inside the run's own folder, so nothing a
  // test leaves behind outlives the run.
  QDir().mkpath(homePath + QStringLiteral("/tmp"));
  setenv("TMPDIR", (h + "/tmp").constData(), 1);
  setenv("HOME", h.constData(), 1);
  setenv("ODBCINI", (h + "/.odbc.ini").constData(), 1);
  harness::quietDriverList(homePath);
  setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
  setenv("XDG_STATE_HOME", (h + "/.local/state").constData(), 1);
  setenv("XDG_RUNTIME_DIR", h.constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  harness::installed().home = homePath;

  QApplication app(argc, argv);
  platform::installFontSubstitutions();
  platform::setHaltHandler([] { throw harness::Halted{}; });

  // A modal window that bypassed the scripted dialogs would wait for a person forever:
  // fail the test and close it instead.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a modal window was shown without a script: "
                    << modal->windowTitle().toStdString();
      modal->close();
    }
  });
  watchdog.start(100);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new harness::FreshServices);
  harness::installFakes();
  const int rc = RUN_ALL_TESTS();
  platform::Services::setFrame(nullptr);
  return rc;
}
