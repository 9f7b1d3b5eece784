#pragma once
// Desktop services that reach outside the program: opening files and links, powering
// the machine off. Tests replace them with recording fakes.

#include <QString>

namespace platform {

class Opener {
 public:
  virtual ~Opener() = default;
  // Opens a local file with its associated program; false when none could open it.
  virtual bool openFile(const QString& path) = 0;
  // Shows a folder in the file manager.
  virtual bool openFolder(const QString& path) = 0;
  virtual bool openUrl(const QString& url) = 0;
};

class Power {
 public:
  virtual ~Power() = default;
  virtual bool powerOff(bool force) = 0;
};

}  // namespace platform
