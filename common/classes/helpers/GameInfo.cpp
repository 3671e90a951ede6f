/*
 * Keeps the game's persistent counters and flags in Preferences::myInstance, keyed through the
 * props table or propKeyForBox, and the running game's values in one State object that lives for
 * the whole process. The reading helpers and the saving writers check for missing preferences, and
 * 64-bit sums are clamped into int before they are stored. initGameInfo runs first in a process:
 * it records the launch, sets first-launch defaults and zeroes the statistics; startGameWithReason
 * zeroes them again for each new game except a revive. Day stamps come from local time and grow
 * with every day, also across New Year.
 */
#include "classes/helpers/GameInfo.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "classes/base/LTPreferences.h"
#include "classes/helpers/Box.h"
#include "prefs/Preferences.h"
#include "native/DateTime.h"

namespace {

Preferences* prefs() { return Preferences::myInstance; }

int readInt(int index) {
    Preferences* p = prefs();
    return p ? p->getIntForKey(props[index]) : 0;
}

bool readBool(int index) {
    Preferences* p = prefs();
    return p ? p->getBooleanForKey(props[index]) : false;
}

// Takes a key rather than an index, so that per-box keys from propKeyForBox, as for level records,
// can be written as well.
void writeIntSaved(const LString* key, int value) {
    if (Preferences* p = prefs()) p->setIntForKey(value, key, true);
}

void writeBoolSaved(int index, bool value) {
    if (Preferences* p = prefs()) p->setBooleanForKey(value, props[index], true);
}

void incrementSaved(int index) { LTPreferences::incrementKeyIn(prefs(), props[index]); }

// Saturates instead of wrapping: a sum of INT_MAX and 5 gives INT_MAX, and one below INT_MIN gives
// INT_MIN.
int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// The running game and the process's flags.
struct State {
    // Process-only, not persisted; initGameInfo sets it back to 1.
    int maxReviveCount = 1;
    Box* currentBox = nullptr;
    utility::shared<BoxParameters> currentBoxParameters;
    float levelTime = 0;
    unsigned reviveCount = 0;
    int feverCount = 0;
    int feverScores = 0;
    int commonMatches = 0;
    int uncommonMatches = 0;
    StartGameReason startReason = START_GAME_REASON_START;
    float levelSpeed = 0;
    bool feverTime = false;
    bool promoBannerOpenedOnPauseScreen = false;
    bool needReloadBanner = false;
};

State& state() {
    // Never destroyed: the parameters still held at exit are not let go
    // while other objects' clean-up may still read them.
    static State& s = *new State;
    return s;
}

}  // namespace

// Example: 1 February 2024 local time has tm_yday 31 (zero-based), so the stamp is 9 * 1000 + 32 =
// 9032. The ordinal day stays below 1000, so the stamp of a later day always compares greater; a
// non-finite time or a failed conversion gives 0.
int dayStampOfTime(double secondsSinceEpoch) {
    if (!std::isfinite(secondsSinceEpoch)) return 0;
    time_t t = static_cast<time_t>(std::floor(secondsSinceEpoch));
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    long long year = 1900LL + local.tm_year;
    return clampToInt((year - 2015) * 1000 + local.tm_yday + 1);
}

int getDayOfYear() { return dayStampOfTime(LNative::DateTime::getAsDouble()); }

// ---- launch and sessions ----

void GameInfo::initGameInfo() {
    Preferences* p = prefs();
    if (p) {
        // Must be read before the next line overwrites it with the current format.
        int version = p->getIntForKey(props[PROPS_FORMAT_VERSION]);
        // These writes pass false and are stored together by the savePreferences call at the end.
        p->setIntForKey(kFormatVersion, props[PROPS_FORMAT_VERSION], false);
        // Known formats are 1 to 4; anything else (a fresh installation
        // reads 0) starts over as a first launch.
        bool first = version < 1 || version > kFormatVersion;
        p->setBooleanForKey(first, props[PROPS_FIRST_LAUNCH], false);
        int sessions = p->getIntForKey(props[PROPS_SESSION_COUNT]);
        // Stays at INT_MAX rather than wrapping to a negative count.
        p->setIntForKey(sessions == INT_MAX ? sessions : sessions + 1, props[PROPS_SESSION_COUNT], false);
        if (first) {
            // Only a first launch sets the cohort day and asks for both tutorials; later launches
            // keep the stored values.
            p->setIntForKey(getDayOfYear(), props[PROPS_COHORT_DAY], false);
            p->setBooleanForKey(true, props[PROPS_IS_TUTORIAL_NEEDED], false);
            p->setBooleanForKey(true, props[PROPS_IS_TUTORIAL_NEEDED_GLOBAL], false);
        }
    }
    // Done even without preferences, so the running game always starts from known values.
    state().maxReviveCount = 1;
    resetGameStatistics();
    if (p) p->savePreferences();
}

void GameInfo::incrementSessionCount() { incrementSaved(PROPS_SESSION_COUNT); }
int GameInfo::getSessionNumber() { return readInt(PROPS_SESSION_COUNT); }
bool GameInfo::isFirstLaunch() { return readBool(PROPS_FIRST_LAUNCH); }
int GameInfo::getCohortDay() { return readInt(PROPS_COHORT_DAY); }

// ---- games ----

void GameInfo::resetGameStatistics() {
    State& s = state();
    s.levelTime = 0;
    s.reviveCount = 0;
    s.feverCount = 0;
    s.feverScores = 0;
    s.commonMatches = 0;
    s.uncommonMatches = 0;
}

void GameInfo::startGameWithReason(StartGameReason reason) {
    state().startReason = reason;
    // A revive keeps the statistics and is not counted as a new game, so the continued game goes
    // on adding to its fever and match counts.
    if (reason != START_GAME_REASON_REVIVE) {
        resetGameStatistics();
        incrementSaved(PROPS_GAMES_PLAYED);
    }
}

StartGameReason GameInfo::getStartGameReason() { return state().startReason; }
int GameInfo::getGamesPlayed() { return readInt(PROPS_GAMES_PLAYED); }

void GameInfo::incrementBoxesBought() { incrementSaved(PROPS_BOXES_BOUGHT); }
int GameInfo::getBoxesBought() { return readInt(PROPS_BOXES_BOUGHT); }

// ---- coins and records ----

void GameInfo::addTotalCoins(int n) {
    Preferences* p = prefs();
    if (!p) return;
    // The sum is widened to 64 bits before clamping: 2,147,483,600 coins plus 100 stores INT_MAX
    // instead of a wrapped negative value.
    p->setIntForKey(clampToInt((long long)p->getIntForKey(props[PROPS_TOTAL_COINS]) + n), props[PROPS_TOTAL_COINS],
                    false);
    // Only gains count toward the coins ever collected; spending leaves that total as it is.
    if (n > 0) {
        long long collected = (long long)p->getIntForKey(props[PROPS_TOTAL_COLLECTED_COINS]) + n;
        p->setIntForKey(clampToInt(collected), props[PROPS_TOTAL_COLLECTED_COINS], false);
    }
    p->savePreferences();
}

int GameInfo::getTotalCoins() { return readInt(PROPS_TOTAL_COINS); }
int GameInfo::getTotalCollectedCoins() { return readInt(PROPS_TOTAL_COLLECTED_COINS); }

int GameInfo::getLevelRecord(int boxId) {
    Preferences* p = prefs();
    // Each box has its own key, built by propKeyForBox.
    return p ? p->getIntForKey(propKeyForBox(PROPS_LEVEL_RECORD, boxId)) : 0;
}

void GameInfo::setLevelRecord(int boxId, int score) { writeIntSaved(propKeyForBox(PROPS_LEVEL_RECORD, boxId), score); }

// ---- remote configuration ----

void GameInfo::setConfigFreqRevision(int revision) { writeIntSaved(props[PROPS_CONFIG_FREQ_REVISION], revision); }
int GameInfo::getConfigFreqRevision() { return readInt(PROPS_CONFIG_FREQ_REVISION); }

void GameInfo::setConfigName(LString* name) {
    if (Preferences* p = prefs()) p->setStringForKey(name, props[PROPS_CONFIG_NAME], true);
}

LString* GameInfo::getConfigName() {
    Preferences* p = prefs();
    LString* name = p ? p->getStringForKey(props[PROPS_CONFIG_NAME]) : nullptr;
    // Without a stored name, a new string "default" is made on each call.
    return name ? name : LString::createWithUtf8("default");
}

// ---- revives and ads ----

void GameInfo::setMaxReviveCount(int n) { state().maxReviveCount = n; }
int GameInfo::getMaxReviveCount() { return state().maxReviveCount; }

void GameInfo::incrementFullAdsSeen() { incrementSaved(PROPS_FULL_ADS_SEEN); }
int GameInfo::getFullAdsSeen() { return readInt(PROPS_FULL_ADS_SEEN); }
void GameInfo::incrementBannerAdsSeen() { incrementSaved(PROPS_BANNER_ADS_SEEN); }
int GameInfo::getBannerAdsSeen() { return readInt(PROPS_BANNER_ADS_SEEN); }

// ---- tutorial ----

bool GameInfo::isTutorialNeededGlobal() { return readBool(PROPS_IS_TUTORIAL_NEEDED_GLOBAL); }
void GameInfo::setTutorialNeededGlobal(bool needed) { writeBoolSaved(PROPS_IS_TUTORIAL_NEEDED_GLOBAL, needed); }

bool GameInfo::isTutorialNeeded() {
    // Both must hold: once three tutorials are finished, the stored flag no longer matters.
    return readBool(PROPS_IS_TUTORIAL_NEEDED) && readInt(PROPS_TUTORIAL_SHOW_COUNT) < kTutorialShowLimit;
}

void GameInfo::setTutorialNeeded(bool needed) { writeBoolSaved(PROPS_IS_TUTORIAL_NEEDED, needed); }
void GameInfo::onTutorialFinished() { incrementSaved(PROPS_TUTORIAL_SHOW_COUNT); }

// ---- the current box ----

void GameInfo::setCurrentBox(Box* box) { state().currentBox = box; }
Box* GameInfo::getCurrentBox() { return state().currentBox; }

int GameInfo::getCurrentBoxIdForAnalytics() {
    Box* box = state().currentBox;
    // Box id 0 reports 1, so that 0 can stand for no current box.
    return box ? int(box->getBoxId()) + 1 : 0;
}

void GameInfo::setCurrentBoxParameters(BoxParameters* parameters) {
    state().currentBoxParameters = parameters;
}

BoxParameters* GameInfo::getCurrentBoxParameters() { return state().currentBoxParameters.get(); }

// ---- the running game ----

void GameInfo::setLevelTime(float seconds) { state().levelTime = seconds; }
float GameInfo::getLevelTime() { return state().levelTime; }
// Increments first, so the first revive of a game returns 1.
unsigned GameInfo::incrementReviveCount() { return ++state().reviveCount; }
unsigned GameInfo::getReviveCount() { return state().reviveCount; }

void GameInfo::setFeverTime(bool on) {
    state().feverTime = on;
    // Each call with true counts, even when fever time was already on.
    if (on) ++state().feverCount;
}

bool GameInfo::getFeverTime() { return state().feverTime; }
int GameInfo::getFeverCount() { return state().feverCount; }
void GameInfo::incrementFeverScores(int n) { state().feverScores += n; }
int GameInfo::getFeverScores() { return state().feverScores; }
void GameInfo::incrementCommonMatches() { ++state().commonMatches; }
int GameInfo::getCommonMatches() { return state().commonMatches; }
void GameInfo::incrementUncommonMatches() { ++state().uncommonMatches; }
int GameInfo::getUncommonMatches() { return state().uncommonMatches; }
void GameInfo::setLevelSpeed(float speed) { state().levelSpeed = speed; }
float GameInfo::getLevelSpeed() { return state().levelSpeed; }

// These two flags are process-only: they are neither saved nor zeroed by resetGameStatistics.
bool GameInfo::isPromoBannerOpenedOnPauseScreen() { return state().promoBannerOpenedOnPauseScreen; }
void GameInfo::setPromoBannerOpenedOnPauseScreen(bool opened) { state().promoBannerOpenedOnPauseScreen = opened; }
bool GameInfo::isNeedReloadBanner() { return state().needReloadBanner; }
void GameInfo::setNeedReloadBanner(bool reload) { state().needReloadBanner = reload; }
