/*
 * Delegates each process-wide setting to its own helper and keeps no state.
 */
#include "platform/start_up.h"

#include "platform/char_type.h"
#include "platform/file_ops.h"
#include "platform/process.h"

namespace platform {

void prepareProcess() {
  useUtf8CharacterType();
  ignoreFileSizeSignal();
  defaultChildSignal();
}

}  // namespace platform
