#include "classes/RootView.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>

#include "analytics/AnalyticsLogger.h"
#include "classes/LoadingViews.h"
#include "classes/common/AlertPopups.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/WYVCloudAccessor.h"
#include "classes/helpers/WyvAchievementNotificationView.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "core/Application.h"
#include "core/RootViewProxy.h"
#include "gfx/DrawWarmUp.h"
#include "gfx/GLFrame.h"
#include "gfx/ProgramCache.h"
#include "gfx/Texture2D.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "helpers/cloud/CloudStorage.h"
#include "ios/LDictionary.h"
#include "ios/LTimer.h"
#include "native/ApplicationFunctionality.h"
#include "res_gen/Resources.h"
#include "sys/LargeBlocks.h"
#include "visual/ViewTransition.h"
#include "visual/fonts/FontGeneric.h"


namespace {

constexpr float kCrossfadeSeconds = 0.2f;
// The blend modes the game's screens draw with (ElementBlend), in the order
// they are first needed: the one for premultiplied pictures (every screen
// and cross-fade), glows and particles (3, from the game screen's first
// frame), the super match particles (2) and fever time's shade (5).
constexpr int kGameBlendModes[] = {1, 3, 2, 5};
// The first of them: the cross-fades'.
constexpr int kCrossfadeBlendModes = 1;
// Strings of the strings file: the browser-off alert's title and text.
constexpr int kBrowserOffTitle = 70;
constexpr int kBrowserOffText = 56;

LString* gameString(int index) {
    ResourceMgr* res = ResourceMgr::current();
    return res ? res->getString(RES_STR_STRINGS * 65536 + index) : nullptr;
}

// Screen changes reach the test harness (and any other listener of the
// framework's logger) as events, so a replayed session checks the road
// the player took, not only its end.
void reportScreen(int id) {
    LF::Analytics::Logger::instance().logEvent("SCREEN_" + std::to_string(id), nullptr, LF::Analytics::Event::Type(0));
}

// LF_QUIT_AT_MENU=1: the program ends as soon as the menu takes input (the
// launch benchmark's end point); it says on standard error, on the wall
// clock, when that frame is rendered, so that the benchmark can time the
// launch without the exit, and how the GL programs made by then came (from
// the program cache or compiled).
bool quitAtMenu() {
    static const bool quit = [] {
        const char* v = std::getenv("LF_QUIT_AT_MENU");
        return v && std::string(v) == "1";
    }();
    return quit;
}

}  // namespace

RootView* RootView::create() { return LCreate<RootView>(); }

RootView* RootView::current() {
    LF::Application* app = LF::Application::existingInstance();
    return app ? dynamic_cast<RootView*>(app->getRootView()) : nullptr;
}

LObject* RootView::init() {
    if (!View::init()) return nullptr;
    GameInfo::initGameInfo();

    WYVCloudAccessor* accessor = WYVCloudAccessor::create();
    CloudAccessor::setup(accessor, GameInfo::isFirstLaunch());

    GameInfo::setPromoBannerOpenedOnPauseScreen(true);

    viewParameters_ = nullptr;
    restoring_ = false;
    if (StartupView* startup = StartupView::createWithParent(this)) addViewWithID(startup, VIEW_STARTUP);

    setTransition(LegacyImmediateTransition::create(this));
    showView(VIEW_STARTUP);

    setButtonHandler(BASE_BUTTON_BACK, [] { return true; });

    AdSystemManager::instance();

    // Achievement notices slide in over whatever screen is showing.
    WyvAchievementNotificationView::setHostSource([]() -> BaseElement* {
        RootView* root = RootView::current();
        return root ? root->getScreenView() : nullptr;
    });
    return this;
}

void RootView::dealloc() {
    BannerSystemManager* banners = BannerSystemManager::sharedInstance();
    if (banners->delegate == this) banners->delegate = nullptr;
    WyvAchievementNotificationView::setHostSource(nullptr);
    AlertPopups::instance().reset();
    // The services go before the screens do. The game state's current box
    // is one of the box manager's: it must not outlive them (a later
    // application in the process would read a freed box).
    viewParameters_ = nullptr;
    purchaseManager_ = nullptr;
    GameInfo::setCurrentBox(nullptr);
    boxManager_ = nullptr;
    configManager_ = nullptr;
    View::dealloc();
}

int RootView::activeViewId() const { return activeView_ ? getViewIndex(activeView_) : -1; }

// ---- services ----

void RootView::setPurchaseManager(PurchaseManager* manager) { purchaseManager_ = manager; }
void RootView::setBoxManager(BoxManager* manager) { boxManager_ = manager; }
void RootView::setConfigManager(ConfigManager* manager) { configManager_ = manager; }

void RootView::updatePurchasesData() {
    if (purchaseManager_ && purchaseManager_->needsProducts()) purchaseManager_->requestProducts();
}

// ---- screens ----

void RootView::onShowView(int id) {
    // The restore screen is driven by the root itself; nothing changes
    // under it until it is over.
    if (restoring_ || activeViewId() == VIEW_RESTORE) return;
    if (id == VIEW_GAME) {
        menuView_ = nullptr;
        gameView_ = GameView::create(this, this, viewParameters_ ? viewParameters_.get() : LDictionary::create());
        if (gameView_) {
            addViewWithID(gameView_, VIEW_GAME);
            if (pauseOnArrival_) gameView_->onButtonPressed(0);
        }
        pauseOnArrival_ = false;
    } else if (id == VIEW_MENU) {
        gameView_ = nullptr;
        if (activeViewId() == VIEW_STARTUP) {
            // The first menu of the process: the frame-rate meter's font
            // and the loading screen for every later change.
            LF::Application* app = LF::Application::existingInstance();
            if (app && app->getRootViewProxy() && app->getResourceMgr())
                if (auto* font = dynamic_cast<FontGeneric*>(app->getResourceMgr()->getResource(RES_FNT_BIG_FONT)))
                    app->getRootViewProxy()->initFPSMeterWithFont(font);
            if (!loadingView_) {
                loadingView_ = LoadingView::create(this);
                if (loadingView_) addViewWithID(loadingView_, VIEW_LOADING);
            }
        }
        menuView_ = MenuView::create(this, this, viewParameters_ ? viewParameters_.get() : LDictionary::create());
        if (menuView_) {
            if (boxManager_) boxManager_->setDelegate(menuView_);
            addViewWithID(menuView_, VIEW_MENU);
        }
    }
    if (id == VIEW_MENU || id == VIEW_GAME) viewParameters_ = nullptr;
    reportScreen(id);
}

void RootView::onChildDeactivated(int id) {
    if (id == VIEW_LOADING) return;
    View* child = getView(id);
    if (id == VIEW_MENU && child && child == static_cast<View*>(menuView_)) {
        if (boxManager_ && boxManager_->getDelegate() == static_cast<BoxManager::Delegate*>(menuView_))
            boxManager_->setDelegate(nullptr);
        menuView_ = nullptr;
    }
    if (id == VIEW_GAME && child && child == static_cast<View*>(gameView_)) gameView_ = nullptr;
    // Popups drawn on the screen that goes away go with it.
    AlertPopups::instance().reset();
    deleteView(id);
    if (id == VIEW_STARTUP) {
        setTransition(CrossfadeTransition::create(this, kCrossfadeSeconds));
        if (GameInfo::isFirstLaunch()) AnalyticsSupervisor::instance()->log(&LAUNCH_FIRST_TIME);
        LDictionary* params = LDictionary::create();
        params->setObjectforKey(LString::createWithAscii(launchedFromLocalNotification() ? "local" : ""),
                                LString::createWithAscii("push_id"));
        AnalyticsSupervisor::instance()->log(&LAUNCH_SESSION_START, params);
    }
}

void RootView::loadView(int viewId, const LDictionary* parameters) {
    // A load under way (the loading screen shown or on its way) is not
    // started again by a second request: its parameters and its target
    // stay those of the first.
    if (loadingView_ && (activeView_ == loadingView_ || switchDestination() == loadingView_)) return;
    LDictionary* copy = LAlloc<LDictionary>();
    if (!copy->initWithDictionary(const_cast<LDictionary*>(parameters))) {
        copy->release();
        copy = LAlloc<LDictionary>();
        copy->initWithCapacity(0);
    }
    viewParameters_.adopt(copy);
    if (!loadingView_) return;
    loadingView_->initLoading(viewId);
    showView(VIEW_LOADING);
}

void RootView::loadView(int viewId, LDictionary* parameters) {
    loadView(viewId, static_cast<const LDictionary*>(parameters));
}

void RootView::restoreView() {
    if (!restoring_) {
        restoring_ = true;
        restoreView_ = RestoreView::create(this);
        if (restoreView_) addViewWithID(restoreView_, VIEW_RESTORE);
    }
    if (restoreView_) restoreView_->initRestore();
}

// ---- frame ----

bool RootView::stopOnDamagedResource() {
    if (stoppedOnDamagedResource_) return true;
    LF::Application* app = LF::Application::existingInstance();
    ResourceMgr* resources = app ? app->getResourceMgr() : nullptr;
    ResourceMgr::LoadFailure failure;
    if (!resources || !resources->firstLoadFailure(&failure)) return false;
    stoppedOnDamagedResource_ = true;
    // Files read outside the resource table (the particle presets) have no
    // resource id.
    const std::string resource = failure.id >= 0 ? " (resource " + std::to_string(failure.id) + ")" : "";
    std::fprintf(stderr,
                 "The game's file %s could not be read: it is missing or damaged%s.\n"
                 "The game cannot run without it and ends; installing the game again should repair it.\n",
                 ResourceMgr::getBundlePath(LString::createFromStdString(failure.path))->asUtf8().c_str(),
                 resource.c_str());
    LNative::ApplicationFunctionality::exitWithStatus(1);
    return true;
}

void RootView::update(float dt) {
    // Nothing more happens on the screens once a resource failed.
    if (stopOnDamagedResource()) return;
    LTimer::fireTimers();
    if (restoring_) {
        if (restoreView_) restoreView_->update(dt);
        if (!restoreView_ || restoreView_->isRestoreFinished()) {
            restoring_ = false;
            restoreView_ = nullptr;
            deleteView(VIEW_RESTORE);
        }
        return;
    }
    View::update(dt);
    updateOverlays();
    const bool menuTakesInput = activeViewId() == VIEW_MENU && !transitionInProgress();
    warmUpDue_ = false;
    if (quitAtMenu() && menuTakesInput) {
        // The time is told once the frame that shows the menu is drawn.
        menuShownDue_ = true;
        LNative::ApplicationFunctionality::exit();
    } else if (menuTakesInput) {
        const bool arrived = !gamePacksPreloaded_;
        if (arrived) preloadGamePacks();
        LF::Application* app = LF::Application::existingInstance();
        ResourceMgr* res = app ? app->getResourceMgr() : nullptr;
        const bool uploadsWait = Texture2D::queuedUploads() > 0;
        // Once a touch is under way (a tap on a box waits 0.2 s for the
        // column to hand it to the card, then the card's press plays),
        // only what the cross-fade to the loading screen draws, and without
        // waiting for the game's packs: those frames are the road to the
        // game, and the cross-fade would otherwise compile all of it in
        // its first frame; the game screen draws what else it needs.
        const bool touched = menuView_ && menuView_->isTouchUnderway();
        warmUpDue_ = res && !uploadsWait && (touched || res->isAllLoaded());
        warmUpModes_ = touched ? kCrossfadeBlendModes : int(std::size(kGameBlendModes));
        // From the menu's second frame, in a frame that uploads no picture
        // (a box's press included) and instead of its warm-up draw: the
        // glyphs of the game's changing texts, which the game screen's
        // first frame would otherwise rasterise and upload.
        if (!arrived && !uploadsWait && !gameGlyphsPrepared_ && gameFontsLoaded()) {
            GameView::prepareGlyphs();
            gameGlyphsPrepared_ = true;
            warmUpDue_ = false;
        }
    } else if (activeViewId() != VIEW_MENU) {
        gamePacksPreloaded_ = false;
        gameGlyphsPrepared_ = false;
    }
}

bool RootView::gameFontsLoaded() {
    LF::Application* app = LF::Application::existingInstance();
    ResourceMgr* res = app ? app->getResourceMgr() : nullptr;
    if (!res) return false;
    for (int font : {RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, RES_FNT_SMALL_DARK_FONT})
        if (!res->hasResourceWithoutWaiting(font)) return false;
    return true;
}

void RootView::preloadGamePacks() {
    gamePacksPreloaded_ = true;
    LF::Application* app = LF::Application::existingInstance();
    ResourceMgr* res = app ? app->getResourceMgr() : nullptr;
    if (!res) return;
    Box* box = GameInfo::getCurrentBox();
    if (!box && boxManager_) box = boxManager_->getBoxWithId(BOX_ID_FIRST);
    // A run of its own without a delegate: the loading screen's run for the
    // game later queues only what this one has not loaded (a resource that
    // failed here is tried, and fails visibly, again there).
    res->initLoading();
    // What the launch put off first (see MenuView::laterResources), what a
    // player can reach at once before the rest.
    res->loadPack(MenuView::soonestLaterResources());
    MenuView::enqueueRequiredResources();
    GameView::enqueueRequiredResources(box);
    res->loadAsync();
}

void RootView::updateOverlays() {
    // System alerts are drawn as the game's popups on the current screen.
    View* screen = getScreenView();
    AlertPopups::instance().update(screen != this ? screen : nullptr);
}

void RootView::draw() {
    if (restoring_) {
        if (restoreView_) restoreView_->draw();
        return;
    }
    View::draw();
    // One combination a frame: each may cost the renderer a compile.
    if (warmUpDue_ && !draw_warmup::drawNext(kGameBlendModes, warmUpModes_)) warmUpDue_ = false;
    if (menuShownDue_) {
        // Once, when the first frame that takes input is rendered (with
        // the pictures it uploaded on the way), not when it is only asked
        // for: the frames until the exit takes effect come here again.
        menuShownDue_ = false;
        static bool told = false;
        if (!told) {
            told = true;
            LF::GLFrame::finishCommands();
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "menu takes input at %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
            const program_cache::Counts programs = program_cache::counts();
            std::fprintf(stderr, "programs by then: %d loaded, %d compiled, %d stored\n", programs.loaded,
                         programs.compiled, programs.stored);
            if (LSys::large_blocks::installed()) {
                const LSys::large_blocks::Counts blocks = LSys::large_blocks::counts();
                std::fprintf(stderr, "large blocks by then: %d made, %d live\n", blocks.made, blocks.live);
            } else {
                std::fprintf(stderr, "large blocks by then: not made apart\n");
            }
        }
    }
}

void RootView::setEnabled(bool enabled) {
    BaseElement::setEnabled(enabled);
    if (enabled) {
        GameInfo::incrementSessionCount();
        updatePurchasesData();
    }
    switch (activeViewId()) {
        case VIEW_MENU:
            if (menuView_) menuView_->tryForceCrossPromo();
            break;
        case VIEW_LOADING:
            if (loadingView_ && loadingView_->getNextViewId() == VIEW_GAME) pauseOnArrival_ = true;
            break;
        case VIEW_GAME:
            if (gameView_) {
                if (!enabled) gameView_->setRootViewWasDisabled(true);
                bool adJustClosed = gameView_->takeAdJustClosed();
                if (gameView_->isPlaying() && !adJustClosed) gameView_->onButtonPressed(0);
            }
            break;
        default:
            break;
    }
}

// ---- platform ----

void RootView::openUrl(LString* url) {
    if (!LNative::ApplicationFunctionality::openURL(url)) showBrowserOffNotification();
}

void RootView::showBrowserOffNotification() {
    LString* title = gameString(kBrowserOffTitle);
    LString* text = gameString(kBrowserOffText);
    LNative::ApplicationFunctionality::showPopup(title ? title : LString::createWithAscii(""),
                                                 text ? text : LString::createWithAscii(""));
}

void RootView::setupSocialOnce() {
    SocialGamingNetwork::setDelegate(this);
    SocialGamingNetwork::setup();
}

void RootView::setupManualSocial() {
    SocialGamingNetwork::setDelegate(this);
    SocialGamingNetwork::signInButtonPressed();
}

void RootView::scorerSignedIn() { LeaderboardManager::instance().sendLocalDataToGameServices(); }

void RootView::triedToAuthenticate(bool success) {
    if (success) LeaderboardManager::instance().sendLocalDataToGameServices();
}

void RootView::bannerSystemsLoaded() {
    if (menuView_ && activeViewId() == VIEW_MENU) menuView_->recreateCrossPromo();
}

bool RootView::launchedFromLocalNotification() { return false; }

void RootView::quitApplication() {
    if (LF::Application* app = LF::Application::existingInstance())
        if (Preferences* prefs = app->getPreferences()) prefs->savePreferences();
    LNative::ApplicationFunctionality::exit();
}
