#include "classes/helpers/LocalReminders.h"

#include "classes/helpers/DateTimeUtils.h"
#include "native/ApplicationFunctionality.h"
#include "native/LocalNotification.h"

const int LocalReminders::kDelays[kCount] = {86400, 259200, 604800};

namespace {

void cancelAll() {
    for (int id = 0; id < LocalReminders::kCount; ++id) LNative::LocalNotification::cancel(id);
}

}  // namespace

void LocalReminders::scheduleLocalNotifications(LString* text) {
    if (!text || text->length() == 0) return;
    cancelAll();
    for (int id = 0; id < kCount; ++id) {
        double delay = DateTimeUtils::shiftToDaytime(static_cast<float>(kDelays[id]));
        LNative::LocalNotification::schedule(id, text, static_cast<int>(delay), false);
    }
}

void LocalReminders::cancelLocalNotifications() {
    LNative::ApplicationFunctionality::removeAllNotifications();
    cancelAll();
}
