/*
 * Shifts a delay using the platform clock and the local time zone; only the hour is moved.
 */
#include "classes/helpers/DateTimeUtils.h"

#include <cmath>
#include <ctime>

#include "native/DateTime.h"

double DateTimeUtils::shiftToDaytime(float delay) {
    if (!std::isfinite(delay)) return 0.0;
    double now = LNative::DateTime::getAsDouble();
    if (!std::isfinite(now)) return delay;
    time_t t = static_cast<time_t>(std::floor(now)) + static_cast<time_t>(delay);
    struct tm local {};
    if (!localtime_r(&t, &local)) return delay;
    int h = local.tm_hour;
    int shift = 0;
    // Example: 23:40 has h 23, so the shift is 10 hours, giving 09:40; 05:20 gives a shift of 4,
    // giving 09:20.
    if (h >= 22)
        shift = 33 - h;  // 09:xx of the next day
    else if (h < 9)
        shift = 9 - h;  // 09:xx of the same day
    return delay + shift * 3600.0;
}
