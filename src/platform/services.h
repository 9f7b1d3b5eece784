#pragma once
// The one place where windows find the platform services. The program installs the
// real ones at start; tests install fakes.

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/file_systems.h"
#include "platform/frame.h"
#include "platform/netdrive.h"
#include "platform/process.h"

namespace platform {

class Services {
 public:
  static Dialogs& dialogs();
  static Clock& clock();
  static Opener& opener();
  static Power& power();
  static ProcessRunner& processes();
  static NetDrive& netDrive();
  static FileSystems& fileSystems();
  // Null while no frame is open (and in tests that install none).
  static Frame* frame();

  // Take ownership; passing null restores the real service.
  static void setDialogs(std::unique_ptr<Dialogs> d);
  static void setClock(std::unique_ptr<Clock> c);
  static void setOpener(std::unique_ptr<Opener> o);
  static void setPower(std::unique_ptr<Power> p);
  static void setProcesses(std::unique_ptr<ProcessRunner> p);
  static void setNetDrive(std::unique_ptr<NetDrive> n);
  static void setFileSystems(std::unique_ptr<FileSystems> f);
  // The frame is owned by the window system, not by the registry.
  static void setFrame(Frame* f);
};

// Shorthand for the status line of the frame; does nothing without a frame.
void SetMicroHelp(const QString& text);

// Ends the program at once with exit status 0; no close-query runs.
[[noreturn]] void HALT();
// Tests replace the ending with one that throws, so that the caller's remaining steps do
// not run. The handler must not return.
void setHaltHandler(std::function<void()> handler);

}  // namespace platform
