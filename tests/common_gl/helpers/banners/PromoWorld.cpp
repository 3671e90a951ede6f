#include "PromoWorld.h"

#include <cstdlib>

#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "ios/LNumber.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Threads.h"
#include "native/linux/UrlLauncher.h"
#include "res_gen/Resources.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"
#include "visual/images/FlashAnimation.h"

namespace promotest {

namespace {

using screentest::QuadDef;

// Sizes and places of the promotion art (logic units, 640 x 960 frame for
// the curtain, the 768 x 1136 design frame for the menu).
const std::vector<QuadDef>& promoQuads() {
    // A function-local static, so the table is built once and every atlas made in SetUp reads the
    // same entries.
    static const std::vector<QuadDef> table = {
        {5, 0, 40, 32, 0, 0},        {5, 1, 110, 70, 0, 0},      {5, 2, 60, 60, 0, 0},
        {5, 3, 30, 30, 0, 0},        {5, 4, 40, 12, 0, 478},     {5, 5, 40, 60, 0, 560},
        {5, 6, 120, 60, 520, 560},   {5, 7, 40, 10, 0, 0},       {5, 8, 80, 10, 560, 0},
        {5, 9, 48, 48, 576, 14},     {5, 10, 64, 64, 560, 470},  {5, 11, 260, 60, 190, 440},
        {5, 12, 110, 60, 525, 600},  {5, 13, 640, 24, 0, 618},   {25, 0, 640, 550, 0, 10},
        {47, 0, 24, 24, 64, 88},     {47, 7, 500, 40, 134, 1128}, {47, 8, 500, 20, 134, 1168},
        {47, 9, 500, 40, 134, 1188}, {47, 10, 460, 120, 154, 1178}, {47, 11, 340, 70, 278, 1203},
        {47, 12, 104, 104, 166, 1186}, {47, 13, 64, 64, 140, 1168}, {47, 14, 64, 64, 140, 1168},
        {47, 15, 64, 64, 140, 1168}, {47, 16, 460, 74, 154, 1088}, {47, 17, 360, 50, 204, 1100},
        {47, 30, 40, 12, 364, 196},
        // The ad lining and the native bar.
        {22, 0, 60, 70, 580, 0},     {22, 1, 40, 70, 0, 0},      {22, 2, 60, 70, 0, 0},
        {22, 3, 40, 40, 596, 16},    {35, 0, 640, 92, 0, 0},     {35, 1, 32, 32, 602, 4},
        {35, 2, 24, 24, 84, 8},      {35, 3, 160, 58, 436, 17},  {35, 4, 120, 34, 456, 29},
        {35, 5, 280, 44, 110, 24},   {35, 6, 64, 64, 16, 14},    {35, 7, 48, 32, 560, -22},
        {35, 8, 48, 30, 560, -22},   {35, 9, 48, 36, 560, -22},
    };
    return table;
}

// The pull tab's tree: a 110 x 60 root with the part "promo" filling it and
// the three timelines (tuck away, drop in, wiggle) that move nothing.
BaseElement* makeArrowTree() {
    FlashAnimation* root = FlashAnimation::create();
    // The extra retain keeps the tree alive past autorelease drains while it sits in res->objects;
    // TearDown drops that key and then releases it.
    root->retain();
    root->setSize(Vector{110, 60});
    BaseElement* part = BaseElement::create();
    part->setName(LString::createWithAscii(PromoBanner::kArrowPart));
    part->setSize(Vector{110, 60});
    part->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    root->addChild(part);
    // Each timeline holds exactly two key frames, which is why its capacity is 2. Both scale to 1,
    // 1, so the timeline lasts 0.3 s and leaves the part as it is.
    for (int id : {FX_PROMO_ARROW_DISAPPEAR, FX_PROMO_ARROW_APPEAR, FX_PROMO_ARROW_ATTENTION}) {
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makeScale(0, 1, 1));
        t->addKeyFrame(KeyFrame::makeScale(0.3f, 1, 1));
        root->addTimelinewithID(t, id);
    }
    return root;
}

// Used only for element text (url and text); '>' and quotes pass through unchanged, which element
// content permits.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

// extra goes right after the hash, before the banners. For example, {3, 7, "curtain", "main_menu",
// "a&b"} gives <banner id="3" image_id="7" weight="1" type="curtain"
// location="main_menu"><url>a&amp;b</url></banner>.
std::string feedXml(const std::vector<FeedBanner>& banners, const std::string& extra) {
    std::string xml = "<?xml version=\"1.0\"?>\n<feed><response>change</response><hash>h</hash>" + extra;
    for (const FeedBanner& b : banners) {
        xml += "<banner id=\"" + std::to_string(b.id) + "\" image_id=\"" + std::to_string(b.imageId) +
               "\" weight=\"" + std::to_string(b.weight) + "\" type=\"" + b.type + "\" location=\"" + b.location +
               "\"><url>" + escape(b.url) + "</url>";
        // An empty text writes no text element at all, not an empty one.
        if (!b.text.empty()) xml += "<text><en>" + escape(b.text) + "</en></text>";
        xml += "</banner>";
    }
    return xml + "</feed>\n";
}

void PromoWorldTest::SetUp() {
    ScreenWorldTest::SetUp();
    for (int r : {RES_IMG_COMMON_PROMO, RES_IMG_COMMON_PROMOBANNER, RES_IMG_MENU_MAIN, 22, 35})
        res->objects[r] = screentest::makeAtlasFromTable(r, promoQuads());
    arrowTree_ = makeArrowTree();
    res->objects[RES_FX_PROMO_ARROW] = arrowTree_;
    res->strings[STR_STRINGS_PLAY_NOW] = "play now";
    res->strings[STR_STRINGS_MORE_GAMES] = "more games";
    // Static state that outlives a test is reset here so that one test's shows or offsets do not
    // leak into the next.
    PromoBanner::topOffset = -1;
    InterstitialBannerSystem::showsThisSession = 0;
    Banners::forgetUndecodablePicturesForTesting();

    // Nothing of an earlier test in the internal folder.
    const std::string internal = LNative::ApplicationFunctionality::getInternalRoot()->asUtf8();
    // listFiles yields names relative to the folder, so each is joined to the root before removal.
    for (const std::string& name : LNative::FileManager::listFiles(internal, "", ""))
        LNative::FileManager::remove(internal + name);

    // Every spawn is captured: argv[1], or "" if absent, is recorded as an opened address, and a
    // made-up pid is returned instead of launching anything.
    LNative::linux_impl::setSpawnFunction([this](const char*, char* const argv[]) -> pid_t {
        opened_.push_back(argv[1] ? argv[1] : "");
        return 4242;
    });
    AdAnalyticsHelper::setObserver([this](LString* event, LDictionary* params) {
        // A missing key or a non-string value gives "".
        auto text = [params](const char* key) {
            LString* s = dynamic_cast<LString*>(params->objectForKey(LString::createWithAscii(key)));
            return s ? s->asUtf8() : std::string();
        };
        // An absent or non-number ad_id is recorded as -1.
        LNumber* id = dynamic_cast<LNumber*>(params->objectForKey(LString::createWithAscii("ad_id")));
        adEvents_.push_back(AdEvent{event->asUtf8(), text("type"), text("place"), id ? id->intValue() : -1});
    });

    ASSERT_TRUE(server.start());
    // Both variables are set, overwriting earlier values, before the shared manager is taken and
    // asked to do anything.
    setenv("LF_BANNER_SERVER", server.base().c_str(), 1);
    setenv("LF_NETWORK", "up", 1);
    manager = BannerSystemManager::sharedInstance();
    // The shared manager may still be finishing a round from an earlier test; it must be idle
    // before new systems are added.
    ASSERT_TRUE(bannertest::drainUntil([this] { return !manager->isLoading(); }));
    // Fresh systems for every test.
    manager->addBannerSystem(CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    manager->addBannerSystem(CurtainBannerSystem::createWithLocation(BANNER_LOCATION_PAUSE_MENU));
    manager->addBannerSystem(MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    manager->addBannerSystem(InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD));
}

void PromoWorldTest::TearDown() {
    // Waiting is skipped when SetUp failed before the manager was set.
    if (manager) bannertest::drainUntil([this] { return !manager->isLoading(); });
    // Workers still reading a picture finish before the world goes.
    LNative::Threads::shutdown(lftest::kHangTimeoutMs / 1000.0);
    LNative::Threads::resume();
    LNative::MainQueue::clear();
    LNative::linux_impl::setSpawnFunction(nullptr);
    AdAnalyticsHelper::setObserver(nullptr);
    server.stop();
    unsetenv("LF_BANNER_SERVER");
    unsetenv("LF_NETWORK");
    // The first drain frees objects released by the shutdown and clearing. The second frees what
    // removing the root's children released.
    LAutoReleasePool::instance()->performAutorelease();
    if (root_) root_->removeAllChildren();
    LAutoReleasePool::instance()->performAutorelease();
    res->objects.erase(RES_FX_PROMO_ARROW);
    // Balances the retain in makeArrowTree, done only after the resource entry is erased.
    if (arrowTree_) arrowTree_->release();
    arrowTree_ = nullptr;
    ScreenWorldTest::TearDown();
}

void PromoWorldTest::serveFeed(const std::vector<FeedBanner>& banners,
                               const std::vector<std::pair<int, Rgba>>& pictures, const std::string& extra) {
    // A round still running (a picture asked for again) must not read the
    // server's files while they are rewritten.
    ASSERT_TRUE(bannertest::drainUntil([this] { return !manager->isLoading(); }));
    // Each picture is a 64 x 40 opaque PNG of the given colour, stored under its image id.
    for (const auto& [id, c] : pictures) server.setImage(id, bannertest::makePng(64, 40, c.r, c.g, c.b, 255));
    server.setFeed(feedXml(banners, extra));
    // Drains on both sides of fetchXml: the first keeps the files steady during writing, the
    // second waits out this round.
    manager->fetchXml();
    ASSERT_TRUE(bannertest::drainUntil([this] { return !manager->isLoading(); }));
}

void PromoWorldTest::run(float seconds) {
    const float step = 1.0f / 60.0f;
    // The float step accumulates, so run(1) makes about 60 frames. The main queue is drained
    // before each update so that posted work lands in that frame.
    for (float t = 0; t < seconds; t += step) {
        LNative::MainQueue::drain();
        root()->update(step);
        frame(root());
    }
}

Vector PromoWorldTest::centreOf(BaseElement* e) {
    // The second argument makes calculateTopLeft refresh drawX and drawY, so the centre reflects
    // the current layout.
    calculateTopLeft(e, true);
    return Vector{e->drawX + e->width / 2, e->drawY + e->height / 2};
}

}  // namespace promotest
