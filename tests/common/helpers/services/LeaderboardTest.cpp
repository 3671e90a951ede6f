#include <gtest/gtest.h>

#include <string>

#include "GameServicesFixture.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"

using gametest::S;

namespace {

class LeaderboardTest : public gametest::GameServicesFixture {
protected:
    void SetUp() override {
        GameServicesFixture::SetUp();
        LeaderboardManager::instance().createLeaderboardIds();
    }
    static std::string scoreCall(int box, int score) {
        return "report-score " + LeaderboardManager::instance().leaderboardIdForPack(box)->asUtf8() + " " +
               std::to_string(score) + " ok";
    }
};

TEST_F(LeaderboardTest, IdsFollowTheGameServiceScheme) {
    const char* names[] = {"lb_box1", "lb_box2", "lb_box3"};
    for (int box = 0; box < 3; ++box) {
        LString* expected = Preferences::_makeid(S(names[box]), Preferences::ID_GAME_SERVICE);
        ASSERT_NE(LeaderboardManager::instance().leaderboardIdForPack(box), nullptr);
        EXPECT_TRUE(LeaderboardManager::instance().leaderboardIdForPack(box)->isEquals(expected));
        expected->release();
    }
    EXPECT_EQ(LeaderboardManager::instance().leaderboardIdForPack(3), nullptr);
    EXPECT_EQ(LeaderboardManager::instance().leaderboardIdForPack(-1), nullptr);
}

// Every score is reported at once; the daily record keeps the day's best,
// is replaced by the first score of a later day whatever its value, and by
// a score on an earlier day (a clock set back) only when higher.
TEST_F(LeaderboardTest, ScoresAreReportedAndTheDailyRecordFollowsTheDays) {
    LServices::LocalGameService* service = signIn();
    LeaderboardManager& lb = LeaderboardManager::instance();
    const double day1 = localTime(2026, 12, 31, 23, 50);  // the year's last day
    const double day2 = localTime(2027, 1, 1, 0, 10);
    const double day3 = localTime(2027, 1, 2, 12, 0);
    struct Step {
        double now;
        int box;
        int score;
        int record;     // afterwards, of that box
        double recordDay;  // the time whose day the record carries
    } steps[] = {
        {day1, 0, 50, 50, day1},
        {day1, 0, 30, 50, day1},   // same day, lower: kept
        {day1, 0, 70, 70, day1},   // same day, higher
        {day2, 0, 10, 10, day2},   // first score of the next day (and year)
        {day3, 0, 5, 5, day3},
        {day2, 0, 4, 5, day3},     // clock set back, lower: kept
        {day2, 0, 9, 9, day2},     // clock set back, higher
        {day1, 1, 0, 0, day1},     // zero on a fresh box: a new day
        {day1, 2, 300, 300, day1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("box " + std::to_string(s.box) + " score " + std::to_string(s.score));
        setNow(s.now);
        size_t calls = service->calls().size();
        lb.reportScoreForPack(s.score, s.box);
        drainAll();
        ASSERT_EQ(service->calls().size(), calls + 1);
        EXPECT_EQ(service->calls().back(), scoreCall(s.box, s.score));
        EXPECT_EQ(lb.getDailyRecordForPack(s.box), s.record);
        EXPECT_EQ(lb.getDailyRecordDayForPack(s.box), dayStampOfTime(s.recordDay));
    }
    // The records were saved: a new launch reads them.
    launch();
    EXPECT_EQ(lb.getDailyRecordForPack(0), 9);
    EXPECT_EQ(Preferences::myInstance->getIntForKey(S("PREFS_PACK_2_DAILY_RECORD")), 300);
    EXPECT_EQ(Preferences::myInstance->getIntForKey(S("PREFS_PACK_2_DAILY_RECORD_DAY")), dayStampOfTime(day1));
}

TEST_F(LeaderboardTest, ReportForAnUnknownBoxDoesNothing) {
    LServices::LocalGameService* service = signIn();
    size_t calls = service->calls().size();
    setNow(localTime(2026, 6, 1, 12, 0));
    LeaderboardManager::instance().reportScoreForPack(500, 3);
    LeaderboardManager::instance().reportScoreForPack(500, -1);
    drainAll();
    EXPECT_EQ(service->calls().size(), calls);
    EXPECT_EQ(Preferences::myInstance->getIntForKey(S("PREFS_PACK_3_DAILY_RECORD")), 0);
}

TEST_F(LeaderboardTest, AfterSignInOnlyTodaysRecordsAreReportedAgain) {
    LeaderboardManager& lb = LeaderboardManager::instance();
    // Played while signed out: box 0 today, box 2 yesterday, box 1 never.
    setNow(localTime(2026, 6, 1, 21, 0));
    lb.reportScoreForPack(120, 2);
    setNow(localTime(2026, 6, 2, 8, 0));
    lb.reportScoreForPack(80, 0);

    LServices::LocalGameService* service = signIn();
    size_t calls = service->calls().size();
    lb.sendLocalDataToGameServices();
    drainAll();
    auto scores = callsStarting(service, "report-score ");
    ASSERT_EQ(service->calls().size(), calls + 1);
    EXPECT_EQ(service->calls().back(), scoreCall(0, 80));
    ASSERT_EQ(scores.size(), 1u);
}

}  // namespace
