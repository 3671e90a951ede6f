#include "native/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <exception>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ios/LObject.h"

namespace LNative {
namespace {

// A started worker: its thread and the flag it sets when its task is done.
// The flag is written and read only under the workers' mutex; it is shared
// because the thread may finish before its entry is on the list.
struct Worker {
    std::thread thread;
    std::shared_ptr<bool> done;
};

struct WorkerState {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::atomic<bool> stopping{false};
    // Threads not joined yet. A thread whose task is done still runs its
    // thread-local destructors and the system's thread exit; it is joined by
    // the next start or by shutdown, so that none still runs code while the
    // process tears down its static objects.
    std::vector<Worker> threads;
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

void finished(bool& done) {
    WorkerState& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    done = true;
    if (--w.running == 0) w.idle.notify_all();
}

// Joins the threads whose tasks are done. The joins wait only for the end
// of a thread that has finished its task, outside the lock.
void joinFinished() {
    WorkerState& w = workers();
    std::vector<Worker> ended;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        auto keep = std::partition(w.threads.begin(), w.threads.end(),
                                   [](const Worker& k) { return !*k.done; });
        std::move(keep, w.threads.end(), std::back_inserter(ended));
        w.threads.erase(keep, w.threads.end());
    }
    for (Worker& k : ended) k.thread.join();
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
    joinFinished();
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(workers().mutex);
        ++workers().running;
    }
    try {
        std::thread t([task = std::move(task), done]() mutable {
            {
                // Drains whatever the task leaves autoreleased, also when
                // the task itself keeps no scope.
                Threads::LThread scope;
                task();
            }
            finished(*done);
        });
        std::lock_guard<std::mutex> lock(workers().mutex);
        workers().threads.push_back(Worker{std::move(t), done});
        return true;
    } catch (const std::system_error& e) {
        finished(*done);
        std::fprintf(stderr, "LNative::Threads: cannot start a thread: %s\n", e.what());
    } catch (const std::exception& e) {
        finished(*done);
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
    bool none;
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        const auto limit = std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0);
        none = w.idle.wait_for(lock, limit, [&] { return w.running == 0; });
    }
    // Whatever finished is joined, so that its thread is gone on return.
    joinFinished();
    return none;
}

void Threads::resume() { workers().stopping.store(false, std::memory_order_release); }

bool Threads::launchTask(Task task, void* argument) {
    if (!task) return false;
    return launchTask(std::function<void()>([task, argument] { task(argument); }));
}

}  // namespace LNative
