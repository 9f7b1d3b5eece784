#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void setUpMemory() {
  // A bound set by hand is never moved by the library.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void giveBackFreeMemory() { malloc_trim(0); }

}  // namespace platform
