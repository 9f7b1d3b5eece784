#pragma once
// A routine of a window that lets events run before it returns (a wait for a program or
// on the clock, an Esc-watched loop, a modal box or file dialog) must not come back into
// a freed window. A close that arrives meanwhile may still be accepted and hide its
// window, but the deletion of every window that falls due then (the frame, a sheet and
// its frame in the client area, a popup, a response window) waits until the last such
// routine has ended, and happens when control is back in the event loop below it.

namespace platform {

class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Whether a routine is inside such a wait now.
bool busy();

}  // namespace platform
