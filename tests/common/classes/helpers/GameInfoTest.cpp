/*
 * Exercises GameInfo's saved and per-run game state on the fixture's preferences. It covers the
 * key table, first-launch detection from the stored format version, immediate saving by each
 * setter, clamped coin totals, the tutorial limit, statistics reset by start reasons, the
 * config-name fallback, day stamps in the local zone, retained box parameters, and behaviour with
 * no preferences. Runs are simulated with launch(), a new run that sees only what earlier runs
 * saved, or launchGame(), which then calls initGameInfo. The fixture pins TZ to UTC0 and restores
 * the host's zone afterwards, and clocks are fixed through DateTime::setClockForTesting.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "classes/base/LTPreferences.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"
#include "common/support/GameTestSupport.h"
#include "media/SoundMgr.h"
#include "native/DateTime.h"

using gametest::S;

namespace {

class GameInfoTest : public gametest::GamePrefsFixture {
protected:
    // The host's TZ is captured before it is overridden so TearDown can put it back; setTz calls
    // tzset so the C library stops using the zone it had cached.
    void SetUp() override {
        GamePrefsFixture::SetUp();
        const char* tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
        setTz("UTC0");
    }
    // A host without TZ gets the variable removed, not set to an empty string, so the process
    // returns to the system default zone.
    void TearDown() override {
        if (hadTz_)
            setTz(oldTz_.c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
        GamePrefsFixture::TearDown();
    }
    static void setTz(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Seconds since 1970 of a UTC date and hour.
    static double utc(int year, int month, int day, int hour = 12) {
        // timegm reads the fields as UTC, unlike mktime, so the result ignores TZ; the zeroed
        // struct leaves minutes and seconds at 0, e.g. utc(2016, 2, 29) is noon UTC on 29 February
        // 2016.
        struct tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        return double(timegm(&t));
    }
    // A launch of the game: preferences, then the game state.
    void launchGame() {
        launch();
        // initGameInfo has to come after launch so that it reads the new run's preferences.
        GameInfo::initGameInfo();
    }

    // Needed beside oldTz_ because an empty oldTz_ cannot tell an unset TZ from an empty one.
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(GameInfoTest, KeyTableAndPerBoxKeys) {
    // The table is checked entry by entry in order; entries holding %d are templates that
    // propKeyForBox fills.
    const char* expected[PROPS_COUNT] = {
        "PREFS_EXIST", "LEVEL_%d_STATUS", "LEVEL_%d_RECORD", "PREFS_TOTAL_COINS", "PREFS_TOTAL_COLLECTED_COINS",
        "PREFS_FIRST_LAUNCH", "PREFS_FORMAT_VERSION", "PREFS_SESSION_COUNT", "PREFS_COHORT_DAY",
        "PREFS_GAMES_PLAYED", "PREFS_BOXES_BOUGHT", "PREFS_CONFIG_FREQ_REVISION", "PREFS_FULL_ADS_SEEN",
        "PREFS_BANNER_ADS_SEEN", "PREFS_INTERSTITIAL_SHOW_COUNT", "IS_TUTORIAL_NEEDED_GLOBAL", "IS_TUTORIAL_NEEDED",
        "TUTORIAL_SHOW_COUNT", "SHOW_CLOUD_SUCCESS", "BOX_%d_STATUS", "PREFS_CONFIG_DAY", "PREFS_CONFIG_NAME",
        "PREFS_PACK_%d_DAILY_RECORD", "PREFS_PACK_%d_DAILY_RECORD_DAY", "PREFS_MORE_GAMES_START_BANNER_ID",
        "PREFS_MORE_GAMES_LAST_SHOW_TIME", "PREFS_MORE_GAMES_NEXT_SHOW_SESSION_ID",
        "PREFS_ANDROID_GOOGLE_PLAY_POPUP_SHOWN"};
    for (int i = 0; i < PROPS_COUNT; ++i) EXPECT_EQ(props[i]->asUtf8(), expected[i]) << i;

    struct Case {
        int index, box;
        const char* key;
    } cases[] = {
        {PROPS_LEVEL_RECORD, 0, "LEVEL_0_RECORD"},
        {PROPS_BOX_STATUS, 2, "BOX_2_STATUS"},
        {PROPS_PACK_DAILY_RECORD, 1, "PREFS_PACK_1_DAILY_RECORD"},
        {PROPS_PACK_DAILY_RECORD_DAY, 2, "PREFS_PACK_2_DAILY_RECORD_DAY"},
        {PROPS_TOTAL_COINS, 1, "PREFS_TOTAL_COINS"},
    };
    // The box number replaces %d; a key without %d, such as PREFS_TOTAL_COINS, comes back
    // unchanged whatever box is passed.
    for (const Case& c : cases) EXPECT_EQ(propKeyForBox(c.index, c.box)->asUtf8(), c.key);
    // An index outside 0..PROPS_COUNT-1 gives nullptr at either end instead of a table entry.
    EXPECT_EQ(propKeyForBox(PROPS_COUNT, 0), nullptr);
    EXPECT_EQ(propKeyForBox(-1, 0), nullptr);
}

TEST_F(GameInfoTest, FirstLaunchWritesDefaultsAndTheSecondIsNotFirst) {
    // 29 February 2016 yields the cohort day 1060, the same stamp DayStampsInTheLocalTimeZone
    // expects for that date.
    LNative::DateTime::setClockForTesting([] { return utc(2016, 2, 29); });
    launchGame();
    EXPECT_TRUE(prefs_->getBooleanForKey(props[PROPS_PREFS_EXIST]));
    EXPECT_EQ(prefs_->getIntForKey(PREFS_AUDIO_STATE_KEY), 7);
    EXPECT_TRUE(GameInfo::isFirstLaunch());
    EXPECT_EQ(GameInfo::getCohortDay(), 1060);
    EXPECT_TRUE(GameInfo::isTutorialNeeded());
    EXPECT_TRUE(GameInfo::isTutorialNeededGlobal());
    EXPECT_EQ(GameInfo::getSessionNumber(), 1);
    EXPECT_EQ(GameInfo::getMaxReviveCount(), 1);
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "default");
    EXPECT_EQ(GameInfo::getTotalCoins(), 0);

    // The player turns the music off and clears the beginner flag; the
    // next launch, a day later, keeps them.
    prefs_->setIntForKey(3, PREFS_AUDIO_STATE_KEY, true);
    GameInfo::setTutorialNeededGlobal(false);
    // One day later the cohort day stays at the first launch's 1060, while the session number
    // rises to 2.
    LNative::DateTime::setClockForTesting([] { return utc(2016, 3, 1); });
    launchGame();
    EXPECT_FALSE(GameInfo::isFirstLaunch());
    EXPECT_EQ(GameInfo::getCohortDay(), 1060);
    EXPECT_EQ(GameInfo::getSessionNumber(), 2);
    EXPECT_EQ(prefs_->getIntForKey(PREFS_AUDIO_STATE_KEY), 3);
    EXPECT_FALSE(GameInfo::isTutorialNeededGlobal());
    // initGameInfo stores version 4 on each launch, so any later run reads the current version.
    EXPECT_EQ(prefs_->getIntForKey(props[PROPS_FORMAT_VERSION]), 4);
}

TEST_F(GameInfoTest, StoredFormatVersionDecidesTheFirstLaunch) {
    // In these cases stored versions 1 to 4 mean an earlier install, while 0, -1, 5 and INT_MAX
    // count as a first launch.
    struct Case {
        int stored;
        bool first;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {-1, true}, {INT_MAX, true}};
    for (const Case& c : cases) {
        freshInstall();
        launch();
        prefs_->setIntForKey(c.stored, props[PROPS_FORMAT_VERSION], true);
        // The tutorial flag is cleared first, so finding it true afterwards proves the defaults
        // were written again.
        prefs_->setBooleanForKey(false, props[PROPS_IS_TUTORIAL_NEEDED], true);
        launchGame();
        EXPECT_EQ(GameInfo::isFirstLaunch(), c.first) << c.stored;
        // The first-launch defaults are written only on a first launch.
        EXPECT_EQ(prefs_->getBooleanForKey(props[PROPS_IS_TUTORIAL_NEEDED]), c.first) << c.stored;
        // Saved by initGameInfo: a later run reads version 4.
        launch();
        EXPECT_EQ(prefs_->getIntForKey(props[PROPS_FORMAT_VERSION]), 4) << c.stored;
        // PROPS_FIRST_LAUNCH keeps the decision for the later run to read.
        EXPECT_EQ(prefs_->getBooleanForKey(props[PROPS_FIRST_LAUNCH]), c.first) << c.stored;
    }
}

// Each setter of a persistent value saves at once: the value survives a run
// that ends without any further save.
TEST_F(GameInfoTest, EveryPersistentSetterSavesAtOnce) {
    // Each change is checked twice, in the same run and after a restart that saves nothing, so a
    // setter that only changes memory fails the second check.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> survived;
    } cases[] = {
        {"addTotalCoins", [] { GameInfo::addTotalCoins(500); },
         [] { return GameInfo::getTotalCoins() == 500 && GameInfo::getTotalCollectedCoins() == 500; }},
        {"setLevelRecord", [] { GameInfo::setLevelRecord(2, 900); },
         [] {
             // The record is checked both through GameInfo and under its raw key, and level 1 next
             // to it must stay 0.
             return GameInfo::getLevelRecord(2) == 900 && GameInfo::getLevelRecord(1) == 0 &&
                    Preferences::myInstance->getIntForKey(S("LEVEL_2_RECORD")) == 900;
         }},
        {"setConfigFreqRevision", [] { GameInfo::setConfigFreqRevision(17); },
         [] { return GameInfo::getConfigFreqRevision() == 17; }},
        {"setConfigName", [] { GameInfo::setConfigName(S("config_b")); },
         [] { return GameInfo::getConfigName()->asUtf8() == "config_b"; }},
        {"incrementFullAdsSeen", [] { GameInfo::incrementFullAdsSeen(); },
         [] { return GameInfo::getFullAdsSeen() == 1; }},
        {"incrementBannerAdsSeen", [] { GameInfo::incrementBannerAdsSeen(); },
         [] { return GameInfo::getBannerAdsSeen() == 1; }},
        {"incrementBoxesBought", [] { GameInfo::incrementBoxesBought(); },
         [] { return GameInfo::getBoxesBought() == 1; }},
        {"setTutorialNeededGlobal", [] { GameInfo::setTutorialNeededGlobal(true); },
         [] { return GameInfo::isTutorialNeededGlobal(); }},
        {"setTutorialNeeded", [] { GameInfo::setTutorialNeeded(true); }, [] { return GameInfo::isTutorialNeeded(); }},
        {"onTutorialFinished", [] { GameInfo::onTutorialFinished(); },
         [] { return Preferences::myInstance->getIntForKey(props[PROPS_TUTORIAL_SHOW_COUNT]) == 1; }},
        {"startGameWithReason", [] { GameInfo::startGameWithReason(START_GAME_REASON_START); },
         [] { return GameInfo::getGamesPlayed() == 1; }},
        {"incrementSessionCount", [] { GameInfo::incrementSessionCount(); },
         [] { return GameInfo::getSessionNumber() == 1; }},
        {"incrementKey", [] { static_cast<LTPreferences*>(Preferences::myInstance)->incrementKey(S("COUNTER")); },
         [] { return Preferences::myInstance->getIntForKey(S("COUNTER")) == 1; }},
        {"changeBoxStatus", [] { Box::createWithParams(BOX_ID_THIRD)->changeBoxStatus(BOX_STATUS_UNLOCKED); },
         [] { return Preferences::myInstance->getIntForKey(S("BOX_2_STATUS")) == 2; }},
    };
    // Each case starts from freshInstall and a plain launch without initGameInfo, so counters
    // begin at zero and the expected values of 1 hold.
    for (const Case& c : cases) {
        freshInstall();
        launch();
        c.change();
        EXPECT_TRUE(c.survived()) << c.name << " in the same run";
        launch();  // the previous run ends without saving
        EXPECT_TRUE(c.survived()) << c.name << " after a restart";
    }
}

TEST_F(GameInfoTest, CoinsSpentAndCollected) {
    launchGame();
    // Spending is a negative add: it lowers the total, while the collected total counts only
    // gains, so 800 then -500 leaves 300 and 800.
    GameInfo::addTotalCoins(800);
    GameInfo::addTotalCoins(-500);
    EXPECT_EQ(GameInfo::getTotalCoins(), 300);
    EXPECT_EQ(GameInfo::getTotalCollectedCoins(), 800);
    GameInfo::addTotalCoins(0);
    EXPECT_EQ(GameInfo::getTotalCoins(), 300);
    EXPECT_EQ(GameInfo::getTotalCollectedCoins(), 800);
    // Totals stop at the ends of the range instead of wrapping.
    GameInfo::addTotalCoins(INT_MAX);
    EXPECT_EQ(GameInfo::getTotalCoins(), INT_MAX);
    EXPECT_EQ(GameInfo::getTotalCollectedCoins(), INT_MAX);
    // The clamped value is also the saved one.
    launch();
    EXPECT_EQ(GameInfo::getTotalCoins(), INT_MAX);
}

TEST_F(GameInfoTest, TutorialStopsAfterThreeFinishedEvenWhileWanted) {
    launchGame();
    ASSERT_TRUE(GameInfo::isTutorialNeeded());
    // Two finishes still leave the tutorial wanted; the third makes isTutorialNeeded false
    // although the stored flag stays true, so the finish count overrides the flag.
    for (int i = 0; i < 2; ++i) GameInfo::onTutorialFinished();
    EXPECT_TRUE(GameInfo::isTutorialNeeded());
    GameInfo::onTutorialFinished();
    EXPECT_FALSE(GameInfo::isTutorialNeeded());
    EXPECT_TRUE(prefs_->getBooleanForKey(props[PROPS_IS_TUTORIAL_NEEDED]));
    GameInfo::setTutorialNeeded(false);
    EXPECT_FALSE(GameInfo::isTutorialNeeded());
}

TEST_F(GameInfoTest, StartReasonsAndTheRunningGamesStatistics) {
    launchGame();
    // One game's worth of statistics; each case starts with these nonzero values so the reset or
    // the lack of one shows.
    auto play = [] {
        GameInfo::setLevelTime(42.5f);
        GameInfo::incrementReviveCount();
        GameInfo::setFeverTime(true);
        GameInfo::setFeverTime(false);  // ending fever time counts nothing
        GameInfo::incrementFeverScores(120);
        GameInfo::incrementCommonMatches();
        GameInfo::incrementUncommonMatches();
    };
    auto zeroed = [] {
        // True only when all six running statistics are zero.
        return GameInfo::getLevelTime() == 0 && GameInfo::getReviveCount() == 0 && GameInfo::getFeverCount() == 0 &&
               GameInfo::getFeverScores() == 0 && GameInfo::getCommonMatches() == 0 &&
               GameInfo::getUncommonMatches() == 0;
    };
    struct Case {
        StartGameReason reason;
        bool counts;
    } cases[] = {{START_GAME_REASON_START, true}, {START_GAME_REASON_REVIVE, false}, {START_GAME_REASON_RESTART, true}};
    int games = 0;
    for (const Case& c : cases) {
        play();
        EXPECT_EQ(GameInfo::getFeverCount(), 1);
        EXPECT_EQ(GameInfo::getReviveCount(), 1u);
        GameInfo::startGameWithReason(c.reason);
        games += c.counts ? 1 : 0;
        EXPECT_EQ(GameInfo::getStartGameReason(), c.reason);
        EXPECT_EQ(GameInfo::getGamesPlayed(), games) << c.reason;
        EXPECT_EQ(zeroed(), c.counts) << c.reason;
        // After a revive the level time survives and the revive count goes on from 1 to 2; a
        // RESTART then counts that game, which keeps games in step for the next case.
        if (!c.counts) {
            EXPECT_FLOAT_EQ(GameInfo::getLevelTime(), 42.5f);
            EXPECT_EQ(GameInfo::incrementReviveCount(), 2u);
            GameInfo::startGameWithReason(START_GAME_REASON_RESTART);
            ++games;
        }
    }
    // A new launch zeroes the statistics too.
    play();
    // A new launch puts the maximum revives back to 1 after it was raised to 3, while games
    // played, being saved, survives.
    GameInfo::setMaxReviveCount(3);
    launchGame();
    EXPECT_TRUE(zeroed());
    EXPECT_EQ(GameInfo::getMaxReviveCount(), 1);
    EXPECT_EQ(GameInfo::getGamesPlayed(), games);
}

TEST_F(GameInfoTest, ConfigNameFallsBackToDefault) {
    launchGame();
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "default");
    GameInfo::setConfigName(S("weekly"));
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "weekly");
    // A null name falls back to default, and that fallback is also what the next run reads.
    GameInfo::setConfigName(nullptr);
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "default");
    launch();
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "default");
}

TEST_F(GameInfoTest, DayStampsInTheLocalTimeZone) {
    // In these cases a stamp is 1000 for each year after 2015 plus the day of the year in the
    // current zone: 29 February 2016 is day 60, giving 1060, and 31 December 2015 gives 365.
    struct Case {
        double when;
        const char* tz;
        int stamp;
    } cases[] = {
        {utc(2015, 12, 31), "UTC0", 365},
        {utc(2016, 1, 1), "UTC0", 1001},
        {utc(2016, 2, 29), "UTC0", 1060},
        {utc(2016, 12, 31), "UTC0", 1366},  // leap year: day 366
        {utc(2015, 1, 1), "UTC0", 1},
        // 20:00 UTC on 31 December is already 1 January nine hours east,
        // and still 31 December five hours west of 03:00 UTC on 1 January.
        {utc(2015, 12, 31, 20), "JST-9", 1001},
        {utc(2016, 1, 1, 3), "EST5", 365},
    };
    for (const Case& c : cases) {
        // The zone changes before each conversion; setTz's tzset makes it take effect at once.
        setTz(c.tz);
        EXPECT_EQ(dayStampOfTime(c.when), c.stamp) << c.tz << " " << c.when;
    }
    setTz("UTC0");
    // getCurrentDayOfYear reads the test clock: 4 July 2020 is day 186 of a year five after 2015,
    // giving 5186.
    LNative::DateTime::setClockForTesting([] { return utc(2020, 7, 4); });
    EXPECT_EQ(GameInfo::getCurrentDayOfYear(), 5186);
}

TEST_F(GameInfoTest, CurrentBoxParametersAreRetainedUntilReplaced) {
    launchGame();
    BoxParameters* a = BoxParameters::createWithParameters(nullptr, nullptr, nullptr);
    BoxParameters* b = BoxParameters::createWithParameters(nullptr, nullptr, nullptr);
    // GameInfo adds one reference to the current parameters and drops it on replacement; setting
    // the same object again leaves the count unchanged.
    a->retain();  // the test's own reference, to watch the count
    GameInfo::setCurrentBoxParameters(a);
    LAutoReleasePool::instance()->performAutorelease();
    // After the pool drains, the count of 2 is the test's retain plus GameInfo's.
    EXPECT_EQ(a->retainCount(), 2);
    EXPECT_EQ(GameInfo::getCurrentBoxParameters(), a);
    GameInfo::setCurrentBoxParameters(a);  // the same again keeps it alive
    EXPECT_EQ(a->retainCount(), 2);
    b = BoxParameters::createWithParameters(nullptr, nullptr, nullptr);
    GameInfo::setCurrentBoxParameters(b);
    // Replacing a with b drops GameInfo's reference, leaving only the test's.
    EXPECT_EQ(a->retainCount(), 1);
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(GameInfo::getCurrentBoxParameters(), b);
    EXPECT_EQ(GameInfo::getCurrentBoxParameters()->getMaxBubblesNumber(), 10);
    // Drops the reference the test took above.
    a->release();

    Box* box = Box::createWithParams(BOX_ID_THIRD);
    // No box is set yet, so the analytics id is 0; the third box then reports 3, while its
    // preference key uses 2.
    EXPECT_EQ(GameInfo::getCurrentBoxIdForAnalytics(), 0);
    GameInfo::setCurrentBox(box);
    EXPECT_EQ(GameInfo::getCurrentBox(), box);
    EXPECT_EQ(GameInfo::getCurrentBoxIdForAnalytics(), 3);
}

TEST_F(GameInfoTest, WithoutPreferencesReadsAreZeroAndWritesAreDropped) {
    // Without a Preferences instance, setters keep nothing: getters read 0, isFirstLaunch is
    // false, the config name is default and a box reads as locked.
    ASSERT_EQ(Preferences::myInstance, nullptr);
    GameInfo::initGameInfo();
    GameInfo::addTotalCoins(50);
    GameInfo::setLevelRecord(0, 10);
    GameInfo::startGameWithReason(START_GAME_REASON_START);
    Box* box = Box::createWithParams(BOX_ID_SECOND);
    EXPECT_EQ(box->getBoxStatus(), BOX_STATUS_LOCKED);
    EXPECT_EQ(GameInfo::getTotalCoins(), 0);
    EXPECT_EQ(GameInfo::getLevelRecord(0), 0);
    EXPECT_EQ(GameInfo::getGamesPlayed(), 0);
    EXPECT_FALSE(GameInfo::isFirstLaunch());
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "default");
    // Nothing was kept for a later run either.
    launch();
    EXPECT_EQ(GameInfo::getTotalCoins(), 0);
}

}  // namespace
