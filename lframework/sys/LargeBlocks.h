#pragma once
// Large blocks mapped on their own at an address that is a multiple of the
// huge page size, with the advice that the system back them with huge
// pages. A fresh page costs a fault when it is first written: a large block
// written whole right after it is made (the driver clears every texture's
// storage as it makes it) costs one fault per 2 MiB instead of one per
// 4 KiB, and the system clears the page in one go. Thread-safe; what the
// system does with the advice is up to its settings (it may ignore it).

#include <cstddef>

namespace LSys::large_blocks {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;
// At most this many blocks are live at once; allocate says no beyond.
inline constexpr int kMostBlocks = 256;

// A block of `bytes` (at least kHugePageBytes) starting at a multiple of
// kHugePageBytes, in a mapping of its own; nullptr when the block is
// smaller, no mapping can be made or kMostBlocks are live.
void* allocate(size_t bytes);

// The size asked for a live block of allocate; 0 for any other pointer.
size_t sizeOf(const void* p);

// Unmaps a live block of allocate and says true; false (and nothing
// happens) for any other pointer. Cheap for pointers far from every block.
bool release(void* p);

struct Counts {
    int made = 0;       // blocks made since the start
    int live = 0;       // of those, not released yet
    size_t liveBytes = 0;
};
Counts counts();

// The allocator's functions of the process send large aligned blocks here
// (the program installs them; builds under a sanitizer, whose allocator
// has rules of its own, do not).
void noteInstalled();
bool installed();

}  // namespace LSys::large_blocks
