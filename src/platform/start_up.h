#pragma once
// What the program settles for its whole process before Qt and the database drivers
// start; the tests' main settles the same, so they run as the program does.

namespace platform {

// A UTF-8 character type (useUtf8CharacterType), a file-size limit that fails a write
// instead of ending the program (ignoreFileSizeSignal), and children that are the
// program's own to wait for whatever its parent ignored (defaultChildSignal). Called
// first thing in main, before any thread.
void prepareProcess();

}  // namespace platform
