#pragma once
// The one queue through which other threads (network, platform layers, ad
// and service clients) hand work to the main thread. The shell drains it at
// the start of every frame, before the update; tests drain it themselves.

#include <cstddef>
#include <functional>

namespace LNative {

class MainQueue {
public:
    // Thread-safe: appends a task to run on the main thread.
    static void post(std::function<void()> task);
    // Runs every task queued so far, in the order posted. Tasks posted while
    // draining run in the next drain. Returns how many ran.
    static size_t drain();
    // Number of tasks waiting.
    static size_t pending();
    // Forgets every waiting task without running it.
    static void clear();
};

}  // namespace LNative
