#include "native/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "ios/LObject.h"

namespace LNative {
namespace {

struct WorkerState {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::atomic<bool> stopping{false};
};

// Never destroyed: workers that outlive the wait at exit still find it.
WorkerState& workers() {
    static WorkerState* state = new WorkerState;
    return *state;
}

// The last chance at exit: made with the first worker, so it is destroyed
// before the static objects that existed when that worker started.
struct ExitWait {
    ~ExitWait() { Threads::shutdown(kExitWaitSeconds); }
    static constexpr double kExitWaitSeconds = 3.0;
};

void finished() {
    WorkerState& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (--w.running == 0) w.idle.notify_all();
}

}  // namespace

// This system has no platform autorelease pool of its own: the scope only
// owns the framework's list of the thread.
Threads::LThread::LThread() = default;

Threads::LThread::~LThread() { LAutoReleasePool::instance()->doneForThread(); }

bool Threads::launchTask(std::function<void()> task) {
    if (!task) return false;
    static ExitWait exitWait;
    (void)exitWait;
    {
        std::lock_guard<std::mutex> lock(workers().mutex);
        ++workers().running;
    }
    try {
        std::thread t([task = std::move(task)]() mutable {
            {
                // Drains whatever the task leaves autoreleased, also when
                // the task itself keeps no scope.
                Threads::LThread scope;
                task();
            }
            finished();
        });
        t.detach();
        return true;
    } catch (const std::system_error& e) {
        finished();
        std::fprintf(stderr, "LNative::Threads: cannot start a thread: %s\n", e.what());
    } catch (const std::exception& e) {
        finished();
        std::fprintf(stderr, "LNative::Threads: cannot start a thread: %s\n", e.what());
    }
    return false;
}

bool Threads::stopRequested() { return workers().stopping.load(std::memory_order_acquire); }

int Threads::runningTasks() {
    std::lock_guard<std::mutex> lock(workers().mutex);
    return workers().running;
}

bool Threads::shutdown(double timeoutSeconds) {
    WorkerState& w = workers();
    w.stopping.store(true, std::memory_order_release);
    std::unique_lock<std::mutex> lock(w.mutex);
    const auto limit = std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0);
    return w.idle.wait_for(lock, limit, [&] { return w.running == 0; });
}

void Threads::resume() { workers().stopping.store(false, std::memory_order_release); }

bool Threads::launchTask(Task task, void* argument) {
    if (!task) return false;
    return launchTask(std::function<void()>([task, argument] { task(argument); }));
}

}  // namespace LNative
