// Banner systems over feed roots: which banners a system takes, the
// curtain's weighted rotation, filter and forced banner, the interstitial's
// picks and caps, the more-games order, and the banner's own reads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "BannerTestSupport.h"
#include "prefs/linux/PreferencesFile.h"
#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/BaseBanner.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "math/LRandom.h"
#include "native/DateTime.h"
#include "support/TestDirs.h"
#include "visual/images/Image.h"

using namespace bannertest;

namespace {

struct B {
    int id;
    int weight;
    const char* type = "curtain";
    const char* location = "main_menu";
    int image = -1;  // -1: the id
};

std::string banner(const B& b) {
    const int image = b.image < 0 ? b.id : b.image;
    return "<banner id=\"" + std::to_string(b.id) + "\" image_id=\"" + std::to_string(image) + "\" weight=\"" +
           std::to_string(b.weight) + "\" type=\"" + b.type + "\" location=\"" + b.location +
           "\"><url>https://example.com/" + std::to_string(b.id) + "</url></banner>";
}

std::string feed(const std::vector<B>& banners, const std::string& extra = "") {
    std::string xml = "<feed><response>change</response>" + extra;
    for (const B& b : banners) xml += banner(b);
    return xml + "</feed>";
}

std::vector<int> ids(BaseBannerSystem* s) {
    std::vector<int> out;
    for (int i = 0; i < s->bannerCount(); ++i) out.push_back(s->getBanners()->objectAtIndex(i)->id);
    return out;
}

void writePicture(int imageId) {
    lftest::writeFile(internalPath("bannerimage_" + std::to_string(imageId)), makePng(4, 2, 10, 20, 30, 255));
}

// Picks the interstitial system's banner and shows it: its show counts.
BaseBanner* showNext(InterstitialBannerSystem* s) {
    std::unique_ptr<InterstitialBannerSystem::PendingShow> show = s->pickBannerToShow();
    if (!show) return nullptr;
    show->shown();
    return show->banner();
}

// Has a worker decode the banner's picture as a screen does, and says
// whether the picture came out (false also when no worker was started).
bool decodeOnWorker(BaseBanner* b) {
    BannerPicture* p = b->getPicture(false);
    if (!p) return false;
    EXPECT_TRUE(drainUntil([&] { return !p->isDecoding(); }));
    p->update(0);
    EXPECT_FALSE(p->wasDecodedOnMainThread());
    EXPECT_NE(p->hasPicture(), p->hasFailed());
    return p->hasPicture();
}

class BannerSystemsTest : public BannerFixture {};

}  // namespace

TEST_F(BannerSystemsTest, SystemsTakeTheirTypeAndLocationOnly) {
    XMLNode* root = parseXml(
        "<feed><response>change</response>"
        "<banner id=\"1\" type=\"curtain\" location=\"main_menu,pause_menu\"><url>u1</url></banner>"
        "<banner id=\"2\" type=\"curtain\" location=\"pause_menu\"><url>u2</url></banner>"
        "<banner id=\"3\" type=\"curtain\" location=\"main_menu_x, main_menu\"><url>u3</url></banner>"
        "<banner id=\"4\" type=\"curtain\"><url>u4</url></banner>"
        "<banner id=\"5\" location=\"main_menu\"><url>u5</url></banner>"
        "<banner id=\"6\" type=\"curtain\" location=\"main_menu\"/>"
        "<banner id=\"7\" type=\"interstitial\" location=\"main_menu\"><url>u7</url></banner>"
        "<promo id=\"8\" type=\"curtain\" location=\"main_menu\"><url>u8</url></promo>"
        "<banner id=\"9\" type=\"curtain\" location=\"pause_menu,main_menu\"><url>u9</url></banner>"
        "</feed>");
    ASSERT_NE(root, nullptr);
    CurtainBannerSystem* main = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    CurtainBannerSystem* pause = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_PAUSE_MENU);
    InterstitialBannerSystem* inter = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    main->cacheWithXMLNode(root);
    pause->cacheWithXMLNode(root);
    inter->cacheWithXMLNode(root);
    EXPECT_EQ(ids(main), (std::vector<int>{1, 9}));
    EXPECT_EQ(ids(pause), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(ids(inter), (std::vector<int>{7}));

    // A new feed replaces the list; a null root empties it.
    main->cacheWithXMLNode(parseXml(feed({{20, 1}})));
    EXPECT_EQ(ids(main), (std::vector<int>{20}));
    main->cacheWithXMLNode(nullptr);
    EXPECT_EQ(main->bannerCount(), 0);

    // Unknown places make no system.
    EXPECT_EQ(CurtainBannerSystem::createWithLocation(BannerSystemLocation(7)), nullptr);
    EXPECT_EQ(InterstitialBannerSystem::createWithLocation(BannerSystemLocation(-1)), nullptr);
}

TEST_F(BannerSystemsTest, SystemBannerCountIsCapped) {
    std::vector<B> many;
    for (int i = 0; i < 1000; ++i) many.push_back({i, 1});
    CurtainBannerSystem* s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    s->cacheWithXMLNode(parseXml(feed(many)));
    EXPECT_EQ(s->bannerCount(), Banners::kMaxBannersPerSystem);
}

TEST_F(BannerSystemsTest, BannerReadsItsFieldsAndRefusesBadOnes) {
    XMLNode* root = parseXml(
        "<feed>"
        "<banner id=\"3\" image_id=\"12\" pack_id=\"2\" weight=\"-5\"><url>https://x/3</url>"
        "<text><en>Play</en><de>Spiel</de></text></banner>"
        "<banner id=\"4\" image_id=\"../../etc/passwd\"><url>javascript:alert(1)</url></banner>"
        "<banner id=\"5\" image_id=\"99999999999\"><url>file:///etc/passwd</url><text><fr>Jouer</fr></text></banner>"
        "<banner id=\"6\"><url/></banner>"
        "<banner id=\"7\" image_id=\"1\"/>"
        "<placeholder weight=\"9\"/>"
        "</feed>");
    ASSERT_NE(root, nullptr);
    LArray<XMLNode>* c = root->children();
    BaseBanner* a = BaseBanner::createWithNode(c->objectAtIndex(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, 3);
    EXPECT_EQ(a->imageId, 12);
    EXPECT_EQ(a->packId, 2);
    EXPECT_EQ(a->weight, 0);  // negative weights read as 0
    EXPECT_FALSE(a->placeholder);
    EXPECT_EQ(a->getImagePath()->asUtf8(), internalPath("bannerimage_12"));
    EXPECT_TRUE(a->hasOpenableUrl());

    prefs_->setStringForKey(S("de"), PREFS_LOCALE, false);
    EXPECT_EQ(a->getString()->asUtf8(), "Spiel");
    prefs_->setStringForKey(S("ja"), PREFS_LOCALE, false);
    EXPECT_EQ(a->getString()->asUtf8(), "Play");

    for (int i : {1, 2}) {
        BaseBanner* bad = BaseBanner::createWithNode(c->objectAtIndex(i));
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->imageId, -1) << i;  // no picture file at all
        EXPECT_EQ(bad->getImagePath(), nullptr);
        EXPECT_FALSE(bad->checkValid());
        EXPECT_EQ(bad->getImage(false), nullptr);
        EXPECT_FALSE(bad->hasOpenableUrl());
        EXPECT_FALSE(bad->openUrl());
    }
    EXPECT_EQ(BaseBanner::createWithNode(c->objectAtIndex(2))->getString(), nullptr);  // neither "ja" nor "en"
    BaseBanner* noLink = BaseBanner::createWithNode(c->objectAtIndex(3));
    ASSERT_NE(noLink, nullptr);
    EXPECT_EQ(noLink->url, nullptr);
    EXPECT_EQ(BaseBanner::createWithNode(c->objectAtIndex(4)), nullptr);  // no url child
    BaseBanner* placeholder = BaseBanner::createWithNode(c->objectAtIndex(5));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->placeholder);
    EXPECT_EQ(placeholder->weight, 9);
}

TEST_F(BannerSystemsTest, PictureIsAnImageOnlyWhenTheFileIsOne) {
    BaseBanner* b = BaseBanner::createWithNode(parseXml("<banner id=\"1\" image_id=\"21\"><url>u</url></banner>"));
    ASSERT_NE(b, nullptr);
    const std::string path = internalPath("bannerimage_21");
    EXPECT_FALSE(b->checkValid());
    EXPECT_EQ(b->getImage(true), nullptr);

    lftest::writeFile(path, "");
    EXPECT_FALSE(b->checkValid());
    EXPECT_EQ(b->getImage(true), nullptr);

    lftest::writeFile(path, "<html>not found</html>");
    EXPECT_FALSE(b->checkValid());
    EXPECT_EQ(b->getImage(true), nullptr);

    // A PNG header over a broken body: the header is a picture's (pictures
    // are decoded whole when they are downloaded, on the download's
    // worker, not here), but no image comes of it, and once a decoding
    // failed the banner is no longer valid.
    std::string broken = makePng(3, 3, 1, 2, 3, 255);
    broken.resize(broken.size() - 20);
    lftest::writeFile(path, broken);
    EXPECT_TRUE(b->checkValid());
    EXPECT_EQ(b->getImage(false), nullptr);
    EXPECT_FALSE(b->checkValid());
    EXPECT_FALSE(b->valid);

    // A header that states more than any slot shows: refused unread.
    lftest::writeFile(path, makeLargePng(8192, 8192));
    EXPECT_FALSE(b->checkValid());
    EXPECT_FALSE(b->valid);
    EXPECT_EQ(b->getImage(false), nullptr);
    EXPECT_EQ(b->getPicture(false), nullptr);

    lftest::writeFile(path, makePng(6, 4, 200, 100, 50, 255));
    EXPECT_TRUE(b->checkValid());
    EXPECT_TRUE(b->valid);
    Image* image = b->getImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 6.0f);
    EXPECT_EQ(image->height, 4.0f);
    Image* image565 = b->getImage(true);
    ASSERT_NE(image565, nullptr);
    EXPECT_EQ(image565->texture->pixelFormat, Texture2DPixelFormat::RGB565);
}

TEST_F(BannerSystemsTest, PictureElementIsSizedFromTheHeaderAndDecodedOnAWorker) {
    BaseBanner* b = BaseBanner::createWithNode(parseXml("<banner id=\"1\" image_id=\"21\"><url>u</url></banner>"));
    ASSERT_NE(b, nullptr);
    lftest::writeFile(internalPath("bannerimage_21"), makePng(6, 4, 200, 100, 50, 255));
    BannerPicture* p = b->getPicture(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getSize().x, 6.0f);
    EXPECT_EQ(p->getSize().y, 4.0f);
    // Nothing was decoded while it was made; the worker's texels are taken
    // over by an update.
    EXPECT_FALSE(p->hasPicture());
    ASSERT_TRUE(drainUntil([&] { return !p->isDecoding(); }));
    EXPECT_FALSE(p->hasPicture());
    p->update(0);
    ASSERT_TRUE(p->hasPicture());
    EXPECT_FALSE(p->wasDecodedOnMainThread());
    ASSERT_EQ(p->childrenCount(), 1);
    Image* image = dynamic_cast<Image*>(p->getChild(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 6.0f);
    EXPECT_EQ(image->texture->pixelFormat, Texture2DPixelFormat::RGB565);

    // A body that does not decode: nothing shows, and the owner is told
    // once.
    std::string broken = makePng(6, 4, 1, 2, 3, 255);
    broken.resize(broken.size() - 20);
    lftest::writeFile(internalPath("bannerimage_21"), broken);
    BannerPicture* failing = b->getPicture(false);
    ASSERT_NE(failing, nullptr);
    int told = 0;
    failing->onFailure = [&told] { ++told; };
    ASSERT_TRUE(drainUntil([&] { return !failing->isDecoding(); }));
    failing->update(0);
    failing->update(0);
    EXPECT_TRUE(failing->hasFailed());
    EXPECT_FALSE(failing->hasPicture());
    EXPECT_EQ(failing->childrenCount(), 0);
    EXPECT_EQ(told, 1);
}

// A picture damaged after its download: only its header is read on the
// calling thread, so it passes until a worker has tried to decode it; from
// then on the banner is not valid and no worker starts for it again, until
// the file's bytes change (a new download).
TEST_F(BannerSystemsTest, DamagedPictureIsNotValidOnceAWorkerFailedToDecodeIt) {
    for (const lftest::DamagedPicture& damaged : lftest::makeDamagedPngs(6, 4, 90, 30, 10)) {
        SCOPED_TRACE(damaged.damage);
        Banners::forgetUndecodablePicturesForTesting();
        XMLNode* node = parseXml("<banner id=\"1\" image_id=\"21\"><url>u</url></banner>");
        BaseBanner* b = BaseBanner::createWithNode(node);
        ASSERT_NE(b, nullptr);
        lftest::writeFile(internalPath("bannerimage_21"), damaged.bytes);
        // Nothing is decoded to check it: the header is whole.
        EXPECT_TRUE(b->checkValid());

        EXPECT_FALSE(decodeOnWorker(b));
        EXPECT_FALSE(b->checkValid());
        EXPECT_FALSE(b->valid);
        EXPECT_EQ(b->getPicture(false), nullptr);
        // The banner of a later feed with the same picture, in any slot.
        BaseBanner* again = BaseBanner::createWithNode(node);
        ASSERT_NE(again, nullptr);
        again->slotType = BANNER_SYSTEM_CURTAIN;
        EXPECT_FALSE(again->checkValid());

        // A new download.
        lftest::writeFile(internalPath("bannerimage_21"), makePng(6, 4, 90, 30, 10, 255));
        EXPECT_TRUE(b->checkValid());
        EXPECT_TRUE(decodeOnWorker(b));
        EXPECT_TRUE(b->checkValid());
    }
}

TEST_F(BannerSystemsTest, CurtainRotatesByWeightAndSkipsRefusedBanners) {
    CurtainBannerSystem* s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    EXPECT_EQ(s->getCurrentBanner(), nullptr);
    s->cacheWithXMLNode(parseXml(feed({{1, 2}, {2, 0}, {3, 1}, {4, 3}})));
    EXPECT_TRUE(s->canChangeBanner());

    // Weighted rotation: each banner weight times in a row, weight 0 never.
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        s->iterateBanner();
        seen.push_back(s->getCurrentBanner()->id);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 3, 4, 4, 4, 1, 1, 3, 4, 4, 4}));
    // The position is kept in the preferences under (type, location).
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_CURRENT_BANNER_ID_0_0")), 3);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_CURRENT_WEIGHT_0_0")), 3);

    // skipBanner restarts the count and passes weight-0 banners.
    s->skipBanner();  // 4 -> 1
    EXPECT_EQ(s->peekCurrentBanner()->id, 1);
    EXPECT_EQ(s->getWeightCount(), 0);
    s->skipBanner();  // 1 -> (2 has weight 0) -> 3
    EXPECT_EQ(s->getCurrentBanner()->id, 3);

    // next / previous wrap around and obey the filter.
    s->setFilter([](BaseBanner* b) { return b->id != 4; });
    s->showNextBanner();
    EXPECT_EQ(s->getCurrentBanner()->id, 1);  // 4 refused, wraps
    s->showPrevBanner();
    EXPECT_EQ(s->getCurrentBanner()->id, 3);  // 4 refused, wraps back
    s->iterateBanner();
    s->iterateBanner();
    EXPECT_NE(s->getCurrentBanner()->id, 4);

    // A filter refusing the current banner moves on at once.
    s->setFilter([](BaseBanner* b) { return b->id == 2; });
    EXPECT_EQ(s->getCurrentBanner()->id, 2);
    EXPECT_FALSE(s->canChangeBanner());
    EXPECT_TRUE(s->hasBannersToShow());
    s->skipBanner();  // no accepted banner has a weight: nothing moves
    EXPECT_EQ(s->getCurrentBanner()->id, 2);
    s->iterateBanner();  // accepted weights sum to 0: no banner
    EXPECT_EQ(s->getCurrentBanner(), nullptr);

    s->setFilter([](BaseBanner*) { return false; });
    EXPECT_FALSE(s->hasBannersToShow());
    s->showNextBanner();  // ends after one round
    s->setFilter(nullptr);
    EXPECT_TRUE(s->hasBannersToShow());
}

TEST_F(BannerSystemsTest, CurtainStartsFromTheStoredPositionAndSurvivesANewList) {
    prefs_->setIntForKey(5, S("KEY_CURRENT_BANNER_ID_0_1"), false);
    prefs_->setIntForKey(1, S("KEY_CURRENT_WEIGHT_0_1"), false);
    utility::shared<CurtainBannerSystem> s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_PAUSE_MENU);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getCurrentIndex(), 0);  // past the (empty) list
    EXPECT_EQ(s->getWeightCount(), 1);
    s->cacheWithXMLNode(parseXml(feed({{1, 1, "curtain", "pause_menu"}, {2, 1, "curtain", "pause_menu"}})));
    BaseBanner* current = s->getCurrentBanner();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->id, 1);
    // The current banner stays usable after its list is replaced.
    s->cacheWithXMLNode(parseXml(feed({})));
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(s->peekCurrentBanner()->id, 1);
    EXPECT_EQ(s->getCurrentBanner(), nullptr);
    s->skipBanner();
    s->showNextBanner();
    s->showPrevBanner();
    s->iterateBanner();
    EXPECT_EQ(s->getCurrentBanner(), nullptr);
}

TEST_F(BannerSystemsTest, CurtainForcesItsBannerInTheDueSessions) {
    struct Case {
        int sessions;
        std::vector<int> due;  // ad sessions 1..9 in which the banner is forced
    } cases[] = {{3, {2, 5, 8}}, {1, {2, 3, 4, 5, 6, 7, 8, 9}}, {0, {}}, {-2, {}}, {2, {2, 4, 6, 8}}};
    for (const Case& c : cases) {
        CurtainBannerSystem* s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        s->cacheWithXMLNode(parseXml(
            feed({{1, 1}, {2, 1}, {3, 1}},
                 "<bms_game_parameter_curtain_sessions>" + std::to_string(c.sessions) +
                     "</bms_game_parameter_curtain_sessions><forceshow id=\"77\">9,3, 1,2</forceshow>")));
        EXPECT_EQ(s->getCurtainSessions(), c.sessions);
        // The first banner in banner order whose id is listed: 2 (" 1" is not "1").
        EXPECT_EQ(s->getForcedBannerId(), 2);
        EXPECT_EQ(s->getForcedCampaignId(), 77);

        // Ad sessions start at the launch count and grow by one.
        LNative::PreferencesStore::instance().reset();
        prefs_->release();
        setenv("XDG_DATA_HOME", lftest::makeTempDir("sessions").c_str(), 1);
        prefs_ = Preferences::alloc();
        prefs_->init();
        std::vector<int> due;
        for (int session = prefs_->getCurrentAdSession(); session <= 9; session = prefs_->getCurrentAdSession()) {
            s->onNewSession();
            if (s->shouldForce()) {
                due.push_back(session);
                BaseBanner* forced = s->getForcedBanner();
                ASSERT_NE(forced, nullptr);
                EXPECT_EQ(forced->id, 2);
                EXPECT_TRUE(forced->forced);
                s->setForceShowed();
                EXPECT_FALSE(s->shouldForce());  // once per ad session
                EXPECT_EQ(s->getForcedBanner(), nullptr);
            }
            prefs_->incrementAdSessionNumber();
        }
        EXPECT_EQ(due, c.due) << "sessions " << c.sessions;
    }

    // Without "forceshow", or when the listed banner is gone, nothing is forced.
    CurtainBannerSystem* s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    s->cacheWithXMLNode(parseXml(feed({{1, 1}})));
    EXPECT_FALSE(s->shouldForce());
    s->cacheWithXMLNode(parseXml(feed({{1, 1}}, "<forceshow>1</forceshow>")));
    EXPECT_EQ(s->getForcedCampaignId(), 0);
    s->cacheWithXMLNode(parseXml(feed({{5, 1}})));
    EXPECT_EQ(s->getForcedBanner(), nullptr);
}

TEST_F(BannerSystemsTest, CurtainTellsItsDelegateWhenTheListChanges) {
    struct Listener : CurtainBannerSystemDelegate {
        void bannerSystemUpdated(bool canChange) override { calls.push_back(canChange); }
        std::vector<bool> calls;
    } listener;
    CurtainBannerSystem* s = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    s->delegate = &listener;
    s->cacheWithXMLNode(parseXml(feed({{1, 1}, {2, 1}})));
    s->cacheWithXMLNode(parseXml(feed({{1, 1}})));
    EXPECT_EQ(listener.calls, (std::vector<bool>{true, false}));
}

TEST_F(BannerSystemsTest, InterstitialPicksHeaviestFirstThenByWeight) {
    LRandom::seed(12345);
    InterstitialBannerSystem* s = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    std::vector<B> banners = {{1, 5, "interstitial", "after_load"}, {2, 10, "interstitial", "after_load"},
                              {3, 0, "interstitial", "after_load"}};
    for (const B& b : banners) writePicture(b.id);
    s->cacheWithXMLNode(parseXml(feed(banners,
                                      "<bms_game_parameter_interstitials_max_per_session>-1"
                                      "</bms_game_parameter_interstitials_max_per_session>"
                                      "<bms_game_parameter_interstitials_max_per_day>-1"
                                      "</bms_game_parameter_interstitials_max_per_day>")));
    EXPECT_EQ(s->getMaxPerSession(), -1);
    EXPECT_EQ(s->getMaxPerDay(), -1);
    BaseBanner* first = showNext(s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 2);
    // Each pick saves the preferences, so the sample stays small; with the
    // fixed seed the counts are the same on every run.
    std::map<int, int> counts;
    for (int i = 0; i < 120; ++i) {
        BaseBanner* b = showNext(s);
        ASSERT_NE(b, nullptr);
        ++counts[b->id];
    }
    EXPECT_EQ(counts[3], 0);  // weight 0 is never picked
    EXPECT_NEAR(counts[2] / 120.0, 2.0 / 3.0, 0.15);
    EXPECT_NEAR(counts[1] / 120.0, 1.0 / 3.0, 0.15);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_2_1")), counts[2] + 1);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), 121);
    EXPECT_EQ(InterstitialBannerSystem::showsThisSession, 121);

    // The same seed gives the same picks.
    XMLNode* unlimited = parseXml(feed(banners,
                                       "<bms_game_parameter_interstitials_max_per_session>-1"
                                       "</bms_game_parameter_interstitials_max_per_session>"
                                       "<bms_game_parameter_interstitials_max_per_day>-1"
                                       "</bms_game_parameter_interstitials_max_per_day>"));
    auto run = [&](uint64_t seed) {
        InterstitialBannerSystem* t = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
        t->cacheWithXMLNode(unlimited);
        LRandom::seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 12; ++i) out.push_back(showNext(t)->id);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
}

TEST_F(BannerSystemsTest, InterstitialWeightedDrawPicksABannerForEveryDraw) {
    InterstitialBannerSystem* s = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    s->cacheWithXMLNode(parseXml(feed({{1, 5, "interstitial", "after_load"},
                                       {2, 10, "interstitial", "after_load"},
                                       {3, 0, "interstitial", "after_load"},
                                       {4, 7, "interstitial", "after_load"}})));
    // Sum 22: banner 1 takes the first 5/22 of the draws, banner 2 the next
    // 10/22, banner 4 the last 7/22; weight 0 takes none.
    const uint64_t span = uint64_t(1) << 32;
    const uint32_t firstOf2 = uint32_t((5 * span + 21) / 22);
    const uint32_t firstOf4 = uint32_t((15 * span + 21) / 22);
    struct Case {
        uint32_t draw;
        int id;
    } cases[] = {
        {0, 1}, {firstOf2 - 1, 1}, {firstOf2, 2}, {firstOf4 - 1, 2}, {firstOf4, 4},
        {0xFFFFFF00u, 4}, {0xFFFFFFFFu, 4},
    };
    for (const Case& c : cases) {
        BaseBanner* b = s->bannerForDraw(c.draw);
        ASSERT_NE(b, nullptr) << c.draw;
        EXPECT_EQ(b->id, c.id) << c.draw;
    }
    // Only weightless banners: nothing to pick.
    s->cacheWithXMLNode(parseXml(feed({{5, 0, "interstitial", "after_load"}})));
    EXPECT_EQ(s->bannerForDraw(0), nullptr);
    EXPECT_EQ(s->bannerForDraw(0xFFFFFFFFu), nullptr);
}

TEST_F(BannerSystemsTest, InterstitialCapsPerSessionDayAndBanner) {
    double now = 1.8e9;
    LNative::DateTime::setClockForTesting([&now] { return now; });
    std::vector<B> banners = {{1, 5, "interstitial", "after_load,between_levels"},
                              {2, 10, "interstitial", "after_load,between_levels"}};
    for (const B& b : banners) writePicture(b.id);
    XMLNode* root = parseXml(feed(banners));
    InterstitialBannerSystem* afterLoad = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    InterstitialBannerSystem* between =
        InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_BETWEEN_LEVELS);
    afterLoad->cacheWithXMLNode(root);
    between->cacheWithXMLNode(root);

    // One per process session, whatever the place.
    ASSERT_NE(showNext(afterLoad), nullptr);
    EXPECT_FALSE(between->canShow());
    EXPECT_EQ(showNext(between), nullptr);

    // Two per day: a new process session gets one more, then none.
    InterstitialBannerSystem::showsThisSession = 0;
    ASSERT_NE(showNext(between), nullptr);
    InterstitialBannerSystem::showsThisSession = 0;
    EXPECT_EQ(showNext(afterLoad), nullptr);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), 2);
    // A day window older than a day restarts before the cap is checked.
    now += 86401.0;
    ASSERT_NE(showNext(afterLoad), nullptr);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), 1);

    // Lifetime cap: banners shown that often leave the list.
    InterstitialBannerSystem::showsThisSession = 0;
    now += 86401.0;
    prefs_->setIntForKey(3, S("KEY_INTERSTITIAL_TIMES_SHOWN_2_1"), false);
    afterLoad->cacheWithXMLNode(parseXml(feed(banners, "<bms_game_parameter_interstitials_max_lifetime>3"
                                                       "</bms_game_parameter_interstitials_max_lifetime>")));
    EXPECT_EQ(ids(afterLoad), (std::vector<int>{1}));

    // A picked banner without a valid picture gives nothing and counts
    // nothing.
    InterstitialBannerSystem* fresh = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    fresh->cacheWithXMLNode(parseXml(feed({{9, 50, "interstitial", "after_load"}})));
    const int day = prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY"));
    EXPECT_EQ(fresh->pickBannerToShow(), nullptr);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), day);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_9_1")), 0);
    EXPECT_EQ(InterstitialBannerSystem::showsThisSession, 0);
    EXPECT_EQ(InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD)->pickBannerToShow(), nullptr);
}

// A picked banner is counted once its picture is shown; until then it
// holds its place under the session and day caps, and dropped (its
// picture did not decode) it counts nothing and frees the place.
TEST_F(BannerSystemsTest, InterstitialPickHoldsItsPlaceUnderTheCapsUntilShownOrDropped) {
    std::vector<B> banners = {{1, 5, "interstitial", "after_load,between_levels"}};
    writePicture(1);
    XMLNode* root = parseXml(feed(banners));  // 1 per session, 2 per day
    InterstitialBannerSystem* afterLoad = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    InterstitialBannerSystem* between =
        InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_BETWEEN_LEVELS);
    afterLoad->cacheWithXMLNode(root);
    between->cacheWithXMLNode(root);
    auto counts = [&] {
        return std::vector<int>{InterstitialBannerSystem::showsThisSession,
                                prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")),
                                prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_1_1"))};
    };

    std::unique_ptr<InterstitialBannerSystem::PendingShow> first = afterLoad->pickBannerToShow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->banner()->id, 1);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(between->pickBannerToShow(), nullptr);  // the session's place is held
    first.reset();                                    // not shown
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));

    std::unique_ptr<InterstitialBannerSystem::PendingShow> second = between->pickBannerToShow();
    ASSERT_NE(second, nullptr);
    second->shown();
    second->shown();  // once
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
    second.reset();
    EXPECT_EQ(afterLoad->pickBannerToShow(), nullptr);

    // Without a session cap, the day's last place held by one pick.
    XMLNode* unlimited = parseXml(feed(banners, "<bms_game_parameter_interstitials_max_per_session>-1"
                                                "</bms_game_parameter_interstitials_max_per_session>"));
    afterLoad->cacheWithXMLNode(unlimited);
    between->cacheWithXMLNode(unlimited);
    std::unique_ptr<InterstitialBannerSystem::PendingShow> third = afterLoad->pickBannerToShow();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(between->pickBannerToShow(), nullptr);
    third.reset();
    std::unique_ptr<InterstitialBannerSystem::PendingShow> fourth = between->pickBannerToShow();
    ASSERT_NE(fourth, nullptr);
    fourth->shown();
    EXPECT_EQ(counts(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(afterLoad->pickBannerToShow(), nullptr);
}

// A picture damaged after its download (its header whole): the first pick
// hands it out, as nothing decodes it on this thread, and the show is not
// counted; once a worker failed to decode it, the interstitial never picks
// it and the more-games list does not count it. Session, day and lifetime
// counts stay as they were throughout.
TEST_F(BannerSystemsTest, BannerWithADamagedPictureIsNeitherShownNorCountedOnceItFailedToDecode) {
    const std::vector<lftest::DamagedPicture> damaged = lftest::makeDamagedPngs(4, 2, 10, 20, 30);
    for (const lftest::DamagedPicture& d : damaged) {
        SCOPED_TRACE(d.damage);
        Banners::forgetUndecodablePicturesForTesting();
        InterstitialBannerSystem::showsThisSession = 0;
        lftest::writeFile(internalPath("bannerimage_7"), d.bytes);
        lftest::writeFile(internalPath("bannerimage_8"), d.bytes);
        XMLNode* root = parseXml(feed({{7, 10, "interstitial", "after_load"}, {8, 10, "more_games"}},
                                      "<bms_game_parameter_interstitials_max_per_session>-1"
                                      "</bms_game_parameter_interstitials_max_per_session>"
                                      "<bms_game_parameter_interstitials_max_per_day>-1"
                                      "</bms_game_parameter_interstitials_max_per_day>"));
        InterstitialBannerSystem* interstitial =
            InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
        interstitial->cacheWithXMLNode(root);
        MoreGamesBannerSystem* moreGames = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        moreGames->cacheWithXMLNode(root);
        auto counts = [&] {
            return std::vector<int>{InterstitialBannerSystem::showsThisSession,
                                    prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")),
                                    prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_7_1"))};
        };
        const std::vector<int> before = counts();

        std::unique_ptr<InterstitialBannerSystem::PendingShow> show = interstitial->pickBannerToShow();
        ASSERT_NE(show, nullptr);
        EXPECT_FALSE(decodeOnWorker(show->banner()));
        show.reset();  // its picture never showed
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(interstitial->pickBannerToShow(), nullptr);
        EXPECT_EQ(interstitial->pickBannerToShow(), nullptr);
        EXPECT_EQ(counts(), before);

        EXPECT_TRUE(moreGames->hasBannersToShow());
        EXPECT_FALSE(decodeOnWorker(moreGames->getBannerWithId(8)));
        EXPECT_FALSE(moreGames->hasBannersToShow());
        // The banners of the same feed read again know it too.
        MoreGamesBannerSystem* reread = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        reread->cacheWithXMLNode(root);
        EXPECT_FALSE(reread->hasBannersToShow());
    }

    // Whole pictures downloaded again: both usable, a show counted once
    // shown.
    writePicture(7);
    writePicture(8);
    InterstitialBannerSystem* interstitial = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    interstitial->cacheWithXMLNode(parseXml(feed({{7, 10, "interstitial", "after_load"}})));
    const int day = prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY"));
    BaseBanner* shown = showNext(interstitial);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), day + 1);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_7_1")), 1);
    MoreGamesBannerSystem* moreGames = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    moreGames->cacheWithXMLNode(parseXml(feed({{8, 10, "more_games"}})));
    EXPECT_TRUE(moreGames->hasBannersToShow());
}

TEST_F(BannerSystemsTest, BannerWhosePictureItsSlotCannotShowIsNeitherHandedOutNorCounted) {
    // Pictures larger than the interstitial and the more-games slots show.
    lftest::writeFile(internalPath("bannerimage_7"), makePngHeader(1600, 2400));
    lftest::writeFile(internalPath("bannerimage_8"), makePngHeader(400, 400));
    XMLNode* root = parseXml(feed({{7, 10, "interstitial", "after_load"}, {8, 10, "more_games"}},
                                  "<bms_game_parameter_interstitials_max_per_session>-1"
                                  "</bms_game_parameter_interstitials_max_per_session>"));

    InterstitialBannerSystem* interstitial = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    interstitial->cacheWithXMLNode(root);
    EXPECT_EQ(interstitial->pickBannerToShow(), nullptr);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_7_1")), 0);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIALS_SHOWS_DAY")), 0);

    MoreGamesBannerSystem* moreGames = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    moreGames->cacheWithXMLNode(root);
    EXPECT_FALSE(moreGames->hasBannersToShow());

    // Pictures the slots show make both usable.
    writePicture(7);
    writePicture(8);
    BaseBanner* shown = showNext(interstitial);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, 7);
    EXPECT_EQ(prefs_->getIntForKey(S("KEY_INTERSTITIAL_TIMES_SHOWN_7_1")), 1);
    EXPECT_TRUE(moreGames->hasBannersToShow());
}

// Each slot shows pictures up to twice the largest size the feed request
// asks for its type; a larger header is refused before any decoding.
TEST_F(BannerSystemsTest, EachSlotTakesPicturesUpToTwiceTheSizeItAsksFor) {
    struct Case {
        const char* type;
        int w, h;
        bool valid;
    } cases[] = {
        {"curtain", 1536, 800, true},       {"curtain", 1537, 800, false},     {"curtain", 1536, 801, false},
        {"curtain", 640, 1136, false},      {"interstitial", 1536, 2272, true}, {"interstitial", 1537, 2272, false},
        {"interstitial", 1536, 2273, false}, {"interstitial", 8192, 8192, false}, {"more_games", 300, 300, true},
        {"more_games", 301, 300, false},    {"more_games", 150, 301, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
        lftest::writeFile(internalPath("bannerimage_5"), makePngHeader(c.w, c.h));
        const std::string type = c.type;
        BaseBannerSystem* system = nullptr;
        if (type == "curtain")
            system = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        else if (type == "interstitial")
            system = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        else
            system = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        ASSERT_NE(system, nullptr);
        system->cacheWithXMLNode(parseXml(feed({{5, 10, c.type, "main_menu"}})));
        ASSERT_EQ(system->bannerCount(), 1);
        BaseBanner* b = system->getBanners()->objectAtIndex(0);
        EXPECT_EQ(b->checkValid(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(b->getPicture(true), nullptr);
        }
    }
}

TEST_F(BannerSystemsTest, MoreGamesSortsByWeightAndCountsValidPictures) {
    MoreGamesBannerSystem* s = MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    s->cacheWithXMLNode(parseXml(feed({{10, 3, "more_games"},
                                       {11, 1, "more_games"},
                                       {12, 2, "more_games"},
                                       {13, 1, "more_games"},
                                       {14, 2, "curtain"}})));
    EXPECT_EQ(ids(s), (std::vector<int>{11, 13, 12, 10}));
    EXPECT_EQ(s->getBannerWithId(12)->weight, 2);
    EXPECT_EQ(s->getBannerWithId(14), nullptr);
    EXPECT_FALSE(s->hasBannersToShow());
    writePicture(12);
    EXPECT_TRUE(s->hasBannersToShow());
}
