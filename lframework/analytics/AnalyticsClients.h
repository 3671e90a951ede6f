#pragma once
// The two analytics clients behind AnalyticsEvents, and their settings.
//
// Settings (an environment variable wins over the data folder's settings
// file "analytics.json", a JSON object, which wins over the built-in value):
//   LF_USAGE_ANALYTICS_KEY   "usage_analytics_key"    the usage client's API key
//   LF_EVENT_ANALYTICS_TOKEN "event_analytics_token"  the event client's token
// The key and the token are secrets: they are handed to the clients only and
// never written to a log or a file.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace LServices {

struct AnalyticsSettings {
    static std::string usageAnalyticsKey();
    static std::string eventAnalyticsToken();
    // The product's display name, sent as the super property "app".
    static std::string appName();
};

// A usage-analytics client: sessions and named events with parameters.
class UsageAnalyticsClient {
public:
    virtual ~UsageAnalyticsClient() = default;
    virtual void setAppVersion(const std::string& version) = 0;
    virtual void startSession(const std::string& apiKey) = 0;
    virtual void logEvent(const std::string& name, const nlohmann::json& parameters) = 0;
};

// An event-analytics client: tracked events with properties, plus super
// properties added to every event.
class EventAnalyticsClient {
public:
    virtual ~EventAnalyticsClient() = default;
    virtual void startWithToken(const std::string& token) = 0;
    virtual void registerSuperProperties(const nlohmann::json& properties) = 0;
    virtual void track(const std::string& name, const nlohmann::json& properties) = 0;
};

// The platform's clients (linux/JsonLinesAnalytics.h on this system).
std::unique_ptr<UsageAnalyticsClient> createPlatformUsageAnalyticsClient();
std::unique_ptr<EventAnalyticsClient> createPlatformEventAnalyticsClient();

}  // namespace LServices
