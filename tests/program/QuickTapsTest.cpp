// An impatient finger through the real program: taps on box 1's card
// every few frames while its press plays and the screens cross-fade to the
// loading screen and the game. Each tap that reaches the card while the
// switch runs used to ask for the game again; the second request was
// queued from the menu, which the first switch freed, and the cross-fade
// then drew it (a crash in every run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "support/TestDirs.h"

using programtest::ProgramRun;
using programtest::runNibblo;

TEST(QuickTaps, TapsOnABoxDuringItsOpeningStartOneGame) {
    struct Case {
        const char* name;
        std::string windowSize;
        std::vector<int> tapFrames;
    };
    std::vector<int> burst;
    for (int frame = 210; frame < 300; frame += 4) burst.push_back(frame);
    const std::vector<Case> cases = {
        {"three taps 0.17 s apart", "", {210, 220, 230}},
        {"three taps, large window", "1024x1536", {210, 220, 230}},
        {"a tap every 4 frames through the switches", "", burst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = lftest::makeTempDir("quicktaps");
        std::string script;
        for (int frame : c.tapFrames) script += std::to_string(frame) + " tap 0.5 0.51\n";
        lftest::writeFile(home + "/taps.txt", script);
        std::vector<std::string> env = {"LF_INPUT_SCRIPT=" + home + "/taps.txt", "LF_FRAMES=520", "LF_FIXED_STEP=0.0166666666666667",
                                        "LF_TEST_RECORD=" + home + "/session.txt"};
        if (!c.windowSize.empty()) env.push_back("LF_WINDOW_SIZE=" + c.windowSize);
        const ProgramRun run = runNibblo(home, env);
        EXPECT_EQ(run.status, 0) << run.errors;
        // Start-up, menu, one loading screen, one game.
        EXPECT_EQ(programtest::recordedScreens(home + "/session.txt"), (std::vector<std::string>{"0", "1", "3", "2"}));
    }
}
