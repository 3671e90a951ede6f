#pragma once
// The game's application run in the test process through the real platform
// shell (offscreen, fixed 1/60 s steps) over the built bundle.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "classes/LTApplication.h"
#include "classes/LoadingViews.h"
#include "classes/RootView.h"
#include "shell/linux/Shell.h"

namespace programtest {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame through the shell.
    void frame();
    // Frames until the condition holds (checked before each frame); false
    // when it still does not after maxFrames (negative: no frame bound) or
    // two minutes.
    bool runUntil(const std::function<bool()>& done, int maxFrames = -1);
    // Frames until the start-up screen has handed over to the menu.
    bool runUntilMenu();

    RootView* root() const { return RootView::current(); }
    LTApplication* app() const;

    std::unique_ptr<LF::Linux::Shell> shell;
    // Texture2D::decodedAheadTaken() before the shell started.
    int decodedAheadBeforeStart = 0;
};

// A plain view to hang screens on in isolation (autoreleased).
View* plainView();

}  // namespace programtest
