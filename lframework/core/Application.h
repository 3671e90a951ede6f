#pragma once
// The single application object of the process. It owns the framework's
// managers and the root view, builds them in a fixed order when launching
// finishes, runs one frame update and one frame draw each time the platform
// shell asks (through the application facade), and turns lifecycle events
// into calls on the managers and virtual hooks for the game.
//
// The program registers a factory of its application object (setFactory)
// and supplies a subclass overriding the hooks; the framework itself never
// names the program's class. The managers come from the create* factories; a factory may return
// null (a failed init), and every use of a manager tolerates its absence.

#include <memory>

#include "ios/LObject.h"

class View;
class ResourceMgr;
class SoundMgr;
class MovieMgr;
class Preferences;
class BannerController;

namespace LF {

namespace Autotest {
class TestManager;
}

class RootViewProxy;

class Application {
public:
    // Constructs one object of the program's application class, or null.
    using Factory = Application* (*)();

    // The registered instance; when there is none, makes it with the
    // registered factory (null when no factory is registered).
    static Application* instance();
    // Registered by the program before the first instance() call.
    static void setFactory(Factory factory);
    // The registered instance or null; never creates one.
    static Application* existingInstance();
    // Deletes the registered instance, when there is one (process end).
    static void destroyInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // ---- hooks, in the order the framework defines them ----
    // Before the launch step, while the window and the GL context are made
    // (the drawable size expected for them, in physical pixels): work for
    // the first frame that needs neither may start on other threads here.
    virtual void onApplicationWillFinishLaunching(float width, float height) {
        (void)width;
        (void)height;
    }
    // Launch step (width and height in physical pixels).
    virtual void onApplicationDidFinishLaunching(float width, float height);
    virtual void onApplicationWillTerminate() {}
    virtual void onPhysicalSizeChanged(float width, float height) {
        (void)width;
        (void)height;
    }
    virtual void onApplicationWillResignActive() {}
    virtual void onApplicationDidEnterBackground() {}
    virtual void onApplicationWillEnterForeground();
    virtual void onApplicationDidBecomeActive() {}
    virtual void onApplicationWillRunInTestMode(const std::shared_ptr<Autotest::TestManager>& testManager) {
        (void)testManager;
    }
    virtual void onApplicationDidReceiveMemoryWarning() {}
    virtual void onSignificantTimeChange() {}
    virtual void onRebindingInitiated() {}
    // Re-creates the graphics name of the next texture; non-zero while
    // textures remain.
    virtual int rebind();
    virtual View* createRootView();
    virtual RootViewProxy* createRootViewProxy();
    virtual ResourceMgr* createResourceManager();
    virtual SoundMgr* createSoundManager();
    virtual MovieMgr* createMovieManager();
    virtual Preferences* createPreferences();
    virtual BannerController* createBannerController();
    // True when the override did the frame's update (draw) itself.
    virtual bool customUpdate(float dt) {
        (void)dt;
        return false;
    }
    virtual bool customDraw() { return false; }

    // ---- the frame ----
    void update(float dt);
    void drawRootView();

    // ---- lifecycle, called by the default facade ----
    void notifyPhysicalSizeChanged(float w, float h);
    void notifyWillResignActive();
    void notifyDidEnterBackground();
    void notifyWillEnterForeground();
    void notifyDidBecomeActive();
    void notifyWillTerminate();

    // ---- rebinding after a lost graphics context ----
    void requestRebinding() { rebindingRequested_ = true; }
    bool isRebindingRequested() const { return rebindingRequested_; }
    bool isRebindingInProgress() const { return rebindingInProgress_; }

    bool isInForeground() const { return inForeground_; }

    View* getRootView() const { return rootView_.get(); }
    RootViewProxy* getRootViewProxy() const { return rootViewProxy_.get(); }
    ResourceMgr* getResourceMgr() const { return resourceMgr_.get(); }
    SoundMgr* getSoundMgr() const { return soundMgr_.get(); }
    MovieMgr* getMovieMgr() const { return movieMgr_.get(); }
    Preferences* getPreferences() const { return preferences_.get(); }
    BannerController* getBannerController() const { return bannerController_.get(); }

protected:
    bool inForeground_ = true;
    // The services, each made by its factory at launch and let go in the
    // destructor in a fixed order.
    utility::shared<View> rootView_;
    std::unique_ptr<RootViewProxy> rootViewProxy_;
    utility::shared<ResourceMgr> resourceMgr_;
    utility::shared<SoundMgr> soundMgr_;
    utility::shared<MovieMgr> movieMgr_;
    utility::shared<Preferences> preferences_;
    utility::shared<BannerController> bannerController_;
    bool rebindingRequested_ = false;
    bool rebindingInProgress_ = false;
};

}  // namespace LF
