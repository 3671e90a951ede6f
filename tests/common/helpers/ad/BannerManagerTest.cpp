/*
 * Drives BannerManager through the house-ad client's test settings. fill decides which of the
 * direct, native and network kinds load successfully, placeBannerOnTarget picks a screen element
 * and a place, and each drain of the main queue delivers the pending load result, which may start
 * the next load. Time passes only through seconds, which moves the fixture clock and fires due
 * timers, so ageing and expiry are checked in whole seconds. Outcomes are read from the manager's
 * state, the calls HouseAdClient recorded, the banner child on the target and the logged analytics
 * events; a last test checks the text-cutting helpers on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/BannerManager.h"
#include "common/helpers/ad/AdTestSupport.h"

using gametest::S;
using HouseAdClient::callCount;

namespace {

class BannerManagerTest : public adtest::AdFixture {
protected:
    // pause_ and result_ stand for two screens and are retained for the whole test, so a banner
    // can move from one to the other.
    void SetUp() override {
        AdFixture::SetUp();
        pause_ = BaseElement::create();
        pause_->retain();
        result_ = BaseElement::create();
        result_->retain();
        manager_ = new BannerManager;
    }
    void TearDown() override {
        // The manager is deleted before the two targets are released, since it can still hold one
        // of them as its target.
        delete manager_;
        pause_->release();
        result_->release();
        AdFixture::TearDown();
    }
    // Each flag decides whether the next load of that kind succeeds; the other Settings fields
    // keep their defaults.
    void fill(bool direct, bool native, bool network) {
        HouseAdClient::Settings s;
        s.directFill = direct;
        s.nativeFill = native;
        s.networkFill = network;
        HouseAdClient::setSettings(s);
    }
    // Seconds pass; the 1 s timer fires once a second.
    void seconds(int n) {
        // Stepping one second at a time and firing after each step, rather than jumping n seconds
        // at once, lets a periodic timer run once per step, so seconds(30) runs it 30 times.
        for (int i = 0; i < n; ++i) {
            advance(1.0);
            LTimer::fireTimers();
        }
    }
    // The banner element shown on the target, or null.
    BaseElement* shownOn(BaseElement* target) { return target->getChildWithName(CommonBanner::bannerElementName()); }

    BannerManager* manager_ = nullptr;
    BaseElement* pause_ = nullptr;
    BaseElement* result_ = nullptr;
};

TEST_F(BannerManagerTest, AllowedKindsFollowThePlaceAndItsSwitches) {
    // Each place reads only its own pair of switches: the banner switch allows the direct and
    // network kinds, and the natbanner switch allows the native kind. Switches of another place,
    // or a place such as MAIN_MENU, allow none.
    struct Case {
        const char* place;
        std::vector<const char*> on;
        bool direct, native, network;
    } cases[] = {
        {"PAUSE_MENU", {"ad_network_pausenatbanner"}, false, true, false},
        {"PAUSE_MENU", {"ad_network_pausebanner"}, true, false, true},
        {"RESULT_VIEW", {"ad_network_resbanner", "ad_network_resnatbanner"}, true, true, true},
        {"RESULT_VIEW", {"ad_network_pausebanner", "ad_network_revivenatbanner"}, false, false, false},
        {"REVIVE_VIEW", {"ad_network_revivenatbanner"}, false, true, false},
        {"REVIVE_VIEW", {"ad_network_revivebanner"}, true, false, true},
        {"MAIN_MENU", {"ad_network_pausebanner", "ad_network_pausenatbanner"}, false, false, false},
    };
    for (const Case& c : cases) {
        switchesOn(c.on);
        // The target is always pause_ here, so only the place name decides which switches count.
        manager_->placeBannerOnTarget(pause_, S(c.place), false);
        EXPECT_EQ(manager_->isPossible(manager_->banner(BANNER_TYPE_DIRECT)), c.direct) << c.place;
        EXPECT_EQ(manager_->isPossible(manager_->banner(BANNER_TYPE_NATIVE)), c.native) << c.place;
        EXPECT_EQ(manager_->isPossible(manager_->banner(BANNER_TYPE_NETWORK)), c.network) << c.place;
        // Hiding and draining after each case means the next case starts with no banner shown and
        // no load result pending.
        manager_->hideBanner(false);
        LNative::MainQueue::drain();
    }
}

TEST_F(BannerManagerTest, PauseScreenWithOnlyTheNativeSwitchLoadsOnlyTheNativeBanner) {
    fill(true, true, true);
    switchesOn({"ad_network_pausenatbanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    // The load starts inside placeBannerOnTarget, but its result only arrives at the next drain.
    EXPECT_EQ(manager_->loadingBanner(), manager_->banner(BANNER_TYPE_NATIVE));
    LNative::MainQueue::drain();
    EXPECT_EQ(callCount("native.preload"), 1);
    EXPECT_EQ(callCount("banner.preload direct"), 0);
    EXPECT_EQ(callCount("banner.preload network"), 0);
    EXPECT_EQ(manager_->shownBanner(), manager_->banner(BANNER_TYPE_NATIVE));
    ASSERT_NE(shownOn(pause_), nullptr);
    EXPECT_EQ(callCount("native.impression"), 1);
    // Showing the banner also counts one seen banner in the game's statistics and logs one
    // ADS_AD_SHOWN event carrying the type BANNER and the place that was given.
    EXPECT_EQ(GameInfo::getBannerAdsSeen(), 1);
    ASSERT_EQ(eventsNamed("ADS_AD_SHOWN"), 1);
    EXPECT_EQ(events_.back().type, "BANNER");
    EXPECT_EQ(events_.back().place, "PAUSE_MENU");
}

TEST_F(BannerManagerTest, FailedLoadsFallOverInKindOrderAndAllFailingDropsTheTarget) {
    fill(false, false, false);
    switchesOn({"ad_network_resbanner", "ad_network_resnatbanner"});
    manager_->placeBannerOnTarget(result_, S("RESULT_VIEW"), false);
    LNative::MainQueue::drain();  // direct fails, native asked
    EXPECT_EQ(manager_->loadingBanner(), manager_->banner(BANNER_TYPE_NATIVE));
    LNative::MainQueue::drain();  // native fails, network asked
    EXPECT_EQ(manager_->loadingBanner(), manager_->banner(BANNER_TYPE_NETWORK));
    LNative::MainQueue::drain();  // network fails: nothing left
    EXPECT_EQ(manager_->loadingBanner(), nullptr);
    EXPECT_EQ(manager_->target(), nullptr);
    EXPECT_EQ(manager_->shownBanner(), nullptr);
    EXPECT_EQ(shownOn(result_), nullptr);
    // Filtering the recorded calls down to preloads gives the fallback order: direct first, then
    // native, then network.
    std::vector<std::string> loads;
    for (const std::string& c : HouseAdClient::calls())
        if (c.find("preload") != std::string::npos) loads.push_back(c);
    EXPECT_EQ(loads, (std::vector<std::string>{"banner.preload direct", "native.preload", "banner.preload network"}));
    // The two mediation banners are told their kind.
    EXPECT_EQ(callCount("banner.targeting DIRECT"), 1);
    EXPECT_EQ(callCount("banner.targeting NETWORK"), 1);
    // Nothing was shown, so no ADS_AD_SHOWN event was logged.
    EXPECT_EQ(eventsNamed("ADS_AD_SHOWN"), 0);

    // The second kind loading: failover stops there and shows it.
    HouseAdClient::clearCalls();
    fill(false, true, true);
    // The target was dropped after every kind failed, so placing on the same element again starts
    // a new round instead of being ignored.
    manager_->placeBannerOnTarget(result_, S("RESULT_VIEW"), false);
    // Two drains: the first delivers the direct failure and asks for native, the second delivers
    // the native success.
    LNative::MainQueue::drain();
    LNative::MainQueue::drain();
    EXPECT_EQ(manager_->shownBanner(), manager_->banner(BANNER_TYPE_NATIVE));
    EXPECT_EQ(callCount("banner.preload network"), 0);
    EXPECT_NE(shownOn(result_), nullptr);
}

TEST_F(BannerManagerTest, AYoungBannerFollowsToTheNextScreenUnlessAReloadIsAsked) {
    fill(true, false, false);
    switchesOn({"ad_network_pausebanner", "ad_network_resbanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    CommonBanner* direct = manager_->banner(BANNER_TYPE_DIRECT);
    ASSERT_EQ(manager_->shownBanner(), direct);
    // lining is the direct banner's own element placed on the target, and its parent shows which
    // screen the banner is on.
    auto* lining = static_cast<DirectBanner*>(direct)->lining();
    ASSERT_NE(lining, nullptr);
    EXPECT_EQ(lining->parent, pause_);
    EXPECT_EQ(callCount("banner.show direct animated"), 1);

    // The same target again: nothing happens.
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    EXPECT_EQ(callCount("banner.hide direct animated"), 0);

    // 20 s is still within the banner's life, which the next test shows ends after 30 s. The shown
    // banner therefore moves to result_ without a new load and logs a second ADS_AD_SHOWN.
    seconds(20);
    manager_->placeBannerOnTarget(result_, S("RESULT_VIEW"), false);
    EXPECT_EQ(manager_->shownBanner(), direct);
    EXPECT_NE(shownOn(result_), nullptr);
    EXPECT_EQ(callCount("banner.preload direct"), 1);  // no new load
    EXPECT_EQ(eventsNamed("ADS_AD_SHOWN"), 2);

    // A forced reload (the revive screen asked for one) loads anew.
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), true);
    // The forced reload first takes the shown banner down and preloads again; the banner appears
    // only after the drain delivers the result.
    EXPECT_EQ(manager_->shownBanner(), nullptr);
    EXPECT_EQ(callCount("banner.preload direct"), 2);
    LNative::MainQueue::drain();
    EXPECT_EQ(manager_->shownBanner(), direct);
    EXPECT_NE(shownOn(pause_), nullptr);
}

TEST_F(BannerManagerTest, ShownBannerExpiresAfterThirtySecondsAndIsReplaced) {
    fill(true, false, false);
    switchesOn({"ad_network_pausebanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    CommonBanner* direct = manager_->banner(BANNER_TYPE_DIRECT);
    ASSERT_TRUE(direct->isValid());
    // After 30 s the banner is still valid, and the 31st second invalidates it.
    seconds(30);
    EXPECT_TRUE(direct->isValid());
    EXPECT_EQ(callCount("banner.preload direct"), 1);
    seconds(1);
    EXPECT_FALSE(direct->isValid());
    // Invalidated while shown: a fresh load replaces it.
    EXPECT_EQ(callCount("banner.preload direct"), 2);
    // The replacement load succeeds at this drain, and the same banner object is valid and shown
    // again.
    LNative::MainQueue::drain();
    EXPECT_TRUE(direct->isValid());
    EXPECT_EQ(manager_->shownBanner(), direct);

    // Hidden and aged past its life: forgotten, the next screen loads.
    manager_->hideBanner(false);
    EXPECT_EQ(manager_->shownBanner(), direct);  // still young
    // 31 more seconds pass while the banner is hidden. It ages past its life, so the next
    // placement cannot reuse it and makes a third preload.
    seconds(31);
    // The result screen reads its own switch, so that switch has to be turned on before the banner
    // can be placed there.
    switchesOn({"ad_network_resbanner"});
    manager_->placeBannerOnTarget(result_, S("RESULT_VIEW"), false);
    EXPECT_EQ(callCount("banner.preload direct"), 3);
}

TEST_F(BannerManagerTest, FullScreenViewStopsTheAgeing) {
    fill(true, false, false);
    switchesOn({"ad_network_pausebanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    CommonBanner* direct = manager_->banner(BANNER_TYPE_DIRECT);
    // The glue reports the full-screen view to the banner.
    direct->onBannerOpenedFullscreen(direct);
    // Opening full screen raises the manager's counter and logs one ADS_AD_PRESSED.
    EXPECT_EQ(manager_->fullScreenCounter(), 1);
    EXPECT_EQ(eventsNamed("ADS_AD_PRESSED"), 1);
    // 45 s is well past the 30 s life, yet the banner stays valid while the counter is above zero.
    seconds(45);
    EXPECT_TRUE(direct->isValid());
    direct->onBannerClosedFullscreen(direct);
    direct->onBannerClosedFullscreen(direct);  // never below 0
    EXPECT_EQ(manager_->fullScreenCounter(), 0);
    // With the counter back at zero, one more tick is enough to invalidate the banner.
    seconds(1);
    EXPECT_FALSE(direct->isValid());
}

TEST_F(BannerManagerTest, CloseButtonHidesAndInvalidatesTheBanner) {
    fill(true, false, false);
    switchesOn({"ad_network_pausebanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    auto* direct = static_cast<DirectBanner*>(manager_->banner(BANNER_TYPE_DIRECT));
    // The lining fades in over 0.4 s.
    pause_->update(0.2f);
    EXPECT_GT(direct->lining()->color.a, 0.3f);
    EXPECT_LT(direct->lining()->color.a, 0.7f);
    pause_->update(0.3f);
    EXPECT_FLOAT_EQ(direct->lining()->color.a, 1.0f);
    // Button 0 of the direct banner is its close button. Pressing it invalidates the banner,
    // clears the shown banner and the target, and hides the banner with animation.
    direct->onButtonPressed(0);
    EXPECT_FALSE(direct->isValid());
    EXPECT_EQ(manager_->shownBanner(), nullptr);
    EXPECT_EQ(manager_->target(), nullptr);
    EXPECT_EQ(callCount("banner.hide direct animated"), 1);
    // The lining fades out over 0.2 s and then leaves the screen.
    ASSERT_NE(direct->lining(), nullptr);
    EXPECT_EQ(direct->lining()->parent, pause_);
    // 0.1 + 0.15 = 0.25 s runs past the 0.2 s fade-out, after which the lining is removed from
    // pause_; lining() still returns it after the removal.
    pause_->update(0.1f);
    pause_->update(0.15f);
    EXPECT_EQ(direct->lining()->parent, nullptr);
}

TEST_F(BannerManagerTest, BannerHiddenInTheFrameItWasShownLeavesAtOnce) {
    fill(true, false, false);
    switchesOn({"ad_network_pausebanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    auto* direct = static_cast<DirectBanner*>(manager_->banner(BANNER_TYPE_DIRECT));
    ASSERT_EQ(direct->lining()->parent, pause_);
    // No update has run since the banner was shown, so the lining leaves at once instead of fading
    // out.
    manager_->hideBanner(true);
    EXPECT_EQ(direct->lining()->parent, nullptr);
    EXPECT_EQ(shownOn(pause_), nullptr);
}

TEST_F(BannerManagerTest, NativeButtonsReportClicksAndCloses) {
    fill(false, true, false);
    switchesOn({"ad_network_pausenatbanner"});
    manager_->placeBannerOnTarget(pause_, S("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    auto* native = static_cast<NativeBanner*>(manager_->banner(BANNER_TYPE_NATIVE));
    ASSERT_EQ(manager_->shownBanner(), native);
    // Native buttons: 0 reports a click and logs a press with the place, 1 reports a notice, and 2
    // closes and invalidates the banner.
    native->onButtonPressed(0);
    EXPECT_EQ(callCount("native.click"), 1);
    EXPECT_EQ(eventsNamed("ADS_AD_PRESSED"), 1);
    EXPECT_EQ(events_.back().place, "PAUSE_MENU");
    native->onButtonPressed(1);
    EXPECT_EQ(callCount("native.notice"), 1);
    native->onButtonPressed(2);
    EXPECT_EQ(manager_->shownBanner(), nullptr);
    EXPECT_FALSE(native->isValid());
}

TEST_F(BannerManagerTest, NativeAdWithoutAnIconCountsAsAFailedLoad) {
    HouseAdClient::Settings s;
    s.nativeFill = true;
    // The native ad fills but has no icon, which the manager reports as a native failure before it
    // falls over to the network kind.
    s.nativeIcon = false;
    s.networkFill = true;
    HouseAdClient::setSettings(s);
    switchesOn({"ad_network_revivebanner", "ad_network_revivenatbanner"});
    manager_->placeBannerOnTarget(pause_, S("REVIVE_VIEW"), false);
    // Three drains are enough for the direct, native and network results to arrive in turn.
    for (int i = 0; i < 3; ++i) LNative::MainQueue::drain();
    EXPECT_EQ(callCount("native.failed"), 1);
    EXPECT_EQ(manager_->shownBanner(), manager_->banner(BANNER_TYPE_NETWORK));
}

TEST(BannerText, CutAtTheLastBreakWithinTheLimit) {
    // Text no longer than max is kept whole, and text with no break within the limit is cut hard
    // at max characters. The Candy and a-b_c cases show that ( and ? count as breaks: each keeps 5
    // characters before the ellipsis.
    struct Case {
        const char* text;
        int max;
        const char* expected;
    } cases[] = {
        // Spaces at 4, 9 and 14; limit 16: the first 14 characters.
        {"Play this game now for fun", 16, "Play this game..."},
        {"Short", 16, "Short"},
        {"Exactly sixteen!", 16, "Exactly sixteen!"},
        {"NoBreaksAtAllInThisText", 10, "NoBreaksAt..."},
        {"Candy(Box) rush", 9, "Candy..."},
        {"a-b_c?d[e]f", 6, "a-b_c..."},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutTextToMaxLength(S(c.text), c.max)->asUtf8(), c.expected) << c.text;
    // Null text gives null, and the caption and button limits are 35 and 16 characters.
    EXPECT_EQ(cutTextToMaxLength(nullptr, 5), nullptr);
    EXPECT_EQ(getMaxCaptionTextLength(), 35);
    EXPECT_EQ(getMaxButtonTextLength(), 16);
}

}  // namespace
