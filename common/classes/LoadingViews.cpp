#include "classes/LoadingViews.h"

#include "analytics/AnalyticsEvents.h"
#include "classes/base/LTResourceMgr.h"
#include "classes/RootView.h"
#include "native/ApplicationFunctionality.h"
#include "classes/game/views/GameView.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/WyvAchievementNotificationView.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/banners/CrossPromoSource.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "core/Application.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "helpers/achievements/AchievementNotification.h"
#include "ios/XMLNode.h"
#include "res_gen/Resources.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/images/Image.h"

#include "classes/menu/MenuView.h"

namespace {


ResourceMgr* resources() {
    LF::Application* app = LF::Application::existingInstance();
    return app ? app->getResourceMgr() : ResourceMgr::current();
}

int gLoadConfigCount = 0;

// The back button does nothing on these screens, and nobody behind them
// hears it.
void swallowBackButton(BaseElement* e) {
    e->setButtonHandler(BASE_BUTTON_BACK, [] { return true; });
}

void queueMenuResources() {
    if (ResourceMgr* res = ResourceMgr::current()) res->loadPack(PACK_COMMON);
    MenuView::enqueueRequiredResources();
}

}  // namespace

// ---- BaseLoadingView ----

// The picture is the logic screen's size. On a surface of another shape the
// room around it continues it instead of showing black: the picture
// mirrored at the sides (its edges meet their mirror images), the colour of
// its sky's top above it and of its ground below it (as drawn from
// assets/art/loading_background.xml).
void BaseLoadingView::extendBackdrop(Image* picture) {
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET, full = ScreenSizeMgr::FULL_SCREEN;
    const float w = picture->width, h = picture->height;
    if (o.x > 0)
        for (float side : {-1.0f, 1.0f})
            if (Image* mirror = Image::createWithQuad(IMG_LOADING_BACKGROUND_background)) {
                mirror->setAnchors(18, 18);
                mirror->scaleX = -1;
                mirror->x = side * w;
                addChild(mirror);
            }
    const float band = (full.y - h) / 2;
    if (band <= 0) return;
    struct Band {
        float y;
        RGBAColor colour;
    };
    for (const Band& b : {Band{-band - h / 2, RGBAColor{0x8f / 255.0f, 0xd4 / 255.0f, 1.0f, 1.0f}},
                          Band{h / 2, RGBAColor{1.0f, 0xb3 / 255.0f, 0xd4 / 255.0f, 1.0f}}})
        if (RectangleElement* r = RectangleElement::create()) {
            r->width = full.x;
            r->height = band;
            r->rectColor = b.colour;
            r->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_CENTER);
            r->y = b.y;
            addChild(r);
        }
}

LObject* BaseLoadingView::init() {
    if (!View::init()) return nullptr;
    loaded_.store(false);

    Image* background = Image::createWithQuad(IMG_LOADING_BACKGROUND_background);
    if (background) {
        extendBackdrop(background);
        background->setAnchors(18, 18);
        addChild(background);

        progressClip_ = ScissorElement::create();
        Image* bar = Image::createWithQuad(IMG_LOADING_bar);
        if (progressClip_ && bar) {
            setElementPositionWithRelativeQuadOffset(progressClip_, IMG_LOADING_base, IMG_LOADING_bar);
            setElementPositionWithRelativeQuadOffset(bar, IMG_LOADING_base, IMG_LOADING_bar);
            // The bar sits in the clip at the clip's own origin.
            bar->x = 0.0f;
            bar->y = 0.0f;
            fullBarWidth_ = bar->width;
            progressClip_->width = 0.0f;
            progressClip_->height = bar->height;
            progressClip_->addChild(bar);
            background->addChild(progressClip_);
        } else {
            progressClip_ = nullptr;
        }

        if (Image* frame = Image::createWithQuad(IMG_LOADING_frame)) {
            setElementPositionWithRelativeQuadOffset(frame, IMG_LOADING_base, IMG_LOADING_frame);
            background->addChild(frame);
        }
    }
    swallowBackButton(this);
    return this;
}

void BaseLoadingView::dealloc() {
    if (ResourceMgr* res = resources()) {
        // The loader thread calls the delegate while holding this lock.
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        if (res->delegate == this) res->delegate = nullptr;
    }
    View::dealloc();
}

void BaseLoadingView::update(float dt) {
    View::update(dt);
    updateProgress();
}

void BaseLoadingView::updateProgress() {
    ResourceMgr* res = resources();
    if (!progressClip_ || !res) return;
    float percent = res->getPercentLoaded();
    if (percent < 0.0f) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    progressClip_->width = percent / 100.0f * fullBarWidth_;
}

float BaseLoadingView::progressWidth() const { return progressClip_ ? progressClip_->width : 0.0f; }

void BaseLoadingView::allResourcesLoaded() { loaded_.store(true); }

// ---- StartupView ----

StartupView* StartupView::createWithParent(View* parent) {
    StartupView* v = LAlloc<StartupView>();
    if (!v->initWithParent(parent)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

LObject* StartupView::init() {
    // The loading picture is needed for the very first frame: it is loaded
    // on this thread before the screen is built, from the decode that the
    // application started while the window was made.
    if (ResourceMgr* res = resources()) {
        res->initLoading();
        res->loadPack(PACK_STARTUP);
        res->loadImmediately(true);
    }
    // Decoded ahead for a window of another size than the one made, the
    // picture was not the one loaded: its memory goes.
    Texture2D::dropDecodedAhead();
    if (!BaseLoadingView::init()) return nullptr;
    activated_ = false;
    configLoaded_ = false;
    return this;
}

void StartupView::onActivated() {
    BaseLoadingView::onActivated();
    ResourceMgr* res = resources();
    if (res) {
        res->initLoading();
        if (auto* game = dynamic_cast<LTResourceMgr*>(res)) game->loadFonts();
        // The menu takes input once its own resources are in; the rest
        // loads after (RootView::preloadGamePacks).
        MenuView::enqueueLaunchResources();
        res->delegate = this;
    }
    setLoaded(false);
    configLoaded_ = false;
    activated_ = true;
    if (RootView* root = dynamic_cast<RootView*>(getParentView())) root->setupSocialOnce();
    if (res)
        res->loadAsync();
    else
        setLoaded(true);
}

void StartupView::update(float dt) {
    if (!activated_) return;
    BaseLoadingView::update(dt);
    if (isLoaded() && !configLoaded_) {
        configLoaded_ = true;
        // A picture decoded ahead that the run did not take (it was loaded
        // already) lets its memory go.
        Texture2D::dropDecodedAhead();
        loadConfig();
        if (View* parent = getParentView()) parent->showView(RootView::VIEW_MENU);
    }
}

void StartupView::dealloc() {
    if (!configLoaded_) Texture2D::dropDecodedAhead();
    BaseLoadingView::dealloc();
}

int StartupView::loadConfigCount() { return gLoadConfigCount; }

void StartupView::loadConfig() {
    ++gLoadConfigCount;
    RootView* root = RootView::current();

    // 1. The configuration and its daily check.
    ConfigManager* configManager = ConfigManager::create();
    configManager->checkAndUpdateConfig();
    if (root) root->setConfigManager(configManager);

    // 2. The current configuration document (valid until the next drain).
    XMLNode* config = ConfigManager::getConfig();

    // 3. Boxes: the first listener of configuration changes.
    BoxManager* boxManager = BoxManager::createWithConfigXml(config);
    if (root) {
        root->setBoxManager(boxManager);
        boxManager->setMenuActiveCheck([] {
            RootView* r = RootView::current();
            return r && r->getMenuView() && r->activeViewId() == RootView::VIEW_MENU;
        });
    }
    configManager->addDelegate(boxManager);
    AnalyticsSupervisor::setBoxManager(boxManager);

    // 4. The ad switches: the second listener.
    AdsParameters::instance()->parse(config);
    configManager->addDelegate(AdsParameters::instance());

    // 5. The store: the third listener.
    PurchaseManager* purchaseManager = PurchaseManager::createWithConfigXml(config);
    purchaseManager->setBoxManager(boxManager);
    purchaseManager->requestProducts();
    if (root) root->setPurchaseManager(purchaseManager);
    configManager->addDelegate(purchaseManager);

    // 6. Revives per game. Without a usable "revive_count" the default of
    // the game state stays.
    if (config) {
        if (XMLNode* revive = config->findChildWithTagNameRecursively(LString::createWithAscii("revive_count"), false)) {
            LString* text = revive->text.get();
            if (text && text->length() > 0) GameInfo::setMaxReviveCount(text->intValue());
        }
    }

    // 7. The cross-promotion systems, by the ad switches.
    BannerSystemManager* banners = BannerSystemManager::sharedInstance();
    banners->delegate = root;
    addBannerSystems(banners, AdsParameters::instance());
    // The ad facade places the promotion interstitials of these systems;
    // their links open through the root view.
    CrossPromoSource::install();
    PromoLinks::setOpener([](LString* link) {
        RootView* r = RootView::current();
        if (!r) return LNative::ApplicationFunctionality::openURL(link);
        r->openUrl(link);
        return true;
    });
    // A link of a refused scheme gets the same alert as one no browser
    // could open.
    PromoLinks::setRefusalNotice(&RootView::showBrowserOffNotification);

    // 8. Achievement notices drawn by the game.
    static WyvAchievementsNotificationFabric fabric;
    AchievementNotification::setup(&fabric);

    // 9. From here on analytics events are sent.
    AnalyticsEvents::setup();
}

void StartupView::addBannerSystems(BannerSystemManager* banners, AdsParameters* ads) {
    banners->addBannerSystem(CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    banners->addBannerSystem(CurtainBannerSystem::createWithLocation(BANNER_LOCATION_PAUSE_MENU));
    if (ads->isAdShouldShowed(AD_CROSS_RESULTCURTAIN))
        banners->addBannerSystem(CurtainBannerSystem::createWithLocation(BANNER_LOCATION_BETWEEN_LEVELS));
    if (ads->isAdShouldShowed(AD_CROSS_MOREGAMES))
        banners->addBannerSystem(MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    if (ads->isAdShouldShowed(AD_CROSS_AFTERLOAD))
        banners->addBannerSystem(InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD));
    if (ads->isAdShouldShowed(AD_CROSS_BWLEVELS))
        banners->addBannerSystem(InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_BETWEEN_LEVELS));
}

// ---- LoadingView ----

LoadingView* LoadingView::create(View* parent) {
    LoadingView* v = LAlloc<LoadingView>();
    if (!v->initWithParent(parent)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

LObject* LoadingView::init() { return BaseLoadingView::init(); }

void LoadingView::initLoading(int nextViewId) {
    nextViewId_ = nextViewId;
    setLoaded(false);
    if (progressClip_) progressClip_->width = 0.0f;
    ResourceMgr* res = resources();
    if (res) res->initLoading();
    BannerSystemManager::sharedInstance()->fetchXml();
    if (nextViewId == RootView::VIEW_MENU)
        queueMenuResources();
    else if (nextViewId == RootView::VIEW_GAME)
        GameView::enqueueRequiredResources();
    if (res) {
        res->delegate = this;
        res->loadAsync();
    } else {
        setLoaded(true);
    }
}

void LoadingView::update(float dt) {
    BaseLoadingView::update(dt);
    View* parent = getParentView();
    if (isLoaded() && parent && !parent->transitionInProgress()) {
        setLoaded(false);
        parent->showView(nextViewId_);
    }
}

// ---- RestoreView ----

RestoreView* RestoreView::create(View* parent) {
    RestoreView* v = LAlloc<RestoreView>();
    if (!v->initWithParent(parent)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

LObject* RestoreView::init() {
    if (!View::init()) return nullptr;
    if (RectangleElement* white = RectangleElement::create()) {
        white->width = ScreenSizeMgr::FULL_SCREEN.x;
        white->height = ScreenSizeMgr::FULL_SCREEN.y;
        white->rectColor = RGBAColor{1.0f, 1.0f, 1.0f, 1.0f};
        white->setAnchors(18, 18);
        addChild(white);
    }
    swallowBackButton(this);
    setName(LString::createWithAscii("restore"));
    return this;
}

void RestoreView::initRestore() {
    rebindingDone_ = false;
    restoreFinished_ = false;
    Texture2D::rebindTexture(RES_IMG_LOADING_BACKGROUND, true);
    Texture2D::rebindTexture(RES_IMG_LOADING, true);
    Texture2D::rebindStarted();
    ResourceMgr* res = resources();
    if (!res) return;
    for (const int* pack : {PACK_BIG_FONTS, PACK_SMALL_FONTS}) {
        for (const int* id = pack; *id != -1; ++id) {
            auto* font = dynamic_cast<FontGeneric*>(res->getResource(*id));
            if (!font) continue;
            int pages = font->totalCharmaps();
            for (int i = 0; i < pages; ++i)
                if (Image* page = font->getCharmap(i))
                    if (page->getTexture()) page->getTexture()->rebind();
        }
    }
}

void RestoreView::update(float dt) {
    View::update(dt);
    bool pending = Texture2D::rebindNext();
    if (!pending && !rebindingDone_) {
        rebindingDone_ = true;
        restoreFinished_ = true;
    }
}

void RestoreView::timelineFinished(Timeline* timeline) {
    (void)timeline;
    restoreFinished_ = true;
}
