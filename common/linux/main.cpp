// The game's program on Linux: installs the application facade, then runs
// the platform shell with the game's application object until the window
// is closed, the game quits or the process gets SIGTERM/SIGINT; each way
// ends with the preferences saved and status 0. A second copy started on
// the data folder of a running one says so and ends with status 1 at once.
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
//
// Crash tests: LF_TEST_KILL_AT_SAVE=N:before (or N:after) makes the program
// kill itself with SIGKILL at its Nth write of the preferences file, just
// before (after) the new file is renamed over the old one.
#include <atomic>
#include <csignal>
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
#include "prefs/linux/PreferencesFile.h"
#include "ios/LObject.h"
#include "native/InstanceLock.h"
#include "native/Paths.h"
#include "shell/linux/PlatformInputManager.h"
#include "shell/linux/Shell.h"

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build: the desktop message bus library, which SDL's X11
// video backend loads, keeps a block for the life of the process; the leak
// check at exit would count it against the program under a real display.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

// The termination signals are held from the program's first instruction
// of its own: the dynamic loader runs the executable's pre-initialisers
// once every library is loaded, before any library's initialiser and any
// static constructor (which take a good part of a second on a busy machine
// before main). Only a signal that comes while the loader still loads the
// libraries ends the program by the signal.
void holdTerminationSignalsAtLoad(int, char**, char**) { LF::Linux::Shell::holdTerminationSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const kHoldAtLoad)(int, char**, char**) =
    &holdTerminationSignalsAtLoad;

LF::Application* makeApplication() { return new LTApplication; }

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void installKillAtSave(const std::string& setting) {
    const size_t colon = setting.find(':');
    const std::string when = colon == std::string::npos ? "" : setting.substr(colon + 1);
    char* end = nullptr;
    const long n = std::strtol(setting.c_str(), &end, 10);
    if (n < 1 || end != setting.c_str() + colon || (when != "before" && when != "after")) {
        std::fprintf(stderr, "LF_TEST_KILL_AT_SAVE must be N:before or N:after, N from 1; ignored\n");
        return;
    }
    // Writes of the preferences file, counted before each rename.
    static std::atomic<long> writes{0};
    LNative::PreferencesFile::setBeforeRenameHook([n, when](const std::string&) {
        if (++writes == n && when == "before") std::raise(SIGKILL);
    });
    if (when == "after")
        LNative::PreferencesFile::setAfterRenameHook([n](const std::string&) {
            if (writes.load() == n) std::raise(SIGKILL);
        });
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

// One copy per data folder: a second copy would overwrite the first one's
// progress with its own when it saves. False when this copy must end.
bool takeDataFolder() {
    const std::string folder = LNative::Paths::dataDir();
    std::string why;
    switch (LNative::InstanceLock::acquire(folder, &why)) {
        case LNative::InstanceLock::Result::Acquired:
            return true;
        case LNative::InstanceLock::Result::HeldElsewhere:
            std::fprintf(stderr,
                         "Another copy of the game is already running with the data folder %s.\n"
                         "Only one copy can use it at a time, so this one ends.\n",
                         folder.c_str());
            return false;
        case LNative::InstanceLock::Result::Unavailable:
            // Nothing can be saved there either; the game runs and says so
            // when its saves fail.
            std::fprintf(stderr, "%s; a second copy of the game would not be noticed\n", why.c_str());
            return true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Held since the libraries were loaded (kHoldAtLoad above); held here
    // again for a loader that did not run the pre-initialisers. A SIGTERM or
    // SIGINT held meanwhile ends the run in order (see
    // Shell::holdTerminationSignals).
    LF::Linux::Shell::holdTerminationSignals();
    if (!takeDataFolder()) return 1;
    LF::Application::setFactory(&makeApplication);
    prepareApplicationFacadeWithArguments(argc, argv);
    // Objects that static initialisers autoreleased live for the process.
    LAutoReleasePool::instance()->clearPool(false);
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    if (std::string kill = env("LF_TEST_KILL_AT_SAVE"); !kill.empty()) installKillAtSave(kill);
    if (std::string path = env("LF_TEST_PLAY"); !path.empty()) return play(path);
    if (std::string path = env("LF_TEST_RECORD"); !path.empty()) return record(path);
    LF::Linux::Shell shell(LF::Linux::ShellOptions::fromEnvironment());
    return shell.run();
}
