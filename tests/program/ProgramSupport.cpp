#include "ProgramSupport.h"

#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "core/linux/PlatformInputManager.h"
#include "ios/LObject.h"

LF::Application* LF::Application::create() { return new LTApplication; }

namespace programtest {

void ProgramTest::SetUp() {
    prepareApplicationFacade();
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    LF::Linux::ShellOptions options;
    options.windowWidth = 320;
    options.windowHeight = 480;
    options.fixedStep = 1.0 / 60.0;
    shell = std::make_unique<LF::Linux::Shell>(options);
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
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        frame();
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
