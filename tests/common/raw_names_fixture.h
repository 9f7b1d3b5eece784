#pragma once
// Files whose names are bytes rather than text, as an archive made on Windows unpacks
// them (GBK names), and FIFOs: what Qt's own file calls cannot make. Paths are the bytes
// the kernel takes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "harness.h"

namespace rawnames {

// "中文.txt" in GBK: valid GB18030, not valid UTF-8.
inline const QByteArray kGbkName = "\xd6\xd0\xce\xc4.txt";

inline QByteArray bytes(const QString& path) { return QFile::encodeName(path); }

// Writes `data` as the file `path`; false when it could not.
inline bool put(const QByteArray& path, const QByteArray& data) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
  return ::close(fd) == 0 && ok;
}

// The content of the regular file `path`; "<none>" when no regular file stands there.
inline QByteArray content(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return "<none>";
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<none>";
  QByteArray out;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, qsizetype(n));
  ::close(fd);
  return out;
}

inline bool isFifo(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A list row that U+0000 would cut: writes `folder`/a.txt ("a") and `folder`/keep.txt
// ("keep"), and at `list` a list of paths naming `folder`/a.txt and
// "`folder`/keep.txt\0.bak", which cut at that character would name keep.txt.
inline void writeNulNameList(const QString& folder, const QString& list) {
  harness::writeFile(folder + "/a.txt", "a");
  harness::writeFile(folder + "/keep.txt", "keep");
  harness::writeFile(list, (folder + "/a.txt\n" + folder + "/keep.txt").toUtf8() + QByteArray("\0.bak\n", 6));
}

}  // namespace rawnames
