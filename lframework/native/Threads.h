#pragma once
// Worker threads. A task runs on a new detached thread; the caller gets no
// handle and never joins it. Every task keeps an LThread scope for its
// whole run, so that objects it autoreleases are released when it ends.

#include <functional>

namespace LNative {

class Threads {
public:
    using Task = void (*)(void*);

    // Starts a detached thread that runs task(argument). When the system
    // refuses to start a thread, a message goes to stderr and the result is
    // false (the task does not run); nothing is thrown.
    static bool launchTask(Task task, void* argument);
    static bool launchTask(std::function<void()> task);

    // Scope of a thread's framework state: when it ends it drains the
    // thread's autorelease list (each pending object released once).
    class LThread {
    public:
        LThread();
        ~LThread();
        LThread(const LThread&) = delete;
        LThread& operator=(const LThread&) = delete;
    };
};

}  // namespace LNative
