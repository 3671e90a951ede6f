// Achievement notices drawn in the game: each slides in at the top of the
// host, stays, slides out and leaves the queue, and then the next queued
// notice starts, so a run of notices drains.

#include <gtest/gtest.h>

#include "../common/ScreenWorld.h"
#include "classes/helpers/WyvAchievementNotificationView.h"
#include "classes/helpers/WyvAchievements.h"
#include "helpers/achievements/AchievementNotification.h"

namespace {

// Fixture for achievement notices hosted on the test's root. SetUp installs the notification
// view's static sources: every string id gives "Title %1", banners do nothing, and the host is
// root(). Only then does it call AchievementNotification::setup with the fixture's fabric.
class AchievementNoticeTest : public screentest::ScreenWorldTest {
protected:
    void SetUp() override {
        ScreenWorldTest::SetUp();
        WyvAchievements::createAll();
        WyvAchievementNotificationView::setStringSource([](int) { return LString::createWithAscii("Title %1"); });
        WyvAchievementNotificationView::setBannerPresenter([](const std::string&, const std::string&) {});
        WyvAchievementNotificationView::setHostSource([this] { return root(); });
        AchievementNotification::setup(&fabric);
    }
    // Clears the notification state first, then the three static sources. The host lambda captures
    // this, so leaving it set would let a later test reach a destroyed fixture.
    void TearDown() override {
        AchievementNotification::resetForTesting();
        WyvAchievementNotificationView::setHostSource(nullptr);
        WyvAchievementNotificationView::setBannerPresenter(nullptr);
        WyvAchievementNotificationView::setStringSource(nullptr);
        ScreenWorldTest::TearDown();
    }
    // The queue can be null, for instance after resetForTesting, so this counts that case as zero.
    int queued() { return AchievementNotification::queue() ? AchievementNotification::queue()->count() : 0; }
    WyvAchievementsNotificationFabric fabric;
};

// Two notices are queued, but only the first is attached to the root, starting above the top edge.
// After kSlideSeconds plus 0.05 it is below zero and drawn. After kStaySeconds, another
// kSlideSeconds and 0.05 it has left the queue, and the second is attached.
TEST_F(AchievementNoticeTest, NoticesSlideInAndOutOneAfterAnother) {
    AchievementNotification::addAchievement(acFloater1);
    AchievementNotification::addAchievement(acBubble1);
    ASSERT_EQ(queued(), 2);
    auto* first = AchievementNotification::queue()->objectAtIndex(0);
    auto* second = AchievementNotification::queue()->objectAtIndex(1);
    EXPECT_EQ(first->parent, root());
    EXPECT_EQ(second->parent, nullptr) << "only the first notice shows";
    const float hiddenY = first->y;
    EXPECT_LT(hiddenY, 0.0f) << "it starts above the top edge";

    const float slide = WyvAchievementNotificationView::kSlideSeconds;
    const float stay = WyvAchievementNotificationView::kStaySeconds;
    root()->update(slide + 0.05f);
    EXPECT_GT(first->y, 0.0f) << "slid in";
    frame(root());
    // The plate is drawn at the top, in the middle.
    EXPECT_FALSE(pixel(320, int(first->y) + 5) == (screentest::Rgba{0, 0, 0, 255}));
    root()->update(stay);
    root()->update(slide);
    root()->update(0.05f);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(second->parent, root()) << "the next notice starts";
    // Four one-second steps are expected to cover the second notice's whole slide in, stay and
    // slide out.
    for (int i = 0; i < 4; ++i) root()->update(1.0f);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(second->parent, nullptr);
}

}  // namespace
