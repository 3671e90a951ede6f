#include "sys/Memory.h"

#include <malloc.h>

namespace LSys {

void returnLargeBlocksToTheSystem() {
    // A bound set explicitly stays fixed (and so does the heap's trim
    // bound, at its default).
    mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes));
}

void shareOneHeapBetweenThreads() { mallopt(M_ARENA_MAX, 1); }

}  // namespace LSys
