#pragma once
// Reports each game's score to the box's leaderboard and keeps today's best
// score of each box in the preferences, to report it again after a
// sign-in. Main thread only.

#include "ios/LString.h"

class LeaderboardManager {
public:
    static LeaderboardManager& instance();

    // Builds the three leaderboard ids ("lb_box1".."lb_box3"); later calls
    // do nothing. The application calls it as it finishes launching.
    void createLeaderboardIds();
    // The leaderboard id of a box 0-2; null for any other box or before
    // createLeaderboardIds.
    LString* leaderboardIdForPack(int box) const;

    // Boxes 0-2 only: keeps the daily record, then reports the score.
    void reportScoreForPack(int score, int box);
    // Stores the score as the box's daily record when it beats the record
    // or the stored day is before today.
    void saveDailyRecordForPack(int score, int box);
    // Reports the daily record of every box whose record is from today.
    void sendLocalDataToGameServices();

    int getDailyRecordForPack(int box) const;
    int getDailyRecordDayForPack(int box) const;

private:
    LeaderboardManager() = default;

    LString* ids_[3] = {nullptr, nullptr, nullptr};
};
