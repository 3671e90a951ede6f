/*
 * Implements the file-writing analytics clients. Each client call becomes one JSON object that
 * write stamps with the current time and appends, capped at kMaxLogBytes, to that client's file.
 * The usage client drops events until a session has started with a non-empty key, and the event
 * client drops tracks until it has started with a non-empty token. Neither puts the key or token
 * in a line. The event client accumulates super properties and merges them under each track's own
 * properties.
 */
#include "analytics/linux/JsonLinesAnalytics.h"

#include <chrono>

#include "helpers/servicefiles/ServiceFiles.h"
#include "native/Paths.h"

namespace LServices {

namespace {
int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Non-object values such as null, arrays or scalars are replaced by {}, so params and properties
// are written as objects.
nlohmann::json objectOrEmpty(const nlohmann::json& j) { return j.is_object() ? j : nlohmann::json::object(); }
}  // namespace

std::unique_ptr<UsageAnalyticsClient> createPlatformUsageAnalyticsClient() {
    return std::make_unique<JsonLinesUsageClient>();
}

std::unique_ptr<EventAnalyticsClient> createPlatformEventAnalyticsClient() {
    return std::make_unique<JsonLinesEventClient>();
}

// ---- usage client ----

JsonLinesUsageClient::JsonLinesUsageClient(std::string path)
    : path_(path.empty() ? LNative::Paths::dataPath("analytics_usage.jsonl") : std::move(path)) {}

void JsonLinesUsageClient::write(nlohmann::json line) {
    line["time"] = nowMillis();
    appendJsonLineCapped(path_, line, kMaxLogBytes);
}

void JsonLinesUsageClient::setAppVersion(const std::string& version) {
    version_ = version;
    write({{"op", "version"}, {"version", version}});
}

void JsonLinesUsageClient::startSession(const std::string& apiKey) {
    // An empty key leaves the client without a session, so later events stay dropped.
    if (apiKey.empty()) return;
    apiKey_ = apiKey;
    write({{"op", "session"}});
}

void JsonLinesUsageClient::logEvent(const std::string& name, const nlohmann::json& parameters) {
    // Events before a session are not sent.
    if (apiKey_.empty()) return;
    write({{"op", "event"}, {"name", name}, {"params", objectOrEmpty(parameters)}});
}

// ---- event client ----

JsonLinesEventClient::JsonLinesEventClient(std::string path)
    : path_(path.empty() ? LNative::Paths::dataPath("analytics_events.jsonl") : std::move(path)) {}

void JsonLinesEventClient::write(nlohmann::json line) {
    line["time"] = nowMillis();
    appendJsonLineCapped(path_, line, kMaxLogBytes);
}

void JsonLinesEventClient::startWithToken(const std::string& token) {
    if (token.empty()) return;
    token_ = token;
    write({{"op", "start"}});
}

void JsonLinesEventClient::registerSuperProperties(const nlohmann::json& properties) {
    if (!properties.is_object()) return;
    // A later registration overwrites an earlier value under the same key; the written line holds
    // only this call's properties.
    for (auto it = properties.begin(); it != properties.end(); ++it) super_[it.key()] = it.value();
    write({{"op", "super"}, {"properties", properties}});
}

void JsonLinesEventClient::track(const std::string& name, const nlohmann::json& properties) {
    if (token_.empty()) return;
    nlohmann::json all = super_;
    nlohmann::json own = objectOrEmpty(properties);
    // Own properties are written after the super ones, so they win: super {"app":"x"} with own
    // {"app":"y","n":1} gives {"app":"y","n":1}.
    for (auto it = own.begin(); it != own.end(); ++it) all[it.key()] = it.value();
    write({{"op", "track"}, {"event", name}, {"properties", all}});
}

}  // namespace LServices
