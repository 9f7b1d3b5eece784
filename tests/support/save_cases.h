#pragma once
// The cases every save that replaces a file passes, run over a table of writers: the path
// the user or the program saves to may be a symbolic link to the file meant, and the file
// may be one its owner narrowed.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "harness.h"

namespace harness {

struct SaveWriter {
  const char* name;
  // The path the writer saves to: in the test's folder `dir`, or the writer's own place.
  std::function<QString(const QString& dir)> where;
  std::function<bool(const QString& path)> save;
  // True when the file at `path` holds what the save writes.
  std::function<bool(const QString& path)> wrote;
  // What the file holds before the save.
  QByteArray old = "old";
};

// The permission bits of what `path` names (links followed); -1 when nothing is there.
inline int modeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline bool setMode(const QString& path, int mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

inline bool makeLink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// The text of the link at `path`; "<no link>" when no link stands there.
inline QString linkText(const QString& path) {
  char buf[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
  return n < 0 ? QStringLiteral("<no link>") : QFile::decodeName(QByteArray(buf, n));
}

// (a) The path is a link (relative) to a link (absolute) to a file in another folder: both
// links stay, the file holds the new content and keeps its mode, nothing is left beside it.
// (b) The path is a file of mode 0600: it still is, with the new content.
inline void expectSavesKeepLinksAndModes(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    {
      QTemporaryDir dir;
      const QString chosen = w.where(dir.path());
      const QString real = dir.filePath("elsewhere/" + QFileInfo(chosen).fileName());
      const QString hop = dir.filePath("hop");
      writeFile(real, w.old);
      ASSERT_TRUE(setMode(real, 0600));
      ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
      const QString toHop = QDir(QFileInfo(chosen).path()).relativeFilePath(hop);
      ASSERT_TRUE(makeLink(real, hop) && makeLink(toHop, chosen));
      EXPECT_TRUE(w.save(chosen)) << "through a link";
      EXPECT_EQ(linkText(chosen), toHop);
      EXPECT_EQ(linkText(hop), real);
      EXPECT_NE(readFile(real), w.old);
      EXPECT_TRUE(w.wrote(real));
      EXPECT_EQ(modeOf(real), 0600);
      EXPECT_EQ(QDir(dir.filePath("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{QFileInfo(real).fileName()});
      QFile::remove(chosen);
    }
    {
      QTemporaryDir dir;
      const QString chosen = w.where(dir.path());
      writeFile(chosen, w.old);
      ASSERT_TRUE(setMode(chosen, 0600));
      EXPECT_TRUE(w.save(chosen)) << "over a file of mode 0600";
      EXPECT_EQ(linkText(chosen), "<no link>");
      EXPECT_TRUE(w.wrote(chosen));
      EXPECT_EQ(modeOf(chosen), 0600);
      QFile::remove(chosen);
    }
  }
}

// Everything in a folder, hidden names included, by name.
inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// For saves to a path the user chose. A link to a file not there yet: the file is made
// where the link points. A link into a folder that does not exist, or links in a loop:
// the save fails, and the links stay.
inline void expectSavesThroughLinksToNothing(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString chosen = w.where(dir.path());
    const QString meant = dir.filePath("elsewhere/new");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(makeLink(meant, chosen));
    EXPECT_TRUE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), meant);
    EXPECT_TRUE(w.wrote(meant));
    EXPECT_EQ(entriesOf(dir.filePath("elsewhere")), QStringList{"new"});

    const QString nowhere = dir.filePath("missing/new");
    ASSERT_TRUE(QFile::remove(chosen) && makeLink(nowhere, chosen));
    EXPECT_FALSE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), nowhere);
    QStringList left{QFileInfo(chosen).fileName(), "elsewhere"};
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);

    ASSERT_TRUE(QFile::remove(chosen) && makeLink("loop", chosen) &&
                makeLink(QFileInfo(chosen).fileName(), dir.filePath("loop")));
    EXPECT_FALSE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), QStringLiteral("loop"));
    left << "loop";
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);
  }
}

// A group other than the one new files get, which this process may give a file; 0 when
// there is none.
inline gid_t anotherGroup() {
  if (geteuid() == 0) {
    const group* g = getgrnam("nogroup");
    return g ? g->gr_gid : 65534;
  }
  gid_t groups[256];
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != getegid()) return groups[i];
  return 0;
}

inline gid_t groupOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// For saves of the user's documents. Bits the user set, wider or narrower than a new
// file's, stay; a new file gets the usual ones; a group the user gave the file stays.
// False when no second group could be given a file, so the group went unchecked.
inline bool expectSavesKeepBitsAndGroup(const std::vector<SaveWriter>& writers) {
  const mode_t mask = umask(0);
  umask(mask);
  const gid_t group = anotherGroup();
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    EXPECT_TRUE(w.save(path));
    EXPECT_EQ(modeOf(path), int(0666 & ~mask)) << "a new file";
    for (const int bits : {0600, 0640, 0664, 0604, 0755}) {
      EXPECT_TRUE(setMode(path, bits));
      EXPECT_TRUE(w.save(path)) << std::oct << bits;
      EXPECT_EQ(modeOf(path), bits);
    }
    EXPECT_TRUE(setMode(path, 0640));
    if (group == 0) continue;
    EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
    EXPECT_TRUE(w.save(path));
    EXPECT_EQ(groupOf(path), group);
    EXPECT_EQ(modeOf(path), 0640);
  }
  return group != 0;
}

}  // namespace harness
