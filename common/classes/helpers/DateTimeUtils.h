#pragma once
// Moves notification times into the daytime, 09:00 to 22:00 local time.

class DateTimeUtils {
public:
    // The delay (seconds from now) moved so that now + delay falls between
    // 09:00 and 22:00 local time; minutes and seconds are kept (23:40 moves
    // to 09:40 of the next day, 02:00 to 09:00 of the same day).
    static double shiftToDaytime(float delay);
};
