#include "core/Application.h"

#include <cstdio>
#include <cstdlib>

#include "core/GLFrame.h"
#include "buildconfig/LBuildConfig.h"
#include "core/RootViewProxy.h"
#include "core/View.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Shader.h"
#include "ios/LObject.h"
#include "ios/LString.h"

// Managers and services that arrive with later parts of the framework are
// used when their headers are part of the build; until then their factories
// return null and every use of them is skipped.
#if __has_include("core/prefs/Preferences.h")
#include "core/prefs/Preferences.h"
#define LF_APP_HAVE_PREFERENCES 1
#endif
#if __has_include("core/resources/ResourceMgr.h")
#include "core/resources/ResourceMgr.h"
#define LF_APP_HAVE_RESOURCE_MGR 1
#endif
#if __has_include("media/SoundMgr.h")
#include "media/SoundMgr.h"
#define LF_APP_HAVE_SOUND_MGR 1
#endif
#if __has_include("media/MovieMgr.h")
#include "media/MovieMgr.h"
#include "media/iMovieMgr.h"
#define LF_APP_HAVE_MOVIE_MGR 1
#endif
#if __has_include("core/BannerController.h")
#include "core/BannerController.h"
#define LF_APP_HAVE_BANNER_CONTROLLER 1
#endif
#if __has_include("helpers/Banners/BannerSystemManager.h")
#include "helpers/Banners/BannerSystemManager.h"
#define LF_APP_HAVE_BANNER_SYSTEMS 1
#endif
#if __has_include("gfx/Texture2D.h")
#include "gfx/Texture2D.h"
#define LF_APP_HAVE_TEXTURES 1
#endif
#if __has_include("native/Device.h")
#include "native/Device.h"
#define LF_APP_HAVE_DEVICE 1
#endif

// A broken single-instance rule stops the program, in every build type.
#define LF_APP_REQUIRE(cond)                                                                          \
    do {                                                                                              \
        if (!(cond)) {                                                                                \
            std::fprintf(stderr, "lframework/core/Application: assertion failed: %s\n", #cond);       \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)

namespace LF {

namespace {

Application* applicationInstance = nullptr;

// Runs the creation sequence of a framework object: allocate, init; a failed
// init releases the half-made object.
template <class T>
T* makeInitialised() {
    T* o = new T;
    if (!o->init()) {
        o->release();
        return nullptr;
    }
    return o;
}

void drainPool() { LAutoReleasePool::instance()->performAutorelease(); }

}  // namespace

Application* Application::instance() {
    if (!applicationInstance) {
        Application* app = create();
        LF_APP_REQUIRE(applicationInstance == app);
    }
    return applicationInstance;
}

Application* Application::existingInstance() { return applicationInstance; }

void Application::destroyInstance() { delete applicationInstance; }

Application::Application() {
    LF_APP_REQUIRE(applicationInstance == nullptr);
    applicationInstance = this;
}

Application::~Application() {
    LF_APP_REQUIRE(applicationInstance == this);
    if (rootView_) rootView_->release();
    rootView_ = nullptr;
#ifdef LF_APP_HAVE_RESOURCE_MGR
    if (resourceMgr_) resourceMgr_->release();
#endif
    resourceMgr_ = nullptr;
#ifdef LF_APP_HAVE_SOUND_MGR
    if (soundMgr_) soundMgr_->release();
#endif
    soundMgr_ = nullptr;
#ifdef LF_APP_HAVE_MOVIE_MGR
    if (movieMgr_) movieMgr_->release();
#endif
    movieMgr_ = nullptr;
#ifdef LF_APP_HAVE_PREFERENCES
    if (preferences_) preferences_->release();
#endif
    preferences_ = nullptr;
#ifdef LF_APP_HAVE_BANNER_CONTROLLER
    if (bannerController_) bannerController_->release();
#endif
    bannerController_ = nullptr;
    delete rootViewProxy_;
    rootViewProxy_ = nullptr;
    drainPool();
    applicationInstance = nullptr;
}

// ---- factories ----

View* Application::createRootView() { return makeInitialised<View>(); }

RootViewProxy* Application::createRootViewProxy() { return new RootViewProxy; }

ResourceMgr* Application::createResourceManager() {
#ifdef LF_APP_HAVE_RESOURCE_MGR
    return makeInitialised<ResourceMgr>();
#else
    return nullptr;
#endif
}

SoundMgr* Application::createSoundManager() {
#ifdef LF_APP_HAVE_SOUND_MGR
    return makeInitialised<SoundMgr>();
#else
    return nullptr;
#endif
}

MovieMgr* Application::createMovieManager() {
#ifdef LF_APP_HAVE_MOVIE_MGR
    return makeInitialised<MovieMgr>();
#else
    return nullptr;
#endif
}

Preferences* Application::createPreferences() {
#ifdef LF_APP_HAVE_PREFERENCES
    Preferences* p = Preferences::alloc();
    if (p && !p->init()) {
        p->release();
        return nullptr;
    }
    return p;
#else
    return nullptr;
#endif
}

BannerController* Application::createBannerController() {
#ifdef LF_APP_HAVE_BANNER_CONTROLLER
    return makeInitialised<BannerController>();
#else
    return nullptr;
#endif
}

int Application::rebind() {
#ifdef LF_APP_HAVE_TEXTURES
    return Texture2D::rebindNext() ? 1 : 0;
#else
    return 0;
#endif
}

// ---- launch ----

void Application::onApplicationDidFinishLaunching(float width, float height) {
    // 1. Preferences.
    preferences_ = createPreferences();

    // 2. Logic resolution against the surface, aspect fit.
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{width, height};
    ScreenSizeMgr::updateLogicResolution(LBuildConfig::preferredScreenWidth, LBuildConfig::preferredScreenHeight);
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);

#ifdef LF_APP_HAVE_PREFERENCES
    if (preferences_) {
        // 3. Locale: stored value, else the device's (when localisation is
        // on), else the first supported language; stored without saving.
        LString* key = LString::createWithAscii("PREFS_LOCALE");
        LString* locale = preferences_->getStringForKey(key);
#ifdef LF_APP_HAVE_DEVICE
        if (LBuildConfig::localizationEnabled && (!locale || locale->length() == 0)) {
            locale = Device::getLocale();
            if (locale) preferences_->setStringForKey(locale, key, false);
        }
#endif
        if (!locale || locale->length() == 0)
            preferences_->setStringForKey(LString::createWithAscii(LBuildConfig::SUPPORTED_LANGS[0]), key, false);

        // 4. A launch after the first ad session opens a new one.
        if (preferences_->getCurrentAdSession() >= 2) preferences_->incrementAdSessionNumber();
    }
#endif

    // 5-10. Managers, in this order; each result is stored at once.
    resourceMgr_ = createResourceManager();
    rootViewProxy_ = createRootViewProxy();
    rootView_ = createRootView();
    movieMgr_ = createMovieManager();
    soundMgr_ = createSoundManager();
    bannerController_ = createBannerController();

    // 11. The root view has no parent: activating it does nothing, but a
    // game root may react.
    if (rootView_) rootView_->activate();
}

// ---- frame ----

void Application::update(float dt) {
    if (!customUpdate(dt)) {
        if (rebindingRequested_ || rebindingInProgress_ || !rootViewProxy_) return;
        rootViewProxy_->update(dt);
    }
    drainPool();
}

void Application::drawRootView() {
    bool contextReady = true;
    if (rebindingRequested_) {
        if (!GLFrame::contextIsUsable()) {
            contextReady = false;
        } else {
            rebindingRequested_ = false;
            rebindingInProgress_ = true;
            Shader::rebind();
#ifdef LF_APP_HAVE_TEXTURES
            Texture2D::rebindStarted();
#endif
            onRebindingInitiated();
        }
    }
    if (contextReady && !customDraw()) {
        if (rebindingInProgress_) {
            // One texture per frame; the root view is not drawn meanwhile.
            if (rootViewProxy_) rootViewProxy_->onBeforeDraw();
            if (rebind() == 0) rebindingInProgress_ = false;
            if (rootViewProxy_) rootViewProxy_->onAfterDraw();
        } else if (rootViewProxy_) {
            rootViewProxy_->draw();
        }
    }
    drainPool();
}

// ---- lifecycle ----

void Application::notifyPhysicalSizeChanged(float w, float h) {
    ScreenSizeMgr::surfaceChanged(int(w), int(h));
    onPhysicalSizeChanged(w, h);
}

void Application::notifyWillResignActive() {
    onApplicationWillResignActive();
    if (rootView_ && rootView_->isEnabled()) {
        rootView_->setEnabled(false);
#ifdef LF_APP_HAVE_SOUND_MGR
        if (soundMgr_) soundMgr_->suspend();
#endif
    }
#ifdef LF_APP_HAVE_PREFERENCES
    if (preferences_) preferences_->savePreferences();
#endif
    GLFrame::finishCommands();
}

void Application::notifyDidEnterBackground() {
    inForeground_ = false;
    onApplicationDidEnterBackground();
}

void Application::notifyWillEnterForeground() {
    inForeground_ = true;
    onApplicationWillEnterForeground();
}

void Application::onApplicationWillEnterForeground() {
    if (!preferences_) return;
#ifdef LF_APP_HAVE_PREFERENCES
    preferences_->incrementAdSessionNumber();
#endif
#ifdef LF_APP_HAVE_BANNER_SYSTEMS
    BannerSystemManager::sharedInstance()->onNewSession();
#endif
}

void Application::notifyDidBecomeActive() {
    onApplicationDidBecomeActive();
#ifdef LF_APP_HAVE_MOVIE_MGR
    // A movie paused or stopped by the interruption goes on.
    if (movieMgr_ && movieMgr_->player) movieMgr_->player->continuePlayback();
#endif
    if (rootView_ && !rootView_->isEnabled()) {
#ifdef LF_APP_HAVE_SOUND_MGR
        if (soundMgr_) soundMgr_->resume();
#endif
        rootView_->setEnabled(true);
    }
}

void Application::notifyWillTerminate() {
    onApplicationWillTerminate();
#ifdef LF_APP_HAVE_PREFERENCES
    if (preferences_) preferences_->savePreferencesSync();
#endif
}

}  // namespace LF
