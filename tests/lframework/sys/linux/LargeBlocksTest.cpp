// Large blocks mapped on their own: aligned to a huge page, advised for
// huge pages, told apart from every other pointer, and unmapped when
// released.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sys/LargeBlocks.h"

namespace {

namespace large_blocks = LSys::large_blocks;

// The flags of the mapping that holds address a, as the system lists them
// ("" when no mapping holds it).
std::string mappingFlags(const void* a) {
    std::ifstream maps("/proc/self/smaps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(a);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

TEST(HugePageBlocks, ABlockIsAlignedAdvisedForHugePagesAndGoneWhenReleased) {
    const large_blocks::Counts before = large_blocks::counts();
    for (const size_t bytes : {large_blocks::kHugePageBytes, large_blocks::kHugePageBytes * 3 + 12345}) {
        SCOPED_TRACE(bytes);
        unsigned char* p = static_cast<unsigned char*>(large_blocks::allocate(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % large_blocks::kHugePageBytes, 0u);
        std::memset(p, 7, bytes);
        EXPECT_EQ(p[bytes - 1], 7);
        EXPECT_EQ(large_blocks::sizeOf(p), bytes);
        EXPECT_NE(mappingFlags(p).find(" hg"), std::string::npos) << mappingFlags(p);
        EXPECT_EQ(large_blocks::counts().live, before.live + 1);
        EXPECT_TRUE(large_blocks::release(p));
        EXPECT_EQ(mappingFlags(p), "") << "still mapped";
        EXPECT_EQ(large_blocks::sizeOf(p), 0u);
        EXPECT_FALSE(large_blocks::release(p)) << "released twice";
    }
    const large_blocks::Counts after = large_blocks::counts();
    EXPECT_EQ(after.made, before.made + 2);
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
}

// Pointers that are not the start of a live block are not ours: the C
// library's blocks (small, and large ones it maps itself), a block's
// inside, the stack. Nothing happens to them.
TEST(HugePageBlocks, OtherPointersAreNotTakenForBlocks) {
    void* block = large_blocks::allocate(large_blocks::kHugePageBytes * 2);
    ASSERT_NE(block, nullptr);
    void* small = std::malloc(64);
    void* mappedByTheLibrary = std::malloc(8 << 20);
    int onTheStack = 0;
    for (void* other : {small, mappedByTheLibrary, static_cast<void*>(&onTheStack),
                        static_cast<void*>(static_cast<char*>(block) + 4096), static_cast<void*>(nullptr)}) {
        EXPECT_EQ(large_blocks::sizeOf(other), 0u);
        EXPECT_FALSE(large_blocks::release(other));
    }
    std::free(small);
    std::free(mappedByTheLibrary);
    EXPECT_TRUE(large_blocks::release(block));
}

TEST(HugePageBlocks, SmallRequestsAndAFullTableAreRefused) {
    EXPECT_EQ(large_blocks::allocate(large_blocks::kHugePageBytes - 1), nullptr);
    EXPECT_EQ(large_blocks::allocate(0), nullptr);
    // Address space only: none of these is written.
    std::vector<void*> blocks;
    while (void* p = large_blocks::allocate(large_blocks::kHugePageBytes)) {
        blocks.push_back(p);
        ASSERT_LE(int(blocks.size()), large_blocks::kMostBlocks);
    }
    EXPECT_EQ(large_blocks::counts().live, large_blocks::kMostBlocks);
    for (void* p : blocks) EXPECT_TRUE(large_blocks::release(p));
    void* again = large_blocks::allocate(large_blocks::kHugePageBytes);
    EXPECT_NE(again, nullptr) << "room again once released";
    large_blocks::release(again);
}

}  // namespace
