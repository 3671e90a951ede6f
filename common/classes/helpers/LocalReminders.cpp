/*
 * Schedules the three reminders with a single replace call and cancels them along with any
 * delivered notifications. Both paths use the id list from allIds, so the ids that are scheduled
 * and the ids that are cancelled always match.
 */
#include "classes/helpers/LocalReminders.h"

#include "classes/helpers/DateTimeUtils.h"
#include "native/ApplicationFunctionality.h"
#include "native/LocalNotification.h"

const int LocalReminders::kDelays[kCount] = {86400, 259200, 604800};

namespace {

std::vector<int> allIds() {
    std::vector<int> ids;
    for (int id = 0; id < LocalReminders::kCount; ++id) ids.push_back(id);
    return ids;
}

}  // namespace

void LocalReminders::scheduleLocalNotifications(LString* text) {
    if (!text || text->length() == 0) return;
    std::vector<LNative::LocalNotification::Request> requests;
    for (int id = 0; id < kCount; ++id) {
        // Each delay goes through shiftToDaytime as a float. The double result is then cut down to
        // whole seconds for the request.
        double delay = DateTimeUtils::shiftToDaytime(static_cast<float>(kDelays[id]));
        requests.push_back({id, text, static_cast<int>(delay), false});
    }
    // The earlier reminders go and the new ones come in one write.
    LNative::LocalNotification::replace(requests, allIds());
}

void LocalReminders::cancelLocalNotifications() {
    LNative::ApplicationFunctionality::removeAllNotifications();
    LNative::LocalNotification::cancel(allIds());
}
