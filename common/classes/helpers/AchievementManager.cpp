/*
 * Passes what happens in play to the achievement families. A score is compared with each scorer's
 * target straight away. The five event counters build up in the singleton until flushAll adds each
 * one to its family's achievements and then sets it back to zero.
 */
#include "classes/helpers/AchievementManager.h"

#include "classes/helpers/WyvAchievements.h"

AchievementManager& AchievementManager::instance() {
    static AchievementManager manager;
    return manager;
}

void AchievementManager::acScoresCollected(int score) {
    Achievement* const* scorers = WyvAchievements::family(WYV_FAMILY_SCORER);
    // Only the first three slots of the family are checked. An empty slot is skipped, and an
    // achievement already earned is never earned again.
    for (int i = 0; i < 3; ++i) {
        Achievement* a = scorers[i];
        if (a && !a->isAchieved() && score >= a->target()) a->achieve();
    }
}

namespace {

void incrementFamily(WyvAchievementFamily f, int& counter) {
    Achievement* const* members = WyvAchievements::family(f);
    for (int i = 0; i < 3; ++i) {
        Achievement* a = members[i];
        if (a && !a->isAchieved()) a->increment(counter);
    }
    // The counter is zeroed even when every member was already achieved, so a second flush adds
    // nothing twice.
    counter = 0;
}

}  // namespace

void AchievementManager::flushAll() {
    incrementFamily(WYV_FAMILY_FLOATER, gamesPlayed_);
    incrementFamily(WYV_FAMILY_BUBBLE, bubblesPopped_);
    incrementFamily(WYV_FAMILY_SPIDER, spidersDropped_);
    incrementFamily(WYV_FAMILY_MATCHER, candiesMatched_);
    incrementFamily(WYV_FAMILY_CANDIES, candiesCollected_);
}
