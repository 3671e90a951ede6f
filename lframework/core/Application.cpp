#include "core/Application.h"

#include <cstdio>
#include <cstdlib>

#include "buildconfig/LBuildConfig.h"
#include "core/BannerController.h"
#include "core/RootViewProxy.h"
#include "core/View.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "gfx/GLFrame.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Shader.h"
#include "gfx/DrawWarmUp.h"
#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "media/MovieMgr.h"
#include "media/SoundMgr.h"
#include "media/iMovieMgr.h"
#include "native/Device.h"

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
Application::Factory applicationFactory = nullptr;

// Time a frame may spend uploading pictures the loader decoded (at least
// one picture is uploaded when any waits).
constexpr double kUploadSecondsPerFrame = 0.006;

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
    if (!applicationInstance && applicationFactory) {
        Application* app = applicationFactory();
        LF_APP_REQUIRE(applicationInstance == app);
    }
    return applicationInstance;
}

void Application::setFactory(Factory factory) { applicationFactory = factory; }

Application* Application::existingInstance() { return applicationInstance; }

void Application::destroyInstance() { delete applicationInstance; }

Application::Application() {
    LF_APP_REQUIRE(applicationInstance == nullptr);
    applicationInstance = this;
}

Application::~Application() {
    LF_APP_REQUIRE(applicationInstance == this);
    if (View::applicationRootView() == rootView_.get()) View::setApplicationRootView(nullptr);
    // Let go in this order: the screens before the services they use.
    rootView_ = nullptr;
    resourceMgr_ = nullptr;
    soundMgr_ = nullptr;
    movieMgr_ = nullptr;
    preferences_ = nullptr;
    bannerController_ = nullptr;
    rootViewProxy_.reset();
    drainPool();
    applicationInstance = nullptr;
}

// ---- factories ----

View* Application::createRootView() { return makeInitialised<View>(); }

RootViewProxy* Application::createRootViewProxy() { return new RootViewProxy; }

ResourceMgr* Application::createResourceManager() {
    return makeInitialised<ResourceMgr>();
}

SoundMgr* Application::createSoundManager() {
    return makeInitialised<SoundMgr>();
}

MovieMgr* Application::createMovieManager() {
    return makeInitialised<MovieMgr>();
}

Preferences* Application::createPreferences() {
    Preferences* p = Preferences::alloc();
    if (p && !p->init()) {
        p->release();
        return nullptr;
    }
    return p;
}

BannerController* Application::createBannerController() {
    return makeInitialised<BannerController>();
}

int Application::rebind() {
    return Texture2D::rebindNext() ? 1 : 0;
}

// ---- launch ----

void Application::onApplicationDidFinishLaunching(float width, float height) {
    // 1. Preferences.
    preferences_.adopt(createPreferences());

    // 2. Logic resolution against the surface, aspect fit.
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{width, height};
    ScreenSizeMgr::updateLogicResolution(LBuildConfig::preferredScreenWidth, LBuildConfig::preferredScreenHeight);
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);

    if (preferences_) {
        // 3. Locale: stored value, else the device's (when localisation is
        // on), else the first supported language; stored without saving.
        LString* key = LString::createWithAscii("PREFS_LOCALE");
        LString* locale = preferences_->getStringForKey(key);
        if (LBuildConfig::localizationEnabled && (!locale || locale->length() == 0)) {
            locale = Device::getLocale();
            if (locale) preferences_->setStringForKey(locale, key, false);
        }
        if (!locale || locale->length() == 0)
            preferences_->setStringForKey(LString::createWithAscii(LBuildConfig::SUPPORTED_LANGS[0]), key, false);

        // 4. A launch after the first ad session opens a new one.
        if (preferences_->getCurrentAdSession() >= 2) preferences_->incrementAdSessionNumber();
    }

    // 5-10. Managers, in this order; each result is stored at once.
    resourceMgr_.adopt(createResourceManager());
    rootViewProxy_.reset(createRootViewProxy());
    rootView_.adopt(createRootView());
    View::setApplicationRootView(rootView_.get());
    movieMgr_.adopt(createMovieManager());
    soundMgr_.adopt(createSoundManager());
    bannerController_.adopt(createBannerController());

    // 11. The root view has no parent: activating it does nothing, but a
    // game root may react.
    if (rootView_) rootView_->activate();
}

// ---- frame ----

void Application::update(float dt) {
    if (soundMgr_) soundMgr_->update();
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
            draw_warmup::forget();
            Texture2D::rebindStarted();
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
            // Pictures the loader decoded go to GL a few per frame, so that
            // no frame pays for many and their pixels leave memory early.
            Texture2D::uploadQueued(kUploadSecondsPerFrame);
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
        if (soundMgr_) soundMgr_->suspend();
    }
    if (preferences_) preferences_->savePreferences();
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
    preferences_->incrementAdSessionNumber();
    BannerSystemManager::sharedInstance()->onNewSession();
}

void Application::notifyDidBecomeActive() {
    onApplicationDidBecomeActive();
    // A movie paused or stopped by the interruption goes on.
    if (movieMgr_ && movieMgr_->player) movieMgr_->player->continuePlayback();
    if (rootView_ && !rootView_->isEnabled()) {
        if (soundMgr_) soundMgr_->resume();
        rootView_->setEnabled(true);
    }
}

void Application::notifyWillTerminate() {
    onApplicationWillTerminate();
    if (preferences_) preferences_->savePreferencesSync();
}

}  // namespace LF
