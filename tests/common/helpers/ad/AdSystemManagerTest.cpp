/*
 * Tests AdSystemManager against the HouseAdClient fake set up by AdFixture. The tests cover which
 * ad kinds each switch prepares, when interstitials and videos count as available, how they are
 * shown as overlays on the fixture's host and closed, the cross-promo interstitial rule and
 * placement, and parsing of house-ad settings text. Preparation runs on worker threads whose
 * results are posted to the main queue, so tests wait for the workers and then drain the queue
 * before checking. Close reports also reach ScreenDelegate mostly through the queue, and an
 * overlay's timing advances only through host updates in runFrames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classes/helpers/GameInfo.h"
#include "common/helpers/ad/AdTestSupport.h"

namespace {

using HouseAdClient::callCount;

// The game screen's side: records the close report and acts on it at its
// next update, as the game does.
struct ScreenDelegate : AdSystemViewDelegate {
    // One entry per close report, true for a video.
    std::vector<bool> reports;
    // A video close only sets this flag; the revive waits for the next update(), which lets tests
    // check that it is deferred.
    bool pendingRevive = false;
    int revives = 0;
    void onViewInterstitialClosed(bool isVideo) override {
        reports.push_back(isVideo);
        if (isVideo) pendingRevive = true;
    }
    void update() {
        if (pendingRevive) {
            pendingRevive = false;
            ++revives;
        }
    }
};

class AdSystemManagerTest : public adtest::AdFixture {
protected:
    void SetUp() override {
        AdFixture::SetUp();
        // The screen lives in the fixture, so the pointer stays valid for the whole test.
        AdSystemManager::instance()->delegate = &screen_;
    }
    // The preparation threads end, then their reports reach the main thread.
    void finishPreparation() {
        // Fails instead of hanging if the workers outlive kHangTimeoutMs; the drain then delivers
        // their posted results.
        ASSERT_TRUE(AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs));
        LNative::MainQueue::drain();
    }
    // Frames of the host (the overlay's own timing runs in its update).
    void runFrames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            // The queue is drained before each host update, so a close posted during one frame is
            // delivered at the start of the next.
            LNative::MainQueue::drain();
            host_->update(dt);
        }
    }
    ScreenDelegate screen_;
};

TEST_F(AdSystemManagerTest, PreparationFollowsTheSwitches) {
    struct Case {
        std::vector<const char*> on;
        int interstitialPrepares, videoPrepares;
    } cases[] = {
        {{}, 0, 0},
        {{"ad_network_interstitials"}, 1, 0},
        {{"ad_network_savemevid"}, 0, 1},
        {{"ad_network_interstitials", "ad_network_savemevid"}, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case resets the fake and reattaches the host; only switched-on networks are
        // prepared, and with no fill configured each interstitial prepare also fails once.
        HouseAdClient::resetForTesting();
        HouseAdClient::setOverlayHost(host_);
        switchesOn(c.on);
        AdSystemManager::instance()->prepareAllAdsAsync();
        finishPreparation();
        EXPECT_EQ(callCount("interstitial.prepare"), c.interstitialPrepares);
        EXPECT_EQ(callCount("video.prepare"), c.videoPrepares);
        EXPECT_EQ(callCount("interstitial.failed"), c.interstitialPrepares);
    }
}

TEST_F(AdSystemManagerTest, AvailabilityNeedsTheNetworkAndALoadedAd) {
    HouseAdClient::Settings s;
    s.interstitialFill = true;
    HouseAdClient::setSettings(s);
    switchesOn({"ad_network_interstitials", "ad_network_savemevid"});
    // Before preparation nothing is loaded, so the switches alone are not enough.
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialAvailable(false));
    AdSystemManager::instance()->prepareAllAdsAsync();
    finishPreparation();
    EXPECT_TRUE(AdSystemManager::instance()->isInterstitialAvailable(false));
    // Neither the mediation video nor the fallback has a video.
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialAvailable(true));
    // A loaded ad is not prepared again.
    AdSystemManager::instance()->prepareAllAdsAsync();
    finishPreparation();
    // Still one prepare in total: the second preparation skipped the loaded interstitial.
    EXPECT_EQ(callCount("interstitial.prepare"), 1);

    // LF_NETWORK set to down makes a loaded ad unavailable; up restores it for the rest of the
    // test.
    setenv("LF_NETWORK", "down", 1);
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialAvailable(false));
    setenv("LF_NETWORK", "up", 1);

    s.rewardedFill = true;
    HouseAdClient::setSettings(s);
    // Rewarded fill alone makes video available here, with no further preparation call.
    EXPECT_TRUE(AdSystemManager::instance()->isInterstitialAvailable(true));
}

TEST_F(AdSystemManagerTest, InterstitialShownAsOverlayAndClosedByATap) {
    HouseAdClient::Settings s;
    s.interstitialFill = true;
    HouseAdClient::setSettings(s);
    switchesOn({"ad_network_interstitials"});

    // Nothing loaded: not shown, a load starts, nothing counted.
    EXPECT_FALSE(AdSystemManager::instance()->showInterstitialAd());
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 0);
    EXPECT_EQ(callCount("interstitial.prepare"), 1);
    // Delivers the result of the load the failed show started, so the interstitial is now loaded.
    LNative::MainQueue::drain();

    ASSERT_TRUE(AdSystemManager::instance()->showInterstitialAd());
    // A shown ad counts one full ad seen and logs one ADS_AD_SHOWN event as FULLSCREEN between
    // levels.
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 1);
    BaseElement* overlay = HouseAdClient::currentOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent, host_);
    EXPECT_EQ(eventsNamed("ADS_AD_SHOWN"), 1);
    EXPECT_EQ(events_.back().type, "FULLSCREEN");
    EXPECT_EQ(events_.back().place, "BETWEEN_LEVELS");
    EXPECT_EQ(events_.back().adId, 1);
    // Shown once only.
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialAvailable(false));

    // The tap closes it; the report reaches the screen through the queue.
    EXPECT_TRUE(overlay->processTouchUp(320, 480, 0));
    // The close report is queued, not delivered during the touch.
    EXPECT_TRUE(screen_.reports.empty());
    LNative::MainQueue::drain();
    EXPECT_EQ(screen_.reports, std::vector<bool>{false});
    // The overlay has already left the host.
    EXPECT_EQ(host_->getChild(0), nullptr);
    // A closed interstitial loads the next one.
    EXPECT_EQ(callCount("interstitial.prepare"), 2);
}

TEST_F(AdSystemManagerTest, VideoWithNeitherClientReadyStillReportsAClose) {
    switchesOn({"ad_network_savemevid"});
    AdSystemManager::instance()->prepareAllAdsAsync();
    finishPreparation();
    // With no fill in either client the show returns false, yet one video close is reported, here
    // without draining the queue; nothing is counted and no overlay appears.
    EXPECT_FALSE(AdSystemManager::instance()->showInterstitialVideoAd());
    EXPECT_EQ(screen_.reports, std::vector<bool>{true});
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 0);
    EXPECT_EQ(callCount("rewarded.show.none"), 1);
    EXPECT_EQ(HouseAdClient::currentOverlay(), nullptr);
}

TEST_F(AdSystemManagerTest, FallbackVideoClosesAfterItsTimeAndTheGameRevivesAtItsNextUpdate) {
    HouseAdClient::Settings s;
    s.rewardedFill = true;
    s.videoSeconds = 0.5f;
    HouseAdClient::setSettings(s);
    switchesOn({"ad_network_savemevid"});
    AdSystemManager::instance()->prepareAllAdsAsync();
    finishPreparation();

    ASSERT_TRUE(AdSystemManager::instance()->showInterstitialVideoAd());
    EXPECT_EQ(callCount("rewarded.show"), 1);
    EXPECT_EQ(callCount("video.show"), 0);
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 1);
    ASSERT_NE(HouseAdClient::currentOverlay(), nullptr);
    EXPECT_EQ(events_.back().type, "MOTIVATED_VIDEO");
    EXPECT_EQ(events_.back().place, "REVIVE_VIEW");

    // 0.4 s of frames: the video still plays.
    runFrames(4, 0.1f);
    // No revive flag was set while the video still plays.
    screen_.update();
    EXPECT_TRUE(screen_.reports.empty());
    EXPECT_NE(HouseAdClient::currentOverlay(), nullptr);
    // Past 0.5 s it closes; the report comes through the queue and the
    // flag is acted on at the screen's next update.
    runFrames(3, 0.1f);
    // Frames 5 and 6 bring the time to 0.6 s, past 0.5 s, and frame 7's drain delivers the close;
    // revives stays 0 until screen_.update().
    EXPECT_EQ(screen_.reports, std::vector<bool>{true});
    EXPECT_EQ(screen_.revives, 0);
    screen_.update();
    EXPECT_EQ(screen_.revives, 1);
    EXPECT_EQ(HouseAdClient::currentOverlay(), nullptr);
    EXPECT_EQ(host_->getChild(0), nullptr);
}

TEST_F(AdSystemManagerTest, MediationVideoIsPreferredOverTheFallback) {
    HouseAdClient::Settings s;
    s.rewardedFill = true;
    s.videoFill = true;
    s.videoSeconds = 0.2f;
    HouseAdClient::setSettings(s);
    switchesOn({"ad_network_savemevid"});
    AdSystemManager::instance()->prepareAllAdsAsync();
    finishPreparation();
    EXPECT_TRUE(AdSystemManager::instance()->isInterstitialAvailable(true));
    ASSERT_TRUE(AdSystemManager::instance()->showInterstitialVideoAd());
    // With both clients filled, video.show is used and rewarded.show is not.
    EXPECT_EQ(callCount("video.show"), 1);
    EXPECT_EQ(callCount("rewarded.show"), 0);
    // Four frames of 0.1 s pass the 0.2 s video and drain its close report.
    runFrames(4, 0.1f);
    EXPECT_EQ(screen_.reports, std::vector<bool>{true});
    // The closed video loads the next one.
    EXPECT_EQ(callCount("video.prepare"), 2);
}

TEST_F(AdSystemManagerTest, ReadyMediationVideoThatFailsToDisplayStillEndsInOneClose) {
    // Whether or not the fallback can take over, a failed mediation display ends in exactly one
    // close report; the show returns true only when the fallback fills.
    for (bool fallbackFill : {false, true}) {
        SCOPED_TRACE(fallbackFill);
        HouseAdClient::resetForTesting();
        HouseAdClient::setOverlayHost(host_);
        screen_.reports.clear();
        HouseAdClient::Settings s;
        s.videoFill = true;
        s.videoDisplayFails = true;
        s.rewardedFill = fallbackFill;
        s.videoSeconds = 0.2f;
        HouseAdClient::setSettings(s);
        switchesOn({"ad_network_savemevid"});
        AdSystemManager::instance()->prepareAllAdsAsync();
        finishPreparation();
        ASSERT_TRUE(AdSystemManager::instance()->isInterstitialAvailable(true));

        EXPECT_EQ(AdSystemManager::instance()->showInterstitialVideoAd(), fallbackFill);
        EXPECT_EQ(callCount("video.show.failed"), 1);
        runFrames(5, 0.1f);
        EXPECT_EQ(screen_.reports, std::vector<bool>{true});
        EXPECT_EQ(callCount(fallbackFill ? "rewarded.show" : "rewarded.show.none"), 1);
        runFrames(5, 0.1f);
        // Five more frames bring no second report.
        EXPECT_EQ(screen_.reports.size(), 1u);
    }
}

TEST_F(AdSystemManagerTest, CrossPromoInterstitialRule) {
    struct Case {
        int location, counter, period, session;
        bool offered;
    } cases[] = {
        {AD_LOCATION_BETWEEN_LEVELS, 0, 4, 1, true},  {AD_LOCATION_BETWEEN_LEVELS, 1, 4, 1, false},
        {AD_LOCATION_BETWEEN_LEVELS, 2, 4, 1, false}, {AD_LOCATION_BETWEEN_LEVELS, 3, 4, 1, false},
        {AD_LOCATION_BETWEEN_LEVELS, 4, 4, 1, true},  {AD_LOCATION_BETWEEN_LEVELS, 8, 4, 1, true},
        {AD_LOCATION_BETWEEN_LEVELS, 0, 0, 1, false}, {AD_LOCATION_BETWEEN_LEVELS, 0, -3, 1, false},
        {AD_LOCATION_BETWEEN_LEVELS, 5, 1, 2, true},  {AD_LOCATION_AFTER_LOAD, 0, 0, 1, true},
        {AD_LOCATION_AFTER_LOAD, 0, 0, 2, false},     {AD_LOCATION_AFTER_LOAD, 0, 0, 3, true},
        {AD_LOCATION_MAIN_MENU, 0, 1, 1, false},      {AD_LOCATION_PAUSE_MENU, 0, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdSystemManager::shouldOfferCrossPromoInterstitial(c.location, c.counter, c.period, c.session),
                  c.offered)
            << c.location << " " << c.counter << " " << c.period << " " << c.session;
}

// The fake offers a system only between levels, and each placement adds one child to the target
// and counts it.
struct FakePromoSource : CrossPromoInterstitialSource {
    bool hasSystem = true;
    bool hasBanner = true;
    int period = 2;
    int placed = 0;
    bool hasInterstitialSystem(int location) override { return hasSystem && location == AD_LOCATION_BETWEEN_LEVELS; }
    int getInterstitialCPBannersPeriod() override { return period; }
    bool placeInterstitial(int, BaseElement* target, InterstitialBannerDelegate*) override {
        if (!hasBanner) return false;
        target->addChild(BaseElement::create());
        ++placed;
        return true;
    }
};

TEST_F(AdSystemManagerTest, CrossPromoInterstitialPlacedOnlyWithASystemABannerAndTheRule) {
    FakePromoSource source;
    auto* m = AdSystemManager::instance();
    // No source yet.
    EXPECT_FALSE(m->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, host_, nullptr, 0));
    m->setCrossPromoSource(&source);
    // Counter 0 with period 2 passes the rule, so the banner is placed and counted as a full ad
    // seen.
    EXPECT_TRUE(m->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, host_, nullptr, 0));
    EXPECT_EQ(host_->childrenCount(), 1);
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 1);
    // Counter 1 is not a multiple of 2.
    EXPECT_FALSE(m->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, host_, nullptr, 1));
    source.hasBanner = false;
    // Counter 2 passes the rule, but without a banner nothing is placed.
    EXPECT_FALSE(m->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, host_, nullptr, 2));
    source.hasBanner = true;
    source.hasSystem = false;
    EXPECT_FALSE(m->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, host_, nullptr, 2));
    // No interstitial system after load in this source.
    source.hasSystem = true;
    EXPECT_FALSE(m->placeCrossPromoInterstitial(AD_LOCATION_AFTER_LOAD, host_, nullptr, 0));
    // Only the first placement happened, and the refused ones added no seen ads.
    EXPECT_EQ(source.placed, 1);
    EXPECT_EQ(GameInfo::getFullAdsSeen(), 1);
}

TEST(HouseAdSettings, ParsedFromLinesWithBoundsAndComments) {
    // Lines read as key = value with optional spaces; # starts a comment even after a value, which
    // is then trimmed, and lines without = are skipped. Here 1 and true set a flag, while maybe
    // leaves it false.
    HouseAdClient::Settings s = HouseAdClient::parseSettings(
        "# house ads\n"
        "interstitial = 1\n"
        "video=true\n"
        "rewarded = maybe\n"
        "native_title = Candy time  # a comment\n"
        "video_seconds = 1.5\n"
        "no equals sign\n");
    EXPECT_TRUE(s.interstitialFill);
    EXPECT_TRUE(s.videoFill);
    EXPECT_FALSE(s.rewardedFill);
    EXPECT_EQ(s.nativeTitle, "Candy time");
    EXPECT_FLOAT_EQ(s.videoSeconds, 1.5f);
    // Out of range or not a number: the default stays.
    EXPECT_FLOAT_EQ(HouseAdClient::parseSettings("video_seconds = 1000").videoSeconds, 3.0f);
    // Trailing text after the number rejects the whole value.
    EXPECT_FLOAT_EQ(HouseAdClient::parseSettings("video_seconds = 2x").videoSeconds, 3.0f);
    EXPECT_FLOAT_EQ(HouseAdClient::parseSettings("video_seconds = -1").videoSeconds, 3.0f);
}

}  // namespace
