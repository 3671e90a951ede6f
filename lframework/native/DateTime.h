#pragma once
// The wall clock.

#include <functional>

namespace LNative {

class DateTime {
public:
    // Seconds since 1970-01-01 00:00 UTC, microsecond resolution.
    static double getAsDouble();
    // Replaces the clock (tests); an empty function restores the system
    // clock.
    static void setClockForTesting(std::function<double()> clock);
};

}  // namespace LNative
