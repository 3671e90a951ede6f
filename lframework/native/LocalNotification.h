#pragma once
// Local notifications (reminders shown by the system while the program is
// not running). This system has no notification service: scheduled
// reminders are kept in a small file of the data folder,
// "notifications.json", written atomically, and stay there until
// cancelled. Anything that delivers them reads that file.

#include <string>
#include <vector>

#include "ios/LString.h"

namespace LNative {

class LocalNotification {
public:
    // Bits of the user's notification settings.
    enum SettingType : unsigned {
        SETTING_BADGE = 1,
        SETTING_SOUND = 2,
        SETTING_ALERT = 4,
        SETTING_ALL = 7,
    };

    // One scheduled reminder as stored.
    struct Scheduled {
        int id;
        bool alert;               // whether the text is shown
        std::string text;         // UTF-8; empty when alerts are not allowed
        std::string alertAction;  // always empty
        bool sound;               // the default notification sound
        int badge;                // badge number, 0 for none
        double fireTime;          // seconds since 1970
    };

    // Schedules a reminder delay seconds from now. The user's settings
    // decide what it carries: the text when alerts are allowed, the sound
    // when sounds are allowed and withSound is set, badge 1 when badges are
    // allowed. False when the store cannot be written.
    static bool schedule(int id, LString* text, int delaySeconds, bool withSound);
    // Removes every scheduled reminder with this id.
    static bool cancel(int id);
    // Removes every scheduled reminder with one of these ids, with one write
    // of the store (none when there was nothing to remove).
    static bool cancel(const std::vector<int>& ids);

    // A reminder to schedule, as schedule() takes it.
    struct Request {
        int id;
        LString* text;
        int delaySeconds;
        bool withSound;
    };
    // Removes every scheduled reminder with one of cancelIds and schedules
    // the requests after the rest, in one write of the store, so that a
    // crash leaves either the old set or the new one.
    static bool replace(const std::vector<Request>& requests, const std::vector<int>& cancelIds);
    // The scheduled reminders in the order they were scheduled.
    static std::vector<Scheduled> scheduled();

    // The user's settings (SettingType bits); everything is allowed until
    // set otherwise.
    static void setUserSettings(unsigned types);
    static unsigned userSettings();

    // Path of the store file.
    static std::string storePath();
};

}  // namespace LNative
