#pragma once
// The screens between the game's real screens and the resource loader:
//
// - BaseLoadingView: the loading picture (resource 74) with a progress bar
//   clipped to the loaded share and its frame (resource 19); the resource
//   manager's delegate while it loads.
// - StartupView (view 0): the first screen of the process. It loads its
//   picture at once, then on its first frame queues the fonts, the common
//   pack and the menu's packs on the loader thread; once they are in it
//   creates the game's managers in a fixed order (loadConfig) and asks the
//   root to show the menu.
// - LoadingView (view 3): stands between the menu and the game both ways;
//   queues the target's packs and shows the target once they are loaded
//   and the root's transition is over.
// - RestoreView (view 4): a white screen the root updates and draws while
//   the textures are re-bound after a lost graphics context.
//
// The hardware back button does nothing on all of them.

#include <atomic>
#include <functional>

#include "core/View.h"
#include "resources/ResourceMgr.h"
#include "visual/Timeline.h"

class AdsParameters;
class BannerSystemManager;
class ScissorElement;
class Image;

class BaseLoadingView : public View, public ResourceMgrDelegate {
public:
    const char* className() const override { return "BaseLoadingView"; }

    LObject* init() override;
    // Stops being the resource manager's delegate first: a loader thread
    // still running (a quit during loading) must not call a screen that is
    // gone.
    void dealloc() override;
    void update(float dt) override;

    // ResourceMgrDelegate (the loader thread): the queue is loaded.
    void allResourcesLoaded() override;

    bool isLoaded() const { return loaded_.load(); }
    // The visible width of the bar and its full width (logic pixels).
    float progressWidth() const;
    float fullBarWidth() const { return fullBarWidth_; }

protected:
    // Fills the room around the picture on a surface of another shape.
    void extendBackdrop(Image* picture);
    // The bar follows the resource manager's loaded percentage.
    void updateProgress();
    void setLoaded(bool loaded) { loaded_.store(loaded); }

    ScissorElement* progressClip_ = nullptr;  // child of the background
    float fullBarWidth_ = 0.0f;
    std::atomic<bool> loaded_{false};
};

class StartupView : public BaseLoadingView {
public:
    const char* className() const override { return "StartupView"; }

    static StartupView* createWithParent(View* parent);

    // Loads the loading picture synchronously, then builds the screen.
    LObject* init() override;
    // The first frame: queues the start-up packs and starts the loader.
    void onActivated() override;
    void update(float dt) override;
    // Gone before its packs were in (a quit during the launch): waits for
    // the picture it had decoded ahead, whose thread must not outlive it.
    void dealloc() override;

    bool areAllResourcesLoaded() const { return isLoaded(); }
    bool isActivated() const { return activated_; }
    bool isConfigLoaded() const { return configLoaded_; }

    // Creates the game's managers in their order and hands them to the
    // application's root view. Runs once per start-up screen.
    static void loadConfig();
    // How many times loadConfig ran in this process.
    static int loadConfigCount();
    // The cross-promotion systems the ad switches ask for: the two curtains
    // of the menu and the pause screen always, the result curtain, the
    // more-games list and the two promotion interstitials by their switches.
    static void addBannerSystems(BannerSystemManager* banners, AdsParameters* ads);

private:
    bool activated_ = false;
    bool configLoaded_ = false;
};

class LoadingView : public BaseLoadingView {
public:
    const char* className() const override { return "LoadingView"; }

    static LoadingView* create(View* parent);

    LObject* init() override;
    // Starts loading the packs of view 1 (menu) or 2 (game); other ids
    // queue nothing and show the view as soon as the queue reports.
    void initLoading(int nextViewId);
    int getNextViewId() const { return nextViewId_; }
    void update(float dt) override;

private:
    int nextViewId_ = -1;
};

class RestoreView : public View, public TimelineDelegate {
public:
    const char* className() const override { return "RestoreView"; }

    static RestoreView* create(View* parent);

    LObject* init() override;
    // Re-binds the loading picture first and the font pages, then queues
    // every other texture, one per update.
    void initRestore();
    bool isRestoreFinished() const { return restoreFinished_; }
    void update(float dt) override;

    // TimelineDelegate.
    void timelineFinished(Timeline* timeline) override;

private:
    bool rebindingDone_ = false;
    bool restoreFinished_ = false;
};
