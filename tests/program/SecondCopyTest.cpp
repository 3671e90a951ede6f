// Two copies of the program on one data folder: the second says plainly
// that another copy runs there and ends with a non-zero status before it
// reads or writes anything; the first keeps running and saves as usual.
// The lock goes with the first copy, also when it is killed; copies on
// other data folders are not affected.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "ProgramProcess.h"
#include "prefs/linux/PreferencesFile.h"
#include "support/TestDirs.h"

using programtest::ProgramProcess;
using programtest::ProgramRun;
using programtest::runNibblo;
using programtest::startNibblo;
using programtest::waitNibblo;

namespace {

// The copy in home has reached its menu (it reports the session start).
bool launched(const std::string& home) {
    return lftest::readFile(home + "/data/nibblo/analytics_events.jsonl").find("LAUNCH_SESSION_START") !=
           std::string::npos;
}

// Waits until the program in home reached its menu; the bound only ends a
// hang.
bool waitUntilLaunched(const std::string& home) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!launched(home)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int launches(const std::string& home) {
    LNative::PrefMap values;
    std::string reason;
    if (!LNative::decodePreferences(lftest::readFile(home + "/data/nibblo/preferences"), values, reason)) return -1;
    auto it = values.find("PREFS_LAUNCHES_COUNT");
    return it == values.end() ? 0 : int(it->second.asInt64());
}

}  // namespace

TEST(SecondCopy, ASecondCopyOnTheSameDataFolderRefusesToRunAndTheFirstKeepsItsProgress) {
    const std::string home = lftest::makeTempDir("copies");
    ProgramProcess first = startNibblo(home, {}, "first");
    ASSERT_TRUE(waitUntilLaunched(home));

    ProgramRun second = runNibblo(home, {}, 120);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.errors.find("Another copy of the game is already running with the data folder " + home +
                                 "/data/nibblo"),
              std::string::npos)
        << second.errors;
    // A copy on its own data folder runs beside the first.
    const std::string elsewhere = lftest::makeTempDir("copies-other");
    ProgramRun other = runNibblo(elsewhere, {"LF_QUIT_AT_MENU=1"});
    EXPECT_EQ(other.status, 0) << other.errors;

    // The first ends as usual, its progress saved; the second counted no
    // launch of its own.
    ProgramRun firstRun = waitNibblo(first, 120, [] { return true; });
    EXPECT_EQ(firstRun.status, 0) << firstRun.errors;
    EXPECT_EQ(launches(home), 1);

    // Once it has ended, the next copy runs.
    ProgramRun next = runNibblo(home, {"LF_QUIT_AT_MENU=1"});
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(launches(home), 2);
}

TEST(SecondCopy, TheLockGoesWithACopyThatIsKilled) {
    const std::string home = lftest::makeTempDir("copies-killed");
    ProgramProcess first = startNibblo(home, {}, "first");
    ASSERT_TRUE(waitUntilLaunched(home));
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    EXPECT_EQ(waitNibblo(first, 120).status, 128 + SIGKILL);

    ProgramRun next = runNibblo(home, {"LF_QUIT_AT_MENU=1"});
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(launches(home), 2);
}
