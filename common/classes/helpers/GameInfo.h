#pragma once
// The game's state: persistent progress kept in the preferences under the
// key table `props`, and the statistics of the running game in
// process-wide variables. Every function goes through
// Preferences::myInstance (the application's LTPreferences); without one,
// reads give 0 / false and writes do nothing. Every setter of a persistent
// value saves the preferences before it returns. Main thread only.

#include "classes/BoxParameters/BoxParameters.h"
#include "ios/LString.h"

class Box;

// Indexes into `props`.
enum PropKey : int {
    PROPS_PREFS_EXIST = 0,                           // bool
    PROPS_LEVEL_STATUS = 1,                          // int, per box (unused)
    PROPS_LEVEL_RECORD = 2,                          // int, per box
    PROPS_TOTAL_COINS = 3,                           // int
    PROPS_TOTAL_COLLECTED_COINS = 4,                 // int
    PROPS_FIRST_LAUNCH = 5,                          // bool
    PROPS_FORMAT_VERSION = 6,                        // int
    PROPS_SESSION_COUNT = 7,                         // int
    PROPS_COHORT_DAY = 8,                            // int
    PROPS_GAMES_PLAYED = 9,                          // int
    PROPS_BOXES_BOUGHT = 10,                         // int
    PROPS_CONFIG_FREQ_REVISION = 11,                 // int
    PROPS_FULL_ADS_SEEN = 12,                        // int
    PROPS_BANNER_ADS_SEEN = 13,                      // int
    PROPS_INTERSTITIAL_SHOW_COUNT = 14,              // int
    PROPS_IS_TUTORIAL_NEEDED_GLOBAL = 15,            // bool
    PROPS_IS_TUTORIAL_NEEDED = 16,                   // bool
    PROPS_TUTORIAL_SHOW_COUNT = 17,                  // int
    PROPS_SHOW_CLOUD_SUCCESS = 18,                   // bool
    PROPS_BOX_STATUS = 19,                           // int, per box
    PROPS_CONFIG_DAY = 20,                           // int
    PROPS_CONFIG_NAME = 21,                          // string
    PROPS_PACK_DAILY_RECORD = 22,                    // int, per box
    PROPS_PACK_DAILY_RECORD_DAY = 23,                // int, per box
    PROPS_MORE_GAMES_START_BANNER_ID = 24,           // int
    PROPS_MORE_GAMES_LAST_SHOW_TIME = 25,            // int
    PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID = 26,      // int
    PROPS_ANDROID_GOOGLE_PLAY_POPUP_SHOWN = 27,      // bool (unused)
    PROPS_COUNT = 28
};

// The key table, made at program start and kept to its exit. Keys with
// "%d" are formatted with a box id (propKeyForBox).
extern LString* const props[PROPS_COUNT];

// The key of a per-box entry ("%d" replaced by the box id), autoreleased.
// Keys without "%d" are returned as they are.
LString* propKeyForBox(int index, int boxId);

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
