/*
 * Implements the platform client over files in the data folder. Each call reads its settings
 * again, works in the records folder of lastPlayer_, logs itself and posts its completion to the
 * main queue, so the completion never runs inside the call. lastPlayer_ is set only by the sign-in
 * check and picks the folder for every later call; with no usable folder, reports are refused. The
 * online setting alone makes reports fail while sign-in keeps working.
 */
#include "helpers/gamecenter/linux/LocalGameService.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "helpers/gamecenter/AchievementProgressFile.h"
#include "helpers/servicefiles/ServiceFiles.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Paths.h"

namespace LServices {

namespace {

constexpr const char* kSettingsFile = "game_service.json";

// A boolean setting: the variable ("0", "off", "false" are false), else the
// file's boolean, else the fallback.
bool boolSetting(const char* env, const char* key, bool fallback) {
    // A set but empty variable counts as unset and falls through to the file. Any text other than
    // the three false words, such as "no", counts as true.
    if (const char* v = std::getenv(env); v && *v) {
        std::string s(v);
        return !(s == "0" || s == "off" || s == "false");
    }
    nlohmann::json j;
    // The settings file is capped at 64 KiB. A missing, oversized or damaged file, a non-object or
    // a non-boolean value all end in the fallback.
    if (readJsonFile(LNative::Paths::dataPath(kSettingsFile), 64 * 1024, j) == ReadStatus::ok && j.is_object()) {
        auto it = j.find(key);
        if (it != j.end() && it->is_boolean()) return it->get<bool>();
    }
    return fallback;
}

// %g keeps the log short: 50 prints as "50" and 12.5 as "12.5".
std::string percentText(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", p);
    return buf;
}

}  // namespace

std::unique_ptr<GameServiceClient> createPlatformGameServiceClient() { return std::make_unique<LocalGameService>(); }

std::string LocalGameService::playerSetting() { return setting("LF_GAME_SERVICE_PLAYER", kSettingsFile, "player", ""); }

bool LocalGameService::onlineSetting() { return boolSetting("LF_GAME_SERVICE_ONLINE", "online", true); }

bool LocalGameService::availableSetting() { return boolSetting("LF_GAME_SERVICE", "available", true); }

// The identifier is checked before it is joined to the path. The folder is made again on every
// call that gets this far.
std::string LocalGameService::playerFolder(const std::string& playerId) {
    if (!AchievementProgressFile::isSafePlayerId(playerId)) return {};
    std::string folder = LNative::Paths::dataPath("game_service/" + playerId);
    LNative::FileManager::makeFolders(folder);
    return folder;
}

// The in-memory log always grows. The file line is written only when lastPlayer_ gives a folder.
void LocalGameService::record(const std::string& call) {
    calls_.push_back(call);
    std::string folder = playerFolder(lastPlayer_);
    if (!folder.empty()) appendJsonLine(folder + "/calls.jsonl", nlohmann::json{{"call", call}});
}

bool LocalGameService::isAvailable() { return availableSetting(); }

// Clearing answered_ makes recheckSignIn answer this new handler even when the player has not
// changed.
void LocalGameService::authenticate(AuthHandler handler) {
    handler_ = std::move(handler);
    answered_ = false;
    calls_.push_back("authenticate");
    recheckSignIn();
}

// The handler hears only the first answer after authenticate, or a player different from the last
// one answered. ok is true exactly when the identifier is non-empty. The posted task holds its own
// copy of the handler, so a later authenticate does not redirect this answer.
void LocalGameService::recheckSignIn() {
    if (!handler_) return;
    std::string player = playerSetting();
    if (answered_ && player == lastPlayer_) return;
    answered_ = true;
    lastPlayer_ = player;
    AuthHandler handler = handler_;
    bool ok = !player.empty();
    LNative::MainQueue::post([handler, ok, player] { handler(ok, player); });
}

void LocalGameService::loadAchievements(AchievementsCompletion done) {
    record("load-achievements");
    std::string folder = playerFolder(lastPlayer_);
    PercentMap percents;
    // Any load result except refused counts as success, so a missing file gives ok with no
    // records. No folder or an offline service fails without reading.
    bool ok = !folder.empty() && onlineSetting() &&
              AchievementProgressFile::load(folder + "/achievements.json", percents) !=
                  AchievementProgressFile::Load::refused;
    std::vector<ServiceAchievementRecord> records;
    if (ok) {
        // An achievement counts as completed at 100 percent or more.
        for (const auto& [id, p] : percents) records.push_back({id, p, p >= 100});
    }
    LNative::MainQueue::post([done, ok, records] { done(ok, records); });
}

void LocalGameService::loadAchievementDescriptions(DescriptionsCompletion done) {
    record("load-descriptions");
    std::vector<std::string> ids;
    nlohmann::json j;
    ReadStatus status = readJsonFile(LNative::Paths::dataPath("game_service/descriptions.json"), 256 * 1024, j);
    // A missing file means no descriptions and still succeeds. A file that is not a JSON array
    // fails.
    bool ok = status == ReadStatus::missing || (status == ReadStatus::ok && j.is_array());
    if (status == ReadStatus::ok && j.is_array()) {
        for (const auto& e : j) {
            // One non-string entry, or more than kMaxEntries entries, empties the list and fails
            // the call, so no partial list is delivered.
            if (!e.is_string() || ids.size() >= AchievementProgressFile::kMaxEntries) {
                ok = false;
                ids.clear();
                break;
            }
            ids.push_back(e.get<std::string>());
        }
    }
    LNative::MainQueue::post([done, ok, ids] { done(ok, ids); });
}

void LocalGameService::reportAchievement(const std::string& identifier, double percent, Completion done) {
    std::string folder = playerFolder(lastPlayer_);
    bool ok = !folder.empty() && onlineSetting();
    if (ok) {
        PercentMap percents;
        std::string path = folder + "/achievements.json";
        // A damaged record is replaced rather than blocking every report.
        AchievementProgressFile::load(path, percents);
        // The service never lowers a percent.
        double& slot = percents[identifier];
        // Example: a stored 80 and a report of 50 keeps 80, and the call still succeeds if the
        // file saves. A new identifier starts at 0, so a report of 0 just saves 0.
        if (percent > slot) slot = percent;
        ok = AchievementProgressFile::save(path, percents);
    }
    // The log line is written after the file work, so it carries the outcome.
    record("report-achievement " + identifier + " " + percentText(percent) + (ok ? " ok" : " refused"));
    LNative::MainQueue::post([done, ok] { done(ok); });
}

void LocalGameService::reportScore(const std::string& leaderboard, int64_t value, Completion done) {
    std::string folder = playerFolder(lastPlayer_);
    bool ok = !folder.empty() && onlineSetting() &&
              appendJsonLine(folder + "/scores.jsonl", nlohmann::json{{"leaderboard", leaderboard}, {"value", value}});
    record("report-score " + leaderboard + " " + std::to_string(value) + (ok ? " ok" : " refused"));
    LNative::MainQueue::post([done, ok] { done(ok); });
}

void LocalGameService::resetAchievements(Completion done) {
    std::string folder = playerFolder(lastPlayer_);
    bool ok = !folder.empty() && onlineSetting();
    // The removal's result is not checked. The reset reports ok whenever there is a folder and the
    // service is online.
    if (ok) LNative::FileManager::remove(folder + "/achievements.json");
    record(std::string("reset") + (ok ? " ok" : " refused"));
    LNative::MainQueue::post([done, ok] { done(ok); });
}

void LocalGameService::presentView(int state, std::function<void()> finished) {
    record("present " + std::to_string(state));
    // The view closes at once: there is no one to look at it.
    LNative::MainQueue::post([finished] {
        // An empty finished is skipped.
        if (finished) finished();
    });
}

// Only logs the call. No sign-in answer follows until recheckSignIn sees a new player setting.
void LocalGameService::openServiceApplication() { record("open-app"); }

}  // namespace LServices
