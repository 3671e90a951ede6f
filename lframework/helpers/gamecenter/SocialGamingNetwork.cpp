/*
 * Forwards the game's static service calls to the GameCenter singleton. Calls that need it create
 * it; the availability and sign-in questions only read an existing one.
 */
#include "helpers/gamecenter/SocialGamingNetwork.h"

#include "helpers/gamecenter/GameCenter.h"

int SocialGamingNetwork::Type = 0;
int SocialGamingNetwork::Mode = 0;

namespace {
ScorerAchievementRegistry* g_achievementRegistry = nullptr;
}

void SocialGamingNetwork::setAchievementRegistry(ScorerAchievementRegistry* registry) {
    g_achievementRegistry = registry;
}

ScorerAchievementRegistry* SocialGamingNetwork::achievementRegistry() { return g_achievementRegistry; }

// Before any GameCenter exists, a temporary platform client is made just to ask the service. The
// unique_ptr frees it on return, so this question never creates the singleton.
bool SocialGamingNetwork::isSocialNetworkAvailable() {
    if (GameCenter* gc = GameCenter::existingInstance()) return gc->isAvailable();
    std::unique_ptr<LServices::GameServiceClient> probe = LServices::createPlatformGameServiceClient();
    return GameCenter::serviceUsable(probe.get());
}

bool SocialGamingNetwork::isPlayerLoggedIn() {
    GameCenter* gc = GameCenter::existingInstance();
    return gc && gc->isLoggedIn();
}

bool SocialGamingNetwork::isNotificationHided() { return true; }

void SocialGamingNetwork::setup() {
    GameCenter::instance();
    Type = 1;
    Mode = 4;
}

void SocialGamingNetwork::setDelegate(ScorerDelegate* delegate) { GameCenter::instance()->setDelegate(delegate); }

// A GameCenter without a client makes the press do nothing.
void SocialGamingNetwork::signInButtonPressed() {
    GameCenter* gc = GameCenter::instance();
    if (gc->client()) gc->client()->openServiceApplication();
}

void SocialGamingNetwork::showAchievementsView() { GameCenter::showAchievementsView(); }

void SocialGamingNetwork::showLeaderboardsView() { GameCenter::showLeaderboardsView(); }

// A null identifier sends nothing and returns false. Otherwise the percent goes out with saveCache
// true, so the cached table is written as well.
bool SocialGamingNetwork::reportAchievementPercent(LString* identifier, double percent) {
    if (!identifier) return false;
    return GameCenter::reportAchievementPercent(identifier->asUtf8(), percent, true);
}

bool SocialGamingNetwork::reportAchievementUnlock(LString*) { return false; }

bool SocialGamingNetwork::reportAchievementValue(LString*, int) { return false; }

// The int score is widened to 64 bits, and a null leaderboard sends nothing.
void SocialGamingNetwork::reportScoreForCategory(int score, LString* leaderboardId) {
    if (!leaderboardId) return;
    GameCenter::reportScore(int64_t(score), leaderboardId->asUtf8());
}
