#pragma once
// The two ad analytics events, "ADS_AD_SHOWN" and "ADS_AD_PRESSED", with
// the parameters {"type", "place", "ad_id"}, sent through the game's
// analytics front (AnalyticsSupervisor). An observer may watch them too.
// Main thread.

#include <functional>

#include "ios/LDictionary.h"
#include "ios/LString.h"

class AdAnalyticsHelper {
public:
    // Sees (event name, parameters) of every event after it was logged.
    using Observer = std::function<void(LString* event, LDictionary* params)>;

    static void logShowEvent(LString* type, LString* place, int adId = 1);
    static void logPressedEvent(LString* type, LString* place, int adId = 1);
    static void setObserver(Observer observer);
};
