#pragma once
// The analytics clients on this system write what they would send as JSON
// lines, one file per client in the data folder:
//
//   analytics_usage.jsonl   {"op":"version","version":V}
//                           {"op":"session"}
//                           {"op":"event","name":N,"params":{...}}
//   analytics_events.jsonl  {"op":"start"}
//                           {"op":"super","properties":{...}}
//                           {"op":"track","event":N,"properties":{...}}
//
// A tracked event's properties are its own with the super properties added
// (its own win). Every line also carries "time" (milliseconds since the
// epoch). Key and token are kept in memory only. A file that reaches
// kMaxLogBytes is renamed to "<file>.1" (replacing the older one) and a new
// one begins, so each client keeps at most about twice that.

#include <cstdint>
#include <string>

#include "analytics/AnalyticsClients.h"

namespace LServices {

// Size at which an analytics file is set aside and a new one begun.
inline constexpr uint64_t kMaxLogBytes = 1024 * 1024;

class JsonLinesUsageClient : public UsageAnalyticsClient {
public:
    // path: the file; empty: the data folder's "analytics_usage.jsonl".
    explicit JsonLinesUsageClient(std::string path = {});
    void setAppVersion(const std::string& version) override;
    void startSession(const std::string& apiKey) override;
    void logEvent(const std::string& name, const nlohmann::json& parameters) override;

    const std::string& path() const { return path_; }
    bool sessionStarted() const { return !apiKey_.empty(); }

private:
    void write(nlohmann::json line);
    std::string path_;
    std::string version_;
    std::string apiKey_;
};

class JsonLinesEventClient : public EventAnalyticsClient {
public:
    // path: the file; empty: the data folder's "analytics_events.jsonl".
    explicit JsonLinesEventClient(std::string path = {});
    void startWithToken(const std::string& token) override;
    void registerSuperProperties(const nlohmann::json& properties) override;
    void track(const std::string& name, const nlohmann::json& properties) override;

    const std::string& path() const { return path_; }
    bool started() const { return !token_.empty(); }

private:
    void write(nlohmann::json line);
    std::string path_;
    std::string token_;
    nlohmann::json super_ = nlohmann::json::object();
};

}  // namespace LServices
