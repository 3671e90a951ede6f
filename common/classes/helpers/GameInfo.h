#pragma once
// The game's state: persistent progress kept in the preferences under the
// key table `props`, and the statistics of the running game in
// process-wide variables. Every function goes through
// Preferences::myInstance (the application's LTPreferences); without one,
// reads give 0 / false and writes do nothing. Every setter of a persistent
// value saves the preferences before it returns. Main thread only.

#include "classes/BoxParameters/BoxParameters.h"
#include "classes/base/PropKeys.h"
#include "ios/LString.h"

class Box;

// Why a game started.
enum StartGameReason : int {
    START_GAME_REASON_START = 0,    // from the menu
    START_GAME_REASON_RESTART = 1,  // replay from the pause or result screen
    START_GAME_REASON_REVIVE = 2,   // after a rewarded video
};

// The day stamp of a moment (seconds since 1970 UTC) in the local time
// zone: (year - 2015) * 1000 + ordinal day of the year (1 on 1 January).
int dayStampOfTime(double secondsSinceEpoch);
// Today's day stamp (LNative::DateTime's clock).
int getDayOfYear();

class GameInfo {
public:
    // Progress format written at every launch.
    static constexpr int kFormatVersion = 4;
    // Tutorials finished after which the tutorial is no longer offered.
    static constexpr int kTutorialShowLimit = 3;

    static int getCurrentDayOfYear() { return getDayOfYear(); }

    // Once per process: format version, first launch, session count,
    // first-launch defaults, revive maximum 1, statistics zeroed; saved.
    static void initGameInfo();

    static void incrementSessionCount();
    static int getSessionNumber();
    static bool isFirstLaunch();
    static int getCohortDay();

    // Stores the reason; unless it is a revive, zeroes the game's
    // statistics and counts a game played (saved).
    static void startGameWithReason(StartGameReason reason);
    static StartGameReason getStartGameReason();
    static int getGamesPlayed();

    static void incrementBoxesBought();
    static int getBoxesBought();

    // Adds n coins (negative n spends them); a positive n is also added to
    // the coins ever collected. Saved.
    static void addTotalCoins(int n);
    static int getTotalCoins();
    static int getTotalCollectedCoins();

    static int getLevelRecord(int boxId);
    static void setLevelRecord(int boxId, int score);

    static void setConfigFreqRevision(int revision);
    static int getConfigFreqRevision();
    // Null clears the stored name.
    static void setConfigName(LString* name);
    // The stored name, or "default" when none is stored.
    static LString* getConfigName();

    static void setMaxReviveCount(int n);
    static int getMaxReviveCount();

    static void incrementFullAdsSeen();
    static int getFullAdsSeen();
    static void incrementBannerAdsSeen();
    static int getBannerAdsSeen();

    static bool isTutorialNeededGlobal();
    static void setTutorialNeededGlobal(bool needed);
    // The next-game flag is set and fewer than three tutorials finished.
    static bool isTutorialNeeded();
    static void setTutorialNeeded(bool needed);
    static void onTutorialFinished();

    // The box being played; not retained (the box manager owns it).
    static void setCurrentBox(Box* box);
    static Box* getCurrentBox();
    // Current box id + 1, or 0 without a current box.
    static int getCurrentBoxIdForAnalytics();
    // Retains the new parameters and releases the old.
    static void setCurrentBoxParameters(BoxParameters* parameters);
    static BoxParameters* getCurrentBoxParameters();

    static void setLevelTime(float seconds);
    static float getLevelTime();
    // Returns the new count.
    static unsigned incrementReviveCount();
    static unsigned getReviveCount();
    // Setting it true also counts a fever time.
    static void setFeverTime(bool on);
    static bool getFeverTime();
    static int getFeverCount();
    static void incrementFeverScores(int n);
    static int getFeverScores();
    static void incrementCommonMatches();
    static int getCommonMatches();
    static void incrementUncommonMatches();
    static int getUncommonMatches();
    static void setLevelSpeed(float speed);
    static float getLevelSpeed();

    static bool isPromoBannerOpenedOnPauseScreen();
    static void setPromoBannerOpenedOnPauseScreen(bool opened);
    static bool isNeedReloadBanner();
    static void setNeedReloadBanner(bool reload);

private:
    static void resetGameStatistics();
};
