/*
 * Keeps one leaderboard id and one daily best score for each of three boxes, and sends scores to
 * the game service through SocialGamingNetwork. Daily records live in the preferences under
 * per-box keys, together with the day stamp of the day they were set; reporting a score first
 * updates that record.
 */
#include "classes/helpers/LeaderboardManager.h"

#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"

namespace {

constexpr int kBoxes = 3;

// Box indices run from 0 to 2; any other index reads 0, returns null or does nothing.
bool validBox(int box) { return box >= 0 && box < kBoxes; }

}  // namespace

LeaderboardManager& LeaderboardManager::instance() {
    static LeaderboardManager manager;
    return manager;
}

void LeaderboardManager::createLeaderboardIds() {
    static const char* const kNames[kBoxes] = {"lb_box1", "lb_box2", "lb_box3"};
    for (int i = 0; i < kBoxes; ++i) {
        // _makeid gives a new string we own for the process.
        if (!ids_[i]) ids_[i] = Preferences::_makeid(LString::createWithUtf8(kNames[i]), Preferences::ID_GAME_SERVICE);
    }
}

LString* LeaderboardManager::leaderboardIdForPack(int box) const { return validBox(box) ? ids_[box] : nullptr; }

void LeaderboardManager::reportScoreForPack(int score, int box) {
    if (!validBox(box)) return;
    saveDailyRecordForPack(score, box);
    SocialGamingNetwork::reportScoreForCategory(score, ids_[box]);
}

int LeaderboardManager::getDailyRecordForPack(int box) const {
    Preferences* p = Preferences::myInstance;
    if (!p || !validBox(box)) return 0;
    return p->getIntForKey(propKeyForBox(PROPS_PACK_DAILY_RECORD, box));
}

int LeaderboardManager::getDailyRecordDayForPack(int box) const {
    Preferences* p = Preferences::myInstance;
    if (!p || !validBox(box)) return 0;
    return p->getIntForKey(propKeyForBox(PROPS_PACK_DAILY_RECORD_DAY, box));
}

void LeaderboardManager::saveDailyRecordForPack(int score, int box) {
    Preferences* p = Preferences::myInstance;
    if (!p || !validBox(box)) return;
    int record = getDailyRecordForPack(box);
    int day = getDailyRecordDayForPack(box);
    int today = GameInfo::getCurrentDayOfYear();
    // A record is replaced when it is beaten or when it was set on an earlier day: with 500 stored
    // from day 9031 and today being 9032, a score of 200 becomes the record.
    if (record < score || day < today) {
        p->setIntForKey(score, propKeyForBox(PROPS_PACK_DAILY_RECORD, box), false);
        p->setIntForKey(today, propKeyForBox(PROPS_PACK_DAILY_RECORD_DAY, box), false);
        p->savePreferences();
    }
}

void LeaderboardManager::sendLocalDataToGameServices() {
    int today = GameInfo::getCurrentDayOfYear();
    for (int box = 0; box < kBoxes; ++box) {
        // Only records set today are sent again; older ones are left out.
        if (getDailyRecordDayForPack(box) == today)
            SocialGamingNetwork::reportScoreForCategory(getDailyRecordForPack(box), ids_[box]);
    }
}
