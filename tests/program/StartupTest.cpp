// Start-up of the game's application: the first frame, the one manager
// start-up with its registration order, the cross-promotion systems by the
// ad switches, the game's packs loaded after the menu takes input, the
// loading bar, the back button and the texture restore.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "ProgramSupport.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "classes/game/views/GameView.h"
#include "classes/menu/MenuView.h"
#include "core/ApplicationFacade.h"
#include "resources/ResourceMgr.h"
#include "gfx/DrawWarmUp.h"
#include "gfx/GLFrame.h"
#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "ios/LData.h"
#include "ios/LDictionary.h"
#include "ios/XMLNode.h"
#include "media/OALSound.h"
#include "media/SoundMgr.h"
#include "media/linux/AudioDevice.h"
#include "res_gen/Resources.h"
#include "support/HangTimeout.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/images/Image.h"

using programtest::ProgramTest;

namespace {

XMLNode* parseXml(const std::string& text) {
    XMLDocument* doc = XMLDocument::create();
    if (!doc->parseBytes(text.data(), text.size())) return nullptr;
    return doc->root();
}

}  // namespace

TEST_F(ProgramTest, TheStartUpScreenIsDrawnOnTheFirstFrameAndStartsTheManagersOnceInOrder) {
    // The first frame: view 0 shows the loading picture, loaded before it.
    ASSERT_EQ(root()->activeViewId(), RootView::VIEW_STARTUP);
    auto* startup = dynamic_cast<StartupView*>(root()->getView(RootView::VIEW_STARTUP));
    ASSERT_NE(startup, nullptr);
    EXPECT_TRUE(startup->isActivated());
    EXPECT_TRUE(app()->getResourceMgr()->hasResource(RES_IMG_LOADING_BACKGROUND));
    EXPECT_TRUE(app()->getResourceMgr()->hasResource(RES_IMG_LOADING));
    // Its picture was decoded while the window was made, and taken; the
    // launch's run may have taken the boxes' atlas, decoded ahead beside
    // it, already (see TheMenuTakesInputBeforeTheGamePacksWhichLoadAfterwards).
    EXPECT_GE(Texture2D::decodedAheadTaken(), decodedAheadBeforeStart + 1);
    EXPECT_EQ(root()->getConfigManager(), nullptr);
    const int before = StartupView::loadConfigCount();

    LF::ApplicationFacade::activeFacade_->draw();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(LF::GLFrame::readPixelsTopDown(shell->surfaceWidth(), shell->surfaceHeight(), pixels));
    size_t centre = (size_t(shell->surfaceHeight() / 2) * size_t(shell->surfaceWidth()) + size_t(shell->surfaceWidth() / 2)) * 4;
    EXPECT_GT(int(pixels[centre]) + pixels[centre + 1] + pixels[centre + 2], 60) << "the centre is black";

    // Once the start-up packs are in: one loadConfig, the managers handed
    // to the root and registered as box manager, ad switches, store.
    ASSERT_TRUE(runUntil([&] { return startup->isConfigLoaded(); }));
    EXPECT_EQ(StartupView::loadConfigCount(), before + 1);
    ConfigManager* config = root()->getConfigManager();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(root()->getBoxManager(), nullptr);
    ASSERT_NE(root()->getPurchaseManager(), nullptr);
    const std::vector<ConfigManager::Delegate*> order{root()->getBoxManager(), AdsParameters::instance(),
                                                      root()->getPurchaseManager()};
    EXPECT_EQ(config->getDelegates(), order);
    EXPECT_EQ(root()->getPurchaseManager()->getBoxManager(), root()->getBoxManager());
    // The fonts, the common pack and the strings are in.
    for (int id : {RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, RES_STR_STRINGS})
        EXPECT_TRUE(app()->getResourceMgr()->hasResource(id)) << id;

    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(StartupView::loadConfigCount(), before + 1);
    EXPECT_EQ(config->getDelegates(), order);
}

namespace {
// The program over a loopback sound device, so that what its mixer plays
// can be rendered and heard by the test.
class ProgramSoundTest : public ProgramTest {
protected:
    static constexpr int RATE = 22050;
    void SetUp() override {
        lf_audio::useLoopbackDevice(RATE);
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        lf_audio::useLoopbackDevice(0);
    }
    // The largest absolute sample of a tenth of a second rendered.
    static int renderPeak() {
        std::vector<int16_t> out(2 * RATE / 10);
        if (!lf_audio::renderLoopback(out.data(), RATE / 10)) return -1;
        int peak = 0;
        for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
        return peak;
    }
};
}  // namespace

// The start-up makes the sound manager and its mixer (whose device opens
// on a thread of its own while the start-up goes on); a first launch has
// sound on, and the menu's music plays through the mixer once the menu is
// up, and keeps playing from frame to frame: for 3 s, twice what the
// stream's queue holds, so that it goes on with stretches read from its
// file as it plays.
TEST_F(ProgramSoundTest, TheStartUpCreatesTheMixerAndTheMenusMusicPlays) {
    SoundMgr* sounds = app()->getSoundMgr();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(SoundMgr::current(), sounds);
    ASSERT_TRUE(runUntilMenu());
    SoundMgrImpl* mixer = sounds->getImpl();
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->isAudioUnavailable());
    EXPECT_EQ(sounds->getState(), AUDIO_STATE_ALL | AUDIO_STATE_MUSIC | AUDIO_STATE_EFFECTS);
    EXPECT_EQ(sounds->getCurrentMusic(), RES_SND_MENU_MUSIC);
    auto* music = dynamic_cast<OALSound*>(app()->getResourceMgr()->getResource(RES_SND_MENU_MUSIC));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(mixer->attachedBuffer(0), music->getBuffer());
    EXPECT_TRUE(music->isStreamed());
    for (int i = 0; i < 30; ++i) {
        EXPECT_GT(renderPeak(), 300) << "tenth of a second " << i;
        frame();
    }
    EXPECT_EQ(mixer->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
}

// The menu takes input before the game's packs and the common and menu
// resources the first menu does not show are loaded; they load on the
// loader thread afterwards while the menu stays up, and opening a box then
// queues none of them again (only what is missing, if anything).
TEST_F(ProgramTest, TheMenuTakesInputBeforeTheGamePacksWhichLoadAfterwards) {
    ResourceMgr* res = app()->getResourceMgr();
    int last = -1;
    for (const int* id = PACK_GAME; *id >= 0; ++id) last = *id;
    std::set<int> later;
    for (const int* id = MenuView::laterResources(); *id >= 0; ++id) later.insert(*id);
    // Looked at after every frame before the one in which the menu takes
    // input: from that frame on the loader thread may already be loading
    // the game's packs, as fast as the machine lets it.
    bool gamePackInBeforeMenu = false;
    std::set<int> laterInBeforeMenu;
    ASSERT_TRUE(runUntil([&] {
        const bool menu = root()->activeViewId() == RootView::VIEW_MENU && !root()->transitionInProgress();
        if (!menu && res->hasResource(last)) gamePackInBeforeMenu = true;
        if (!menu)
            for (int id : later)
                if (res->hasResource(id)) laterInBeforeMenu.insert(id);
        return menu;
    }));
    EXPECT_FALSE(gamePackInBeforeMenu) << "the game pack's last resource is in before the menu takes input";
    // The boxes' atlas was decoded beside the loader thread and taken by its
    // run, after the start-up picture: nothing decoded ahead is left over.
    EXPECT_EQ(Texture2D::decodedAheadTaken(), decodedAheadBeforeStart + 2);
    EXPECT_FALSE(Texture2D::dropDecodedAhead());
    EXPECT_TRUE(laterInBeforeMenu.empty()) << "put off, yet in before the menu takes input: " << *laterInBeforeMenu.begin();
    // The menu's own are all in when it takes input.
    for (const int* pack : {PACK_COMMON, PACK_MENU}) {
        for (const int* id = pack; *id >= 0; ++id) {
            if (!later.count(*id)) {
                EXPECT_TRUE(res->hasResource(*id)) << *id;
            }
        }
    }

    ASSERT_TRUE(runUntil([&] { return res->isAllLoaded(); }));
    for (const int* id = PACK_GAME; *id >= 0; ++id) EXPECT_TRUE(res->hasResource(*id)) << *id;
    for (int id : later) EXPECT_TRUE(res->hasResource(id)) << id;
    EXPECT_EQ(root()->activeViewId(), RootView::VIEW_MENU);

    // Box 1 as the menu opens it: the loading screen's run has at most the
    // box's own pack left to load.
    root()->loadView(RootView::VIEW_GAME, LDictionary::create());
    int packOfTheBox = 0;
    if (Box* box = root()->getBoxManager()->getBoxWithId(BOX_ID_FIRST))
        for (const int* id = box->getPackGameId(); id && *id >= 0; ++id) ++packOfTheBox;
    EXPECT_LE(res->getQueuedCount(), packOfTheBox);
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }));
    EXPECT_NE(root()->getGameView(), nullptr);
}

// The closed curtain's pictures and button are not part of the launch: the
// menu takes input without them, and a player who opens the curtain at once
// (in the first frame that takes input, whether or not their atlases are in
// by then) sees its default picture in the frame the curtain opens.
TEST_F(ProgramTest, TheCurtainOpenedAsTheMenuTakesInputShowsItsPictureInThatFrame) {
    ResourceMgr* res = app()->getResourceMgr();
    std::set<int> curtainAtlasesBeforeMenu;
    ASSERT_TRUE(runUntil([&] {
        const bool menu = root()->activeViewId() == RootView::VIEW_MENU && !root()->transitionInProgress();
        for (const int* id = PromoBanner::viewAtlases(); !menu && *id >= 0; ++id)
            if (res->hasResource(*id)) curtainAtlasesBeforeMenu.insert(*id);
        return menu;
    }));
    EXPECT_TRUE(curtainAtlasesBeforeMenu.empty()) << *curtainAtlasesBeforeMenu.begin();
    ASSERT_NE(root()->getMenuView(), nullptr);
    PromoBanner* curtain = root()->getMenuView()->getCurtain();
    ASSERT_NE(curtain, nullptr);
    curtain->openMainPromo(true);
    ASSERT_NE(curtain->getShownView(), nullptr);
    frame();
    // The view shown now: the frame's update may have swapped in a view of
    // the next banner prepared meanwhile (and let the first one go), which
    // offline is the default picture again.
    BaseElement* view = curtain->getShownView();
    ASSERT_NE(view, nullptr);
    auto* atlas = dynamic_cast<Texture2D*>(res->getResource(RES_IMG_COMMON_PROMOBANNER));
    ASSERT_NE(atlas, nullptr);
    Image* picture = nullptr;
    for (int i = 0; i < view->childrenCount(); ++i)
        if (auto* image = dynamic_cast<Image*>(view->getChild(i)); image && image->getTexture() == atlas)
            picture = image;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getQuadToDraw(), IMG_COMMON_PROMOBANNER_default & 0xFFFF);
    // Drawn in that frame: the textures of the picture and of the button
    // below it are in graphics memory.
    for (const int* id = PromoBanner::viewAtlases(); *id >= 0; ++id) {
        auto* texture = dynamic_cast<Texture2D*>(res->getResource(*id));
        ASSERT_NE(texture, nullptr) << *id;
        EXPECT_NE(texture->name, Texture2D::kNoName) << *id;
        EXPECT_FALSE(texture->needsUpload) << *id;
    }
    EXPECT_FLOAT_EQ(curtain->getMainBanner()->y, 0.0f);
}

namespace {
// The menu takes input with the game's packs loaded and in graphics memory.
bool menuWaitsWithTheGamePacksIn(ResourceMgr* res) {
    RootView* root = RootView::current();
    return root && root->activeViewId() == RootView::VIEW_MENU && !root->transitionInProgress() &&
           root->gamePacksPreloaded() && res->isAllLoaded() && Texture2D::queuedUploads() == 0;
}
}  // namespace

// While the menu waits with the game's packs loaded and in graphics
// memory, it draws every kind of picture they hold once in each blend mode
// of the game, tinted and white, so that the cross-fades and the game
// screen's first frames find the renderer's code for them ready; it does
// nothing of the kind before the packs are in or once the menu is left.
TEST_F(ProgramTest, TheMenuPreparesTheGameScreensDrawsWhileItWaits) {
    draw_warmup::forget();
    ResourceMgr* res = app()->getResourceMgr();
    bool drewEarly = false;
    ASSERT_TRUE(runUntil([&] {
        const bool ready = menuWaitsWithTheGamePacksIn(res);
        if (!ready && draw_warmup::drawnCount() > 0) drewEarly = true;
        return ready;
    }));
    EXPECT_FALSE(drewEarly) << "warm-up draws before the game's packs were in graphics memory";
    frame();  // the game's glyphs, in the first frame without uploads, if not yet
    // One draw a frame until none is left.
    int frames = 0;
    ASSERT_TRUE(runUntil([&] { return frames++ > 0 && !root()->warmUpDue(); }));
    EXPECT_GT(frames, 2);
    EXPECT_EQ(root()->activeViewId(), RootView::VIEW_MENU);

    int pictures = 0;
    for (const int* id = PACK_GAME; *id >= 0; ++id) {
        auto* picture = dynamic_cast<Texture2D*>(res->getResource(*id));
        if (!picture || picture->name == Texture2D::kNoName) continue;
        ++pictures;
        for (int mode : {1, 2, 3, 5}) EXPECT_TRUE(draw_warmup::covers(picture, mode)) << *id << " mode " << mode;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_TRUE(draw_warmup::covers(nullptr, 1));

    const int drawn = draw_warmup::drawnCount();
    root()->loadView(RootView::VIEW_GAME, LDictionary::create());
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(draw_warmup::drawnCount(), drawn) << "warm-up draws away from the menu";
}

// Once the player opens a box, its press and the cross-fades are the road
// to the game: the menu adds no warm-up draw to their frames but those of
// the cross-fade itself.
TEST_F(ProgramTest, OpeningABoxStopsTheMenusPreparation) {
    draw_warmup::forget();
    ResourceMgr* res = app()->getResourceMgr();
    // Past the cross-fades' blend mode, which a press still prepares (see
    // ABoxsPressPreparesTheCrossFadesDrawsOnly).
    ASSERT_TRUE(runUntil([&] { return menuWaitsWithTheGamePacksIn(res) && draw_warmup::covers(nullptr, 3); }));
    MenuView* menu = root()->getMenuView();
    ASSERT_NE(menu, nullptr);
    menu->onBoxButtonDown(BOX_ID_FIRST);
    const int drawn = draw_warmup::drawnCount();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(draw_warmup::drawnCount(), drawn);
    EXPECT_FALSE(draw_warmup::covers(nullptr, 5)) << "the warm-up ran to its end";
}

// A tap on a box reaches its card 0.2 s after the finger lifts (the column
// waits to tell a tap from a drag); from the touch on, the menu adds no
// warm-up draw but the cross-fade's: those frames are already the road to
// the game.
TEST_F(ProgramTest, ATapOnABoxStopsTheMenusPreparationFromTheTouchOn) {
    draw_warmup::forget();
    ResourceMgr* res = app()->getResourceMgr();
    ASSERT_TRUE(runUntil([&] { return menuWaitsWithTheGamePacksIn(res) && draw_warmup::covers(nullptr, 3); }));
    const int drawn = draw_warmup::drawnCount();
    MenuView* menu = root()->getMenuView();
    ASSERT_NE(menu, nullptr);
    // Box 1, pressed and lifted a frame later, as the window sends it.
    auto button = [&](Uint32 type) {
        int w = 0, h = 0;
        SDL_GetWindowSize(shell->window(), &w, &h);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = w / 2;
        e.button.y = int(0.51f * float(h));
        e.button.windowID = SDL_GetWindowID(shell->window());
        SDL_PushEvent(&e);
        ASSERT_TRUE(shell->pumpEvents());
        frame();
    };
    button(SDL_MOUSEBUTTONDOWN);
    EXPECT_TRUE(menu->isTouchUnderway());
    button(SDL_MOUSEBUTTONUP);
    int frames = 0;
    ASSERT_TRUE(runUntil([&] {
        ++frames;
        return menu->isBoxHeld();
    }));
    EXPECT_GT(frames, 3) << "the tap reached the card at once";
    EXPECT_EQ(draw_warmup::drawnCount(), drawn);
}

// A box's press prepares, one draw a frame and without waiting for the
// game's packs, what the cross-fade to the loading screen draws (every
// kind of picture in graphics memory in the premultiplied blend mode,
// tinted and white), so that the cross-fade does not compile it all in
// its first frame; nothing else, and nothing once the cross-fade runs.
TEST_F(ProgramTest, ABoxsPressPreparesTheCrossFadesDrawsOnly) {
    ResourceMgr* res = app()->getResourceMgr();
    ASSERT_TRUE(runUntil([&] { return menuWaitsWithTheGamePacksIn(res); }));
    frame();  // the game's glyphs, in the first frame without uploads, if not yet
    draw_warmup::forget();
    MenuView* menu = root()->getMenuView();
    ASSERT_NE(menu, nullptr);
    menu->onBoxButtonDown(BOX_ID_FIRST);
    int frames = 0;
    ASSERT_TRUE(runUntil([&] {
        if (frames > 0 && !root()->warmUpDue()) return true;  // the last frame found nothing left
        ++frames;
        return false;
    }));
    EXPECT_EQ(draw_warmup::drawnCount(), frames - 1) << "not one draw a frame";
    auto* menuAtlas = dynamic_cast<Texture2D*>(res->getResource(RES_IMG_MENU_MAIN));
    auto* gameplay = dynamic_cast<Texture2D*>(res->getResource(RES_IMG_GAMEPLAY));
    ASSERT_TRUE(menuAtlas && gameplay);
    for (const Texture2D* t : {static_cast<Texture2D*>(nullptr), menuAtlas, gameplay}) {
        EXPECT_TRUE(draw_warmup::covers(t, 1)) << (t ? t->name : 0);
        EXPECT_FALSE(draw_warmup::covers(t, 3) || draw_warmup::covers(t, 2) || draw_warmup::covers(t, 5))
            << (t ? t->name : 0);
    }
    const int drawn = draw_warmup::drawnCount();
    menu->onBoxButtonPressed(BOX_ID_FIRST);
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }));
    EXPECT_EQ(draw_warmup::drawnCount(), drawn) << "warm-up draws on the road to the game";
}

// While the menu waits, the glyphs of the game's changing texts (the
// score, the score tips, the revive countdown) go on the font pages and
// up to GL, so that building the game screen finds every one of them there
// and its first frame neither rasterises nor uploads them.
TEST_F(ProgramTest, TheMenuPutsTheGameTextsGlyphsOnThePagesWhileItWaits) {
    ASSERT_TRUE(runUntilMenu());
    ResourceMgr* res = app()->getResourceMgr();
    std::vector<FontAdapter*> fonts;
    for (int id : {RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, RES_FNT_SMALL_DARK_FONT}) {
        fonts.push_back(dynamic_cast<FontAdapter*>(res->getResource(id)));
        ASSERT_NE(fonts.back(), nullptr) << id;
    }
    // Pages of these fonts with glyphs not yet sent to GL.
    auto pending = [&] {
        int n = 0;
        for (FontAdapter* font : fonts)
            for (int i = 0; i < font->totalCharmaps(); ++i) {
                Image* page = font->getCharmap(i);
                if (page && page->getTexture() && page->getTexture()->needsUpload) ++n;
            }
        return n;
    };
    // The glyphs go on the pages in a frame without uploads of pictures,
    // and up to GL in the next frame's drawing.
    ASSERT_TRUE(runUntil([&] { return menuWaitsWithTheGamePacksIn(res); }));
    for (int i = 0; i < 2; ++i) frame();
    ASSERT_EQ(pending(), 0);
    GameView::prepareGlyphs();
    EXPECT_EQ(pending(), 0) << "the game screen's glyphs were not on the pages yet";
}

TEST_F(ProgramTest, ServiceSettersKeepAnObjectThatIsSetAgain) {
    // The root's reference may be the only one: setting the same object
    // again must not free it on the way.
    BoxManager* boxes = BoxManager::createWithConfigXml(nullptr);
    ConfigManager* config = ConfigManager::create();
    PurchaseManager* store = PurchaseManager::createWithConfigXml(nullptr);
    root()->setBoxManager(boxes);
    root()->setConfigManager(config);
    root()->setPurchaseManager(store);
    LAutoReleasePool::instance()->performAutorelease();
    for (int round = 0; round < 2; ++round) {
        root()->setBoxManager(root()->getBoxManager());
        root()->setConfigManager(root()->getConfigManager());
        root()->setPurchaseManager(root()->getPurchaseManager());
    }
    EXPECT_EQ(root()->getBoxManager(), boxes);
    EXPECT_EQ(boxes->retainCount(), 1);
    EXPECT_EQ(config->retainCount(), 1);
    EXPECT_EQ(store->retainCount(), 1);

    // A new object replaces the old one, which is let go.
    BoxManager* other = BoxManager::createWithConfigXml(nullptr);
    boxes->retain();
    root()->setBoxManager(other);
    EXPECT_EQ(boxes->retainCount(), 1);
    EXPECT_EQ(other->retainCount(), 2);  // the pool's and the root's
    boxes->release();
    root()->setBoxManager(nullptr);
    EXPECT_EQ(root()->getBoxManager(), nullptr);
}

TEST(StartupBannerSystems, TheAdSwitchesChooseTheCrossPromotionSystems) {
    using Key = std::pair<int, int>;  // type, location
    const Key curtainMenu{BANNER_SYSTEM_CURTAIN, BANNER_LOCATION_MAIN_MENU};
    const Key curtainPause{BANNER_SYSTEM_CURTAIN, BANNER_LOCATION_PAUSE_MENU};
    const Key curtainResult{BANNER_SYSTEM_CURTAIN, BANNER_LOCATION_BETWEEN_LEVELS};
    const Key moreGames{BANNER_SYSTEM_MORE_GAMES, BANNER_LOCATION_MAIN_MENU};
    const Key afterLoad{BANNER_SYSTEM_INTERSTITIAL, BANNER_LOCATION_AFTER_LOAD};
    const Key betweenLevels{BANNER_SYSTEM_INTERSTITIAL, BANNER_LOCATION_BETWEEN_LEVELS};
    const struct {
        bool resultCurtain, moreGamesOn, afterLoadOn, betweenLevelsOn;
        std::set<Key> systems;
    } cases[] = {
        {false, false, false, false, {curtainMenu, curtainPause}},
        {true, false, false, false, {curtainMenu, curtainPause, curtainResult}},
        {false, true, false, false, {curtainMenu, curtainPause, moreGames}},
        {false, false, true, false, {curtainMenu, curtainPause, afterLoad}},
        {false, false, false, true, {curtainMenu, curtainPause, betweenLevels}},
        {true, true, true, true, {curtainMenu, curtainPause, curtainResult, moreGames, afterLoad, betweenLevels}},
    };
    const Key every[] = {curtainMenu, curtainPause, curtainResult, moreGames, afterLoad, betweenLevels};
    auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    for (const auto& c : cases) {
        std::string xml = "<config><ad-configuration><ad_cross_resultcurtain>" + flag(c.resultCurtain) +
                          "</ad_cross_resultcurtain><ad_cross_moregames>" + flag(c.moreGamesOn) +
                          "</ad_cross_moregames><ad_cross_afterload>" + flag(c.afterLoadOn) +
                          "</ad_cross_afterload><ad_cross_bwlevels>" + flag(c.betweenLevelsOn) +
                          "</ad_cross_bwlevels></ad-configuration></config>";
        AdsParameters::instance()->parse(parseXml(xml));
        BannerSystemManager* banners = BannerSystemManager::create();
        StartupView::addBannerSystems(banners, AdsParameters::instance());
        std::set<Key> got;
        for (const Key& k : every)
            if (banners->getBannerSystemWithTypeLocation(BannerSystemType(k.first), BannerSystemLocation(k.second)))
                got.insert(k);
        EXPECT_EQ(got, c.systems) << xml;
        LAutoReleasePool::instance()->performAutorelease();
    }
    AdsParameters::instance()->parse(nullptr);
}

TEST_F(ProgramTest, TheLoadingBarIsEmptyWhenALoadingStartsAndFullWhenItEnds) {
    ASSERT_TRUE(runUntil([&] { return root()->getBoxManager() != nullptr; }));
    View* parent = programtest::plainView();
    LoadingView* loading = LoadingView::create(parent);
    ASSERT_NE(loading, nullptr);
    ASSERT_GT(loading->fullBarWidth(), 0.0f);
    // Game packs, then the menu's packs (already loaded: nothing queued),
    // then nothing at all.
    for (int target : {int(RootView::VIEW_GAME), int(RootView::VIEW_MENU), 7}) {
        loading->initLoading(target);
        EXPECT_EQ(loading->getNextViewId(), target);
        EXPECT_FLOAT_EQ(loading->progressWidth(), 0.0f) << target;
        // The loader thread reports the end; the next update fills the bar.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
        while (!loading->isLoaded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(loading->isLoaded()) << target;
        loading->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(loading->progressWidth(), loading->fullBarWidth()) << target;
        // The loaded flag was taken by the switch to the target.
        EXPECT_FALSE(loading->isLoaded());
    }
}

TEST_F(ProgramTest, TheBackButtonDoesNothingOnTheRootAndTheLoadingScreens) {
    View* parent = programtest::plainView();
    View* screens[] = {root()->getView(RootView::VIEW_STARTUP), LoadingView::create(parent),
                       RestoreView::create(parent), root()};
    for (View* v : screens) {
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->processButtonDown(BASE_BUTTON_BACK)) << v->className();
    }
    EXPECT_EQ(root()->activeViewId(), RootView::VIEW_STARTUP);
    // Through the input path the shell uses, still on the start-up screen.
    LF::ApplicationFacade::activeFacade_->onHardwareBackButtonPressed();
    frame();
    EXPECT_EQ(root()->activeViewId(), RootView::VIEW_STARTUP);
}

TEST_F(ProgramTest, ARestoreRunsUntilEveryTextureIsReboundAndKeepsTheScreenParameters) {
    ASSERT_TRUE(runUntil([&] { return root()->getBoxManager() != nullptr; }));
    LDictionary* params = LDictionary::create();
    params->setObjectforKey(LString::createWithAscii("1"), LString::createWithAscii("box"));
    root()->loadView(RootView::VIEW_GAME, params);
    root()->restoreView();
    ASSERT_TRUE(root()->isRestoring());
    ASSERT_NE(root()->getView(RootView::VIEW_RESTORE), nullptr);
    // A second request while one runs restarts it on the same screen.
    RestoreView* first = root()->getRestoreView();
    root()->restoreView();
    EXPECT_EQ(root()->getRestoreView(), first);
    // Nothing is created under the restore screen.
    root()->onShowView(RootView::VIEW_GAME);
    EXPECT_EQ(root()->getGameView(), nullptr);
    ASSERT_NE(root()->getViewParameters(), nullptr);
    EXPECT_EQ(const_cast<LDictionary*>(root()->getViewParameters())->count(), 1);

    ASSERT_TRUE(runUntil([&] { return !root()->isRestoring(); }));
    EXPECT_EQ(root()->getView(RootView::VIEW_RESTORE), nullptr);
    EXPECT_EQ(root()->getRestoreView(), nullptr);
}
