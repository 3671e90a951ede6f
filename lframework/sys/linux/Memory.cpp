#include "sys/Memory.h"

#include <malloc.h>

namespace LSys {

void returnLargeBlocksToTheSystem() {
    // Any of these set explicitly fixes all of them: the C library no longer
    // moves the large-block bound or the trim bound with the blocks freed.
    mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, int(kHeapTrimBytes));
    mallopt(M_TOP_PAD, int(kHeapTopPadBytes));
}

void shareOneHeapBetweenThreads() { mallopt(M_ARENA_MAX, 1); }

}  // namespace LSys
