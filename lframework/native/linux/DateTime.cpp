/*
 * Returns the wall clock from gettimeofday unless a test clock is installed. The mutex guards the
 * replaceable function.
 */
#include "native/DateTime.h"

#include <sys/time.h>

#include <mutex>
#include <utility>

namespace LNative {

namespace {
std::mutex g_mutex;
std::function<double()> g_clock;
}  // namespace

double DateTime::getAsDouble() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The installed clock runs under the lock, so it must not call setClockForTesting.
        if (g_clock) return g_clock();
    }
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1000000.0;
}

void DateTime::setClockForTesting(std::function<double()> clock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

}  // namespace LNative
