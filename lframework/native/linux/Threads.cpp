#include "native/Threads.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "ios/LObject.h"

namespace LNative {

// This system has no platform autorelease pool of its own: the scope only
// owns the framework's list of the thread.
Threads::LThread::LThread() = default;

Threads::LThread::~LThread() { LAutoReleasePool::instance()->doneForThread(); }

bool Threads::launchTask(std::function<void()> task) {
    if (!task) return false;
    try {
        std::thread t([task = std::move(task)]() mutable {
            // Drains whatever the task leaves autoreleased, also when the
            // task itself keeps no scope.
            Threads::LThread scope;
            task();
        });
        t.detach();
        return true;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "LNative::Threads: cannot start a thread: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "LNative::Threads: cannot start a thread: %s\n", e.what());
    }
    return false;
}

bool Threads::launchTask(Task task, void* argument) {
    if (!task) return false;
    return launchTask(std::function<void()>([task, argument] { task(argument); }));
}

}  // namespace LNative
