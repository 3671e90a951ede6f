/*
 * Tests the game's achievements. There are eighteen of them, three per family, with consecutive
 * string ids; counted families advance from AchievementManager counters when those counters are
 * flushed. Reports go to a signed-in local game service only for achievements not yet earned, and
 * score achievements are earned once. Notification views build their title and description from a
 * pluggable string source. They show them through a banner presenter or, without one, write them
 * as JSON to a notice file. Every test first creates the achievements, empties the process-wide
 * counters, installs fresh, launches and sets the gaming network mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameServicesFixture.h"
#include "classes/helpers/AchievementManager.h"
#include "classes/helpers/WyvAchievements.h"

using gametest::S;

namespace {

class AchievementsTest : public gametest::GameServicesFixture {
protected:
    void SetUp() override {
        GameServicesFixture::SetUp();
        // Runs in every SetUp. Repeated calls add nothing to the registry (checked in the first
        // test), so each test sees one set of achievements.
        WyvAchievements::createAll();
        // Counters are process-wide: start every test with them empty (the
        // progress lands in this test's fresh preferences and is dropped).
        AchievementManager::instance().flushAll();
        freshInstall();
        launch();
        // Earned achievements count as achieved only in this mode.
        SocialGamingNetwork::Mode = 5;
    }

    // The trailing space ends the identifier, so only this achievement's report calls match the
    // prefix.
    static std::string reportPrefix(const Achievement* a) {
        return "report-achievement " + a->identifier()->asUtf8() + " ";
    }
};

// Names are listed in family order, three per family, and string ids run consecutively from 53 *
// 65536 + 20. For example, acBubble2 is index 4, so its id is 53 * 65536 + 24, the title id the
// notice test answers. Only the scorer family is direct; the others are counted.
TEST_F(AchievementsTest, EighteenAchievementsWithIdsTitlesAndTargets) {
    const char* names[] = {"acFloater1", "acFloater2", "acFloater3", "acBubble1",  "acBubble2",  "acBubble3",
                           "acSpider1",  "acSpider2",  "acSpider3",  "acMatcher1", "acMatcher2", "acMatcher3",
                           "acScorer1",  "acScorer2",  "acScorer3",  "acCandies1", "acCandies2", "acCandies3"};
    int i = 0;
    for (int f = 0; f < WYV_FAMILY_COUNT; ++f) {
        for (int k = 0; k < 3; ++k, ++i) {
            Achievement* a = WyvAchievements::family(WyvAchievementFamily(f))[k];
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->name()->asUtf8(), names[i]);
            EXPECT_EQ(a->stringId(), 53 * 65536 + 20 + i);
            EXPECT_EQ(a->type(), f == WYV_FAMILY_SCORER ? ACHIEVEMENT_DIRECT : ACHIEVEMENT_COUNTED);
            LString* expectedId = Preferences::_makeid(S(names[i]), Preferences::ID_GAME_SERVICE);
            EXPECT_TRUE(a->identifier()->isEquals(expectedId)) << names[i];
            // The caller owns the identifier made by _makeid and releases it after the comparison.
            expectedId->release();
        }
    }
    // Created once: a second call adds nothing to the framework's list.
    int before = Achievement::registry()->count();
    WyvAchievements::createAll();
    EXPECT_EQ(Achievement::registry()->count(), before);
}

// Each counted family: the counter is flushed in steps whose running total
// crosses the three targets; an achievement reaches 100% exactly at its
// target and stays there; the counters are empty after each flush.
TEST_F(AchievementsTest, CountersAdvanceTheirFamilyUpToEachTarget) {
    using Counter = void (AchievementManager::*)();
    struct Case {
        WyvAchievementFamily family;
        Counter count;
        int targets[3];
    } cases[] = {
        {WYV_FAMILY_FLOATER, &AchievementManager::acMissionPlayed, {20, 300, 5000}},
        {WYV_FAMILY_BUBBLE, &AchievementManager::acBubblePopped, {500, 5000, 10000}},
        {WYV_FAMILY_SPIDER, &AchievementManager::acSpiderDropped, {15, 250, 1000}},
        {WYV_FAMILY_MATCHER, &AchievementManager::acCandyMatched, {50, 500, 5000}},
        {WYV_FAMILY_CANDIES, &AchievementManager::acCandyCollected, {1000, 5000, 10000}},
    };
    AchievementManager& m = AchievementManager::instance();
    for (const Case& c : cases) {
        Achievement* const* members = WyvAchievements::family(c.family);
        // With the floater targets 20, 300 and 5000, the totals are 19, 20, 27, 300, 4999, 5000
        // and 5001.
        const int t1 = c.targets[0], t2 = c.targets[1], t3 = c.targets[2];
        // Running totals after each flush: just below, at and past the first
        // target; the second; just below and at the third; one more.
        const int totals[] = {t1 - 1, t1, t1 + 7, t2, t3 - 1, t3, t3 + 1};
        int previous = 0;
        for (int total : totals) {
            // Only the step from the previous total is counted before each flush, so the running
            // total equals `total`. For example, going from 27 to 300 counts 273 more.
            for (int n = previous; n < total; ++n) (m.*c.count)();
            previous = total;
            m.flushAll();
            // All five counters read zero once flushed, whichever family was counted.
            EXPECT_EQ(m.gamesPlayed() + m.bubblesPopped() + m.spidersDropped() + m.candiesMatched() +
                          m.candiesCollected(),
                      0);
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(members[k]->name()->asUtf8() + " at " + std::to_string(total));
                const int target = c.targets[k];
                EXPECT_EQ(members[k]->isAchieved(), total >= target);
                // The stored percent is total * 100 / target, capped at 100. For example,
                // acFloater2 at a total of 27 holds 27 * 100 / 300 = 9.
                EXPECT_NEAR(members[k]->storedPercent(), std::min(100.0, total * 100.0 / target), 1e-3);
            }
        }
    }
}

TEST_F(AchievementsTest, SevenSpidersInOneGameAdvanceOnlyOpenSpiderAchievements) {
    AchievementManager& m = AchievementManager::instance();
    for (int i = 0; i < 15; ++i) m.acSpiderDropped();
    m.flushAll();
    // Fifteen spiders reach acSpider1's target, so it is earned before signing in.
    ASSERT_TRUE(acSpider1->isAchieved());
    const double before2 = acSpider2->storedPercent();
    LServices::LocalGameService* service = signIn();
    // Signing in sends what was stored while signed out; count from here.
    const size_t before[3] = {callsStarting(service, reportPrefix(acSpider1)).size(),
                              callsStarting(service, reportPrefix(acSpider2)).size(),
                              callsStarting(service, reportPrefix(acSpider3)).size()};
    for (int i = 0; i < 7; ++i) m.acSpiderDropped();
    m.flushAll();
    drainAll();
    // Seven more spiders add 700 / 250 = 2.8 points to acSpider2. acSpider3 is at (15 + 7) * 100 /
    // 1000 = 2.2.
    EXPECT_NEAR(acSpider2->storedPercent(), before2 + 700.0 / 250, 1e-3);
    EXPECT_NEAR(acSpider3->storedPercent(), (15 + 7) * 100.0 / 1000, 1e-3);
    // The earned acSpider1 gets no new report. Each open spider achievement gets exactly one, and
    // acSpider2's call ends with " ok".
    EXPECT_EQ(callsStarting(service, reportPrefix(acSpider1)).size(), before[0]);
    ASSERT_EQ(callsStarting(service, reportPrefix(acSpider2)).size(), before[1] + 1);
    EXPECT_EQ(callsStarting(service, reportPrefix(acSpider3)).size(), before[2] + 1);
    EXPECT_NE(callsStarting(service, reportPrefix(acSpider2)).back().find(" ok"), std::string::npos);
}

// A score of 99 earns nothing, and 300 earns the first two. 1000 earns the third, whose target the
// notice test shows as 600. Repeating a score sends no second report, so the report counts stay at
// 1.
TEST_F(AchievementsTest, ScoreAchievementsAreEarnedOnceAtTheirTargets) {
    LServices::LocalGameService* service = signIn();
    AchievementManager& m = AchievementManager::instance();
    struct Step {
        int score;
        bool earned[3];
        size_t reports[3];  // running totals
    } steps[] = {
        {99, {false, false, false}, {0, 0, 0}},
        {300, {true, true, false}, {1, 1, 0}},
        {300, {true, true, false}, {1, 1, 0}},
        {1000, {true, true, true}, {1, 1, 1}},
        {1000, {true, true, true}, {1, 1, 1}},
    };
    Achievement* scorers[] = {acScorer1, acScorer2, acScorer3};
    for (const Step& s : steps) {
        m.acScoresCollected(s.score);
        drainAll();
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::to_string(s.score) + " " + scorers[k]->name()->asUtf8());
            EXPECT_EQ(scorers[k]->isAchieved(), s.earned[k]);
            EXPECT_EQ(callsStarting(service, reportPrefix(scorers[k])).size(), s.reports[k]);
        }
    }
}

TEST_F(AchievementsTest, NoticeShowsTitleAndTheFamilyDescriptionWithTheTarget) {
    // The source answers three ids and returns null for any other, so only the expected ids can
    // produce text.
    WyvAchievementNotificationView::setStringSource([](int id) -> LString* {
        if (id == 53 * 65536 + 24) return S("Bubble Crasher");
        if (id == 53 * 65536 + 39) return S("Pop %1 bubbles");
        if (id == 53 * 65536 + 42) return S("Score %1 points in one game");
        return nullptr;
    });
    std::vector<std::pair<std::string, std::string>> shown;
    WyvAchievementNotificationView::setBannerPresenter(
        [&](const std::string& title, const std::string& message) { shown.emplace_back(title, message); });
    // The fabric is set up before addAchievement. The queued view is then a
    // WyvAchievementNotificationView, which the cast below relies on.
    WyvAchievementsNotificationFabric fabric;
    AchievementNotification::setup(&fabric);

    AchievementNotification::addAchievement(acBubble2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Bubble Crasher");
    // The family description's %1 is replaced by acBubble2's target, 5000.
    EXPECT_EQ(shown[0].second, "Pop 5000 bubbles");
    // The view stays queued after its banner is shown, until its timeline finishes.
    ASSERT_EQ(AchievementNotification::queue()->count(), 1);
    auto* view = static_cast<WyvAchievementNotificationView*>(AchievementNotification::queue()->objectAtIndex(0));
    // The same view formats another family's description with that achievement's target;
    // acScorer3's is 600.
    EXPECT_EQ(view->getDescriptionForAchievement(acScorer3)->asUtf8(), "Score 600 points in one game");

    // The end of its timeline takes it out of the queue and its parent.
    BaseElement* parent = LAutorelease(new BaseElement);
    parent->init();
    parent->addChild(view);
    view->timelineFinished(nullptr);
    EXPECT_EQ(AchievementNotification::queue()->count(), 0);
    // A negative index means the view is no longer among the parent's children.
    EXPECT_LT(parent->getChildren()->indexOfObject(view), 0);
}

TEST_F(AchievementsTest, NoticeWithoutPresenterIsWrittenToTheNoticeFile) {
    WyvAchievementNotificationView::setStringSource([](int id) -> LString* {
        // Every id except the floater description gives "Novice", which becomes the title.
        return id == 53 * 65536 + 38 ? S("Play %1 games") : S("Novice");
    });
    WyvAchievementsNotificationFabric fabric;
    AchievementNotificationView* view = fabric.createWithAchievement(acFloater1);
    ASSERT_NE(view, nullptr);
    std::ifstream in(WyvAchievementNotificationView::bannerFilePath());
    ASSERT_TRUE(in.good());
    std::stringstream text_;
    text_ << in.rdbuf();
    std::string text = text_.str();
    // The file holds one JSON line with "message" before "title". The %1 is replaced by
    // acFloater1's target, 20.
    EXPECT_EQ(text, "{\"message\":\"Play 20 games\",\"title\":\"Novice\"}\n");
}

}  // namespace
