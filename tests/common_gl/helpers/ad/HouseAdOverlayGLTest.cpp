/*
 * Checks what the house ad client draws through GL onto a retained 640 x 960 root: a full-screen
 * interstitial card over a black veil, and a directly filled banner view with its bar at the
 * bottom. frame() drains the main queue, updates the root and draws it, so work posted by the
 * client is on screen before pixels are probed. TearDown drains pending work before resetting the
 * client and clearing the ad parameters. Only after that is the root released.
 */
#include <gtest/gtest.h>

#include "support_gl/GLTestSupport.h"
#include "classes/helpers/ad/AdClients.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/ad/BannerManager.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "ios/XMLNode.h"
#include "native/MainQueue.h"
#include "visual/BaseElement.h"

using lftest::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 255};
const Rgba kCard{51, 153, 255, 255};      // the interstitial's card (0.2, 0.6, 1)
const Rgba kBanner{230, 128, 26, 255};    // the direct banner view (0.9, 0.5, 0.1)
const Rgba kClose{204, 51, 51, 255};      // the bar's close button

class HouseAdOverlayGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        LNative::MainQueue::clear();
        HouseAdClient::resetForTesting();
        root_ = BaseElement::create();
        // Retained so the root outlives autorelease during the test; it is released in TearDown.
        root_->retain();
        root_->setSize(Vector{640, 960});
        HouseAdClient::setOverlayHost(root_);
    }
    void TearDown() override {
        LNative::MainQueue::drain();
        HouseAdClient::resetForTesting();
        // Drops any configuration a test parsed, such as the pause-banner setting below.
        AdsParameters::instance()->parse(nullptr);
        root_->release();
        GLTest::TearDown();
    }
    void frame() {
        LNative::MainQueue::drain();
        root_->update(0.0f);
        setUpScreen(640, 960);
        root_->draw();
    }
    BaseElement* root_ = nullptr;
};

// The card is 80 % x 60 % of 640 x 960, so 512 x 576, centred. It spans x 64 to 576 and y 192 to
// 768. So x 70 is card while x 50 is veil, and y 200 is card while y 180 is veil.
TEST_F(HouseAdOverlayGLTest, InterstitialCardCoversTheScreenUntilTapped) {
    HouseAdClient::Settings s;
    s.interstitialFill = true;
    HouseAdClient::setSettings(s);
    InterstitialAdsController* c = InterstitialAdsController::instance();
    c->prepareInterstitials();
    // The fill is posted to the main queue; draining lets the interstitial be ready before
    // showInterstitial is asked.
    LNative::MainQueue::drain();
    ASSERT_TRUE(c->showInterstitial());
    frame();
    // A black veil with the card in its middle 80 % x 60 %.
    EXPECT_TRUE(expectPixelAtLogic(320, 480, kCard));
    EXPECT_TRUE(expectPixelAtLogic(70, 480, kCard));
    EXPECT_TRUE(expectPixelAtLogic(50, 480, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(320, 180, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(320, 200, kCard));
    EXPECT_TRUE(noGLError());

    // Closing stands in for the tap; the next frame shows only black at the centre.
    HouseAdClient::closeFullScreenAd();
    frame();
    EXPECT_TRUE(expectPixelAtLogic(320, 480, kBlack));
}

TEST_F(HouseAdOverlayGLTest, DirectBannerViewWithItsBarAlongTheBottom) {
    // Parameters are cleared before the XML turns on the pause-banner network setting that the
    // PAUSE_MENU placement reads.
    AdsParameters::instance()->parse(nullptr);
    XMLDocument* doc = XMLDocument::create();
    const char xml[] = "<c><ad-configuration><ad_network_pausebanner>true</ad_network_pausebanner>"
                       "</ad-configuration></c>";
    ASSERT_TRUE(doc->parseBytes(xml, sizeof(xml) - 1));
    AdsParameters::instance()->parse(doc->root());
    HouseAdClient::Settings s;
    s.directFill = true;
    HouseAdClient::setSettings(s);

    BannerManager manager;
    BaseElement* screen = BaseElement::create();
    screen->setSize(Vector{640, 960});
    root_->addChild(screen);
    manager.placeBannerOnTarget(screen, LString::createWithUtf8("PAUSE_MENU"), false);
    LNative::MainQueue::drain();
    ASSERT_NE(manager.shownBanner(), nullptr);
    // Half a second of update lets the bar finish fading in before the pixels are read.
    root_->update(0.5f);  // the bar has faded in
    frame();
    // The ad view covers the bottom 50 units (over the bar's lining); the
    // bar's close button stands above it at the right end.
    EXPECT_TRUE(expectPixelAtLogic(320, 935, kBanner));
    EXPECT_TRUE(expectPixelAtLogic(320, 900, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(620, 890, kClose));
    EXPECT_TRUE(expectPixelAtLogic(590, 890, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(620, 850, kBlack));
    EXPECT_TRUE(noGLError());
    // Hiding posts work to the main queue, so it is drained before the frame that should show
    // neither the ad view nor the close button.
    manager.hideBanner(false);
    LNative::MainQueue::drain();
    frame();
    EXPECT_TRUE(expectPixelAtLogic(320, 935, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(620, 890, kBlack));
}

}  // namespace
