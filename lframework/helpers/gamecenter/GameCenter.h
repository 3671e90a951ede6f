#pragma once
// The game service behind SocialGamingNetwork: signs the local player in,
// keeps the player's achievement progress in three tables and reports
// progress one achievement at a time.
//
// - achievements: identifier -> the service's achievement object (its
//   percent), as loaded from the service or made when first reported;
// - stored: identifier -> a percent whose report the service refused, sent
//   again at the next sign-in ("storedAchievements2_<player>" file);
// - cached: identifier -> the best percent known for the player
//   ("cachedAchievements_<player>" file).
//
// The files live in the data folder (AchievementProgressFile.h has their
// format); without a signed-in player there is no file name and nothing is
// read or written. Service completions arrive on the main thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "helpers/gamecenter/AchievementProgressFile.h"
#include "helpers/gamecenter/GameServiceClient.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "ios/LDictionary.h"
#include "ios/LString.h"

class GameCenter {
public:
    // The service's achievement object.
    struct ServiceAchievement {
        std::string identifier;
        double percentComplete = 0;
    };

    // Creates the singleton on first call with the platform client.
    static GameCenter* instance();
    // The singleton, or null before instance().
    static GameCenter* existingInstance();
    // Replaces the singleton by one over the given client (tests); a null
    // client removes it.
    static void resetForTesting(std::unique_ptr<LServices::GameServiceClient> client);
    // Decides when the local progress may be sent again after sign-in;
    // by default once the application's resource manager has loaded all it
    // was asked for (or when there is none). Null restores the default.
    static void setResourcesReadyCheck(std::function<bool()> check);

    // Draws the service's leaderboards (state 0) or achievements (state 1)
    // view inside the game, for services that only take note of the
    // request; called after the client was asked to present the view.
    // Null removes it.
    static void setViewPresenter(std::function<void(int state)> presenter);

    // Whether the client's service can be used on this device.
    static bool serviceUsable(LServices::GameServiceClient* client);

    // ---- class operations: nothing (null, false, -1) unless signed in ----
    static void showAchievementsView();
    static void showLeaderboardsView();
    static const ServiceAchievement* getAchievementForIdentifier(const std::string& identifier);
    static bool reportAchievementPercent(const std::string& identifier, double percent, bool saveCache);
    static bool reportAchievementAddPercent(const std::string& identifier, double percent, bool saveCache);
    static void reportStoredAchievements();
    // identifier (LString) -> percent (LNumber) of the local progress.
    static void resendAchievementsProgress(LDictionary* progress);
    static void resetAchievements();
    static void reportScore(int64_t value, const std::string& leaderboard);
    // -1 when not signed in, else the completed service achievements held.
    static int getUnlockedAchievementsCount();

    // ---- instance ----
    explicit GameCenter(std::unique_ptr<LServices::GameServiceClient> client);
    ~GameCenter();

    void authenticateLocalPlayer();
    void authenticatedWithSuccess(bool success, const std::string& playerId);
    void loadAchievements();
    void loadStoredAchievements();
    void saveStoredAchievements();
    void loadCachedAchievements();
    void saveCachedAchievements();
    void loadAchievementsDescriptions();

    bool isAvailable() const { return available_; }
    bool isLoggedIn() const { return loggedIn_; }
    const std::string& playerId() const { return playerId_; }
    ScorerDelegate* delegate() const { return delegate_; }
    void setDelegate(ScorerDelegate* d) { delegate_ = d; }
    LServices::GameServiceClient* client() const { return client_.get(); }
    // A number unique to this object in the process.
    uint64_t birth() const { return birth_; }

    const LServices::PercentMap& storedAchievements() const { return stored_; }
    const LServices::PercentMap& cachedAchievements() const { return cached_; }
    const std::vector<std::string>& achievementDescriptions() const { return descriptions_; }
    size_t achievementsInQueue() const { return queue_.size(); }
    // Whether the last read of the stored / cached file refused it.
    bool storedFileRefused() const { return storedRefused_; }
    bool cachedFileRefused() const { return cachedRefused_; }
    // Whether local progress waits for the resources before being resent.
    bool resendPending() const { return resendPending_; }

    // File paths of the signed-in player (empty when signed out).
    std::string storedFilePath() const;
    std::string cachedFilePath() const;

private:
    using AchievementPtr = std::shared_ptr<ServiceAchievement>;

    bool reportPercent(const std::string& identifier, double percent, bool saveCache);
    void resendProgress(LDictionary* progress);
    void addAchievementToQueue(const AchievementPtr& a);
    void reportAchievement(const AchievementPtr& a);
    void achievementReported(uint64_t session, const AchievementPtr& a, bool ok);
    void presentView(int state);
    void resetAll();
    void scheduleLocalProgressResend(uint64_t session);

    std::unique_ptr<LServices::GameServiceClient> client_;
    bool available_ = false;
    bool loggedIn_ = false;
    std::string playerId_;
    uint64_t birth_ = 0;
    // Renumbered (process-wide serial) at each sign-in change; completions
    // of an older session are ignored, so they never touch another player's
    // tables, nor those of a later object at the same address.
    uint64_t session_ = 0;
    std::map<std::string, AchievementPtr> achievements_;
    LServices::PercentMap stored_;
    LServices::PercentMap cached_;
    std::vector<std::string> descriptions_;
    std::deque<AchievementPtr> queue_;
    ScorerDelegate* delegate_ = nullptr;
    bool storedRefused_ = false;
    bool cachedRefused_ = false;
    bool resendPending_ = false;
    bool viewShown_ = false;
};
