/*
 * Holds the two process-wide analytics clients and routes game events to them. setup must run
 * first. It creates the platform clients unless resetForTesting supplied some, starts them with
 * the configured key, token and app version, and only then sets settedUp; logEventWithParams drops
 * anything sent before that. resetForTesting swaps the clients and clears settedUp, so setup has
 * to run again before events flow.
 */
#include "analytics/AnalyticsEvents.h"

#include "helpers/servicefiles/ServiceFiles.h"
#include "native/Device.h"

namespace {
std::unique_ptr<LServices::UsageAnalyticsClient> g_usage;
std::unique_ptr<LServices::EventAnalyticsClient> g_events;

// Built-in values of the client settings (the settings replace them).
constexpr const char* kDefaultUsageKey = "NIBBLO2026USAGEKEY00";
constexpr const char* kDefaultEventToken = "5f1c0e8a3b7d49c2a6e4f0b18d2c7a93";
constexpr const char* kDefaultAppName = "Nibblo";
constexpr const char* kSettingsFile = "analytics.json";
}  // namespace

namespace LServices {
std::string AnalyticsSettings::usageAnalyticsKey() {
    return setting("LF_USAGE_ANALYTICS_KEY", kSettingsFile, "usage_analytics_key", kDefaultUsageKey);
}
std::string AnalyticsSettings::eventAnalyticsToken() {
    return setting("LF_EVENT_ANALYTICS_TOKEN", kSettingsFile, "event_analytics_token", kDefaultEventToken);
}
std::string AnalyticsSettings::appName() { return kDefaultAppName; }
}  // namespace LServices

bool AnalyticsEvents::settedUp = false;

void AnalyticsEvents::resetForTesting(std::unique_ptr<LServices::UsageAnalyticsClient> usage,
                                      std::unique_ptr<LServices::EventAnalyticsClient> events) {
    g_usage = std::move(usage);
    g_events = std::move(events);
    // Clearing settedUp makes logEventWithParams drop events until setup runs again with the new
    // clients.
    settedUp = false;
}

LServices::UsageAnalyticsClient* AnalyticsEvents::usageClient() { return g_usage.get(); }
LServices::EventAnalyticsClient* AnalyticsEvents::eventClient() { return g_events.get(); }

void AnalyticsEvents::setup() {
    LString* v = Device::getAppVersion();
    // A missing version becomes an empty string, which is still passed to both clients and to the
    // super properties.
    std::string version = v ? v->asUtf8() : std::string();

    if (!g_usage) g_usage = LServices::createPlatformUsageAnalyticsClient();
    g_usage->setAppVersion(version);
    g_usage->startSession(LServices::AnalyticsSettings::usageAnalyticsKey());

    if (!g_events) g_events = LServices::createPlatformEventAnalyticsClient();
    g_events->startWithToken(LServices::AnalyticsSettings::eventAnalyticsToken());
    g_events->registerSuperProperties({{"app", LServices::AnalyticsSettings::appName()}, {"version", version}});

    settedUp = true;
}

void AnalyticsEvents::logEventWithParams(LString* name, LDictionary* params, int flags) {
    if (!settedUp || !name) return;
    std::string eventName = name->asUtf8();
    // Null params become an empty JSON object rather than null.
    nlohmann::json converted = params ? params->getNSDictionary() : nlohmann::json::object();
    // Each flag bit is tested on its own: flags 3 sends to both clients, 1 only to usage, 0 to
    // none.
    if ((flags & USAGE_ANALYTICS) && g_usage) g_usage->logEvent(eventName, converted);
    if ((flags & EVENT_ANALYTICS) && g_events) g_events->track(eventName, converted);
}
