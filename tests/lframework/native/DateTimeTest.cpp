#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "native/DateTime.h"

using LNative::DateTime;

TEST(DateTime, WallClockSecondsWithMicroseconds) {
    double sys = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    double a = DateTime::getAsDouble();
    EXPECT_NEAR(a, sys, 1.0);
    EXPECT_GT(a, 1.7e9);  // after 2023
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    double b = DateTime::getAsDouble();
    EXPECT_GE(b - a, 0.002) << "sub-second resolution";
    EXPECT_LT(b - a, 1.0);

    DateTime::setClockForTesting([] { return 1234.5; });
    EXPECT_EQ(DateTime::getAsDouble(), 1234.5);
    DateTime::setClockForTesting(nullptr);
    EXPECT_NEAR(DateTime::getAsDouble(), sys, 2.0);
}
