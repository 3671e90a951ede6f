// The program sends the GL driver's large aligned blocks (the storage of
// its textures and of the window's buffers) to blocks mapped on their own
// for huge pages; a build under a sanitizer leaves every block to the
// sanitizer's allocator.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ProgramProcess.h"
#include "support/TestDirs.h"
#include "sys/SanitizerBuild.h"

namespace {

TEST(LargeBlocksLaunch, TheDriversTextureStorageIsMadeApartOnTheWayToTheMenu) {
    const std::string home = lftest::makeTempDir("large-blocks");
    // The menu's two large atlases and the window's buffers take 2.4 to
    // 3.1 MB each at this size.
    const programtest::ProgramRun run = programtest::runNibblo(home, {"LF_QUIT_AT_MENU=1", "LF_WINDOW_SIZE=640x960"});
    ASSERT_EQ(run.status, 0) << run.errors;
#ifdef LF_SANITIZER_ALLOCATOR
    EXPECT_NE(run.errors.find("large blocks by then: not made apart"), std::string::npos) << run.errors;
#else
    std::smatch m;
    static const std::regex line("large blocks by then: (\\d+) made, (\\d+) live");
    ASSERT_TRUE(std::regex_search(run.errors, m, line)) << run.errors;
    EXPECT_GE(std::stoi(m[1]), 3) << run.errors;
    EXPECT_GE(std::stoi(m[2]), 2) << "the menu's atlases are in use" << run.errors;
#endif
}

}  // namespace
