#include "ProgramSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "gfx/Texture2D.h"
#include "shell/linux/PlatformInputManager.h"
#include "ios/LObject.h"
#include "support/HangTimeout.h"

namespace programtest {

namespace {

// Headless, silent, offline and without the outside services, over the
// built bundle; set before anything reads them.
const bool environmentSet = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LF_BUNDLE_DIR", LF_PROGRAM_BUNDLE_DIR, 1);
    setenv("LF_NETWORK", "down", 1);
    setenv("LF_GAME_SERVICE", "off", 1);
    setenv("LF_CLOUD_STORE", "off", 1);
    return true;
}();

}  // namespace

void ProgramTest::SetUp() {
    prepareApplicationFacade();
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    LF::Application::setFactory([]() -> LF::Application* { return new LTApplication; });
    LF::Linux::ShellOptions options;
    options.windowWidth = 320;
    options.windowHeight = 480;
    options.fixedStep = 1.0 / 60.0;
    shell = std::make_unique<LF::Linux::Shell>(options);
    decodedAheadBeforeStart = Texture2D::decodedAheadTaken();
    ASSERT_TRUE(shell->start());
    ASSERT_NE(root(), nullptr);
}

void ProgramTest::TearDown() {
    if (shell) shell->finish();
    shell.reset();
    LF::ApplicationFacade::activeFacade_.reset();
}

LTApplication* ProgramTest::app() const {
    return dynamic_cast<LTApplication*>(LF::Application::existingInstance());
}

void ProgramTest::frame() { shell->renderFrame(); }

bool ProgramTest::runUntil(const std::function<bool()>& done, int maxFrames) {
    // Loading runs on the loader thread: on a busy machine it needs more
    // frames, so a wait for it gives no frame count, only the hang limit.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    for (int i = 0; maxFrames < 0 || i < maxFrames; ++i) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) break;
        frame();
        if (i > 60) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

bool ProgramTest::runUntilMenu() {
    return runUntil([this] { return root()->activeViewId() == RootView::VIEW_MENU && !root()->transitionInProgress(); });
}

View* plainView() {
    View* v = LAlloc<View>();
    v->init();
    return LAutorelease(v);
}

}  // namespace programtest
