/*
 * Tests two game services. AnalyticsSupervisor writes one JSON line per event to two files. The
 * usage file gets an "event" line with the caller's parameters; the events file gets a "track"
 * line with those parameters plus fifteen global ones and the client's own. Events logged before
 * AnalyticsEvents::setup are dropped, and the logger bridge forwards only some events to the
 * autotest TestManager. The reminder tests check three local notifications that are moved into
 * daytime across time zones, replaced when the player leaves again and cancelled on return. They
 * also check DateTimeUtils::shiftToDaytime on its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameServicesFixture.h"
#include "autotest/TestManager.h"
#include "classes/helpers/Analytics2TestEventsBridge.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/DateTimeUtils.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LocalReminders.h"
#include "ios/LNumber.h"
#include "native/LocalNotification.h"
#include "native/Paths.h"

using gametest::parseXml;
using gametest::S;

namespace {

// Each line is parsed without exceptions, so a malformed line gives a discarded value, which
// linesWithOp skips as a non-object. A missing file gives an empty list.
std::vector<nlohmann::json> jsonLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

// Lines of one kind ("event" of the usage file, "track" of the event file).
std::vector<nlohmann::json> linesWithOp(const std::string& file, const std::string& op) {
    std::vector<nlohmann::json> out;
    // Both files are read from the data path, so they live in the test's own data folder.
    for (const nlohmann::json& j : jsonLines(LNative::Paths::dataPath(file)))
        if (j.is_object() && j.value("op", "") == op) out.push_back(j);
    return out;
}

std::set<std::string> keysOf(const nlohmann::json& o) {
    std::set<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.insert(it.key());
    return keys;
}

// Fifteen keys that channel 2 adds to every event; the level-completed test counts on that size.
const std::set<std::string> kGlobalKeys = {
    "session",          "uuid",           "cohort_day",    "config",       "first_box_max_score",
    "second_box_max_score", "third_box_max_score", "total_candies", "current_candies", "build_revision",
    "boxes_unlocked",   "games_played",   "boxes_bought",  "full_ads_seen", "banner_ads_seen"};

class GameAnalyticsTest : public gametest::GameServicesFixture {
protected:
    void SetUp() override {
        GameServicesFixture::SetUp();
        GameInfo::initGameInfo();
    }
    // Eight parameters with the values 1 to 8 in this order, so "result" is 2. Each call makes a
    // new dictionary, so a second call gives an untouched copy to compare with what was logged.
    static LDictionary* completedParams() {
        LDictionary* d = LDictionary::create();
        const char* names[] = {"current_box", "result",      "seconds_played",  "revives_used",
                               "fever_times", "fever_score", "common_matches", "uncommon_matches"};
        int v = 1;
        for (const char* n : names) d->setObjectforKey(LNumber::numberWithInt(v++), S(n));
        return d;
    }
};

TEST_F(GameAnalyticsTest, EventsBeforeTheClientsAreSetUpAreDropped) {
    // Logged before setup, this event reaches neither file, even after setup runs.
    AnalyticsSupervisor::instance()->log(&LAUNCH_SESSION_START);
    AnalyticsEvents::setup();
    EXPECT_TRUE(linesWithOp("analytics_usage.jsonl", "event").empty());
    EXPECT_TRUE(linesWithOp("analytics_events.jsonl", "track").empty());
    AnalyticsSupervisor::instance()->log(&LAUNCH_FIRST_TIME);
    EXPECT_EQ(linesWithOp("analytics_usage.jsonl", "event").size(), 1u);
    EXPECT_EQ(linesWithOp("analytics_events.jsonl", "track").size(), 1u);
}

// Channel 1 gets the event's own parameters, channel 2 the same with the
// fifteen global parameters, which also land in the caller's dictionary.
TEST_F(GameAnalyticsTest, LevelCompletedCarriesItsParametersAndTheGlobalOnes) {
    AnalyticsEvents::setup();
    GameInfo::incrementSessionCount();
    // The 300 gained counts toward total candies. The -120 spent leaves 180 current candies.
    GameInfo::addTotalCoins(300);
    GameInfo::addTotalCoins(-120);
    // Records for boxes 0 and 2 become the first and third box maxima. Box 1 has none, so it reads
    // 0.
    GameInfo::setLevelRecord(0, 40);
    GameInfo::setLevelRecord(2, 75);
    GameInfo::startGameWithReason(START_GAME_REASON_START);
    GameInfo::incrementBoxesBought();
    GameInfo::incrementFullAdsSeen();
    GameInfo::incrementBannerAdsSeen();
    GameInfo::incrementBannerAdsSeen();
    BoxManager* boxes = BoxManager::createWithConfigXml(parseXml("<config/>"));
    boxes->unlockBox(2);
    // The supervisor reads boxes_unlocked from this box manager.
    AnalyticsSupervisor::setBoxManager(boxes);

    LDictionary* params = completedParams();
    AnalyticsSupervisor::instance()->log(&GAME_LEVEL_COMPLETED, params);

    auto usage = linesWithOp("analytics_usage.jsonl", "event");
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0]["name"], "GAME_LEVEL_COMPLETED");
    // The usage line carries exactly the caller's eight parameters and no global ones.
    EXPECT_EQ(usage[0]["params"], completedParams()->getNSDictionary());

    auto events = linesWithOp("analytics_events.jsonl", "track");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "GAME_LEVEL_COMPLETED");
    const nlohmann::json& p = events[0]["properties"];
    std::set<std::string> expectedKeys = kGlobalKeys;
    for (const std::string& k : keysOf(usage[0]["params"])) expectedKeys.insert(k);
    expectedKeys.insert({"app", "version"});  // the client's own super properties
    EXPECT_EQ(keysOf(p), expectedKeys);
    EXPECT_EQ(p["result"], 2);
    EXPECT_EQ(p["session"], GameInfo::getSessionNumber());
    EXPECT_EQ(p["uuid"], "undefined");  // no advertising identifier here
    EXPECT_EQ(p["cohort_day"], GameInfo::getCohortDay());
    EXPECT_EQ(p["config"], "default");
    EXPECT_EQ(p["first_box_max_score"], 40);
    EXPECT_EQ(p["second_box_max_score"], 0);
    EXPECT_EQ(p["third_box_max_score"], 75);
    EXPECT_EQ(p["total_candies"], 300);
    EXPECT_EQ(p["current_candies"], 180);
    EXPECT_EQ(p["boxes_unlocked"], boxes->getUnlockedBoxesCount());
    EXPECT_EQ(p["games_played"], GameInfo::getGamesPlayed());
    EXPECT_EQ(p["boxes_bought"], 1);
    EXPECT_EQ(p["full_ads_seen"], 1);
    EXPECT_EQ(p["banner_ads_seen"], 2);
    // The caller's dictionary grew from 8 to 8 + 15 = 23 keys. The fifteen global ones were
    // written into it, but the client's app and version were not.
    EXPECT_EQ(keysOf(params->getNSDictionary()).size(), 8u + kGlobalKeys.size());
}

TEST_F(GameAnalyticsTest, StartReasonsAndEventNames) {
    EXPECT_EQ(AnalyticsSupervisor::reasonName(START_GAME_REASON_START)->asUtf8(), "start");
    EXPECT_EQ(AnalyticsSupervisor::reasonName(START_GAME_REASON_RESTART)->asUtf8(), "restart");
    EXPECT_EQ(AnalyticsSupervisor::reasonName(START_GAME_REASON_REVIVE)->asUtf8(), "revive");
    // A reason with no name gives an empty string.
    EXPECT_EQ(AnalyticsSupervisor::reasonName(7)->asUtf8(), "");
    const AnalyticsEvent* all[] = {&LAUNCH_FIRST_TIME,    &LAUNCH_SESSION_START, &GAME_LEVEL_STARTED,
                                   &GAME_REVIVE_USED,     &GAME_LEVEL_COMPLETED, &BOX_NEW_UNLOCKED,
                                   &ADS_AD_SHOWN,         &ADS_AD_PRESSED,       &ADS_MOREGAMES_PRESSED};
    AnalyticsEvents::setup();
    for (const AnalyticsEvent* e : all) AnalyticsSupervisor::instance()->log(e);
    auto usage = linesWithOp("analytics_usage.jsonl", "event");
    auto events = linesWithOp("analytics_events.jsonl", "track");
    // Each of the nine events gives one line in each file, in logging order, with empty
    // parameters.
    ASSERT_EQ(usage.size(), 9u);
    ASSERT_EQ(events.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(usage[i]["name"], all[i]->name->asUtf8());
        EXPECT_EQ(events[i]["event"], all[i]->name->asUtf8());
        EXPECT_TRUE(usage[i]["params"].empty());
    }
}

TEST_F(GameAnalyticsTest, LoggerEventsReachTheTestManager) {
    auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_RECORD);
    LF::Analytics::Logger::instance().registerConsumer(std::make_shared<Analytics2TestEventsBridge>(manager));
    // The third argument decides forwarding. The event logged with 0 is recorded; the one logged
    // with 1 is neither recorded nor serialized.
    LF::Analytics::Logger::instance().logEvent("menu_shown", nullptr, 0);
    LF::Analytics::Logger::instance().logEvent("not_for_tests", nullptr, 1);
    ASSERT_NE(manager->record(), nullptr);
    EXPECT_EQ(manager->record()->size(), 1);
    std::string bytes;
    ASSERT_TRUE(manager->serializeRecord(&bytes));
    EXPECT_NE(bytes.find("menu_shown"), std::string::npos);
    EXPECT_EQ(bytes.find("not_for_tests"), std::string::npos);
}

// ---- reminders ----

class RemindersTest : public gametest::GameServicesFixture {
protected:
    void SetUp() override {
        GameServicesFixture::SetUp();
        LNative::LocalNotification::setUserSettings(LNative::LocalNotification::SETTING_ALL);
    }
};

// Reminders fire after one, three and seven days, at the local time of leaving, when that hour is
// daytime. A fire time from 22:00 on moves to 09:00 the next morning, and one before 09:00 moves
// to 09:00 that day; both keep the minutes. For example, leaving at 22:15 gives 09:15, and leaving
// at 08:59 gives 09:59.
TEST_F(RemindersTest, DelaysAreMovedIntoTheDaytime) {
    struct Case {
        const char* tz;
        int leave[5];                // y m d h min, local
        int fire[LocalReminders::kCount][5];  // local times of reminders 0, 1, 2
    } cases[] = {
        {"UTC0", {2026, 5, 10, 21, 30}, {{2026, 5, 11, 21, 30}, {2026, 5, 13, 21, 30}, {2026, 5, 17, 21, 30}}},
        {"UTC0", {2026, 5, 10, 22, 15}, {{2026, 5, 12, 9, 15}, {2026, 5, 14, 9, 15}, {2026, 5, 18, 9, 15}}},
        {"UTC0", {2026, 5, 10, 2, 0}, {{2026, 5, 11, 9, 0}, {2026, 5, 13, 9, 0}, {2026, 5, 17, 9, 0}}},
        {"UTC0", {2026, 5, 10, 9, 0}, {{2026, 5, 11, 9, 0}, {2026, 5, 13, 9, 0}, {2026, 5, 17, 9, 0}}},
        {"UTC0", {2026, 5, 10, 8, 59}, {{2026, 5, 11, 9, 59}, {2026, 5, 13, 9, 59}, {2026, 5, 17, 9, 59}}},
        // Across the month and year end, nine hours east of UTC.
        {"JST-9", {2026, 12, 30, 23, 40}, {{2027, 1, 1, 9, 40}, {2027, 1, 3, 9, 40}, {2027, 1, 7, 9, 40}}},
        // Five hours west: the same instant is a different local hour.
        {"EST5", {2026, 12, 30, 18, 40}, {{2026, 12, 31, 18, 40}, {2027, 1, 2, 18, 40}, {2027, 1, 6, 18, 40}}},
        // Summer time starts on 29 March: from then on the same instant is
        // an hour later on the clock, 22:30, moved to the next morning.
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         {2026, 3, 28, 21, 30},
         {{2026, 3, 30, 9, 30}, {2026, 4, 1, 9, 30}, {2026, 4, 5, 9, 30}}},
    };
    for (const Case& c : cases) {
        // The zone is set before localTime so the table's wall-clock times are read in that zone.
        setTimeZone(c.tz);
        SCOPED_TRACE(std::string(c.tz) + " leaving at " + std::to_string(c.leave[3]) + ":" +
                     std::to_string(c.leave[4]));
        const double now = localTime(c.leave[0], c.leave[1], c.leave[2], c.leave[3], c.leave[4]);
        setNow(now);
        LocalReminders::scheduleLocalNotifications(S("Nibblo misses you"));
        auto scheduled = LNative::LocalNotification::scheduled();
        ASSERT_EQ(scheduled.size(), 3u);
        for (const auto& s : scheduled) {
            // The order of the scheduled list is not assumed. Each notification's id, which must
            // be 0 to 2, picks its row in the table.
            ASSERT_GE(s.id, 0);
            ASSERT_LT(s.id, 3);
            const int* f = c.fire[s.id];
            EXPECT_EQ(s.fireTime, localTime(f[0], f[1], f[2], f[3], f[4])) << "reminder " << s.id;
            EXPECT_EQ(s.text, "Nibblo misses you");
            EXPECT_FALSE(s.sound);
        }
    }
}

TEST_F(RemindersTest, ScheduledOnLeavingAndCancelledOnReturn) {
    setNow(localTime(2026, 5, 10, 12, 0));
    // Without the strings file there is no text: nothing is scheduled.
    LocalReminders::scheduleLocalNotifications(nullptr);
    LocalReminders::scheduleLocalNotifications(S(""));
    EXPECT_TRUE(LNative::LocalNotification::scheduled().empty());

    // Leaving twice keeps one set of three.
    LocalReminders::scheduleLocalNotifications(S("Come back"));
    setNow(localTime(2026, 5, 10, 13, 0));
    LocalReminders::scheduleLocalNotifications(S("Come back"));
    auto scheduled = LNative::LocalNotification::scheduled();
    ASSERT_EQ(scheduled.size(), 3u);
    // The second leave replaced the first set: every fire time is 13:00 plus that reminder's
    // delay, with no shift at midday.
    for (const auto& s : scheduled) EXPECT_EQ(s.fireTime, localTime(2026, 5, 10, 13, 0) + LocalReminders::kDelays[s.id]);

    // Becoming active cancels them; a notification of someone else stays.
    LNative::LocalNotification::schedule(7, S("other"), 60, false);
    // Only the reminders' own ids are cancelled, so notification 7 stays scheduled.
    LocalReminders::cancelLocalNotifications();
    scheduled = LNative::LocalNotification::scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].id, 7);
}

TEST_F(RemindersTest, ShiftKeepsDaytimeDelaysAndRejectsNonNumbers) {
    setNow(localTime(2026, 5, 10, 12, 0));
    // At 12:00, a one-hour delay lands at 13:00 and is kept as it is.
    EXPECT_EQ(DateTimeUtils::shiftToDaytime(3600.0f), 3600.0);
    EXPECT_EQ(DateTimeUtils::shiftToDaytime(11 * 3600.0f), 21 * 3600.0);  // 23:00 -> 09:00 next day
    // A NaN delay gives 0.
    EXPECT_EQ(DateTimeUtils::shiftToDaytime(std::numeric_limits<float>::quiet_NaN()), 0.0);
}

}  // namespace
