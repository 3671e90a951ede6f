// The frame thread's request for a short scheduling slice: it keeps the
// thread's nice level and policy, and threads started afterwards inherit it.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include "sys/Thread.h"

namespace {

long threadId() { return long(syscall(SYS_gettid)); }

// The calling thread's slice in nanoseconds as the kernel reports it, or
// -1 where the kernel does not report one.
long long currentSlice() {
    std::ifstream in("/proc/thread-self/sched");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("se.slice", 0) != 0) continue;
        size_t colon = line.find(':');
        if (colon != std::string::npos) return std::stoll(line.substr(colon + 1));
    }
    return -1;
}

// Run on a thread of its own, so that the test process keeps its settings.
template <typename F>
void onThread(F f) {
    std::thread t(f);
    t.join();
}

TEST(SchedulingSlice, KeepsTheNiceLevelAndIsInheritedByLaterThreads) {
    onThread([] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(threadId()), 7), 0);
        const long long before = currentSlice();
        ASSERT_TRUE(LSys::askShortSchedulingSlice(1000));
        errno = 0;
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(threadId())), 7);
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        // Kernels before 6.12 take no slice request and report their own.
        if (before < 0 || currentSlice() == before) GTEST_SKIP() << "this kernel takes no slice request";
        EXPECT_EQ(currentSlice(), 1000000);
        long long childSlice = -1;
        int childNice = 0;
        std::thread child([&] {
            childSlice = currentSlice();
            childNice = getpriority(PRIO_PROCESS, id_t(threadId()));
        });
        child.join();
        EXPECT_EQ(childSlice, 1000000);
        EXPECT_EQ(childNice, 7);
    });
}

TEST(SchedulingSlice, LeavesAPolicyOtherThanTheOrdinaryOneAlone) {
    onThread([] {
        sched_param param{};
        ASSERT_EQ(sched_setscheduler(0, SCHED_BATCH, &param), 0);
        const long long before = currentSlice();
        EXPECT_FALSE(LSys::askShortSchedulingSlice(1000));
        EXPECT_EQ(sched_getscheduler(0), SCHED_BATCH);
        EXPECT_EQ(currentSlice(), before);
    });
}

TEST(SchedulingSlice, KeepsAResetOnForkFlag) {
    // As chrt -R -o 0 starts a program: the ordinary policy, with children
    // going back to the defaults. The request must not clear the flag (and
    // unprivileged, a request that clears it is refused outright).
    onThread([] {
        sched_param param{};
        ASSERT_EQ(sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param), 0);
        EXPECT_TRUE(LSys::askShortSchedulingSlice(1000));
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER | SCHED_RESET_ON_FORK);
    });
}

}  // namespace
