// How the allocator is set up: large blocks freed by the process go back to
// the system, and every thread allocates from one heap.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
