// The more-games list (order, rotation from one display to the next, the
// press of an entry, the once-a-day forced display) and the promotion
// interstitial (fitting its picture, its buttons, the back button), with
// pictures served by the local banner server.

#include "PromoWorld.h"

#include <memory>

#include "analytics/AnalyticsEvents.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/banners/CrossPromoSource.h"
#include "classes/helpers/banners/InterstitialBanner.h"
#include "classes/helpers/banners/MoreGamesBanner.h"
#include "prefs/Preferences.h"
#include "res_gen/Resources.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "native/DateTime.h"
#include "native/FileManager.h"
#include "visual/widgets/Button.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/text/RichText.h"

namespace promotest {
namespace {

const Rgba kPictures[] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255},
                          {200, 200, 40, 255}, {40, 200, 200, 255}};

// Records what reaches the usage-analytics client.
class RecordingUsage : public LServices::UsageAnalyticsClient {
public:
    explicit RecordingUsage(std::vector<std::pair<std::string, nlohmann::json>>* log) : log_(log) {}
    void setAppVersion(const std::string&) override {}
    void startSession(const std::string&) override {}
    void logEvent(const std::string& name, const nlohmann::json& parameters) override {
        log_->emplace_back(name, parameters);
    }

private:
    std::vector<std::pair<std::string, nlohmann::json>>* log_;
};

// The banner picture somewhere under an element, or null.
const BannerPicture* findPicture(BaseElement* element) {
    if (!element)
        return nullptr;
    if (const auto* picture = dynamic_cast<const BannerPicture*>(element))
        return picture;
    for (int i = 0; i < element->childrenCount(); ++i)
        if (const BannerPicture* picture = findPicture(element->getChild(i)))
            return picture;
    return nullptr;
}

class MoreGamesTest : public PromoWorldTest {
protected:
    void SetUp() override {
        PromoWorldTest::SetUp();
        AnalyticsEvents::resetForTesting(std::make_unique<RecordingUsage>(&usage), nullptr);
        AnalyticsEvents::setup();
    }
    void TearDown() override {
        AnalyticsEvents::resetForTesting(nullptr, nullptr);
        LNative::DateTime::setClockForTesting(nullptr);
        PromoWorldTest::TearDown();
    }
    MoreGamesBannerSystem* system() {
        return dynamic_cast<MoreGamesBannerSystem*>(
            manager->getBannerSystemWithTypeLocation(MoreGamesWrapper, BANNER_LOCATION_MAIN_MENU));
    }
    // Five more-games banners, ids 1 to 5 in list order, all with pictures
    // unless told otherwise.
    void serveFive(std::vector<int> withoutPicture = {}) {
        std::vector<FeedBanner> feed;
        std::vector<std::pair<int, Rgba>> pictures;
        for (int i = 1; i <= 5; ++i) {
            feed.push_back({i, 20 + i, "more_games", "main_menu", "https://example.org/g" + std::to_string(i),
                            i == 2 ? "" : "Game " + std::to_string(i)});
            pictures.push_back({20 + i, kPictures[i - 1]});
        }
        serveFeed(feed, pictures);
        // Pictures lost after their download.
        for (int i : withoutPicture)
            LNative::FileManager::remove(bannertest::internalPath("bannerimage_" + std::to_string(20 + i)));
    }
    int storedStart() { return Preferences::myInstance->getIntForKey(props[PROPS_MORE_GAMES_START_BANNER_ID]); }

    std::vector<std::pair<std::string, nlohmann::json>> usage;
};

TEST_F(MoreGamesTest, EachDisplayStartsWhereTheLastOneEndedAndPassesOverBannersWithoutPicture) {
    struct Case {
        int storedStart;
        std::vector<int> withoutPicture;
        std::vector<int> shown;
        int nextStart;
    };
    const std::vector<Case> cases = {
        {3, {}, {4, 5, 1}, 1},
        {0, {}, {1, 2, 3}, 3},
        {4, {}, {5, 1, 2}, 2},
        // A stored index outside the list starts at the first banner.
        {9, {}, {1, 2, 3}, 3},
        {-2, {}, {1, 2, 3}, 3},
        // Banners without a picture are passed over, not counted.
        {0, {2}, {1, 3, 4}, 4},
        {3, {4, 5, 1}, {2, 3}, 3},
    };
    for (const Case& k : cases) {
        serveFive(k.withoutPicture);
        Preferences::myInstance->setIntForKey(k.storedStart, props[PROPS_MORE_GAMES_START_BANNER_ID], false);
        MoreGamesBanner* list = MoreGamesBanner::createWithParams(system(), 3);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getShownIds(), k.shown) << "start " << k.storedStart;
        EXPECT_EQ(storedStart(), k.nextStart) << "start " << k.storedStart;
        EXPECT_FALSE(list->markedForRemoval);
    }
}

TEST_F(MoreGamesTest, ABannerWhosePictureDoesNotDecodeIsLeftOutOnceItsWorkerFailed) {
    serveFive();
    // Banner 2's picture damaged after its download (its header whole); the
    // server has none to send again.
    lftest::writeFile(bannertest::internalPath("bannerimage_22"),
                      lftest::makeDamagedPngs(64, 40, 40, 200, 40)[1].bytes);
    server.removeImage(22);
    Preferences::myInstance->setIntForKey(0, props[PROPS_MORE_GAMES_START_BANNER_ID], false);
    MoreGamesBanner* list = MoreGamesBanner::createWithParams(system(), 3);
    ASSERT_NE(list, nullptr);
    root()->addChild(list);
    // Only its header was read so far.
    EXPECT_EQ(list->getShownIds(), (std::vector<int>{1, 2, 3}));
    utility::shared<BaseBanner> broken(system()->getBannerWithId(2));
    ASSERT_TRUE(broken);
    ASSERT_TRUE(bannertest::drainUntil([&] {
        run(1.0f / 60);
        return !broken->checkValid();
    }));
    ASSERT_TRUE(bannertest::drainUntil([this] { return !manager->isLoading(); }));
    EXPECT_TRUE(system()->hasBannersToShow());
    Preferences::myInstance->setIntForKey(0, props[PROPS_MORE_GAMES_START_BANNER_ID], false);
    list->refreshBanners();
    EXPECT_EQ(list->getShownIds(), (std::vector<int>{1, 3, 4}));
}

TEST_F(MoreGamesTest, TheListShowsEachEntrysPictureAndGrowsWithItsEntries) {
    serveFive();
    MoreGamesBanner* list = MoreGamesBanner::createWithParams(system(), 3);
    ASSERT_NE(list, nullptr);
    root()->addChild(list);
    run(0.05f);
    // The pictures are decoded on a worker and shown once ready: wait for
    // all three, however busy the machine is.
    ASSERT_TRUE(bannertest::drainUntil([&] {
        run(1.0f / 60);
        for (int n = 0; n < 3; ++n) {
            const BannerPicture* picture = findPicture(list->getEntry(n));
            if (!picture || !picture->hasPicture())
                return false;
        }
        return true;
    }));
    // The header 40 above the board, the first entry 40 into it, entries
    // 130 high (their badge overhangs the frame) and 20 apart.
    EXPECT_FLOAT_EQ(list->getEntry(0)->y, 80);
    EXPECT_FLOAT_EQ(list->getEntry(1)->y, 230);
    EXPECT_FLOAT_EQ(list->getEntry(2)->y, 380);
    EXPECT_FLOAT_EQ(list->height, 380 + 130 + 20 + 20);
    for (int n = 0; n < 3; ++n) {
        // The middle of entry n's picture place: 78, 70 into the entry.
        BaseElement* entry = list->getEntry(n);
        calculateTopLeft(entry, true);
        EXPECT_TRUE(expectPixelAtLogic(entry->drawX + 78, entry->drawY + 70, kPictures[n], 8)) << "entry " << n;
    }

    // A list without banners removes itself.
    serveFeed({}, {});
    list->refreshBanners();
    EXPECT_TRUE(list->markedForRemoval);
    EXPECT_TRUE(list->getShownIds().empty());
}

TEST_F(MoreGamesTest, PressingAnEntryOpensItsLinkAndReportsItsGame) {
    serveFive();
    MoreGamesBanner* list = MoreGamesBanner::createWithParams(system(), 3);
    ASSERT_NE(list, nullptr);
    struct Case {
        int id;
        std::string game;
        std::string url;
    };
    for (const Case& k : {Case{1, "Game 1", "https://example.org/g1"}, Case{2, "unknown", "https://example.org/g2"}}) {
        usage.clear();
        list->onButtonPressed(k.id);
        ASSERT_FALSE(opened().empty());
        EXPECT_EQ(opened().back(), k.url);
        bool seen = false;
        for (const auto& [name, params] : usage)
            if (name == "ADS_MOREGAMES_PRESSED") {
                seen = true;
                EXPECT_EQ(params.value("game", ""), k.game);
            }
        EXPECT_TRUE(seen) << k.id;
    }
    const size_t before = opened().size();
    list->onButtonPressed(99);
    EXPECT_EQ(opened().size(), before);
}

// With the fake font (lines 20 high and 4 apart, letters 10 wide, the
// space 5) in a 300 x 40 place the list's size is lines of 30 (scale
// 1.25): every name up to 240 units long at scale 1 fits at it.
TEST_F(MoreGamesTest, NamesThatFitShareTheListsSizeAndOnlyALongerNameIsShrunk) {
    const Vector place{300, 40};
    const float size = MoreGamesBanner::kNameLine * place.y;
    struct Case {
        const char* name;
        bool fitsAtSize;
    };
    for (const Case& k : {Case{"Go", true}, Case{"Sunny Pop", true}, Case{"Hoppy Garden", true},
                          Case{"Candy Castle Run", true}, Case{"The Great Bubble Adventure of Nibblo", false}}) {
        SCOPED_TRACE(k.name);
        BaseElement* box = MoreGamesBanner::createName(LString::createWithUtf8(k.name), place, RES_FNT_BIG_FONT,
                                                       RES_FNT_SMALL_FONT);
        ASSERT_NE(box, nullptr);
        auto* text = dynamic_cast<RichText*>(box->getChildWithName(LString::createWithAscii("text")));
        ASSERT_NE(text, nullptr);
        ASSERT_GT(text->childrenCount(), 0);
        // Every name stays inside its place.
        EXPECT_LE(text->width, place.x);
        EXPECT_LE(text->height, place.y);
        const float line = text->getChild(0)->height;
        if (k.fitsAtSize) {
            EXPECT_EQ(text->childrenCount(), 1);
            EXPECT_NEAR(line, size, 0.01f);
        } else {
            EXPECT_LT(line, size - 1);
        }
    }
}

TEST_F(MoreGamesTest, TheListIsForcedInTheAdSessionAfterADayHasPassed) {
    double now = 1.9e9;
    LNative::DateTime::setClockForTesting([&now] { return now; });
    Preferences* p = Preferences::myInstance;
    const int session = p->getCurrentAdSession();

    // Shown by force just now: not before a day has passed.
    MoreGamesBanner::setForceShowed();
    EXPECT_FALSE(MoreGamesBanner::shouldForce());
    EXPECT_EQ(p->getIntForKey(props[PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID]), 0);

    now += 2 * 86400.0;
    EXPECT_FALSE(MoreGamesBanner::shouldForce());
    EXPECT_EQ(p->getIntForKey(props[PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID]), session + 1);
    // Still not in this session, however often asked.
    EXPECT_FALSE(MoreGamesBanner::shouldForce());
    p->incrementAdSessionNumber();
    EXPECT_TRUE(MoreGamesBanner::shouldForce());
    MoreGamesBanner::setForceShowed();
    EXPECT_FALSE(MoreGamesBanner::shouldForce());
}

// ---- the promotion interstitial ----

class RecordingInterstitialOwner : public InterstitialBannerDelegate {
public:
    void interstitialActionPressed(BaseBanner* b) override { calls.push_back("action " + std::to_string(b->id)); }
    void interstitialCancelPressed(BaseBanner* b) override { calls.push_back("cancel " + std::to_string(b->id)); }
    void interstitialOpened(BaseBanner* b) override { calls.push_back("opened " + std::to_string(b->id)); }
    void interstitialClosed(BaseBanner* b) override { calls.push_back("closed " + std::to_string(b->id)); }
    Button* provideActionButton(BaseBanner*) override { return square(200, 80); }
    Button* provideCloseButton(BaseBanner*) override { return square(60, 60); }
    static Button* square(float w, float h) {
        RectangleElement* up = RectangleElement::create();
        up->setSize(Vector{w, h});
        RectangleElement* down = RectangleElement::create();
        down->setSize(Vector{w, h});
        return Button::create(up, down, 7);
    }
    std::vector<std::string> calls;
};

class InterstitialTest : public PromoWorldTest {
protected:
    InterstitialBanner* place() {
        serveFeed({{9, 29, "interstitial", "after_load", "https://example.org/9", "Nine"}},
                  {{29, Rgba{240, 120, 20, 255}}});
        static CrossPromoSource source;
        if (!source.placeInterstitial(BANNER_LOCATION_AFTER_LOAD, root(), &owner)) return nullptr;
        auto* ib = dynamic_cast<InterstitialBanner*>(root()->getChild(root()->childrenCount() - 1));
        frame(root());
        return ib;
    }
    RecordingInterstitialOwner owner;
};

TEST_F(InterstitialTest, PictureIsFittedByTheScreensAspect) {
    struct Case {
        Vector physical;
        bool byWidth;
    };
    const Vector picture{640, 1136};
    const Vector full{700, 1000};
    for (const Case& k : {Case{{640, 1136}, true}, Case{{768, 1024}, false}, Case{{1000, 1200}, true},
                          Case{{640, 960}, false}, Case{{1080, 2400}, false}, Case{{1536, 2048}, false}}) {
        const float s = InterstitialBanner::fitScale(picture, k.physical, full);
        EXPECT_FLOAT_EQ(s, k.byWidth ? full.x / picture.x : full.y / picture.y)
            << k.physical.x << " x " << k.physical.y;
    }
}

TEST_F(InterstitialTest, GrowsInThenATapOnThePictureIsTheActionAndTheCloseButtonHidesIt) {
    InterstitialBanner* ib = place();
    ASSERT_NE(ib, nullptr);
    // Modal only once shown.
    EXPECT_FALSE(ib->getTouchModeValue(TOUCHABLE));
    run(0.6f);
    EXPECT_TRUE(ib->getTouchModeValue(TOUCHABLE));
    ASSERT_EQ(owner.calls, std::vector<std::string>{"opened 9"});
    EXPECT_TRUE(expectPixelAtLogic(320, 480, Rgba{240, 120, 20, 255}, 8));

    // Outside both buttons: the action; the picture stays.
    EXPECT_TRUE(tap(root(), 320, 300));
    EXPECT_EQ(owner.calls.back(), "action 9");
    // The action button reports the action too.
    EXPECT_TRUE(tap(root(), centreOf(ib->getActionButton()).x, centreOf(ib->getActionButton()).y));
    EXPECT_EQ(owner.calls.back(), "action 9");
    EXPECT_EQ(owner.calls.size(), 3u);

    EXPECT_TRUE(tap(root(), centreOf(ib->getCloseButton()).x, centreOf(ib->getCloseButton()).y));
    EXPECT_EQ(owner.calls.back(), "cancel 9");
    // Hidden: no longer modal at once, gone after half a second.
    EXPECT_FALSE(ib->getTouchModeValue(TOUCHABLE));
    run(0.6f);
    EXPECT_EQ(owner.calls.back(), "closed 9");
    EXPECT_TRUE(ib->markedForRemoval);
}

TEST_F(InterstitialTest, TheBackButtonClosesOnce) {
    InterstitialBanner* ib = place();
    ASSERT_NE(ib, nullptr);
    run(0.6f);
    EXPECT_TRUE(root()->processButtonDown(BASE_BUTTON_BACK));
    EXPECT_TRUE(root()->processButtonDown(BASE_BUTTON_BACK));
    run(0.6f);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"opened 9", "cancel 9", "closed 9"}));
}

// The show counts against the session, day and lifetime caps once the
// picture, decoded on a worker, is on the screen. A picture damaged after
// its download (its header whole, so it is placed) closes the interstitial
// without opening it and counts nothing.
TEST_F(InterstitialTest, AShowCountsOnlyOnceItsPictureIsShown) {
    static CrossPromoSource source;
    struct Case {
        std::string damage;  // empty: the whole picture
        std::string bytes;
    };
    std::vector<Case> cases = {{"", ""}};
    for (const lftest::DamagedPicture& d : lftest::makeDamagedPngs(64, 40, 240, 120, 20))
        cases.push_back({d.damage, d.bytes});
    int imageId = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        owner.calls.clear();
        root()->removeAllChildren();
        ++imageId;  // a picture asked for again is asked for once per process
        serveFeed({{9, imageId, "interstitial", "after_load", "https://example.org/9", "Nine"}},
                  {{imageId, Rgba{240, 120, 20, 255}}},
                  "<bms_game_parameter_interstitials_max_per_session>-1"
                  "</bms_game_parameter_interstitials_max_per_session>"
                  "<bms_game_parameter_interstitials_max_per_day>-1"
                  "</bms_game_parameter_interstitials_max_per_day>");
        if (!c.bytes.empty()) {
            // Damaged after its download; the server has no other.
            lftest::writeFile(bannertest::internalPath("bannerimage_" + std::to_string(imageId)), c.bytes);
            server.removeImage(imageId);
        }
        auto counts = [] {
            Preferences* p = Preferences::myInstance;
            return std::vector<int>{InterstitialBannerSystem::showsThisSession,
                                    p->getIntForKey(LString::createWithAscii("KEY_INTERSTITIALS_SHOWS_DAY")),
                                    p->getIntForKey(LString::createWithAscii("KEY_INTERSTITIAL_TIMES_SHOWN_9_1"))};
        };
        const std::vector<int> before = counts();

        ASSERT_TRUE(source.placeInterstitial(BANNER_LOCATION_AFTER_LOAD, root(), &owner));
        auto* ib = dynamic_cast<InterstitialBanner*>(root()->getChild(root()->childrenCount() - 1));
        ASSERT_NE(ib, nullptr);
        LRetainScope keep(ib);
        auto* picture = dynamic_cast<BannerPicture*>(ib->getPicture());
        ASSERT_NE(picture, nullptr);
        // Placed, not shown yet: nothing counted.
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(InterstitialBannerSystem::showsPending, 1);
        ASSERT_TRUE(bannertest::drainUntil([&] {
            run(1.0f / 60);
            return !picture->isDecoding() && (picture->hasPicture() || picture->hasFailed());
        }));
        run(0.6f);
        EXPECT_EQ(InterstitialBannerSystem::showsPending, 0);
        if (c.bytes.empty()) {
            EXPECT_TRUE(picture->hasPicture());
            EXPECT_EQ(counts(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1}));
            EXPECT_EQ(owner.calls, std::vector<std::string>{"opened 9"});
            EXPECT_FALSE(ib->markedForRemoval);
        } else {
            EXPECT_TRUE(picture->hasFailed());
            EXPECT_EQ(counts(), before);
            for (const std::string& call : owner.calls) EXPECT_NE(call, "opened 9");
            EXPECT_TRUE(ib->markedForRemoval);
            // Not placed again: its picture is known not to decode (or gone).
            EXPECT_FALSE(source.placeInterstitial(BANNER_LOCATION_AFTER_LOAD, root(), &owner));
            EXPECT_EQ(counts(), before);
        }
    }
}

TEST_F(InterstitialTest, NothingIsPlacedWithoutABannerOrWithAPictureThatDoesNotDecode) {
    static CrossPromoSource source;
    // No banner of the system's type and place.
    serveFeed({{8, 28, "interstitial", "between_levels", "https://example.org/8", "Eight"}}, {{28, kPictures[0]}});
    EXPECT_FALSE(source.placeInterstitial(BANNER_LOCATION_AFTER_LOAD, root(), &owner));
    // A damaged picture after its download.
    serveFeed({{9, 29, "interstitial", "after_load", "https://example.org/9", "Nine"}}, {{29, kPictures[1]}});
    lftest::writeFile(bannertest::internalPath("bannerimage_29"), std::string("\x89PNG\r\n\x1a\n", 8) + "junk");
    EXPECT_FALSE(source.placeInterstitial(BANNER_LOCATION_AFTER_LOAD, root(), &owner));
    EXPECT_EQ(root()->childrenCount(), 0);
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
}  // namespace promotest
