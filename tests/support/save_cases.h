#pragma once
// The cases every save that replaces a file passes, run over a table of writers: the path
// the user or the program saves to may be a symbolic link to the file meant, and the file
// may be one its owner narrowed.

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

}  // namespace harness
