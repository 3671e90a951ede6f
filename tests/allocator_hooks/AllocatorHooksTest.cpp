// The process's posix_memalign, free, realloc and malloc_usable_size of the
// game's programs (common/linux/AllocatorHooks.cpp), linked into this test
// program as into the game's: large aligned blocks are made apart and go
// back through the C library's functions, realloc to 0 does what the C
// library's does, and a fork while other threads use the block table
// leaves the child a table it can use.
#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/HangTimeout.h"
#include "sys/LargeBlocks.h"
#include "sys/SanitizerBuild.h"

namespace {

namespace large_blocks = LSys::large_blocks;
constexpr size_t kHuge = large_blocks::kHugePageBytes;

#ifdef LF_SANITIZER_ALLOCATOR
constexpr bool kHooked = false;
#else
constexpr bool kHooked = true;
#endif

#define SKIP_WITHOUT_HOOKS() \
    if (!kHooked) GTEST_SKIP() << "a sanitizer's allocator replaces the C library's: the hooks are left out"

// The table's size for an address kept from before a free. The address
// goes through a volatile: the compiler warns of any pointer it can trace
// back to a freed one, and here the look-up after the free is the point.
uintptr_t addressOf(const void* p) {
    volatile uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at;
}
size_t sizeAt(uintptr_t at) { return large_blocks::sizeOf(reinterpret_cast<const void*>(at)); }

bool aligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

void fill(void* p, size_t bytes) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
}

// The index of the first byte that is not what fill wrote; bytes when all are.
size_t firstWrong(const void* p, size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i)
        if (b[i] != static_cast<unsigned char>(i * 7 + 3)) return i;
    return bytes;
}

TEST(AllocatorHooks, AreInstalledInEveryBuildWhoseAllocatorIsTheCLibrarys) {
    EXPECT_EQ(large_blocks::installed(), kHooked);
}

TEST(AllocatorHooks, PosixMemalignMakesLargeBlocksApartAndLeavesTheRestToTheCLibrary) {
    SKIP_WITHOUT_HOOKS();
    const struct {
        size_t alignment;
        size_t bytes;
        int result;
        bool apart;  // a block of large_blocks
    } cases[] = {
        {sizeof(void*), kHuge, 0, true},
        {64, kHuge * 3 + 12345, 0, true},
        {kHuge, kHuge + 1, 0, true},
        {64, kHuge - 1, 0, false},          // smaller than a huge page
        {kHuge * 2, kHuge * 2, 0, false},   // aligned beyond what blocks promise
        {sizeof(void*) / 2, kHuge, EINVAL, false},
        {96, kHuge, EINVAL, false},         // not a power of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << ", " << c.bytes << " bytes");
        const large_blocks::Counts before = large_blocks::counts();
        void* marker = &marker;
        void* p = marker;
        ASSERT_EQ(posix_memalign(&p, c.alignment, c.bytes), c.result);
        if (c.result != 0) {
            EXPECT_EQ(p, marker) << "a refused call wrote its result";
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p, c.alignment));
        EXPECT_EQ(large_blocks::sizeOf(p), c.apart ? c.bytes : 0u);
        EXPECT_EQ(large_blocks::counts().live, before.live + (c.apart ? 1 : 0));
        if (c.apart) {
            EXPECT_TRUE(aligned(p, kHuge));
            EXPECT_EQ(malloc_usable_size(p), c.bytes);
        } else {
            EXPECT_GE(malloc_usable_size(p), c.bytes);
        }
        fill(p, c.bytes);
        EXPECT_EQ(firstWrong(p, c.bytes), c.bytes);
        const uintptr_t at = addressOf(p);
        free(p);
        EXPECT_EQ(sizeAt(at), 0u);
        EXPECT_EQ(large_blocks::counts().live, before.live);
    }
}

TEST(AllocatorHooks, ReallocOfALargeBlockMovesItsBytesToTheCLibrarysHeapAndReleasesIt) {
    SKIP_WITHOUT_HOOKS();
    const size_t bytes = kHuge + 4321;
    // Grown, the same size, shrunk.
    for (const size_t to : {bytes * 2, bytes, size_t(100)}) {
        SCOPED_TRACE(to);
        const large_blocks::Counts before = large_blocks::counts();
        void* p = nullptr;
        ASSERT_EQ(posix_memalign(&p, 64, bytes), 0);
        ASSERT_EQ(large_blocks::sizeOf(p), bytes);
        fill(p, bytes);
        void* q = realloc(p, to);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(large_blocks::counts().live, before.live) << "the old block is still live";
        EXPECT_EQ(large_blocks::sizeOf(q), 0u);
        EXPECT_GE(malloc_usable_size(q), to);
        const size_t kept = to < bytes ? to : bytes;
        EXPECT_EQ(firstWrong(q, kept), kept);
        // The C library's realloc takes it on from here.
        void* r = realloc(q, to + 1000);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(firstWrong(r, kept), kept);
        free(r);
    }
}

TEST(AllocatorHooks, ReallocToNothingFreesTheBlockAndGivesNullAsTheCLibrarysDoes) {
    SKIP_WITHOUT_HOOKS();
    // The C library's own (glibc): the block is freed, the result is null.
    void* small = malloc(100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(realloc(small, 0), nullptr);
    // A large block does the same, and leaves the table.
    const large_blocks::Counts before = large_blocks::counts();
    void* p = nullptr;
    ASSERT_EQ(posix_memalign(&p, 64, kHuge * 2), 0);
    ASSERT_NE(large_blocks::sizeOf(p), 0u);
    const uintptr_t at = addressOf(p);
    EXPECT_EQ(realloc(p, 0), nullptr);
    EXPECT_EQ(sizeAt(at), 0u);
    EXPECT_EQ(large_blocks::counts().live, before.live);
}

// A block through the process's functions where the hooks are in, through
// the table's own where a sanitizer's allocator is.
void* makeBlock(size_t bytes) {
    if (!kHooked) return large_blocks::allocate(bytes);
    void* p = nullptr;
    return posix_memalign(&p, 64, bytes) == 0 ? p : nullptr;
}
void freeBlock(void* p) {
    if (kHooked)
        free(p);
    else
        large_blocks::release(p);
}

// Other threads make, look up and free blocks without a pause, so that the
// table's lock is held by one of them at most moments; the test forks again
// and again meanwhile. Each child makes, writes and frees a block of its own
// and ends: with the table's lock copied as held, it would wait for ever.
TEST(AllocatorHooks, AForkWhileOtherThreadsUseTheBlockTableLeavesTheChildATableItCanUse) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> hammers;
    for (int t = 0; t < 2; ++t)
        hammers.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
                void* p = makeBlock(kHuge);
                if (!p) continue;
                for (int i = 0; i < 2000; ++i) (void)large_blocks::sizeOf(p);
                if (kHooked) (void)malloc_usable_size(p);
                freeBlock(p);
            }
        });
    const int forks = 20;
    int ended = 0;
    for (int i = 0; i < forks; ++i) {
        // Some time for the threads to get into their stride, different each
        // round.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 150 * i));
        const pid_t child = fork();
        ASSERT_GE(child, 0) << "fork " << i;
        if (child == 0) {
            void* p = makeBlock(kHuge + 1);
            if (!p || large_blocks::sizeOf(p) != kHuge + 1) _exit(3);
            std::memset(p, 1, kHuge + 1);
            const uintptr_t at = addressOf(p);
            freeBlock(p);
            _exit(sizeAt(at) == 0 ? 0 : 4);
        }
        // Only a hang ends this wait early.
        int status = 0;
        pid_t r = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
        while ((r = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (r == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the child of fork " << i << " hangs";
            break;
        }
        ASSERT_EQ(r, child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "fork " << i << ": status " << status;
        ++ended;
    }
    stop = true;
    for (std::thread& t : hammers) t.join();
    EXPECT_EQ(ended, forks);
}

}  // namespace
