/*
 * Reads the calling thread's CPU-time clock and returns it as fractional seconds.
 */
#include "support/ThreadTime.h"

#include <ctime>

namespace lftest {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace lftest
