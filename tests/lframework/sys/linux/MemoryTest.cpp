// Large blocks freed by the process go back to the system.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "sys/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define LF_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LF_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// A picture-sized block is mapped on its own each time, also after one of
// its size was freed (the C library's own rule would then keep the next
// one in the heap), and its memory leaves the process when it is freed.
TEST(LargeBlocks, EveryPictureSizedBlockIsMappedOnItsOwnAndLeavesWhenFreed) {
#ifdef LF_OWN_ALLOCATOR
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

}  // namespace
