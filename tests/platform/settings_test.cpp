/*
 * Checks how the settings file is found and how folder paths are joined and taken apart.
 * locateSettings tries the current folder, then the executable's, then asks in a dialog; it
 * returns the file as profile and a folder as ls_path. Each location test builds its own temporary
 * folders and, where a dialog will come, queues its answer before the call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "harness.h"
#include "platform/paths.h"
#include "platform/settings.h"

using namespace platform;

namespace {
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(defaultSettingsText().toUtf8());
}
// The tree is deleted with root, so its paths are valid only while the object lives.
// locateSettings is never told about third.
struct Folders {
  QTemporaryDir root;
  QString cur, exe, third;
  Folders() {
    QDir d(root.path());
    d.mkdir("cur");
    d.mkdir("exe");
    d.mkdir("third");
    cur = root.filePath("cur");
    exe = root.filePath("exe");
    third = root.filePath("third");
  }
};
}  // namespace

TEST(SettingsLocation, CurrentFolderWinsOverExecutableFolder) {
  Folders f;
  touch(f.cur + "/tavo.ini");
  touch(f.exe + "/tavo.ini");
  const auto loc = locateSettings(f.cur, f.exe);
  EXPECT_EQ(loc.profile, f.cur + "/tavo.ini");
  EXPECT_EQ(loc.ls_path, f.cur);
  EXPECT_TRUE(harness::dialogs().shown().empty());
}

TEST(SettingsLocation, BesideTheExecutable) {
  Folders f;
  touch(f.exe + "/tavo.ini");
  QDir(f.cur).mkdir("tavo.ini");  // a folder of that name is not the file
  const auto loc = locateSettings(f.cur, f.exe);
  EXPECT_EQ(loc.profile, f.exe + "/tavo.ini");
  EXPECT_EQ(loc.ls_path, f.exe);
}

TEST(SettingsLocation, ChosenInTheDialogKeepsExecutableFolder) {
  Folders f;
  touch(f.third + "/mine.ini");
  harness::dialogs().answerOpen(f.third + "/mine.ini");
  const auto loc = locateSettings(f.cur, f.exe);
  EXPECT_EQ(loc.profile, f.third + "/mine.ini");
  // ls_path stays the executable's folder although the file lies in third, so the two results may
  // name different places.
  EXPECT_EQ(loc.ls_path, f.exe);
  ASSERT_EQ(harness::dialogs().shown().size(), 1u);
  EXPECT_EQ(harness::dialogs().shown()[0].title, QStringLiteral("打开文件"));
  EXPECT_EQ(harness::dialogs().shown()[0].text, QStringLiteral("初始化文件,*.ini"));
}

TEST(SettingsLocation, CancelledDialogEndsTheProgram) {
  Folders f;
  harness::dialogs().answerOpen(QString());
  // The harness turns the end of the program into an exception, so the test can go on to read the
  // boxes.
  EXPECT_THROW(locateSettings(f.cur, f.exe), harness::Halted);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|无法打开初始化文件"});
}

TEST(Paths, JoinRootAndRelativeFolders) {
  EXPECT_EQ(joinPath("/a/b", "c.txt"), QStringLiteral("/a/b/c.txt"));
  EXPECT_EQ(joinPath("/a/b/", "c.txt"), QStringLiteral("/a/b/c.txt"));
  EXPECT_EQ(joinPath("/", "c.txt"), QStringLiteral("/c.txt"));
  EXPECT_EQ(joinPath("/a", "/c.txt"), QStringLiteral("/a/c.txt"));
  EXPECT_TRUE(isRoot("/"));
  EXPECT_FALSE(isRoot("/a"));
  // Trailing slashes go, but the root keeps its one, as it would otherwise become empty.
  EXPECT_EQ(folderValue("/a/b//"), QStringLiteral("/a/b"));
  EXPECT_EQ(folderValue("/"), QStringLiteral("/"));
  EXPECT_EQ(withTrailingSlash("/a"), QStringLiteral("/a/"));
  EXPECT_EQ(withTrailingSlash("/"), QStringLiteral("/"));
  EXPECT_EQ(relativeFolder("/a", "/a/b/c"), QStringLiteral("b/c/"));
  // The same folder gives an empty text, whether or not one side ends in a slash.
  EXPECT_EQ(relativeFolder("/a/", "/a"), QString());
  EXPECT_EQ(relativeFolder("/", "/x"), QStringLiteral("x/"));
  EXPECT_EQ(parentFolder("/prog/tool"), QStringLiteral("/prog"));
  EXPECT_EQ(parentFolder("/tool"), QStringLiteral("/"));
  EXPECT_EQ(fileNamePart("/a/报表[1]"), QStringLiteral("报表[1]"));
}
