// How the allocator is set up: large blocks freed by the process go back to
// the system, memory freed at the top of the heap stays up to a bound, and
// every thread allocates from one heap.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sys/Memory.h"
#include "sys/SanitizerBuild.h"

namespace {

// A picture-sized block is mapped on its own each time, also after one of
// its size was freed (the C library's own rule would then keep the next
// one in the heap), and its memory leaves the process when it is freed.
TEST(LargeBlocks, EveryPictureSizedBlockIsMappedOnItsOwnAndLeavesWhenFreed) {
#ifdef LF_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has rules of its own";
#endif
    LSys::returnLargeBlocksToTheSystem();
    constexpr size_t kSize = 4 * LSys::kLargeBlockBytes;
    for (int round = 0; round < 3; ++round) {
        const struct mallinfo2 before = mallinfo2();
        void* block = std::malloc(kSize);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kSize);
        const struct mallinfo2 held = mallinfo2();
        EXPECT_GE(held.hblkhd, before.hblkhd + kSize) << "round " << round;
        EXPECT_LT(held.uordblks, before.uordblks + kSize) << "round " << round;
        std::free(block);
        EXPECT_EQ(mallinfo2().hblkhd, before.hblkhd) << "round " << round;
    }
}

// Takes `bytes` from the heap in blocks of 64 KiB (well under the large-block
// bound), each written to, as a frame's draws take theirs.
std::vector<void*> takeFromTheHeap(size_t bytes) {
    constexpr size_t kBlock = 64 * 1024;
    std::vector<void*> blocks;
    // Made before the blocks, so that it lies under them all.
    blocks.reserve(bytes / kBlock + 1);
    for (size_t taken = 0; taken < bytes; taken += kBlock) {
        void* p = std::malloc(kBlock);
        if (!p) break;
        std::memset(p, 1, kBlock);
        blocks.push_back(p);
    }
    return blocks;
}

// Newest first, so that each joins the free memory at the heap's top.
void giveBack(std::vector<void*>& blocks) {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    blocks.clear();
}

// A few MiB freed at the top of the heap stay in it, and the same taken
// again come from there: the heap does not shrink and grow (the system
// would fault every page in again). The C library's trim bound stays at
// 128 KiB when only the large-block bound is set.
TEST(HeapTop, MemoryFreedUnderTheTrimBoundStaysForTheNextTaking) {
#ifdef LF_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has rules of its own";
#endif
    LSys::returnLargeBlocksToTheSystem();
    const size_t frame = LSys::kHeapTrimBytes / 4;
    size_t firstHeld = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks = takeFromTheHeap(frame);
        ASSERT_FALSE(blocks.empty());
        const size_t held = mallinfo2().arena;
        if (round == 0) firstHeld = held;
        EXPECT_EQ(held, firstHeld) << "round " << round;
        giveBack(blocks);
        const struct mallinfo2 freed = mallinfo2();
        EXPECT_EQ(freed.arena, held) << "round " << round;
        EXPECT_GE(freed.keepcost, frame) << "round " << round;
    }
}

// More than the bound free at the top goes back to the system, down to the
// top pad.
TEST(HeapTop, MemoryFreedOverTheTrimBoundGoesBack) {
#ifdef LF_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has rules of its own";
#endif
    LSys::returnLargeBlocksToTheSystem();
    std::vector<void*> blocks = takeFromTheHeap(2 * LSys::kHeapTrimBytes);
    ASSERT_FALSE(blocks.empty());
    const size_t held = mallinfo2().arena;
    giveBack(blocks);
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_LE(freed.keepcost, LSys::kHeapTrimBytes);
    EXPECT_LE(freed.arena + LSys::kHeapTrimBytes, held);
}

// Heaps of the process, as the C library lists them.
int heapCount() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return -1;
    malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    for (const char* p = text; (p = std::strstr(p, "<heap nr=")) != nullptr; ++p) ++count;
    std::free(text);
    return count;
}

// A block a thread frees stays in the heap it came from: with one heap
// shared, a new thread's allocations come from it too and make no heap of
// their own (each test runs in a process of its own, so no other thread
// has made one before).
TEST(OneHeap, ANewThreadAllocatesFromTheSharedHeap) {
#ifdef LF_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has rules of its own";
#endif
    LSys::shareOneHeapBetweenThreads();
    const int before = heapCount();
    ASSERT_GE(before, 1);
    std::thread([] {
        // Smaller than a large block, so it comes from a heap.
        void* block = std::malloc(LSys::kLargeBlockBytes / 4);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, LSys::kLargeBlockBytes / 4);
        std::free(block);
    }).join();
    EXPECT_EQ(heapCount(), before);
}

}  // namespace
