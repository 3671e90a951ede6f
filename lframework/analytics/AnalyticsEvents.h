#pragma once
// The game's channel to the outside analytics clients: setup starts a
// usage-analytics client and an event-analytics client, and each event goes,
// with its parameters, to the clients its flags select.

#include <memory>

#include "analytics/AnalyticsClients.h"
#include "ios/LDictionary.h"
#include "ios/LString.h"

class AnalyticsEvents {
public:
    // Client selection flags of logEventWithParams.
    enum : int { USAGE_ANALYTICS = 1, EVENT_ANALYTICS = 2 };

    // False until setup has run; events sent before are dropped.
    static bool settedUp;

    // Starts both clients: the usage client gets the application version and
    // a session with its API key; the event client is made with its token
    // and gets the super properties "app" and "version".
    static void setup();
    // Sends the event to the clients selected by flags (bit 1 usage,
    // bit 2 event); nothing before setup. params may be null.
    static void logEventWithParams(LString* name, LDictionary* params, int flags);

    // Uses the given clients instead of the platform's at the next setup,
    // and forgets the set-up (tests). Null: the platform's.
    static void resetForTesting(std::unique_ptr<LServices::UsageAnalyticsClient> usage,
                                std::unique_ptr<LServices::EventAnalyticsClient> events);
    static LServices::UsageAnalyticsClient* usageClient();
    static LServices::EventAnalyticsClient* eventClient();
};
