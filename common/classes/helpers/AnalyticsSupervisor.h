#pragma once
// The game's single front for the analytics channels: each event names the
// channels it goes to; events of the event-analytics channel carry the
// player's global parameters besides their own. Main thread only.

#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"

class BoxManager;

struct AnalyticsEvent {
    enum : int {
        TO_USAGE = 1,              // channel 1, the event's own parameters
        TO_EVENTS_WITH_GLOBALS = 2  // channel 2, with the global parameters
    };
    LString* name;
    int flags;
};

extern const AnalyticsEvent LAUNCH_FIRST_TIME;
extern const AnalyticsEvent LAUNCH_SESSION_START;
extern const AnalyticsEvent GAME_LEVEL_STARTED;
extern const AnalyticsEvent GAME_REVIVE_USED;
extern const AnalyticsEvent GAME_LEVEL_COMPLETED;
extern const AnalyticsEvent BOX_NEW_UNLOCKED;
extern const AnalyticsEvent ADS_AD_SHOWN;
extern const AnalyticsEvent ADS_AD_PRESSED;
extern const AnalyticsEvent ADS_MOREGAMES_PRESSED;

class AnalyticsSupervisor : public LObject {
public:
    const char* className() const override { return "AnalyticsSupervisor"; }

    static AnalyticsSupervisor* instance();

    void log(const AnalyticsEvent* event);
    // The caller's dictionary receives the global parameters.
    void log(const AnalyticsEvent* event, LDictionary* params);
    void collectGlobalParametersAndLogEvent(const AnalyticsEvent* event, LDictionary* params);

    // The box manager counted in "boxes_unlocked" (not retained; the root
    // view's). Without one the count is 0.
    static void setBoxManager(BoxManager* manager);
    // Forgets the advertising identifier read for the process.
    static void resetForTesting();

    // The "reason" parameter of a start reason ("" for an unknown one).
    static LString* reasonName(int startReason);
};
