/*
 * Keeps one process-wide registry of platform services and hands out references to its objects. A
 * getter makes the real service at the first request and returns that same object until a setter
 * replaces it. Replacing a service destroys the old one, so a reference must not be held across a
 * setter call. Nothing here locks, so calls from several threads need ordering by the callers.
 */
#include "platform/services.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

std::unique_ptr<Dialogs> makeQtDialogs();
std::unique_ptr<Clock> makeSystemClock();
std::unique_ptr<Opener> makeDesktopOpener();
std::unique_ptr<Power> makeSystemPower();

namespace {

// A null service pointer means "not made yet": after a setter stores null, the next getter call
// makes the real service again.
struct Registry {
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Opener> opener;
  std::unique_ptr<Power> power;
  std::unique_ptr<ProcessRunner> processes;
  std::unique_ptr<NetDrive> netDrive;
  std::unique_ptr<FileSystems> fileSystems;
  Frame* frame = nullptr;
  std::function<void()> halt;
};

// The static is built at the first call, so code that runs during static initialisation elsewhere
// can use it too.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Dialogs& Services::dialogs() {
  auto& r = registry();
  if (!r.dialogs) r.dialogs = makeQtDialogs();
  return *r.dialogs;
}

Clock& Services::clock() {
  auto& r = registry();
  if (!r.clock) r.clock = makeSystemClock();
  return *r.clock;
}

Opener& Services::opener() {
  auto& r = registry();
  if (!r.opener) r.opener = makeDesktopOpener();
  return *r.opener;
}

Power& Services::power() {
  auto& r = registry();
  if (!r.power) r.power = makeSystemPower();
  return *r.power;
}

ProcessRunner& Services::processes() {
  auto& r = registry();
  if (!r.processes) r.processes = makeSystemProcessRunner();
  return *r.processes;
}

NetDrive& Services::netDrive() {
  auto& r = registry();
  // It runs gio through whatever process service is installed at the time.
  if (!r.netDrive) r.netDrive = makeGvfsNetDrive();
  return *r.netDrive;
}

FileSystems& Services::fileSystems() {
  auto& r = registry();
  if (!r.fileSystems) r.fileSystems = std::make_unique<FileSystems>();
  return *r.fileSystems;
}

Frame* Services::frame() { return registry().frame; }

void Services::setDialogs(std::unique_ptr<Dialogs> d) { registry().dialogs = std::move(d); }
void Services::setClock(std::unique_ptr<Clock> c) { registry().clock = std::move(c); }
void Services::setOpener(std::unique_ptr<Opener> o) { registry().opener = std::move(o); }
void Services::setPower(std::unique_ptr<Power> p) { registry().power = std::move(p); }
void Services::setProcesses(std::unique_ptr<ProcessRunner> p) {
  registry().processes = std::move(p);
}
void Services::setNetDrive(std::unique_ptr<NetDrive> n) { registry().netDrive = std::move(n); }
void Services::setFileSystems(std::unique_ptr<FileSystems> f) {
  registry().fileSystems = std::move(f);
}
void Services::setFrame(Frame* f) { registry().frame = f; }

void SetMicroHelp(const QString& text) {
  if (Frame* f = Services::frame()) f->SetMicroHelp(text);
}

void setHaltHandler(std::function<void()> handler) { registry().halt = std::move(handler); }

void HALT() {
  // A handler that throws leaves from here, so neither the flush nor the exit is reached; without
  // a handler the program really ends.
  if (registry().halt) registry().halt();
  // At once: no destructor of a static object runs. Those of the database connection
  // would reach into the driver registry after it has gone and crash the ending.
  std::fflush(nullptr);
  // _Exit need not write out stdio buffers, so the flush has to come before it.
  std::_Exit(0);
}

}  // namespace platform
