// A damaged install: the program runs over a copy of the bundle in which
// one resource's files (every resolution) are damaged or missing. Whether
// the resource loads on the main thread (the start-up picture), on the
// loader thread (the start-up, menu and game packs) or outside the
// resource table (the particle presets the game screen reads), the program
// names the file on stderr and ends with status 1 instead of showing a
// screen the player cannot use or leave. The default configuration, which
// the game can do without, is named and the game plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

enum class Damage { truncated, garbage, headOverwritten, emptied, missing };

struct DamagedFile {
    const char* what;
    std::vector<std::string> files;  // every file of the resource
    Damage damage;
};

// A bundle of links to the built bundle's files, with the given files
// damaged (real files of their own).
std::string damagedBundle(const std::string& home, const DamagedFile& d) {
    const fs::path source = LF_PROGRAM_BUNDLE_DIR;
    const fs::path bundle = home + "/bundle";
    for (const auto& e : fs::recursive_directory_iterator(source)) {
        const fs::path to = bundle / fs::relative(e.path(), source);
        if (e.is_directory())
            fs::create_directories(to);
        else {
            fs::create_directories(to.parent_path());
            fs::create_symlink(e.path(), to);
        }
    }
    for (const std::string& name : d.files) {
        const fs::path file = bundle / name;
        EXPECT_TRUE(fs::is_symlink(file)) << name << " is not in the bundle";
        std::string bytes = lftest::readFile((source / name).string());
        fs::remove(file);
        switch (d.damage) {
            case Damage::truncated:
                lftest::writeFile(file.string(), bytes.substr(0, bytes.size() / 2));
                break;
            case Damage::garbage:
                lftest::writeFile(file.string(), std::string(bytes.size(), '\xff'));
                break;
            case Damage::headOverwritten:
                // Its first 256 bytes: in the game's font file, the table
                // directory and the "head" table.
                lftest::writeFile(file.string(),
                                  std::string(256, '\xff') + bytes.substr(std::min<size_t>(256, bytes.size())));
                break;
            case Damage::emptied:
                lftest::writeFile(file.string(), "");
                break;
            case Damage::missing:
                break;
        }
    }
    return bundle.string();
}

// Taps the middle of the first box card, once every half second, for two
// minutes of frames: a start of box 1 as soon as the menu takes input.
std::string tapFirstBoxScript(const std::string& home) {
    std::string script;
    for (int frame = 30; frame < 60 * 120; frame += 30) script += std::to_string(frame) + " tap 0.5 0.51\n";
    const std::string path = home + "/taps.txt";
    lftest::writeFile(path, script);
    return path;
}

}  // namespace

TEST(DamagedInstall, EachDamagedResourceIsNamedAndEndsTheProgram) {
    const std::vector<DamagedFile> cases = {
        {"start-up picture (main thread)", {"loading_background_640_960.raw", "loading_background_1536_2048.raw"},
         Damage::truncated},
        {"strings file (start-up packs)", {"strings.xml"}, Damage::garbage},
        {"buttons atlas (common pack)", {"buttons_640_960.raw", "buttons_1536_2048.raw"}, Damage::truncated},
        {"menu atlas (menu pack)", {"main_menu_640_960.raw", "main_menu_1536_2048.raw"}, Damage::missing},
        {"menu sound (menu pack)", {"final_fanfar.caf"}, Damage::garbage},
        {"box 1 background atlas (box pack)", {"back_01_640_960.raw", "back_01_1536_2048.raw"}, Damage::truncated},
        {"bubble element tree (game pack)", {"bubble.pb"}, Damage::garbage},
        {"result screen element tree (game pack)", {"result_screen.pb"}, Damage::missing},
        // The TrueType face of every font collection (start-up), checked
        // when it loads: damaged, it would otherwise draw every text blank.
        {"font file cut in half", {"GoodDog_New.otf"}, Damage::truncated},
        {"font file with its head overwritten", {"GoodDog_New.otf"}, Damage::headOverwritten},
        // The particle presets, read by the game screen outside the
        // resource table.
        {"particle preset deleted", {"particles/bgr_fx.zps"}, Damage::missing},
        {"particle preset emptied", {"particles/fall_fx.zps"}, Damage::emptied},
        {"particle preset damaged", {"particles/nibblo_fall.zps"}, Damage::truncated},
    };
    // All cases run at once; each waits for its frames at the display rate.
    std::vector<std::string> bundles;
    std::vector<ProgramProcess> processes;
    for (const DamagedFile& d : cases) {
        const std::string home = lftest::makeTempDir("damaged");
        bundles.push_back(damagedBundle(home, d));
        processes.push_back(startNibblo(home, {"LF_BUNDLE_DIR=" + bundles.back(),
                                               "LF_INPUT_SCRIPT=" + tapFirstBoxScript(home),
                                               "LF_FRAMES=" + std::to_string(60 * 120)}));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const DamagedFile& d = cases[i];
        const std::string& bundle = bundles[i];
        SCOPED_TRACE(d.what);
        ProgramRun run = waitNibblo(processes[i]);
        EXPECT_EQ(run.status, 1) << run.errors;
        bool named = false;
        for (const std::string& name : d.files)
            named |= run.errors.find("The game's file " + bundle + "/" + name + " could not be read") !=
                     std::string::npos;
        EXPECT_TRUE(named) << run.errors;
        EXPECT_NE(run.errors.find("installing the game again"), std::string::npos) << run.errors;
    }
}

// The default configuration (box settings, prices, ad switches) is the one
// bundle file the game can do without: damaged or missing, it is named once
// on stderr (the start-up and each game read it) and box 1 plays on the
// settings built into the program, with status 0 at the end.
TEST(DamagedInstall, ADamagedDefaultConfigurationIsNamedOnceAndTheGamePlaysOn) {
    const std::vector<DamagedFile> cases = {
        {"configuration missing", {"maps/config.xml"}, Damage::missing},
        {"configuration cut in half", {"maps/config.xml"}, Damage::truncated},
        {"configuration overwritten", {"maps/config.xml"}, Damage::garbage},
    };
    std::vector<std::string> homes, bundles;
    std::vector<ProgramProcess> processes;
    for (const DamagedFile& d : cases) {
        homes.push_back(lftest::makeTempDir("damaged-config"));
        const std::string& home = homes.back();
        bundles.push_back(damagedBundle(home, d));
        lftest::writeFile(home + "/taps.txt", "210 tap 0.5 0.51\n220 tap 0.5 0.51\n230 tap 0.5 0.51\n");
        processes.push_back(startNibblo(home, {"LF_BUNDLE_DIR=" + bundles.back(), "LF_INPUT_SCRIPT=" + home + "/taps.txt",
                                               "LF_FRAMES=520", "LF_FIXED_STEP=0.0166666666666667",
                                               "LF_TEST_RECORD=" + home + "/session.txt"}));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ProgramRun run = waitNibblo(processes[i]);
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string named = "The game's file " + bundles[i] + "/maps/config.xml could not be read";
        const size_t first = run.errors.find(named);
        EXPECT_NE(first, std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find(named, first + 1), std::string::npos) << "named more than once:\n" << run.errors;
        EXPECT_NE(run.errors.find("built-in settings"), std::string::npos) << run.errors;
        // Box 1's game screen came up.
        EXPECT_NE(lftest::readFile(homes[i] + "/session.txt").find("event SCREEN_2 "), std::string::npos);
    }
}
