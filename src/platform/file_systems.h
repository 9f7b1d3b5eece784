#pragma once
// Where one file system ends and the next begins, as the trash needs to know it: a file
// goes to the home trash only when it lies on the home's file system, else to a trash at
// the top of its own. Tests, which may not mount, install a stand-in that makes a folder
// a file system of its own.

#include <QByteArray>
#include <sys/types.h>

namespace platform {

class FileSystems {
 public:
  virtual ~FileSystems() = default;
  // True when `place` (a folder, or where one would be made) lies on the file system
  // `dev` that holds the real folder `folder`.
  virtual bool sameFileSystem(const QByteArray& folder, dev_t dev, const QByteArray& place) const;
  // The top folder of the file system `dev` that holds the real folder `folder`: the last
  // folder up the path still on it.
  virtual QByteArray topOf(const QByteArray& folder, dev_t dev) const;
};

}  // namespace platform
