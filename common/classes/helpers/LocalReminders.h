#pragma once
// The three reminders scheduled while the game is not being played: ids 0,
// 1 and 2, one, three and seven days after the application left the
// foreground, each moved into the daytime.

#include "ios/LString.h"

class LocalReminders {
public:
    static constexpr int kCount = 3;
    static const int kDelays[kCount];  // 86400, 259200, 604800 seconds

    // Cancels the reminders, then schedules them with the text. Nothing is
    // scheduled without a text (the strings file is not loaded). Called when
    // the application resigns active.
    static void scheduleLocalNotifications(LString* text);
    // Removes delivered notifications and cancels the reminders. Called when
    // the application becomes active and when it finishes launching.
    static void cancelLocalNotifications();
};
