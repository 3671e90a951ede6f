// The curtain against the local banner server: opening and closing by the
// tab (tap and drag), the close button and the dimmer, the links of the
// banner button, the banner swap after a closing or a feed change, and the
// default picture when no banner can be shown.

#include "PromoWorld.h"

#include "classes/helpers/banners/PromoBanner.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "res_gen/Resources.h"
#include "visual/widgets/LButton.h"
#include "visual/images/Image.h"

namespace promotest {
namespace {

const Rgba kRed{220, 30, 30, 255};
const Rgba kBlue{30, 60, 220, 255};
const Rgba kGreen{40, 200, 60, 255};

// The menu's top offset in the made-up art: the tab's bottom rests at 120.
constexpr int kTop = 120;

class RecordingOwner : public PromoBannerDelegate {
public:
    void openInternalLink(LString* link) override { internal.push_back(link ? link->asUtf8() : ""); }
    void promoBannerOpen() override { ++opens; }
    void promoBannerClose() override { ++closes; }
    std::vector<std::string> internal;
    int opens = 0;
    int closes = 0;
};

class CurtainTest : public PromoWorldTest {
protected:
    PromoBanner* makeCurtain(BannerSystemLocation where = BANNER_LOCATION_MAIN_MENU, int top = kTop) {
        PromoBanner* c = PromoBanner::allocAndAutorelease()->initWithLocation(where, top, {});
        if (!c) return nullptr;
        c->delegate = &owner;
        root()->addChild(c);
        frame(root());
        return c;
    }
    // The picture pixel in the middle of the open curtain's banner.
    Rgba bannerPixel() { return pixelAtLogic(100, 300); }
    bool tapAt(Vector p) { return tap(root(), p.x, p.y); }

    RecordingOwner owner;
};

std::vector<FeedBanner> twoCurtainBanners() {
    return {{1, 11, "curtain", "main_menu,pause_menu", "https://example.org/one", "Play one"},
            {2, 12, "curtain", "main_menu", "https://example.org/two", "Play two"}};
}

TEST_F(CurtainTest, TabTapOpensCloseButtonClosesAndTheNextBannerIsSwappedIn) {
    serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);

    // Closed: the tab's bottom rests at the top offset.
    EXPECT_TRUE(c->isHidden());
    EXPECT_FLOAT_EQ(c->getMainBanner()->y, c->getClosedY());
    EXPECT_FLOAT_EQ(c->getClosedY() + c->getMainBanner()->height + 40, float(kTop));
    ASSERT_NE(c->getShownBanner(), nullptr);
    EXPECT_EQ(c->getShownBanner()->id, 1);

    ASSERT_TRUE(tapAt(centreOf(c->getHook())));
    EXPECT_FALSE(c->isHidden());
    EXPECT_EQ(owner.opens, 1);
    run(0.5f);
    EXPECT_FLOAT_EQ(c->getMainBanner()->y, 0.0f);
    EXPECT_FLOAT_EQ(c->getOpenness(), 1.0f);
    EXPECT_FLOAT_EQ(c->getDimmer()->color.a, 0.7f);
    EXPECT_TRUE(expectPixelAtLogic(100, 300, kRed, 8));
    // The opening counted as a showing of the banner.
    ASSERT_FALSE(adEvents().empty());
    EXPECT_EQ(adEvents().back().event, "ADS_AD_SHOWN");
    EXPECT_EQ(adEvents().back().type, "CURTAIN");
    EXPECT_EQ(adEvents().back().place, "MAIN_MENU");
    EXPECT_EQ(adEvents().back().id, 1);

    LButton* close = nullptr;
    // The close button is the only button on the top bar's right end.
    std::function<void(BaseElement*)> find = [&](BaseElement* e) {
        if (auto* b = dynamic_cast<LButton*>(e); b && b->buttonID == PromoBanner::BUTTON_CLOSE) close = b;
        for (int i = 0; i < e->childrenCount(); ++i)
            if (BaseElement* ch = e->getChild(i)) find(ch);
    };
    find(c->getMainBanner());
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(tapAt(centreOf(close)));
    EXPECT_TRUE(c->isHidden());
    EXPECT_EQ(owner.closes, 1);
    run(0.5f);
    EXPECT_FLOAT_EQ(c->getMainBanner()->y, c->getClosedY());

    // The rotation moved on; the next view is read on a worker and swapped
    // in at the first update after it is ready.
    ASSERT_TRUE(bannertest::drainUntil([c] { return !c->isPreparing(); }));
    root()->update(0);
    ASSERT_NE(c->getShownBanner(), nullptr);
    EXPECT_EQ(c->getShownBanner()->id, 2);
    c->openMainPromo(true);
    run(0.1f);
    EXPECT_TRUE(expectPixelAtLogic(100, 300, kBlue, 8));
    EXPECT_GE(taps(), 2);
}

TEST_F(CurtainTest, DraggingTheTabPullsTheCurtainWithTheFingerAndReleasingOpensIt) {
    serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);
    const Vector grip = centreOf(c->getHook());
    const float closed = c->getClosedY();

    ASSERT_TRUE(root()->processTouchDown(grip.x, grip.y, 0));
    struct Step {
        float dy;
        float expectedY;
    };
    // The finger leads; the curtain stops 100 below its open place.
    for (const Step& s : {Step{150, closed + 150}, Step{400, closed + 400}, Step{5000, PromoBanner::kHighestY},
                          Step{-20, closed}}) {
        root()->processTouchMove(grip.x, grip.y + s.dy, 0);
        root()->update(1.0f / 60);
        EXPECT_FLOAT_EQ(c->getMainBanner()->y, s.expectedY) << "finger moved by " << s.dy;
    }
    root()->processTouchMove(grip.x, grip.y + 300, 0);
    root()->update(1.0f / 60);
    EXPECT_TRUE(c->isHidden());
    root()->processTouchUp(grip.x, grip.y + 300, 0);
    EXPECT_FALSE(c->isHidden());
    // The opening starts where the finger left the curtain.
    root()->update(0.05f);
    EXPECT_FLOAT_EQ(c->getMainBanner()->y, closed + 300);
    run(0.5f);
    EXPECT_FLOAT_EQ(c->getMainBanner()->y, 0.0f);
}

TEST_F(CurtainTest, TheDimmerClosesOnlyAFullyOpenCurtainAndOnlyNearOrBelowItsBottomEdge) {
    serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
    struct Case {
        float y;
        bool fullyOpen;
        bool closes;
    };
    // The bottom edge ends at 620; the dimmer listens from 40 above it.
    for (const Case& k : {Case{300, true, false}, Case{570, true, false}, Case{590, true, true},
                          Case{800, true, true}, Case{800, false, false}}) {
        PromoBanner* c = makeCurtain();
        ASSERT_NE(c, nullptr);
        c->openMainPromo(false);
        run(k.fullyOpen ? 0.5f : 0.2f);
        // Away from the buttons and the banner's button.
        tapAt(Vector{40, k.y});
        EXPECT_EQ(c->isHidden(), k.closes) << "tap at y " << k.y << (k.fullyOpen ? " (open)" : " (opening)");
        root()->removeChild(c);
    }
}

TEST_F(CurtainTest, BannerButtonOpensHttpLinksAndStoreLinksAndHandsInternalLinksToTheOwner) {
    struct Case {
        std::string url;
        std::vector<std::string> opened;
        std::vector<std::string> internal;
    };
    const std::vector<Case> cases = {
        {"https://example.org/game?x=1&y=2", {"https://example.org/game?x=1&y=2"}, {}},
        {"http://example.org/a", {"http://example.org/a"}, {}},
        {"lk:app:12345", {"https://apps.example.com/app/id12345"}, {}},
        {"lk:boxes", {}, {"lk:boxes"}},
        {"file:///etc/passwd", {}, {}},
        {"javascript:alert(1)", {}, {}},
    };
    int n = 0;
    for (const Case& k : cases) {
        ++n;
        const int image = 100 + n;
        serveFeed({{n, image, "curtain", "main_menu", k.url, "Go"}}, {{image, kGreen}});
        PromoBanner* c = makeCurtain();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->getShownBanner(), nullptr) << k.url;
        c->openMainPromo(true);
        run(0.1f);
        const size_t before = opened().size();
        owner.internal.clear();
        // The banner's button sits in the middle of its place.
        ASSERT_TRUE(tapAt(Vector{320, 470})) << k.url;
        std::vector<std::string> now(opened().begin() + long(before), opened().end());
        EXPECT_EQ(now, k.opened) << k.url;
        EXPECT_EQ(owner.internal, k.internal) << k.url;
        ASSERT_FALSE(adEvents().empty());
        EXPECT_EQ(adEvents().back().event, "ADS_AD_PRESSED") << k.url;
        EXPECT_EQ(adEvents().back().id, n);
        root()->removeChild(c);
    }
}

TEST_F(CurtainTest, AFeedChangeIsPreparedOnAWorkerAndSwappedInOnTheNextUpdate) {
    serveFeed({{1, 11, "curtain", "main_menu", "https://example.org/one", "One"}}, {{11, kRed}});
    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getShownBanner(), nullptr);
    BaseElement* oldView = c->getShownView();

    serveFeed({{7, 17, "curtain", "main_menu", "https://example.org/seven", "Seven"}}, {{17, kBlue}});
    ASSERT_TRUE(bannertest::drainUntil([c] { return !c->isPreparing(); }));
    ASSERT_TRUE(c->hasPreparedView());
    // Nothing changes until the main thread's update.
    EXPECT_EQ(c->getShownView(), oldView);
    EXPECT_EQ(c->getShownBanner()->id, 1);
    root()->update(0);
    EXPECT_NE(c->getShownView(), oldView);
    ASSERT_NE(c->getShownBanner(), nullptr);
    EXPECT_EQ(c->getShownBanner()->id, 7);
    EXPECT_FALSE(c->hasPreparedView());
    c->openMainPromo(true);
    run(0.1f);
    EXPECT_TRUE(expectPixelAtLogic(100, 300, kBlue, 8));
}

TEST_F(CurtainTest, ArrowsChangeTheBannerOnlyWhenMoreThanOneBannerPassesTheFilter) {
    struct Case {
        std::vector<FeedBanner> feed;
        bool enabled;
        int shownAfterNext;
    };
    const std::vector<Case> cases = {
        {{{1, 11, "curtain", "main_menu", "https://example.org/1", "One"}}, false, 1},
        {twoCurtainBanners(), true, 2},
    };
    for (const Case& k : cases) {
        serveFeed(k.feed, {{11, kRed}, {12, kBlue}});
        PromoBanner* c = makeCurtain();
        ASSERT_NE(c, nullptr);
        c->openMainPromo(true);
        run(0.1f);
        EXPECT_EQ(c->getNextButton()->isEnabled(), k.enabled);
        EXPECT_EQ(c->getPreviousButton()->isEnabled(), k.enabled);
        const int tapsBefore = taps();
        tapAt(centreOf(c->getNextButton()));
        ASSERT_TRUE(bannertest::drainUntil([c] { return !c->isPreparing(); }));
        run(0.05f);
        ASSERT_NE(c->getShownBanner(), nullptr);
        EXPECT_EQ(c->getShownBanner()->id, k.shownAfterNext);
        EXPECT_EQ(taps() > tapsBefore, k.enabled);
        root()->removeChild(c);
    }
}

TEST_F(CurtainTest, WithoutAShowableBannerTheDefaultPictureAndItsStoreButtonAreShown) {
    struct Case {
        const char* what;
        std::vector<FeedBanner> feed;
    };
    const std::vector<Case> cases = {
        {"no banner", {}},
        {"banner of another place", {{3, 13, "curtain", "pause_menu", "https://example.org/3", "Three"}}},
    };
    for (const Case& k : cases) {
        serveFeed(k.feed, {{13, kRed}});
        PromoBanner* c = makeCurtain();
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(c->getShownBanner(), nullptr) << k.what;
        c->openMainPromo(true);
        run(0.1f);
        EXPECT_TRUE(expectPixelAtLogic(100, 300, colourOf(IMG_COMMON_PROMOBANNER_default), 2)) << k.what;
        const size_t before = opened().size();
        ASSERT_TRUE(tapAt(Vector{320, 470})) << k.what;
        ASSERT_EQ(opened().size(), before + 1) << k.what;
        EXPECT_EQ(opened().back(), "https://apps.example.com/app/idnibblo") << k.what;
        root()->removeChild(c);
    }
}

// The menu's curtain is made while the atlas of its pictures may still be
// loading: the banner's view waits for the atlas, and is made at the latest
// in the update in which the curtain starts to show (opened by a tap, or
// pulled by the tab), so that no frame shows the curtain without it.
TEST_F(CurtainTest, TheBannerViewWaitsForThePicturesAtlasUntilItIsInOrTheCurtainShows) {
    enum class Way { AtlasArrives, TabTapped, TabPulled };
    struct Case {
        const char* what;
        Way way;
    };
    for (const Case& k : {Case{"the atlas arrives", Way::AtlasArrives}, Case{"the tab is tapped", Way::TabTapped},
                          Case{"the tab is pulled", Way::TabPulled}}) {
        serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
        res->loaderBusy = true;
        PromoBanner* c = makeCurtain();
        ASSERT_NE(c, nullptr) << k.what;
        run(0.2f);
        EXPECT_EQ(c->getShownView(), nullptr) << k.what;
        const Vector grip = centreOf(c->getHook());
        const size_t eventsBefore = adEvents().size();
        switch (k.way) {
            case Way::AtlasArrives:
                res->loaderBusy = false;
                root()->update(1.0f / 60);
                break;
            case Way::TabTapped:
                ASSERT_TRUE(tapAt(grip)) << k.what;
                break;
            case Way::TabPulled:
                ASSERT_TRUE(root()->processTouchDown(grip.x, grip.y, 0)) << k.what;
                root()->processTouchMove(grip.x, grip.y + 150, 0);
                root()->update(1.0f / 60);
                EXPECT_TRUE(c->isHidden()) << k.what;
                break;
        }
        ASSERT_NE(c->getShownView(), nullptr) << k.what;
        EXPECT_EQ(c->getMainBanner()->getChild(0), c->getShownView()) << k.what;
        ASSERT_NE(c->getShownBanner(), nullptr) << k.what;
        EXPECT_EQ(c->getShownBanner()->id, 1) << k.what;
        if (k.way == Way::TabPulled) root()->processTouchUp(grip.x, grip.y + 150, 0);
        if (k.way == Way::AtlasArrives) c->openMainPromo(false);
        EXPECT_FALSE(c->isHidden()) << k.what;
        // The opening counted as a showing of that banner.
        ASSERT_EQ(adEvents().size(), eventsBefore + 1) << k.what;
        EXPECT_EQ(adEvents().back().event, "ADS_AD_SHOWN") << k.what;
        EXPECT_EQ(adEvents().back().id, 1) << k.what;
        // The banner's picture is decoded on a worker, which a busy machine
        // may not have finished within the frames below.
        BaseElement* view = c->getShownView();
        for (int i = 0; i < view->childrenCount(); ++i) {
            if (auto* picture = dynamic_cast<BannerPicture*>(view->getChild(i))) {
                ASSERT_TRUE(bannertest::drainUntil([picture] { return !picture->isDecoding(); }, 10000)) << k.what;
            }
        }
        run(0.5f);
        EXPECT_TRUE(expectPixelAtLogic(100, 300, kRed, 8)) << k.what;
        res->loaderBusy = false;
        root()->removeChild(c);
    }
}

TEST_F(CurtainTest, ABannerWhosePictureDoesNotDecodeIsNeverDrawnAndIsDownloadedAgain) {
    serveFeed({{4, 14, "curtain", "main_menu", "https://example.org/4", "Four"}}, {{14, kRed}});
    // The stored picture is damaged after its download: a PNG signature
    // followed by garbage.
    const std::string path = bannertest::internalPath("bannerimage_14");
    ASSERT_TRUE(bannertest::fileExists(path));
    lftest::writeFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x'));
    server.clearRequests();

    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getShownBanner(), nullptr);
    c->openMainPromo(true);
    run(0.1f);
    EXPECT_TRUE(expectPixelAtLogic(100, 300, colourOf(IMG_COMMON_PROMOBANNER_default), 2));

    // The feed is asked for without a hash and the picture fetched anew.
    ASSERT_TRUE(bannertest::drainUntil([this] { return !manager->isLoading(); }));
    const std::vector<std::string> log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("hash=0"), std::string::npos) << log[0];
    EXPECT_EQ(log[1], "image 14");
    // The curtain, closed, shows the banner once it is whole again.
    c->closeMainPromo();
    run(0.5f);
    ASSERT_TRUE(bannertest::drainUntil([c] { return !c->isPreparing(); }));
    root()->update(0);
    ASSERT_NE(c->getShownBanner(), nullptr);
    EXPECT_EQ(c->getShownBanner()->id, 4);
}

TEST_F(CurtainTest, HiddenTextShowsThePictureUnscaledWithoutAButton) {
    serveFeed({{5, 15, "curtain", "main_menu", "https://example.org/5", "#hidden"}}, {{15, kGreen}});
    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);
    BaseElement* view = c->getShownView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->childrenCount(), 1);
    // The picture, sized from its header, is decoded on a worker.
    BannerPicture* picture = dynamic_cast<BannerPicture*>(view->getChild(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getSize().x, 64.0f);
    EXPECT_EQ(picture->getScale().x, 1.0f);
    EXPECT_EQ(picture->getScale().y, 1.0f);
    ASSERT_TRUE(bannertest::drainUntil([picture] { return !picture->isDecoding(); }, 10000));
    c->openMainPromo(true);
    run(0.1f);
    // The 64 x 40 picture hangs from the top centre; beside it the view is
    // empty (the screen's black).
    EXPECT_TRUE(expectPixelAtLogic(320, 30, kGreen, 8));
    EXPECT_FALSE(expectPixelAtLogic(100, 300, kGreen, 8));
}

TEST_F(CurtainTest, AtThePauseMenuTheCurtainHasNoDimmerAndNoContainersAndFollowsTheOwnersContent) {
    serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
    PromoBanner* c = makeCurtain(BANNER_LOCATION_PAUSE_MENU, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getDimmer(), nullptr);
    EXPECT_EQ(c->getLowerContainer(), nullptr);
    EXPECT_EQ(c->getUpperContainer(), nullptr);
    EXPECT_EQ(c->getPlace()->asUtf8(), "PAUSE_MENU");

    BaseElement* content = BaseElement::create();
    content->y = 50;
    root()->addChild(content);
    c->addScrollableContainer(content, Vector{0, 400}, Vector{0, 50});
    c->openMainPromo(true);
    run(0.1f);
    EXPECT_FLOAT_EQ(content->y, 450.0f);
    c->closeMainPromo();
    run(0.5f);
    EXPECT_FLOAT_EQ(content->y, 50.0f);
}

// The place's system is replaced (the start-up registers the systems again
// when a second application starts in the process) while a curtain of the
// old one is on screen: the curtain keeps the system it was made with, still
// opens on its banner, and lets it go only when it is released itself.
// Under AddressSanitizer, releasing the curtain read the freed system when
// the curtain did not hold it.
TEST_F(CurtainTest, ACurtainKeepsItsSystemWhenThePlaceGetsANewOne) {
    serveFeed(twoCurtainBanners(), {{11, kRed}, {12, kBlue}});
    PromoBanner* c = makeCurtain();
    ASSERT_NE(c, nullptr);
    CurtainBannerSystem* old = c->getSystem();
    ASSERT_EQ(old->delegate, c);

    BannerSystemManager::sharedInstance()->addBannerSystem(
        CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    LAutoReleasePool::instance()->performAutorelease();
    auto* replacement = dynamic_cast<CurtainBannerSystem*>(
        BannerSystemManager::sharedInstance()->getBannerSystemWithTypeLocation(CurtainWrapper,
                                                                               BANNER_LOCATION_MAIN_MENU));
    ASSERT_NE(replacement, nullptr);
    ASSERT_NE(replacement, old);
    EXPECT_EQ(c->getSystem(), old);
    EXPECT_EQ(old->delegate, c);

    ASSERT_TRUE(tapAt(centreOf(c->getHook())));
    run(0.5f);
    EXPECT_FLOAT_EQ(c->getOpenness(), 1.0f);
    ASSERT_NE(c->getShownBanner(), nullptr);
    EXPECT_EQ(c->getShownBanner()->id, 1);

    // The curtain goes with its system; the new system never had it as
    // its delegate.
    root()->removeAllChildren();
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(replacement->delegate, nullptr);
}

TEST_F(CurtainTest, NoCurtainWithoutACurtainSystemForThePlace) {
    EXPECT_EQ(PromoBanner::allocAndAutorelease()->initWithLocation(BANNER_LOCATION_BETWEEN_LEVELS, kTop, {}),
              nullptr);
}

}  // namespace
}  // namespace promotest
