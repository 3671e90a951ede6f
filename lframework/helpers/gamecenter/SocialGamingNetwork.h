#pragma once
// The game's front to the platform's game service: set-up and sign-in, the
// service's achievements and leaderboards views, achievement progress and
// scores, and the ScorerDelegate that hears about sign-in. GameCenter
// (GameCenter.h) does the work behind it.

#include <string>

#include "ios/LDictionary.h"
#include "ios/LString.h"

// One achievement as the service reports it, handed to Achievement::update.
struct ScorerAchievement {
    std::string identifier;
    bool completed = false;
    // The service's percent times the achievement's target count / 100.
    float value = 0;
};

// The achievement registry as the service sees it. The registry
// (helpers/achievements) registers itself when its first achievement is
// made; until then the service's answers concern no achievement.
class ScorerAchievementRegistry {
public:
    // The service's record of one achievement after sign-in (percent 0 to
    // 100).
    virtual void serviceAchievementLoaded(const std::string& identifier, bool completed, double percent) = 0;
    // The locally stored percent of every achievement that has progress
    // (identifier to number), re-sent to the service after sign-in.
    virtual LDictionary* storedProgress() = 0;
    // Local progress re-sent after sign-in has just completed identifier.
    virtual void storedAchievementCompleted(LString* identifier) = 0;
    virtual ~ScorerAchievementRegistry() = default;
};

class ScorerDelegate {
public:
    virtual void scorerSignedIn() = 0;
    virtual void scorerSignedOut() {}
    // Told after every sign-in attempt, successful or not.
    virtual void triedToAuthenticate(bool success) = 0;
    virtual void updateAchievement(const ScorerAchievement& record) { (void)record; }
    virtual ~ScorerDelegate() = default;
};

class SocialGamingNetwork {
public:
    // How the achievement registry reports: 1 and 3 percents, 2 values,
    // 3 unlocks. setup sets 1.
    static int Type;
    // 5 makes Achievement::isAchieved read the stored percent; setup sets 4.
    static int Mode;

    // The service can be used here: the platform client exists and is
    // available, and the device is not one of platform ids 1, 2 and 5.
    static bool isSocialNetworkAvailable();
    static bool isPlayerLoggedIn();
    // Always true: the registry queues its own notices.
    static bool isNotificationHided();
    // Creates GameCenter (which signs in when the service is available);
    // Type 1, Mode 4.
    static void setup();
    static void setDelegate(ScorerDelegate* delegate);
    // Not owned; null unregisters.
    static void setAchievementRegistry(ScorerAchievementRegistry* registry);
    static ScorerAchievementRegistry* achievementRegistry();
    // Opens the service's application, where the player signs in.
    static void signInButtonPressed();
    static void showAchievementsView();
    static void showLeaderboardsView();
    // Reports the percent (the cache saved); true when the achievement has
    // just been completed.
    static bool reportAchievementPercent(LString* identifier, double percent);
    // Not used by this service: nothing is sent, false.
    static bool reportAchievementUnlock(LString* identifier);
    static bool reportAchievementValue(LString* identifier, int value);
    static void reportScoreForCategory(int score, LString* leaderboardId);
};
