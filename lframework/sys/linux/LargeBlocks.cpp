#include "sys/LargeBlocks.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace LSys::large_blocks {

namespace {

struct Block {
    uintptr_t start = 0;
    size_t bytes = 0;
};

struct Table {
    std::mutex lock;
    Block blocks[kMostBlocks];
    int live = 0;
    int made = 0;
    size_t liveBytes = 0;
};
// A fork copies the table as it is: were its lock held by another thread
// at that moment, the child's copy would stay locked for good, and the
// child's first free of a pointer in the blocks' range would hang. The
// forking thread takes the lock across the fork, so that both copies are
// whole and unlocked after it. (The handlers reach the table through this
// pointer, not through table(): a fork while the table is being made must
// not wait for its making, which waits for the fork's handler list.)
Table* tableForFork = nullptr;
void lockBeforeFork() { tableForFork->lock.lock(); }
void unlockAfterFork() { tableForFork->lock.unlock(); }

Table& table() {
    // Never destroyed: frees come until exit.
    static Table* t = [] {
        tableForFork = new Table;
        pthread_atfork(&lockBeforeFork, &unlockAfterFork, &unlockAfterFork);
        return tableForFork;
    }();
    return *t;
}
// Made before main, while the process has one thread: a child forked while
// another thread was making it would wait for that making for good.
const bool tableMadeAtStart = (table(), true);

// Every block lies in [lowest, highest): a pointer outside is not ours
// without a look at the table. Only ever widened.
std::atomic<uintptr_t> lowest{UINTPTR_MAX};
std::atomic<uintptr_t> highest{0};
std::atomic<int> liveCount{0};
std::atomic<bool> hooksInstalled{false};

size_t pageRounded(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocate(size_t bytes) {
    if (bytes < kHugePageBytes || bytes > (SIZE_MAX >> 2)) return nullptr;
    const size_t length = pageRounded(bytes);
    // Mapped with a huge page's room to spare, then cut to an aligned start.
    const size_t mapped = length + kHugePageBytes;
    void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m);
    const uintptr_t start = (base + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    if (start > base) munmap(m, start - base);
    if (base + mapped > start + length) munmap(reinterpret_cast<void*>(start + length), base + mapped - start - length);
    void* p = reinterpret_cast<void*>(start);
    // Only whole huge pages inside the block become huge; its tail stays in
    // small pages, so the block holds no more memory than before.
    madvise(p, length, MADV_HUGEPAGE);

    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.live == kMostBlocks) {
        munmap(p, length);
        return nullptr;
    }
    t.blocks[t.live++] = Block{start, bytes};
    ++t.made;
    t.liveBytes += bytes;
    liveCount.store(t.live, std::memory_order_release);
    if (start < lowest.load(std::memory_order_relaxed)) lowest.store(start, std::memory_order_release);
    if (start + length > highest.load(std::memory_order_relaxed))
        highest.store(start + length, std::memory_order_release);
    return p;
}

namespace {
// Whether p may be a block's start, without the lock.
bool mayBeOurs(const void* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return liveCount.load(std::memory_order_acquire) > 0 && a >= lowest.load(std::memory_order_acquire) &&
           a < highest.load(std::memory_order_acquire);
}
}  // namespace

size_t sizeOf(const void* p) {
    if (!mayBeOurs(p)) return 0;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (int i = 0; i < t.live; ++i)
        if (t.blocks[i].start == reinterpret_cast<uintptr_t>(p)) return t.blocks[i].bytes;
    return 0;
}

bool release(void* p) {
    if (!mayBeOurs(p)) return false;
    Block found;
    {
        Table& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        int i = 0;
        while (i < t.live && t.blocks[i].start != reinterpret_cast<uintptr_t>(p)) ++i;
        if (i == t.live) return false;
        found = t.blocks[i];
        t.blocks[i] = t.blocks[--t.live];
        t.liveBytes -= found.bytes;
        liveCount.store(t.live, std::memory_order_release);
    }
    munmap(p, pageRounded(found.bytes));
    return true;
}

Counts counts() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return Counts{t.made, t.live, t.liveBytes};
}

void noteInstalled() { hooksInstalled.store(true); }
bool installed() { return hooksInstalled.load(); }

}  // namespace LSys::large_blocks
