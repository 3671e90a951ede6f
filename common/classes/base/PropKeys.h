#pragma once
// The keys of the game's progress in the preferences: the table `props`
// and the per-box keys made from it. Below the game state, so that the
// game preferences can read their own keys.

class LString;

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
