/*
 * Tests achievement progress, storage and notices on top of ServicesFixture. Each test makes
 * uniquely named achievements, drives them through increment, achieve or update, and reads the
 * stored percent back from preferences with stored(). startService installs a LocalGameService,
 * runs SocialGamingNetwork::setup and drains the main queue. After that, tests may set Type and
 * Mode directly to choose the reporting path the achievement code takes. Notices are observed
 * through the CountingFabric installed in SetUp, which records achievement names as views are made
 * and counts started views.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "lframework/helpers/ServicesTestSupport.h"
#include "helpers/gamecenter/GameCenter.h"
#include "helpers/gamecenter/linux/LocalGameService.h"
#include "ios/LNumber.h"

namespace {

class AchievementTest : public servicestest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Installed after the base SetUp, whose AchievementNotification reset would otherwise drop
        // it.
        AchievementNotification::setup(&fabric_);
    }
    // Game service set up as the game does it, with or without a player.
    void startService(bool signedIn) {
        // With the player variable unset, the service starts with no player signed in, as the
        // ASSERT below checks.
        if (signedIn)
            setenv("LF_GAME_SERVICE_PLAYER", "G:1", 1);
        else
            unsetenv("LF_GAME_SERVICE_PLAYER");
        // Each call installs a fresh service, so the second pass of a loop does not reuse the
        // first one's state.
        GameCenter::resetForTesting(std::make_unique<LServices::LocalGameService>());
        SocialGamingNetwork::setup();
        EXPECT_EQ(SocialGamingNetwork::Type, 1);
        EXPECT_EQ(SocialGamingNetwork::Mode, 4);
        // The sign-in check comes after the drain, so queued set-up work has run before it is
        // read.
        drainAll();
        ASSERT_EQ(SocialGamingNetwork::isPlayerLoggedIn(), signedIn);
    }
    // Reads preferences rather than the achievement object, so it shows what was persisted.
    static double stored(Achievement* a) { return AchievementPreferences::getAchievementPercent(a->identifier()); }

    servicestest::CountingFabric fabric_;
};

TEST_F(AchievementTest, IdentifierAndPreferenceKey) {
    Achievement* a = makeAchievement("acFloater", ACHIEVEMENT_COUNTED, 20);
    std::string name = a->name()->asUtf8();
    EXPECT_EQ(a->identifier()->asUtf8(), "com.example.wyv." + name);
    EXPECT_EQ(AchievementPreferences::keyFor(a->identifier())->asUtf8(), "PREFS_ACHIEVEMENT__com.example.wyv." + name);
    EXPECT_EQ(Achievement::registry()->objectAtIndex(Achievement::registry()->count() - 1), a);
    AchievementPreferences::setAchievementPercent(a->identifier(), 42.5);
    EXPECT_DOUBLE_EQ(prefs_->getDoubleForKey(AchievementPreferences::keyFor(a->identifier())), 42.5);
}

TEST_F(AchievementTest, IncrementsTowardsTargetAndNoticeOnlyWhenJustCompletedWhileSignedIn) {
    // Both passes run the same steps; notices and the factory are reset at the start of each pass
    // because they outlive it.
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        fabric_.created.clear();
        fabric_.started = 0;
        AchievementNotification::resetForTesting();
        AchievementNotification::setup(&fabric_);
        startService(signedIn);
        Achievement* a = makeAchievement("acInc", ACHIEVEMENT_COUNTED, 20);
        // Target 20 with steps of 5: each step adds 5 / 20 = 25 percent.
        const double expected[] = {25, 50, 75, 100};
        for (double e : expected) {
            a->increment(5);
            drainAll();
            EXPECT_DOUBLE_EQ(stored(a), e);
            if (e < 100) {
                EXPECT_TRUE(fabric_.created.empty());
            }
        }
        // Only the signed-in pass gets a notice, and just one, on the step that reaches 100.
        EXPECT_EQ(fabric_.created.size(), signedIn ? 1u : 0u);
        // Completed already: more progress gives no second notice.
        a->increment(5);
        // Capped at 100 rather than rising to 125.
        EXPECT_DOUBLE_EQ(stored(a), 100);
        EXPECT_EQ(fabric_.created.size(), signedIn ? 1u : 0u);
    }
}

TEST_F(AchievementTest, UnitStepsCompleteOnTheStepThatReachesTheTarget) {
    // 100 / target is inexact in binary for these targets: a running sum of
    // it stays below 100 after exactly `target` steps.
    struct Case {
        int serviceType;  // 1: percent reports, 3: relative values, 0: no reports
        int target;
        bool notices;     // whether completing queues a notice
    };
    const Case cases[] = {{1, 30, true},   {3, 30, true},     {3, 300, true},
                          {3, 5000, true}, {0, 300, false},   {0, 5000, false}};
    startService(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.serviceType << " target " << c.target);
        SocialGamingNetwork::Type = c.serviceType;
        fabric_.created.clear();
        Achievement* a = makeAchievement("acStep", ACHIEVEMENT_COUNTED, c.target);
        // After target - 1 unit steps, target 30 must store about 29 * 100 / 30 = 96.67, still
        // below 100, with no notice yet.
        for (int i = 1; i < c.target; ++i) a->increment(1);
        EXPECT_LT(stored(a), 100);
        EXPECT_NEAR(stored(a), (c.target - 1) * 100.0 / c.target, 1e-9);
        EXPECT_TRUE(fabric_.created.empty());
        // The step that reaches the target must store exactly 100, not a running sum a rounding
        // error short of it.
        a->increment(1);
        EXPECT_EQ(stored(a), 100.0);
        EXPECT_EQ(fabric_.created.size(), c.notices ? 1u : 0u);
    }
}

TEST_F(AchievementTest, AbsolutePercentIsCappedAndIsAchievedFollowsTheMode) {
    startService(true);
    Achievement* a = makeAchievement("acAbs", ACHIEVEMENT_DIRECT, 1);
    // 150 percent is stored as 100.
    a->achieveWithAbsolutePercent(150);
    EXPECT_DOUBLE_EQ(stored(a), 100);
    EXPECT_FALSE(a->isAchieved());  // mode 4 after set-up
    // isAchieved reads the current Mode, so changing it alone flips the answer for the same stored
    // percent.
    SocialGamingNetwork::Mode = 5;
    EXPECT_TRUE(a->isAchieved());
}

TEST_F(AchievementTest, RelativeAndUnlockPathsOfType3) {
    startService(true);
    SocialGamingNetwork::Type = 3;
    Achievement* a = makeAchievement("acRel", ACHIEVEMENT_COUNTED_RELATIVE, 4);
    // Zero and negative steps leave a relative achievement at 0.
    a->increment(0);
    a->increment(-3);
    EXPECT_DOUBLE_EQ(stored(a), 0);
    // 3 of 4 stores 75 percent; the next 3 would give 150, which is capped at 100, and that step
    // queues the one notice.
    a->increment(3);
    EXPECT_DOUBLE_EQ(stored(a), 75);
    EXPECT_TRUE(fabric_.created.empty());
    a->increment(3);
    EXPECT_DOUBLE_EQ(stored(a), 100);
    EXPECT_EQ(fabric_.created.size(), 1u);

    Achievement* u = makeAchievement("acUnl", ACHIEVEMENT_DIRECT, 1);
    u->achieve();  // Type 3: unlock
    EXPECT_DOUBLE_EQ(stored(u), 100);
    EXPECT_EQ(fabric_.created.size(), 2u);
    // Achieving an already unlocked achievement queues no second notice.
    u->achieve();
    EXPECT_EQ(fabric_.created.size(), 2u);
    // Neither value nor unlock reports reach this service.
    EXPECT_EQ(GameCenter::instance()->achievementsInQueue(), 0u);
}

TEST_F(AchievementTest, ProgressListsOnlyAchievementsAboveZero) {
    // Zero progress is left out of the dictionary, so two of the three entries remain.
    Achievement* zero = makeAchievement("acZero", ACHIEVEMENT_COUNTED, 10);
    Achievement* some = makeAchievement("acSome", ACHIEVEMENT_COUNTED, 10);
    Achievement* full = makeAchievement("acFull", ACHIEVEMENT_DIRECT, 1);
    AchievementPreferences::setAchievementPercent(zero->identifier(), 0);
    AchievementPreferences::setAchievementPercent(some->identifier(), 33.3);
    AchievementPreferences::setAchievementPercent(full->identifier(), 100);
    LDictionary* progress = AchievementPreferences::getAchievementsProgress();
    ASSERT_EQ(progress->count(), 2);
    EXPECT_EQ(progress->objectForKey(zero->identifier()), nullptr);
    // The percent passes through single precision.
    EXPECT_EQ(progress->numberForKey(some->identifier())->doubleValue(), double(33.3f));
    EXPECT_EQ(progress->numberForKey(full->identifier())->doubleValue(), 100.0);
}

TEST_F(AchievementTest, UpdateFromTheServiceNeverLowersTheStoredPercent) {
    struct Case {
        AchievementType type;
        int target;
        double storedBefore;
        bool completed;
        float value;
        double expected;
    };
    // Counted, target 20: value 10 gives 10 / 20 = 50, and value 25 gives 125, capped at 100. A
    // stored 70 beats the service's 50 and stays. Relative, target 4: value 1 gives 25 over a
    // stored 10. A direct achievement stays at 0 even when marked completed. A service-completed
    // one reaches 100 only when completed is true.
    const Case cases[] = {
        {ACHIEVEMENT_SERVICE_COMPLETED, 1, 0, true, 0, 100},
        {ACHIEVEMENT_SERVICE_COMPLETED, 1, 30, false, 0, 30},
        {ACHIEVEMENT_COUNTED, 20, 0, false, 10, 50},
        {ACHIEVEMENT_COUNTED, 20, 70, false, 10, 70},
        {ACHIEVEMENT_COUNTED, 20, 0, false, 25, 100},
        {ACHIEVEMENT_COUNTED_RELATIVE, 4, 10, false, 1, 25},
        {ACHIEVEMENT_DIRECT, 1, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        Achievement* a = makeAchievement("acUpd", c.type, c.target);
        AchievementPreferences::setAchievementPercent(a->identifier(), c.storedBefore);
        // Only identifier, completed and value are filled in; the other fields keep their
        // defaults.
        ScorerAchievement record;
        record.identifier = a->identifier()->asUtf8();
        record.completed = c.completed;
        record.value = c.value;
        a->update(record);
        EXPECT_DOUBLE_EQ(stored(a), c.expected) << "type " << int(c.type) << " value " << c.value;
    }
}

TEST_F(AchievementTest, NoticeQueueStartsOnlyTheFirstAndViewsLeaveWhenFinished) {
    Achievement* a = makeAchievement("acN", ACHIEVEMENT_DIRECT, 1);
    // The same base name still gives a distinct achievement, because the counter suffix differs.
    Achievement* b = makeAchievement("acN", ACHIEVEMENT_DIRECT, 1);
    AchievementNotification::addAchievement(a);
    AchievementNotification::addAchievementForID(b->identifier());
    // This identifier matches no registered achievement and adds nothing, so the queue holds two.
    AchievementNotification::addAchievementForID(S("com.example.wyv.noSuchAchievement"));
    LArray<AchievementNotificationView>* queue = AchievementNotification::queue();
    ASSERT_NE(queue, nullptr);
    ASSERT_EQ(queue->count(), 2);
    // Only the head of the queue is started; the second view waits.
    EXPECT_EQ(fabric_.started, 1);
    EXPECT_EQ(fabric_.created, (std::vector<std::string>{a->name()->asUtf8(), b->name()->asUtf8()}));

    AchievementNotificationView* first = queue->objectAtIndex(0);
    EXPECT_EQ(first->achievement(), a);
    // The view's animation end takes it out; it lives until the next drain.
    first->timelineFinished(nullptr);
    ASSERT_EQ(queue->count(), 1);
    EXPECT_EQ(queue->objectAtIndex(0)->achievement(), b);
    // Reading first is valid here only because the autorelease drain below has not yet run.
    EXPECT_EQ(first->achievement(), a);
    AchievementNotification::removeElementQueue(first);  // not queued: nothing
    EXPECT_EQ(queue->count(), 1);
    LAutoReleasePool::instance()->performAutorelease();

    // Without a factory nothing is queued.
    AchievementNotification::resetForTesting();
    AchievementNotification::addAchievement(a);
    EXPECT_EQ(AchievementNotification::queue()->count(), 0);
}

}  // namespace
