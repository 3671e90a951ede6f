#pragma once
// The one interface through which the platform shell drives the program:
// launching, frames, surface size, lifecycle events, touches, acceleration,
// hardware buttons and rebinding. Sizes and touch positions are in physical
// pixels. The shell reaches the facade in use through activeFacade_, which
// the start-up function fills before the main loop starts.

#include <memory>

namespace LF {

namespace Autotest {
class TestManager;
}

class ApplicationFacade {
public:
    virtual ~ApplicationFacade() = default;

    virtual void update(float dt) = 0;
    virtual void draw() = 0;
    virtual void onPhysicalSizeChanged(float w, float h) = 0;
    // Before the window and its GL context are made, with the drawable size
    // expected for them (the window's size asked for; the size made can
    // differ). Nothing here may draw; work that needs no context can start
    // on other threads meanwhile. Does nothing unless a facade forwards it.
    virtual void onApplicationWillFinishLaunching(float w, float h) {
        (void)w;
        (void)h;
    }
    virtual void onApplicationDidFinishLaunching(float w, float h) = 0;
    virtual void onApplicationWillTerminate() = 0;
    virtual void onApplicationWillResignActive() = 0;
    virtual void onApplicationDidEnterBackground() = 0;
    virtual void onApplicationWillEnterForeground() = 0;
    virtual void onApplicationDidBecomeActive() = 0;
    virtual void onApplicationDidReceiveMemoryWarning() = 0;
    virtual void onApplicationWillRunInTestMode(const std::shared_ptr<Autotest::TestManager>& testManager) = 0;
    virtual void onSignificantTimeChange() = 0;
    virtual void onTouchBegan(int id, float x, float y) = 0;
    virtual void onTouchMoved(int id, float x, float y) = 0;
    virtual void onTouchEnded(int id, float x, float y) = 0;
    virtual void onTouchCancelled(int id, float x, float y) = 0;
    virtual void onAccelerometerUpdated(float x, float y, float z) = 0;
    virtual void onHardwareMenuButtonPressed() = 0;
    virtual void onHardwareBackButtonPressed() = 0;
    virtual void onShouldStartRebinding() = 0;

    // The facade in use; empty until the start-up function installs one.
    static std::shared_ptr<ApplicationFacade> activeFacade_;
};

// Forwards every call to the application object or to the input manager and
// adds nothing. The first call it gets (launching) creates the application.
class DefaultApplicationFacade : public ApplicationFacade {
public:
    void update(float dt) override;
    void draw() override;
    void onPhysicalSizeChanged(float w, float h) override;
    void onApplicationWillFinishLaunching(float w, float h) override;
    void onApplicationDidFinishLaunching(float w, float h) override;
    void onApplicationWillTerminate() override;
    void onApplicationWillResignActive() override;
    void onApplicationDidEnterBackground() override;
    void onApplicationWillEnterForeground() override;
    void onApplicationDidBecomeActive() override;
    void onApplicationDidReceiveMemoryWarning() override;
    void onApplicationWillRunInTestMode(const std::shared_ptr<Autotest::TestManager>& testManager) override;
    void onSignificantTimeChange() override;
    void onTouchBegan(int id, float x, float y) override;
    void onTouchMoved(int id, float x, float y) override;
    void onTouchEnded(int id, float x, float y) override;
    void onTouchCancelled(int id, float x, float y) override;
    void onAccelerometerUpdated(float x, float y, float z) override;
    void onHardwareMenuButtonPressed() override;
    void onHardwareBackButtonPressed() override;
    void onShouldStartRebinding() override;
};

}  // namespace LF

// Start-up: installs a new DefaultApplicationFacade as the active facade,
// dropping any facade installed before.
void prepareApplicationFacade();
// Called first by main with the process arguments, which are not used.
void prepareApplicationFacadeWithArguments(int argc, char** argv);
