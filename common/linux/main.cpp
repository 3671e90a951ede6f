// The game's program on Linux: installs the application facade, then runs
// the platform shell with the game's application object until the window
// is closed, the game quits or the process gets SIGTERM/SIGINT; each way
// ends with the preferences saved and status 0.
//
// Test mode (the test harness's record and play), set through the
// environment:
//   LF_TEST_RECORD=FILE  plays as usual and writes the session (inputs,
//                        frame steps, launch, size changes and the events
//                        the game reports) to FILE as text at the end;
//   LF_TEST_PLAY=FILE    replays such a session headless frame by frame
//                        and checks that the game reports the same events
//                        in the same order; status 0 when the test passed.
// In both, resources load on the main thread so that a session replays
// the same whatever the machine's speed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "autotest/AutotestFacade.h"
#include "autotest/RecordText.h"
#include "autotest/TestManager.h"
#include "classes/LTApplication.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "shell/linux/PlatformInputManager.h"
#include "shell/linux/Shell.h"
#include "ios/LObject.h"

LF::Application* LF::Application::create() { return new LTApplication; }

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

int play(const std::string& path) {
    std::string source, error;
    if (!LF::Autotest::readRecordTextFile(path, &source, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_PLAY, source);
    LF::Autotest::startTestMode(manager);
    LF::Linux::Shell shell(LF::Linux::ShellOptions::fromEnvironment());
    if (!shell.start(false)) return 1;
    bool passed = manager->play(*LF::ApplicationFacade::activeFacade_);
    shell.finish();
    return passed ? 0 : 1;
}

int record(const std::string& path) {
    auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_RECORD);
    LF::Autotest::startTestMode(manager);
    LF::Linux::Shell shell(LF::Linux::ShellOptions::fromEnvironment());
    int status = shell.run();
    LF::Autotest::Proto::Record empty;
    const LF::Autotest::Record* rec = manager->record();
    if (!LF::Autotest::writeRecordTextFile(rec ? rec->message() : empty, path)) {
        std::fprintf(stderr, "The session could not be written to %s\n", path.c_str());
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    prepareApplicationFacadeWithArguments(argc, argv);
    // Objects that static initialisers autoreleased live for the process.
    LAutoReleasePool::instance()->clearPool(false);
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    if (std::string path = env("LF_TEST_PLAY"); !path.empty()) return play(path);
    if (std::string path = env("LF_TEST_RECORD"); !path.empty()) return record(path);
    LF::Linux::Shell shell(LF::Linux::ShellOptions::fromEnvironment());
    return shell.run();
}
