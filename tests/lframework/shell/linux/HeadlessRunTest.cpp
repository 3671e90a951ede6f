// The demo program run as a separate process, headless, as CI runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <string>
#include <vector>

#include "lframework/core/linux/PngCheck.h"
#include "support/ProgramProcess.h"
#include "support/TestDirs.h"
#include "support/HangTimeout.h"

extern char** environ;

namespace {

// Starts the demo with the extra variables, its standard output going to
// outPath; returns its pid, or 0 when it cannot start.
pid_t startDemo(const std::vector<std::string>& extraEnv, const std::string& outPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (v.rfind("LF_", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return lftest::startProgram(LF_SHELL_DEMO_PATH, env, outPath);
}

int runDemo(const std::vector<std::string>& extraEnv, std::string* output = nullptr) {
    std::string out = lftest::makeTempDir("demo-out") + "/stdout.txt";
    int rc = lftest::waitProgram(startDemo(extraEnv, out), 120);
    if (output) *output = lftest::readFile(out);
    return rc;
}

TEST(HeadlessRun, DrawsTheFramesExitsZeroAndWritesAnOpaqueBlackScreenshot) {
    // One frame: the screenshot is the first frame; three: the last one.
    for (const char* frames : {"LF_FRAMES=1", "LF_FRAMES=3"}) {
        std::string dir = lftest::makeTempDir("headless");
        std::string shot = dir + "/frame.png";
        std::string said;
        ASSERT_EQ(runDemo({frames, "LF_FIXED_STEP=0.0166", "LF_WINDOW_SIZE=64x96", "LF_SCREENSHOT=" + shot}, &said), 0)
            << frames;
        EXPECT_EQ(said, "demo: launched\ndemo: active\ndemo: resign\ndemo: background\ndemo: terminate\ndemo: deleted\n");
        std::string bytes = lftest::readFile(shot);
        apptest::DecodedPng png = apptest::readShellPng(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_EQ(png.error, "") << frames;
        EXPECT_EQ(png.width, 64);
        EXPECT_EQ(png.height, 96);
        ASSERT_EQ(png.rgba.size(), size_t(64 * 96 * 4));
        size_t wrong = 0;
        for (size_t i = 0; i < png.rgba.size(); i += 4)
            if (png.rgba[i] || png.rgba[i + 1] || png.rgba[i + 2] || png.rgba[i + 3] != 255) ++wrong;
        EXPECT_EQ(wrong, 0u) << frames;
    }
}

TEST(HeadlessRun, WithoutAFixedStepTheLoopKeepsToTheDisplayRate) {
    // The offscreen driver's swap does not wait; the shell paces itself to
    // the display rate (60 Hz when the driver reports none). 30 frames take
    // about half a second; only the lower bound is checked.
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(runDemo({"LF_FRAMES=30", "LF_WINDOW_SIZE=32x48"}), 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GT(seconds, 0.4);
}

TEST(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
    std::string dir = lftest::makeTempDir("headless-bad");
    EXPECT_EQ(runDemo({"LF_FRAMES=1", "LF_FIXED_STEP=0", "LF_WINDOW_SIZE=32x48",
                       "LF_SCREENSHOT=" + dir + "/no/such/folder/frame.png"}),
              1);
}

TEST(HeadlessRun, TerminationSignalsEndTheRunInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::string out = lftest::makeTempDir("demo-signal") + "/stdout.txt";
        pid_t pid = startDemo({"LF_WINDOW_SIZE=32x48"}, out);
        ASSERT_GT(pid, 0);
        // Wait until the program runs its frames, then ask it to stop.
        bool launched = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
        while (!launched && std::chrono::steady_clock::now() < deadline) {
            launched = lftest::readFile(out).find("demo: active") != std::string::npos;
            if (!launched) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!launched) {
            kill(pid, SIGKILL);
            lftest::waitProgram(pid, 120);
            FAIL() << "the program did not start its frames";
        }
        kill(pid, sig);
        EXPECT_EQ(lftest::waitProgram(pid, 120), 0) << sig;
        EXPECT_EQ(lftest::readFile(out),
                  "demo: launched\ndemo: active\ndemo: resign\ndemo: background\ndemo: terminate\ndemo: deleted\n")
            << sig;
    }
}

}  // namespace
