// Progress survives a crash at any save. The program replays the unlock
// session (seeded coins, the second box opened with them, a run of box 1 to
// the result screen, back to the menu) and is killed at its Nth write of
// the preferences file, once just before the new file replaces the old and
// once just after. It is then launched again, and what it finds must be one
// whole state of the session: the coins are what was ever earned minus the
// price of the box opened with coins, and coins credited by a result come
// with its record. One test per write, so that they run side by side; the
// last one checks that the session writes no more than that.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ProgramProcess.h"
#include "SeededProgress.h"
#include "prefs/linux/PreferencesFile.h"
#include "support/TestDirs.h"

using programtest::ProgramProcess;
using programtest::ProgramRun;
using programtest::startNibblo;
using programtest::waitNibblo;

namespace {

// Writes of the preferences file in the unlock session. After an intended
// change that adds or removes a save, set it to the number the last test
// reports.
constexpr int kSessionWrites = 12;

const char* kPassed = "!!!___   TEST PASSED   ___!!!";

std::string sessionPath() { return std::string(LF_PROGRAM_TEST_DIR) + "/sessions/unlock.session"; }

int intOf(const LNative::PrefMap& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? 0 : int(it->second.asInt64());
}

struct Progress {
    int coins = 0;
    int collected = 0;
    int unlocked = 0;  // boxes open besides the first
    int record = 0;    // best score of box 1
};

// The progress in the data folder's preferences file; fails the test when
// the file is not a whole, valid file or a damaged one was moved aside.
Progress readProgress(const std::string& home) {
    const std::string folder = home + "/data/nibblo";
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    }
    LNative::PrefMap values;
    std::string reason;
    EXPECT_TRUE(LNative::decodePreferences(lftest::readFile(folder + "/preferences"), values, reason)) << reason;
    Progress p;
    p.coins = intOf(values, "PREFS_TOTAL_COINS");
    p.collected = intOf(values, "PREFS_TOTAL_COLLECTED_COINS");
    for (const char* key : {"BOX_1_STATUS", "BOX_2_STATUS"})
        if (intOf(values, key) == 2) ++p.unlocked;
    p.record = intOf(values, "LEVEL_0_RECORD");
    return p;
}

// A home with the seeded progress; the unlock price through price.
std::string seededHome(int* price) {
    *price = programtest::seededUnlockPrice(LF_PROGRAM_BUNDLE_DIR);
    const std::string home = lftest::makeTempDir("crash");
    EXPECT_GT(*price, 0);
    EXPECT_TRUE(programtest::writeSeededProgress(home + "/data", *price));
    return home;
}

class KillAtWrite : public ::testing::TestWithParam<int> {};

TEST_P(KillAtWrite, TheRelaunchFindsCoinsBoxesAndRecordsConsistent) {
    const int n = GetParam();
    int price = 0;
    const std::string homes[2] = {seededHome(&price), seededHome(&price)};
    const char* when[2] = {"before", "after"};
    // Both kills run at once, then both relaunches.
    ProgramProcess runs[2];
    for (int i = 0; i < 2; ++i)
        runs[i] = startNibblo(homes[i], {"LF_TEST_PLAY=" + sessionPath(),
                                         "LF_TEST_KILL_AT_SAVE=" + std::to_string(n) + ":" + when[i]});
    for (int i = 0; i < 2; ++i) {
        ProgramRun killed = waitNibblo(runs[i]);
        ASSERT_EQ(killed.status, 128 + SIGKILL) << "write " << n << " " << when[i] << " was not reached\n"
                                                << killed.output << killed.errors;
    }
    // The relaunch reads the progress and counts its own launch with a save.
    for (int i = 0; i < 2; ++i) runs[i] = startNibblo(homes[i], {"LF_FRAMES=2"}, "relaunch");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string("killed ") + when[i] + " the rename of write " + std::to_string(n));
        ProgramRun relaunch = waitNibblo(runs[i]);
        ASSERT_EQ(relaunch.status, 0) << relaunch.errors;
        const Progress p = readProgress(homes[i]);
        std::printf("write %d, %s the rename: coins %d, earned %d, boxes opened %d, record %d\n", n, when[i], p.coins,
                    p.collected, p.unlocked, p.record);
        // Nothing earned is lost, and the coins are the earnings less the
        // price of the box they opened.
        EXPECT_GE(p.collected, price);
        EXPECT_LE(p.unlocked, 1);
        EXPECT_EQ(p.coins, p.collected - p.unlocked * price);
        // The seeded coins came with no record; a result's coins come with
        // the record of its score (the only run of the session).
        EXPECT_EQ(p.record, p.collected - price);
    }
}

INSTANTIATE_TEST_SUITE_P(UnlockSession, KillAtWrite, ::testing::Range(1, kSessionWrites + 1));

TEST(CrashConsistency, TheUnlockSessionPlaysThroughItsWritesToAWholeState) {
    // No write beyond the last tested one: the session plays through.
    int price = 0;
    const std::string home = seededHome(&price);
    ProgramRun run = waitNibblo(startNibblo(
        home, {"LF_TEST_PLAY=" + sessionPath(), "LF_TEST_KILL_AT_SAVE=" + std::to_string(kSessionWrites + 1) + ":before"}));
    EXPECT_EQ(run.status, 0) << "the session writes more than " << kSessionWrites << " times\n" << run.errors;
    EXPECT_NE(run.output.find(kPassed), std::string::npos) << run.output;
    // Its end: the box opened with all the seeded coins, and the run's
    // score (some candies eaten, so that the kills above check a record)
    // as coins and as the record.
    const Progress p = readProgress(home);
    EXPECT_EQ(p.unlocked, 1);
    EXPECT_GT(p.record, 0);
    EXPECT_EQ(p.coins, p.record);
    EXPECT_EQ(p.collected, price + p.record);
}

}  // namespace
