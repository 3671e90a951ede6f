#pragma once
// The platform's game service as GameCenter sees it: the local player's
// sign-in, the player's achievements, scores and the service's own views.
// Every completion arrives later on the main thread (through
// LNative::MainQueue), never inside the call that asked for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LServices {

// One achievement as the service holds it for the player.
struct ServiceAchievementRecord {
    std::string identifier;
    double percentComplete = 0;
    bool completed = false;
};

class GameServiceClient {
public:
    // (authenticated, player identifier). May run again whenever the sign-in
    // changes; an empty identifier goes with false.
    using AuthHandler = std::function<void(bool authenticated, const std::string& playerId)>;
    using Completion = std::function<void(bool ok)>;
    using AchievementsCompletion = std::function<void(bool ok, const std::vector<ServiceAchievementRecord>&)>;
    using DescriptionsCompletion = std::function<void(bool ok, const std::vector<std::string>& identifiers)>;

    virtual ~GameServiceClient() = default;

    // Whether the service exists on this machine.
    virtual bool isAvailable() = 0;
    // Installs the handler and starts the sign-in.
    virtual void authenticate(AuthHandler handler) = 0;
    virtual void loadAchievements(AchievementsCompletion done) = 0;
    virtual void loadAchievementDescriptions(DescriptionsCompletion done) = 0;
    // ok false: the service did not take the report.
    virtual void reportAchievement(const std::string& identifier, double percent, Completion done) = 0;
    virtual void reportScore(const std::string& leaderboard, int64_t value, Completion done) = 0;
    virtual void resetAchievements(Completion done) = 0;
    // Shows the service's view: 1 achievements, 0 leaderboards. finished
    // runs when the player closes it.
    virtual void presentView(int state, std::function<void()> finished) = 0;
    // Opens the service's own application, where the player signs in.
    virtual void openServiceApplication() = 0;
};

// The platform's client (linux/LocalGameService.h on this system).
std::unique_ptr<GameServiceClient> createPlatformGameServiceClient();

}  // namespace LServices
