#pragma once
// The game's application object: supplies the game's root view, resource
// manager and preferences, and adds the game's answers to the platform's
// lifecycle: reminder notifications while the game is away, a fresh
// cross-promotion feed on returning to the foreground, the texture restore
// after a lost graphics context and the analytics bridge of the test
// harness.

#include <memory>

#include "core/Application.h"

class LTApplication : public LF::Application {
public:
    LTApplication() = default;

    // The start-up screen's picture is decoded while the window and the GL
    // context are made; the screen only uploads it.
    void onApplicationWillFinishLaunching(float width, float height) override;
    void onApplicationDidFinishLaunching(float width, float height) override;
    void onApplicationWillResignActive() override;
    void onApplicationWillEnterForeground() override;
    void onApplicationDidBecomeActive() override;
    void onApplicationWillRunInTestMode(const std::shared_ptr<LF::Autotest::TestManager>& testManager) override;
    void onRebindingInitiated() override;
    int rebind() override;
    View* createRootView() override;
    ResourceMgr* createResourceManager() override;
    Preferences* createPreferences() override;

    // Cancels the three reminders and schedules them again with the
    // reminder text; nothing without a resource manager or before the
    // strings file is loaded.
    void scheduleLocalNotifications();

    // In test mode the resource loader works on the main thread, so that a
    // recorded session replays frame by frame whatever the machine's speed.
    bool isInTestMode() const { return testMode_; }

private:
    bool testMode_ = false;
};
