#pragma once
// How the process's allocator treats large blocks and the top of its heap.

#include <cstddef>

namespace LSys {

// Blocks of at least kLargeBlockBytes are mapped on their own and go back to
// the system when freed. The C library otherwise raises this bound to the
// size of each large block freed (up to 32 MiB), so that decoded pictures
// freed after their upload stayed in the heap as resident memory nothing
// used.
inline constexpr size_t kLargeBlockBytes = size_t(1) << 20;
// Free memory at the top of the heap goes back to the system only when
// there is more than kHeapTrimBytes of it. Setting the bound of large
// blocks stops the C library from moving this one as well, which it
// otherwise raises to twice each large block freed (64 MiB at most); left
// at its default (128 KiB), memory freed went back at once and was faulted
// in again page by page. The software renderer's scene alone takes up to
// 36 MiB of heap and frees it at once: on an offscreen surface, whose swap
// does not hand the frame over, it holds some 80 frames.
inline constexpr size_t kHeapTrimBytes = size_t(64) << 20;
// The heap grows by this much more than it needs at a time and keeps this
// much when it is trimmed: fewer calls to the system; pages not written to
// are not resident.
inline constexpr size_t kHeapTopPadBytes = size_t(1) << 20;
// Sets the three bounds above. Called once at start, before the threads
// that decode.
void returnLargeBlocksToTheSystem();

// Every thread allocates from the process's one heap. The C library
// otherwise gives threads heaps of their own, and each keeps what its thread
// freed: the loader's file buffers and small pictures, freed after their
// upload, stayed resident beside the main thread's heap. Called once at
// start, before other threads allocate.
void shareOneHeapBetweenThreads();

}  // namespace LSys
