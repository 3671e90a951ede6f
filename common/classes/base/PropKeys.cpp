/*
 * Builds, at static initialization, the process-wide table of preference key strings in PropKey
 * order, and formats per-box keys from those templates.
 */
#include "classes/base/PropKeys.h"

#include "ios/LString.h"

namespace {

// Allocated with new and never released, so each key outlives every autorelease pool.
LString* makeKey(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

}  // namespace

// Entry order must match the PropKey enum, which indexes this array. More than PROPS_COUNT entries
// will not compile; fewer would leave trailing null pointers.
LString* const props[PROPS_COUNT] = {
    makeKey("PREFS_EXIST"),
    makeKey("LEVEL_%d_STATUS"),
    makeKey("LEVEL_%d_RECORD"),
    makeKey("PREFS_TOTAL_COINS"),
    makeKey("PREFS_TOTAL_COLLECTED_COINS"),
    makeKey("PREFS_FIRST_LAUNCH"),
    makeKey("PREFS_FORMAT_VERSION"),
    makeKey("PREFS_SESSION_COUNT"),
    makeKey("PREFS_COHORT_DAY"),
    makeKey("PREFS_GAMES_PLAYED"),
    makeKey("PREFS_BOXES_BOUGHT"),
    makeKey("PREFS_CONFIG_FREQ_REVISION"),
    makeKey("PREFS_FULL_ADS_SEEN"),
    makeKey("PREFS_BANNER_ADS_SEEN"),
    makeKey("PREFS_INTERSTITIAL_SHOW_COUNT"),
    makeKey("IS_TUTORIAL_NEEDED_GLOBAL"),
    makeKey("IS_TUTORIAL_NEEDED"),
    makeKey("TUTORIAL_SHOW_COUNT"),
    makeKey("SHOW_CLOUD_SUCCESS"),
    makeKey("BOX_%d_STATUS"),
    makeKey("PREFS_CONFIG_DAY"),
    makeKey("PREFS_CONFIG_NAME"),
    makeKey("PREFS_PACK_%d_DAILY_RECORD"),
    makeKey("PREFS_PACK_%d_DAILY_RECORD_DAY"),
    makeKey("PREFS_MORE_GAMES_START_BANNER_ID"),
    makeKey("PREFS_MORE_GAMES_LAST_SHOW_TIME"),
    makeKey("PREFS_MORE_GAMES_NEXT_SHOW_SESSION_ID"),
    makeKey("PREFS_ANDROID_GOOGLE_PLAY_POPUP_SHOWN"),
};

LString* propKeyForBox(int index, int boxId) {
    // Indexes outside the table give null.
    if (index < 0 || index >= PROPS_COUNT) return nullptr;
    // For example, PROPS_BOX_STATUS with box 3 gives "BOX_3_STATUS".
    return LString::stringWithFormat(props[index], {boxId});
}
