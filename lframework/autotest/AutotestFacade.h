#pragma once
// The test harness's facade: it stands between the platform shell and the
// facade that reaches the application, hands every input, frame step,
// launch and size change to the test manager as a control (recorded in
// record mode) and then passes the call on unchanged.
//
// Not recorded, because the record format has no place for them: draws,
// lifecycle events other than launch and size changes, memory warnings,
// time changes, rebinding and the menu button (a recorded hardware button is
// the back button).

#include <memory>

#include "core/ApplicationFacade.h"

namespace LF::Autotest {

class TestManager;
class Control;

class RecordingFacade : public ApplicationFacade {
public:
    RecordingFacade(std::shared_ptr<ApplicationFacade> inner, std::shared_ptr<TestManager> manager);

    const std::shared_ptr<ApplicationFacade>& inner() const { return inner_; }
    const std::shared_ptr<TestManager>& manager() const { return manager_; }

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
    void onApplicationWillRunInTestMode(const std::shared_ptr<TestManager>& testManager) override;
    void onSignificantTimeChange() override;
    void onTouchBegan(int id, float x, float y) override;
    void onTouchMoved(int id, float x, float y) override;
    void onTouchEnded(int id, float x, float y) override;
    void onTouchCancelled(int id, float x, float y) override;
    void onAccelerometerUpdated(float x, float y, float z) override;
    void onHardwareMenuButtonPressed() override;
    void onHardwareBackButtonPressed() override;
    void onShouldStartRebinding() override;

private:
    void record(const Control& control);

    std::shared_ptr<ApplicationFacade> inner_;
    std::shared_ptr<TestManager> manager_;
};

// Puts the process in test mode with the manager (nothing in the program
// calls this; test drivers do). Installs the default facade when none is
// active; in record mode wraps the active facade in a RecordingFacade; then
// tells the active facade, and through it the application, that it runs in
// test mode. False (and nothing changed) for a null manager.
bool startTestMode(const std::shared_ptr<TestManager>& manager);

}  // namespace LF::Autotest
