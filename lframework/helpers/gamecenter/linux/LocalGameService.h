#pragma once
// The game service on this system: a local stand-in kept in files of the
// data folder, so that sign-in, reports and their failures can be driven and
// observed.
//
// Settings (an environment variable wins over the settings file
// "game_service.json" of the data folder, a JSON object):
//   LF_GAME_SERVICE         "available": "off" / false: no service at all
//   LF_GAME_SERVICE_PLAYER  "player":    the signed-in player's identifier;
//                                        empty or absent: signed out
//   LF_GAME_SERVICE_ONLINE  "online":    "0" / false: the service refuses
//                                        every report (as without network)
// Settings are read at each call, so a test may change them between calls;
// recheckSignIn() tells the sign-in handler when the player changed.
//
// Records, under "game_service/<player>/" in the data folder:
//   achievements.json  the player's percents (AchievementProgressFile format)
//   scores.jsonl       one {"leaderboard", "value"} line per accepted score
//   calls.jsonl        one line per call made to the service
// "game_service/descriptions.json" (a JSON array of identifiers), when
// present, is the list of the service's achievement descriptions.

#include <string>
#include <vector>

#include "helpers/gamecenter/GameServiceClient.h"

namespace LServices {

class LocalGameService : public GameServiceClient {
public:
    LocalGameService() = default;

    bool isAvailable() override;
    void authenticate(AuthHandler handler) override;
    void loadAchievements(AchievementsCompletion done) override;
    void loadAchievementDescriptions(DescriptionsCompletion done) override;
    void reportAchievement(const std::string& identifier, double percent, Completion done) override;
    void reportScore(const std::string& leaderboard, int64_t value, Completion done) override;
    void resetAchievements(Completion done) override;
    void presentView(int state, std::function<void()> finished) override;
    void openServiceApplication() override;

    // Reads the player setting again and, when it changed since the last
    // answer, posts the new sign-in state to the handler.
    void recheckSignIn();

    // Every call so far, in order ("authenticate", "report-achievement
    // <id> <percent> ok|refused", "report-score <board> <value> ok|refused",
    // "load-achievements", "load-descriptions", "reset", "present <state>",
    // "open-app").
    const std::vector<std::string>& calls() const { return calls_; }

    // The current settings.
    static std::string playerSetting();
    static bool onlineSetting();
    static bool availableSetting();
    // The player's records folder, or empty when the identifier is unsafe.
    static std::string playerFolder(const std::string& playerId);

private:
    void record(const std::string& call);

    AuthHandler handler_;
    bool answered_ = false;
    std::string lastPlayer_;
    std::vector<std::string> calls_;
};

}  // namespace LServices
