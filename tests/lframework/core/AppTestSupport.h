#pragma once
// Shared pieces of the application-core tests: a facade that records every
// call the shell makes, an application subclass that records its hooks, and
// a view that records what reaches it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/ApplicationFacade.h"
#include "core/View.h"

namespace apptest {

// One line per call, e.g. "launch 200 300", "update 0.1", "began 0 10 20".
class RecordingFacade : public LF::ApplicationFacade {
public:
    std::vector<std::string> log;

    void update(float dt) override;
    void draw() override { log.push_back("draw"); }
    void onPhysicalSizeChanged(float w, float h) override;
    void onApplicationDidFinishLaunching(float w, float h) override;
    void onApplicationWillTerminate() override { log.push_back("terminate"); }
    void onApplicationWillResignActive() override { log.push_back("resign"); }
    void onApplicationDidEnterBackground() override { log.push_back("background"); }
    void onApplicationWillEnterForeground() override { log.push_back("foreground"); }
    void onApplicationDidBecomeActive() override { log.push_back("active"); }
    void onApplicationDidReceiveMemoryWarning() override { log.push_back("memory"); }
    void onApplicationWillRunInTestMode(const std::shared_ptr<LF::Autotest::TestManager>&) override {
        log.push_back("testmode");
    }
    void onSignificantTimeChange() override { log.push_back("timechange"); }
    void onTouchBegan(int id, float x, float y) override { touch("began", id, x, y); }
    void onTouchMoved(int id, float x, float y) override { touch("moved", id, x, y); }
    void onTouchEnded(int id, float x, float y) override { touch("ended", id, x, y); }
    void onTouchCancelled(int id, float x, float y) override { touch("cancelled", id, x, y); }
    void onAccelerometerUpdated(float, float, float) override { log.push_back("accel"); }
    void onHardwareMenuButtonPressed() override { log.push_back("menu"); }
    void onHardwareBackButtonPressed() override { log.push_back("back"); }
    void onShouldStartRebinding() override { log.push_back("rebind"); }

    // Lines that start with the prefix, in order.
    std::vector<std::string> only(const std::string& prefix) const;
    void clear() { log.clear(); }

private:
    void touch(const char* what, int id, float x, float y);
};

// Formats a float the way the recording facade does (shortest, "%g").
std::string num(double v);

// The log every recording application and view writes into.
std::vector<std::string>& hookLog();

// Records its hooks and factory calls into hookLog().
class TestApplication : public LF::Application {
public:
    bool customUpdateResult = false;
    bool customDrawResult = false;
    // Values rebind() returns, front first; 0 once empty.
    std::vector<int> rebindResults;

    void onApplicationDidFinishLaunching(float w, float h) override;
    void onApplicationWillTerminate() override { hookLog().push_back("app.terminate"); }
    void onPhysicalSizeChanged(float w, float h) override;
    void onApplicationWillResignActive() override { hookLog().push_back("app.resign"); }
    void onApplicationDidEnterBackground() override { hookLog().push_back("app.background"); }
    void onApplicationWillEnterForeground() override;
    void onApplicationDidBecomeActive() override { hookLog().push_back("app.active"); }
    void onRebindingInitiated() override { hookLog().push_back("app.rebindingInitiated"); }
    int rebind() override;
    View* createRootView() override;
    LF::RootViewProxy* createRootViewProxy() override;
    ResourceMgr* createResourceManager() override;
    SoundMgr* createSoundManager() override;
    MovieMgr* createMovieManager() override;
    Preferences* createPreferences() override;
    BannerController* createBannerController() override;
    bool customUpdate(float dt) override;
    bool customDraw() override;
};

// Which application LF::Application::instance() makes; TestApplication when
// empty.
extern std::function<LF::Application*()> applicationFactory;

// A view that records (under its tag) its hooks, update, draw, touches and
// buttons into hookLog().
class RecordingView : public View {
public:
    static RecordingView* make(const std::string& tag, View* parent = nullptr);

    std::string tag;
    bool takeTouches = false;
    bool takeButtons = false;
    int setEnabledCalls = 0;

    void onActivated() override { rec("activated"); }
    void onDeactivated() override { rec("deactivated"); }
    void onShowView(int id) override { rec("showView " + std::to_string(id)); }
    void onTransitionStarted(View* from, View* to) override;
    void onTransitionFinished(View* from, View* to) override;
    void onChildActivated(int id) override { rec("childActivated " + std::to_string(id)); }
    void onChildDeactivated(int id) override { rec("childDeactivated " + std::to_string(id)); }
    void onViewShown() override {
        rec("shown");
        View::onViewShown();
    }
    void onViewHidden() override {
        rec("hidden");
        View::onViewHidden();
    }
    void setEnabled(bool e) override {
        ++setEnabledCalls;
        View::setEnabled(e);
    }

    void update(float dt) override;
    void draw() override;
    bool processTouchDown(float x, float y, int index) override;
    bool processTouchUp(float x, float y, int index) override;
    bool processTouchMove(float x, float y, int index) override;
    bool processTouchCancel(float x, float y, int index) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;

    void rec(const std::string& what) { hookLog().push_back(tag + "." + what); }
};

// Entries of hookLog() that contain the text.
std::vector<std::string> hooksWith(const std::string& text);

// An element that records its own update and draw under a tag and can take
// touches and buttons.
class RecordingElement : public BaseElement {
public:
    static RecordingElement* make(const std::string& tag);
    std::string tag;
    void update(float dt) override;
    void draw() override;
    bool processTouchDown(float x, float y, int index) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;
};

// Names of views for the transition hooks ("null" for none).
std::string viewName(View* v);

// Deletes any application left by a test and empties the hook log.
void resetApplication();

}  // namespace apptest
