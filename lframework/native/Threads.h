#pragma once
// Worker threads. A task runs on a new thread; the caller gets no handle
// and never joins it: a finished task's thread is joined by the next start
// or by shutdown. Every task keeps an LThread scope for its
// whole run, so that objects it autoreleases are released when it ends.
//
// At shutdown the workers are told to stop (stopRequested) and waited for
// with a time limit, so that none of them is still using the process's
// shared state while it is torn down: the shell does this when the program
// ends, and the process does it once more as its static objects are
// destroyed.

#include <functional>

namespace LNative {

class Threads {
public:
    using Task = void (*)(void*);

    // Starts a thread that runs task(argument). When the system
    // refuses to start a thread, a message goes to stderr and the result is
    // false (the task does not run); nothing is thrown.
    static bool launchTask(Task task, void* argument);
    static bool launchTask(std::function<void()> task);

    // True once shutdown began: long work (a download) should give up.
    static bool stopRequested();
    // Number of tasks started and not yet finished.
    static int runningTasks();
    // Asks every worker to stop and waits until none runs or the time is
    // up; true when none runs. The threads of finished tasks have ended
    // when it returns. Later tasks are still started (and told to
    // stop at once).
    static bool shutdown(double timeoutSeconds);
    // Lets workers run normally again after a shutdown (a shell that ended
    // in a process that goes on, as in tests).
    static void resume();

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
