// A cache folder that cannot take the GL driver's shader cache: one that
// cannot be made, one on a file system that is full (64 KiB) or read-only.
// The driver would fault (SIGBUS) writing its cache on the full file
// system, so the program turns the driver's cache off for the run and says
// so in one line; the game's own stores of its linked programs fail with
// at most one line. In each case the program launches, starts box 1 from
// the menu, plays and ends with status 0. A value of the driver's variables
// that the user set is left as it is.
//
// The file systems are small tmpfs mounts in a mount namespace of the test
// process's own; where mounting is not permitted those cases are skipped.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "support/TestDirs.h"

using programtest::ProgramProcess;
using programtest::ProgramRun;
using programtest::startNibblo;
using programtest::waitNibblo;

namespace fs = std::filesystem;

namespace {

const char kDriverCacheOff[] = "The GL driver's shader cache is off for this run: ";
const char kProgramsNotStored[] = "The GL programs cannot be stored in ";

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Taps the middle of the first box card every half second: box 1 starts
// as soon as the menu takes input, and later taps play.
std::string tapFirstBoxScript(const std::string& home) {
    std::string script;
    for (int frame = 30; frame < 60 * 120; frame += 30) script += std::to_string(frame) + " tap 0.5 0.51\n";
    const std::string path = home + "/taps.txt";
    lftest::writeFile(path, script);
    return path;
}

struct Case {
    const char* what;
    // The variables of the run (beside the script and the frames), made
    // under home; the data folder is home/data as usual.
    std::function<std::vector<std::string>(const std::string& home)> prepare;
    bool driverCacheOff;      // the program says it turned the driver's cache off
    bool programsNotStored;   // the game's program stores fail (said once)
    const char* driverFolder;  // under home: where the driver's cache must be; null: nowhere
};

// Runs every case at once (fixed steps, at most two minutes of game time);
// each gets SIGTERM, which ends the program as a closed window does, once
// box 1 has started (and played on while the cases before it were waited
// for).
void runCases(const std::vector<Case>& cases) {
    std::vector<std::string> homes;
    std::vector<ProgramProcess> processes;
    for (const Case& c : cases) {
        const std::string home = lftest::makeTempDir("full-cache");
        std::vector<std::string> env = c.prepare(home);
        env.push_back("LF_INPUT_SCRIPT=" + tapFirstBoxScript(home));
        env.push_back("LF_FRAMES=" + std::to_string(60 * 120));
        env.push_back("LF_FIXED_STEP=0.0166666666666667");
        homes.push_back(home);
        processes.push_back(startNibblo(home, env));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string& home = homes[i];
        SCOPED_TRACE(c.what);
        const std::string eventsPath = home + "/data/nibblo/analytics_events.jsonl";
        const ProgramRun run = waitNibblo(processes[i], 240, [&] {
            return lftest::readFile(eventsPath).find("\"GAME_LEVEL_STARTED\"") != std::string::npos;
        });
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(countOf(run.errors, kDriverCacheOff), c.driverCacheOff ? 1u : 0u) << run.errors;
        EXPECT_EQ(countOf(run.errors, kProgramsNotStored), c.programsNotStored ? 1u : 0u) << run.errors;
        // The game reached box 1 (its analytics events are in the data
        // folder, which is fine in every case).
        const std::string events = lftest::readFile(eventsPath);
        EXPECT_NE(events.find("\"GAME_LEVEL_STARTED\""), std::string::npos) << events;
        EXPECT_NE(events.find("\"current_box\":1"), std::string::npos) << events;
        // Where the driver kept its cache, and nowhere else under home.
        std::vector<std::string> driverFolders;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(home, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().filename() == "mesa_shader_cache") driverFolders.push_back(it->path().string());
        const std::vector<std::string> want =
            c.driverFolder ? std::vector<std::string>{home + "/" + c.driverFolder} : std::vector<std::string>{};
        EXPECT_EQ(driverFolders, want);
        if (c.driverFolder && driverFolders == want) {
            EXPECT_FALSE(fs::is_empty(driverFolders[0])) << "the driver wrote no cache";
        }
    }
}

// A cache folder whose parent is a file: it cannot be made.
std::string unmakeableCacheHome(const std::string& home) {
    lftest::writeFile(home + "/file", "not a folder");
    return home + "/file/cache";
}

TEST(FullCacheFolder, ACacheFolderThatCannotBeMadeTurnsTheDriversCacheOffAndTheGamePlays) {
    runCases({
        {"the cache folder cannot be made",
         [](const std::string& home) { return std::vector<std::string>{"XDG_CACHE_HOME=" + unmakeableCacheHome(home)}; },
         true, false, nullptr},
        {"the driver's cache set elsewhere by the user: kept on, the game's stores fail",
         [](const std::string& home) {
             return std::vector<std::string>{"XDG_CACHE_HOME=" + unmakeableCacheHome(home),
                                             "MESA_SHADER_CACHE_DIR=" + home + "/driver"};
         },
         false, true, "driver/mesa_shader_cache"},
        // The driver cannot make its folder and keeps no cache, but still
        // gives out program binaries, which the game cannot store.
        {"the user's MESA_SHADER_CACHE_DISABLE is left as it is",
         [](const std::string& home) {
             return std::vector<std::string>{"XDG_CACHE_HOME=" + unmakeableCacheHome(home),
                                             "MESA_SHADER_CACHE_DISABLE=false"};
         },
         false, true, nullptr},
        {"a cache folder that can be made keeps the driver's cache on",
         [](const std::string& home) { return std::vector<std::string>{"XDG_CACHE_HOME=" + home + "/fresh"}; },
         false, false, "fresh/mesa_shader_cache"},
    });
}

// Mounts made in a mount namespace of this process's own, so that none of
// them is seen outside it or outlives it; they are taken down at the end.
class SmallFileSystems : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string probe = lftest::makeTempDir("mount-probe");
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                         << "): these cases need the privilege to mount";
        ::umount2(probe.c_str(), MNT_DETACH);
    }
    void TearDown() override {
        for (const std::string& at : mounts_) ::umount2(at.c_str(), MNT_DETACH);
    }

    // A tmpfs of 64 KiB at home/cache; filled to the last byte when full.
    // Empty string: it cannot be mounted.
    std::string mountTiny(const std::string& home, unsigned long flags, bool full) {
        const std::string at = home + "/cache";
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            ADD_FAILURE() << "tmpfs at " << at << ": " << std::strerror(errno);
            return "";
        }
        mounts_.push_back(at);
        if (full) {
            // Written until the file system has no room left.
            FILE* f = std::fopen((at + "/filler").c_str(), "wb");
            if (f) {
                const std::string block(4096, 'x');
                while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
                }
                std::fclose(f);
            }
        }
        if (flags && ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | flags, nullptr) != 0) {
            ADD_FAILURE() << "remount of " << at << ": " << std::strerror(errno);
            return "";
        }
        return at;
    }

    std::vector<std::string> mounts_;
};

TEST_F(SmallFileSystems, AFullOrReadOnlyCacheFolderTurnsTheDriversCacheOffAndTheGamePlays) {
    runCases({
        {"64 KiB free (the driver faulted there)",
         [this](const std::string& home) {
             return std::vector<std::string>{"XDG_CACHE_HOME=" + mountTiny(home, 0, false)};
         },
         true, false, nullptr},
        {"a read-only file system",
         [this](const std::string& home) {
             return std::vector<std::string>{"XDG_CACHE_HOME=" + mountTiny(home, MS_RDONLY, false)};
         },
         true, false, nullptr},
        {"a full file system, the driver's cache set elsewhere by the user: the game's stores fail",
         [this](const std::string& home) {
             return std::vector<std::string>{"XDG_CACHE_HOME=" + mountTiny(home, 0, true),
                                             "MESA_SHADER_CACHE_DIR=" + home + "/driver"};
         },
         false, true, "driver/mesa_shader_cache"},
    });
}

}  // namespace
