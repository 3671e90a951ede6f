#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "native/DateTime.h"

using LNative::DateTime;

TEST(DateTime, WallClockSecondsWithMicroseconds) {
    // Each reading lies between the system clock's readings around it
    // (a millisecond either way for rounding), however long the machine
    // keeps this thread waiting in between.
    auto sys = [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    double before = sys();
    double a = DateTime::getAsDouble();
    double after = sys();
    EXPECT_GE(a, before - 0.001);
    EXPECT_LE(a, after + 0.001);
    EXPECT_GT(a, 1.7e9);  // after 2023
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    double b = DateTime::getAsDouble();
    EXPECT_GE(b - a, 0.002) << "sub-second resolution";
    EXPECT_LE(b, sys() + 0.001);

    DateTime::setClockForTesting([] { return 1234.5; });
    EXPECT_EQ(DateTime::getAsDouble(), 1234.5);
    DateTime::setClockForTesting(nullptr);
    before = sys();
    a = DateTime::getAsDouble();
    after = sys();
    EXPECT_GE(a, before - 0.001);
    EXPECT_LE(a, after + 0.001);
}
