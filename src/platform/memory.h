#pragma once
// How the program takes memory from the system: set once at start, before any thread.

namespace platform {

// Large blocks (a million rows' keys, hash tables, a decoded list file) are mapped apart
// and given back to the system as soon as they are freed. The C library would otherwise
// raise that bound after the first such block is freed and keep every later one in the
// process for good, so a check's peak would be the sum of its steps instead of the
// largest of them.
void setUpMemory();

// Gives the system back the free memory of every thread's heap. Blocks freed on the way to
// a result (an import's pieces, once in their columns) otherwise stay in the process,
// small and scattered among the kept ones, where the next large block cannot use them.
void giveBackFreeMemory();

}  // namespace platform
