#pragma once
// How the process's allocator treats large blocks.

#include <cstddef>

namespace LSys {

// Blocks of at least kLargeBlockBytes are mapped on their own and go back to
// the system when freed. The C library otherwise raises this bound to the
// size of each large block freed (up to 32 MiB), so that decoded pictures
// freed after their upload stayed in the heap as resident memory nothing
// used. Called once at start, before the threads that decode.
inline constexpr size_t kLargeBlockBytes = size_t(1) << 20;
void returnLargeBlocksToTheSystem();

// Every thread allocates from the process's one heap. The C library
// otherwise gives threads heaps of their own, and each keeps what its thread
// freed: the loader's file buffers and small pictures, freed after their
// upload, stayed resident beside the main thread's heap. Called once at
// start, before other threads allocate.
void shareOneHeapBetweenThreads();

}  // namespace LSys
