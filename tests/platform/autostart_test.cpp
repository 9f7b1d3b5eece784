// The autostart entry as the Desktop Entry format requires it, for program folders
// holding blanks, quotes, "%" and other characters the Exec key treats specially.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "harness.h"
#include "platform/autostart.h"

using namespace platform;

namespace {
struct ExecCase {
  const char* program;
  const char* exec;  // as the file holds it
};
// Program paths and the Exec values they must give.
const ExecCase kExecCases[] = {
    {"/opt/tavo/tavo", "/opt/tavo/tavo"},
    {"/opt/工具/tavo", "/opt/工具/tavo"},
    {"/home/u/my tools/tavo", R"("/home/u/my tools/tavo")"},
    {"/data/100%/tavo", "/data/100%%/tavo"},
    {"/data/50% off/%f/tavo", R"("/data/50%% off/%%f/tavo")"},
    {R"(/a "b"/tavo)", R"("/a \\"b\\"/tavo")"},
    {"/it's/tavo", R"("/it's/tavo")"},
    {R"(/a\b/tavo)", R"("/a\\\\b/tavo")"},
    {"/a$b`c/tavo", R"("/a\\$b\\`c/tavo")"},
    {"/a\tb/tavo", R"("/a\tb/tavo")"},
    {"/a\nb/tavo", R"("/a\nb/tavo")"},
};
}  // namespace

TEST(Autostart, ExecValueFollowsTheDesktopEntryFormat) {
  for (const ExecCase& c : kExecCases)
    EXPECT_EQ(desktopExecQuote(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

TEST(Autostart, WrittenEntriesPassDesktopFileValidate) {
  const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
  if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  for (const ExecCase& c : kExecCases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(setAutostart("qmr_closem", QString::fromUtf8(c.program)));
    const QString entry = autostartEntryPath("qmr_closem");
    ASSERT_TRUE(entry.startsWith(harness::home()));
    EXPECT_TRUE(harness::readFile(entry).contains("\nExec=" + QByteArray(c.exec) + "\n"));
    QProcess p;
    p.start(validate, {entry});
    ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString()
                               << p.readAllStandardError().toStdString();
  }
  EXPECT_TRUE(removeAutostart("qmr_closem"));
}
