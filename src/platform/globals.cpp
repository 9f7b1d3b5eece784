/*
 * Keeps the one mutable settings object callers share.
 */
#include "platform/globals.h"

namespace platform {

Globals& globals() {
  // Built on first call, whatever the static initialisation order.
  static Globals g;
  return g;
}

}  // namespace platform
