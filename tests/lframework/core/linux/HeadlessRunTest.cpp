// The demo program run as a separate process, headless, as CI runs it.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PngCheck.h"
#include "support/TestDirs.h"

// The process environment, copied and filtered for the child below.
extern char** environ;

namespace {

// Runs the demo with the current environment minus any LF_ or SDL_VIDEODRIVER entries, so outside
// settings cannot change the run, then forces the offscreen driver and appends extraEnv. Returns
// the exit code, 128 plus the signal number if the process was killed, or -1 if spawning or
// waiting fails.
int runDemo(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (v.rfind("LF_", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = LF_SHELL_DEMO_PATH;
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HeadlessRun, DrawsTheFramesExitsZeroAndWritesAnOpaqueBlackScreenshot) {
    std::string dir = lftest::makeTempDir("headless");
    std::string shot = dir + "/frame.png";
    // A 64 x 96 window, the size the decoded screenshot must have.
    ASSERT_EQ(runDemo({"LF_FRAMES=3", "LF_FIXED_STEP=0.0166", "LF_WINDOW_SIZE=64x96", "LF_SCREENSHOT=" + shot}), 0);
    std::string bytes = lftest::readFile(shot);
    apptest::DecodedPng png = apptest::readShellPng(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.width, 64);
    EXPECT_EQ(png.height, 96);
    // 64 x 96 pixels at 4 bytes each, 24,576 bytes.
    ASSERT_EQ(png.rgba.size(), size_t(64 * 96 * 4));
    size_t wrong = 0;
    for (size_t i = 0; i < png.rgba.size(); i += 4)
        if (png.rgba[i] || png.rgba[i + 1] || png.rgba[i + 2] || png.rgba[i + 3] != 255) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

TEST(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
    std::string dir = lftest::makeTempDir("headless-bad");
    // Nested folders that do not exist: writing the screenshot fails, and the run must exit with
    // 1.
    EXPECT_EQ(runDemo({"LF_FRAMES=1", "LF_FIXED_STEP=0", "LF_WINDOW_SIZE=32x48",
                       "LF_SCREENSHOT=" + dir + "/no/such/folder/frame.png"}),
              1);
}

}  // namespace
