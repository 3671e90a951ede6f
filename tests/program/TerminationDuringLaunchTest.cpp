// SIGTERM at any moment of the launch, from the program's first steps (as
// soon as it holds the signals, before its static constructors) to the
// menu's first frames, ends it as closing the window does: in order, with
// status 0, without a sanitizer's report, and with no thread of the launch
// (the pictures decoded ahead) still at work as the program ends.
#include <gtest/gtest.h>

#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramProcess.h"
#include "ProgramSupport.h"
#include "classes/base/LTResourceMgr.h"
#include "gfx/Texture2D.h"
#include "res_gen/Resources.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"

using programtest::ProgramTest;

namespace {

using Clock = std::chrono::steady_clock;

// Whether the process holds SIGTERM (its mask in /proc); false once it is
// gone.
bool holdsSigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// The program holds the termination signals from the moment its libraries
// are loaded, before the libraries' and its own static initialisers run:
// from then on a SIGTERM is the program's to handle (one that comes
// earlier, while the system still loads it, cannot be). False when the run
// ends or hangs first.
bool waitUntilSignalsHeld(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    while (Clock::now() < deadline) {
        if (holdsSigterm(pid)) return true;
        if (kill(pid, 0) != 0) return false;
        std::this_thread::yield();
    }
    return false;
}

// Main has started once the data folder's lock file is there. False when
// the run ends or hangs first.
bool waitUntilMainRuns(const std::string& home, pid_t pid) {
    const std::string lock = home + "/data/nibblo/instance.lock";
    const auto deadline = Clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    while (Clock::now() < deadline) {
        if (access(lock.c_str(), F_OK) == 0) return true;
        if (kill(pid, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// LD_PRELOAD for the probe library (tests/program_preload): a sanitizer's
// runtime loaded as a library of its own must come first among the
// program's libraries, so the one this test process has loaded (the program
// is built alike) goes ahead of the probe.
std::string probePreload() {
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            const std::string name = path.substr(path.rfind('/') + 1);
            if (name.rfind("libasan.so", 0) != 0 && name.rfind("libtsan.so", 0) != 0) return 0;
            *static_cast<std::string*>(found) = path;
            return 1;
        },
        &runtime);
    const std::string probe = LF_HOLD_PROBE_PATH;
    return runtime.empty() ? probe : runtime + ":" + probe;
}

// What a sanitizer prints when it finds a fault (the run's status may still
// be 0 for some of them).
bool sanitizerReported(const std::string& errors) {
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "ThreadSanitizer"})
        if (errors.find(mark) != std::string::npos) return true;
    return false;
}

TEST(TerminationDuringLaunch, ASigtermAtAnyMomentOfTheLaunchEndsTheProgramInOrder) {
    // The launch's length on this machine and build, from main's start to
    // the menu taking input: the signals are spread over it and a little
    // beyond, into the menu's first frames.
    double launchSeconds = 0.0;
    {
        const std::string home = lftest::makeTempDir("term-launch-timed");
        const programtest::ProgramProcess process = programtest::startNibblo(home, {"LF_QUIT_AT_MENU=1"});
        ASSERT_GT(process.pid, 0);
        const bool started = waitUntilMainRuns(home, process.pid);
        const auto from = Clock::now();
        const programtest::ProgramRun run = programtest::waitNibblo(process);
        launchSeconds = std::chrono::duration<double>(Clock::now() - from).count();
        ASSERT_TRUE(started) << run.errors;
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(sanitizerReported(run.errors)) << run.errors;
    }
    {
        // As soon as the signals are held: before the static initialisers
        // (or, on a machine that runs the program faster than this test
        // looks, a little later).
        const std::string home = lftest::makeTempDir("term-launch-early");
        const programtest::ProgramProcess process = programtest::startNibblo(home, {}, "early");
        ASSERT_GT(process.pid, 0);
        ASSERT_TRUE(waitUntilSignalsHeld(process.pid)) << lftest::readFile(process.errPath);
        const bool mainRan = access((home + "/data/nibblo/instance.lock").c_str(), F_OK) == 0;
        SCOPED_TRACE(mainRan ? "SIGTERM once main had started" : "SIGTERM before main");
        kill(process.pid, SIGTERM);
        const programtest::ProgramRun run = programtest::waitNibblo(process);
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(sanitizerReported(run.errors)) << run.errors;
    }
    {
        // Before any static constructor of the program: the probe's
        // initialiser runs after the program's pre-initialisers and before
        // its own initialisers, says whether the signals are held there
        // and sends SIGTERM. Held only from main on, the signal would end
        // the program there, by the signal.
        const std::string home = lftest::makeTempDir("term-launch-probe");
        const programtest::ProgramProcess process =
            programtest::startNibblo(home, {"LD_PRELOAD=" + probePreload()}, "probe");
        ASSERT_GT(process.pid, 0);
        const programtest::ProgramRun run = programtest::waitNibblo(process);
        EXPECT_NE(run.errors.find("termination hold probe: SIGTERM=held SIGINT=held\n"), std::string::npos)
            << run.errors;
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(sanitizerReported(run.errors)) << run.errors;
        ASSERT_EQ(run.errors.find("still running"), std::string::npos) << run.errors;
    }
    constexpr int kRuns = 7;
    for (int i = 0; i < kRuns; ++i) {
        // From at once to a quarter past the launch's length.
        const auto delay = std::chrono::duration<double>(launchSeconds * 1.25 * i / (kRuns - 1));
        SCOPED_TRACE(testing::Message() << "SIGTERM " << delay.count() << " s after main started, of a launch of "
                                        << launchSeconds << " s");
        const std::string home = lftest::makeTempDir("term-launch");
        const programtest::ProgramProcess process = programtest::startNibblo(home, {}, "run" + std::to_string(i));
        ASSERT_GT(process.pid, 0);
        ASSERT_TRUE(waitUntilMainRuns(home, process.pid)) << lftest::readFile(process.errPath);
        const auto signalAt = Clock::now() + delay;
        const programtest::ProgramRun run =
            programtest::waitNibblo(process, 240, [&] { return Clock::now() >= signalAt; });
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(sanitizerReported(run.errors)) << run.errors;
        ASSERT_EQ(run.errors.find("still running"), std::string::npos) << run.errors;
    }
}

}  // namespace

// The shell's end waits for a picture still decoding ahead (a quit before
// the launch came to take it): nothing is left decoding ahead once it is
// over, whatever the loader got to.
TEST_F(ProgramTest, TheShellsEndWaitsForAPictureStillDecodingAhead) {
    auto* game = dynamic_cast<LTResourceMgr*>(app()->getResourceMgr());
    ASSERT_NE(game, nullptr);
    // The largest atlas of the launch, decoded ahead once more as the
    // start-up screen does, for nobody to take.
    game->decodeAhead(RES_IMG_MENU_LEVELS);
    shell->finish();
    EXPECT_FALSE(Texture2D::dropDecodedAhead()) << "a picture was still decoding ahead after the shell's end";
}
