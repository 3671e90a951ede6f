#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ios/LObject.h"
#include "native/Threads.h"
#include "support/HangTimeout.h"

using LNative::Threads;

namespace {

// Records what happened on the worker thread; the test waits on it.
struct Signal {
    std::mutex m;
    std::condition_variable cv;
    bool ran = false;
    bool released = false;
    std::thread::id worker;
    size_t pendingAtTaskEnd = 0;

    void set(bool Signal::*flag) {
        std::lock_guard<std::mutex> lock(m);
        this->*flag = true;
        cv.notify_all();
    }
    bool waitFor(bool Signal::*flag) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(lftest::kHangTimeoutMs), [&] { return this->*flag; });
    }
};

class Tracked : public LObject {
public:
    Signal* signal;
    void dealloc() override {
        signal->set(&Signal::released);
        LObject::dealloc();
    }
};

void taskWithScope(void* arg) {
    Signal* s = static_cast<Signal*>(arg);
    Threads::LThread scope;
    s->worker = std::this_thread::get_id();
    Tracked* t = new Tracked;
    t->signal = s;
    t->autorelease();
    s->pendingAtTaskEnd = LAutoReleasePool::instance()->pendingCount();
    s->set(&Signal::ran);
}

TEST(Threads, LaunchTaskRunsOnANewThreadAndDrainsItsPool) {
    Signal s;
    ASSERT_TRUE(Threads::launchTask(taskWithScope, &s));
    ASSERT_TRUE(s.waitFor(&Signal::ran));
    ASSERT_TRUE(s.waitFor(&Signal::released)) << "autoreleased object not released at the end of the task";
    EXPECT_NE(s.worker, std::this_thread::get_id());
    EXPECT_EQ(s.pendingAtTaskEnd, 1u);
}

TEST(Threads, LThreadScopeDrainsTheThreadsOwnListOnly) {
    Signal s;
    // An object autoreleased on this thread must survive the worker's drain.
    bool mainReleased = false;
    struct MainTracked : LObject {
        bool* flag;
        void dealloc() override {
            *flag = true;
            LObject::dealloc();
        }
    };
    MainTracked* mine = new MainTracked;
    mine->flag = &mainReleased;
    mine->autorelease();

    Tracked* kept = nullptr;
    std::thread worker([&] {
        {
            Threads::LThread scope;
            Tracked* t = new Tracked;
            t->signal = &s;
            t->autorelease();
            t->retain();  // kept past the scope: released exactly once there
            kept = t;
            EXPECT_FALSE(s.released);
        }
        EXPECT_EQ(LAutoReleasePool::instance()->pendingCount(), 0u);
        s.set(&Signal::ran);
    });
    worker.join();
    EXPECT_TRUE(s.ran);
    EXPECT_FALSE(s.released) << "the retained object must survive one release";
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->retainCount(), 1);
    kept->release();
    EXPECT_TRUE(s.released);
    EXPECT_FALSE(mainReleased);
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_TRUE(mainReleased);
}

TEST(Threads, FunctionObjectTasksRun) {
    Signal s;
    ASSERT_TRUE(Threads::launchTask([&s] { s.set(&Signal::ran); }));
    EXPECT_TRUE(s.waitFor(&Signal::ran));
    EXPECT_FALSE(Threads::launchTask(std::function<void()>()));
    EXPECT_FALSE(Threads::launchTask(nullptr, nullptr));
}

int threadsOfThisProcess() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// Runs after the task, as its thread ends: the thread is still there while
// this sleeps, although its task is over.
struct SlowThreadEnd {
    bool used = false;
    ~SlowThreadEnd() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};
thread_local SlowThreadEnd slowEnd;

// When shutdown says no worker runs, their threads are gone too, not only
// their tasks: the process may end right after it.
TEST(Threads, ShutdownReturnsOnlyWhenTheFinishedWorkersThreadsHaveEnded) {
    // A first worker, ended before the count: a sanitizer's runtime starts
    // a thread of its own with the process's first thread.
    ASSERT_TRUE(Threads::launchTask([] {}));
    ASSERT_TRUE(Threads::shutdown(lftest::kHangTimeoutMs / 1000.0));
    Threads::resume();
    const int before = threadsOfThisProcess();
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Threads::launchTask([&ran] {
            slowEnd.used = true;  // made on this thread, so it is destroyed as the thread ends
            ++ran;
        }));
    }
    const bool none = Threads::shutdown(lftest::kHangTimeoutMs / 1000.0);
    const int after = threadsOfThisProcess();
    Threads::resume();
    EXPECT_TRUE(none);
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(after, before) << "threads of finished tasks were still ending";
}

// With a default thread stack as large as the whole user address space,
// the system refuses every new thread: the refusal is a result and a
// message, and the task does not run.
TEST(Threads, ThreadThatCannotStartIsReported) {
    pthread_attr_t saved;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 47), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);

    std::atomic<bool> ran{false};
    testing::internal::CaptureStderr();
    bool started = Threads::launchTask([&ran] { ran = true; });
    std::string err = testing::internal::GetCapturedStderr();

    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);

    EXPECT_FALSE(started);
    EXPECT_NE(err.find("cannot start a thread"), std::string::npos) << err;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
}

}  // namespace
