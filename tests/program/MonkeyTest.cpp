// The input monkey: the nibblo program, headless at a fixed 1/60 s step,
// played by a seeded random script of taps, bursts of two to four taps at
// one spot a few frames apart (an impatient finger), drags, back presses,
// waits and stretches of play. Half of the taps go to the spots of the
// buttons the screens offer (tests/program/monkey/spots.txt, written by the
// tour from the element tree), so that the runs reach the deep screens:
// popups, settings, achievements, the game with its pause, revive and
// result screens, the curtain and the more-games list.
//
// Odd seeds play a returning player online: progress that can unlock a
// box, enough games played for the revive offer, house ads that fill, a
// signed-in game service and a local banner server with a curtain, a
// promotion after loading and a more-games list. Even seeds play a new
// player offline. Seeds 2 and 3 of every four run in test mode (resources
// load on the main thread, so a run replays frame by frame); the others
// load on the loader thread as a player's program does.
//
// A run fails when the program ends by a signal or with a status other
// than 0, hangs (a generous limit ends it), or writes a sanitizer report.
// The failure names the seed, the environment and the script.
//
//   LF_MONKEY_SEEDS       seeds in all, spread over the groups (default 8;
//                         4 in the sanitizer build)
//   LF_MONKEY_FIRST_SEED  the first seed (default 1)
//   LF_MONKEY_FRAMES      frames of each run (default 3600)
// Replay one seed: LF_MONKEY_FIRST_SEED=S LF_MONKEY_SEEDS=1 and the filter
// 'Seeds/Monkey.*/0'.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "lframework/helpers/Banners/BannerTestSupport.h"
#include "prefs/linux/PreferencesFile.h"
#include "support/TestDirs.h"

namespace {

constexpr int kGroups = 4;
#ifndef LF_MONKEY_DEFAULT_SEEDS
#define LF_MONKEY_DEFAULT_SEEDS 8
#endif

long envNumber(const char* name, long fallback, long least) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (*end || n < least) ? fallback : n;
}

struct Spot {
    float x, y;
};

// The centres of the buttons the tour met, one per distinct place.
std::vector<Spot> loadSpots() {
    std::vector<Spot> spots;
    std::istringstream in(lftest::readFile(std::string(LF_PROGRAM_TEST_DIR) + "/monkey/spots.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        char stop[128];
        Spot s{};
        if (std::sscanf(line.c_str(), "%127s %f %f", stop, &s.x, &s.y) != 3) continue;
        if (s.x <= 0 || s.x >= 1 || s.y <= 0 || s.y >= 1) continue;
        bool known = false;
        for (const Spot& o : spots) known |= std::abs(o.x - s.x) < 0.01f && std::abs(o.y - s.y) < 0.01f;
        if (!known) spots.push_back(s);
    }
    return spots;
}

// The seeded random source of one script: whole numbers from the raw
// output, so that a seed gives the same script with any standard library.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    // From lo to hi, both included.
    int between(int lo, int hi) { return lo + int(engine_() % uint32_t(hi - lo + 1)); }
    float fraction(float lo, float hi) { return lo + (hi - lo) * float(engine_() % 10001u) / 10000.0f; }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::mt19937 engine_;
};

// The script of a seed: LF_INPUT_SCRIPT lines for frames up to `frames`.
std::string makeScript(uint32_t seed, int frames, const std::vector<Spot>& spots) {
    Dice dice(seed);
    std::ostringstream out;
    char line[96];
    auto emit = [&](int frame, const char* what, float x, float y) {
        std::snprintf(line, sizeof line, "%d %s %.3f %.3f\n", frame, what, double(x), double(y));
        out << line;
    };
    auto spot = [&]() -> Spot {
        if (!spots.empty() && dice.chance(80)) {
            Spot s = spots[size_t(dice.between(0, int(spots.size()) - 1))];
            // A finger lands near the middle, not on it.
            s.x += dice.fraction(-0.015f, 0.015f);
            s.y += dice.fraction(-0.01f, 0.01f);
            return s;
        }
        return Spot{dice.fraction(0.02f, 0.98f), dice.fraction(0.02f, 0.98f)};
    };
    // Taps from the first frames on: the start-up and loading screens take
    // them too.
    int frame = dice.between(1, 120);
    while (frame < frames - 10) {
        const int pick = dice.between(1, 100);
        if (pick <= 30) {
            // A button of some screen.
            const Spot s = spot();
            emit(frame, "tap", s.x, s.y);
            frame += dice.between(4, 90);
        } else if (pick <= 45) {
            // An impatient finger: two to four taps at one spot.
            const Spot s = spot();
            for (int n = dice.between(2, 4); n > 0; --n) {
                emit(frame, "tap", s.x, s.y);
                frame += dice.between(2, 10);
            }
            frame += dice.between(2, 60);
        } else if (pick <= 55) {
            // Anywhere.
            emit(frame, "tap", dice.fraction(0.01f, 0.99f), dice.fraction(0.01f, 0.99f));
            frame += dice.between(2, 60);
        } else if (pick <= 65) {
            // A drag: mostly up or down (the menu's column), sometimes any way.
            float x = dice.fraction(0.05f, 0.95f), y = dice.fraction(0.05f, 0.95f);
            const bool vertical = dice.chance(75);
            const float tx = vertical ? x + dice.fraction(-0.05f, 0.05f) : dice.fraction(0.02f, 0.98f);
            const float ty = dice.fraction(0.02f, 0.98f);
            emit(frame, "down", x, y);
            const int steps = dice.between(1, 14);
            for (int i = 1; i <= steps; ++i) {
                frame += dice.between(1, 3);
                emit(frame, "move", x + (tx - x) * float(i) / float(steps), y + (ty - y) * float(i) / float(steps));
            }
            // Sometimes the finger rests before it lifts.
            frame += dice.chance(30) ? dice.between(5, 40) : 1;
            x = tx;
            y = ty;
            emit(frame, "up", x, y);
            frame += dice.between(2, 60);
        } else if (pick <= 75) {
            out << frame << " back\n";
            // Now and then back again at once.
            if (dice.chance(25)) out << (frame += dice.between(1, 6)) << " back\n";
            frame += dice.between(2, 90);
        } else if (pick <= 85) {
            // A stretch of play: taps over the field's middle (bubbles).
            for (int n = dice.between(5, 25); n > 0; --n) {
                emit(frame, "tap", dice.fraction(0.1f, 0.9f), dice.fraction(0.2f, 0.9f));
                frame += dice.between(3, 30);
            }
        } else {
            // Hands off: loading, a run left to itself, countdowns.
            frame += dice.between(30, 600);
        }
    }
    return out.str();
}

// A returning player: coins for the first locked box, games enough for the
// revive offer, no tutorial, an odd session next (the promotion after
// loading).
bool writeReturningPlayer(const std::string& dataHome) {
    const std::string folder = dataHome + "/nibblo";
    if (mkdir(dataHome.c_str(), 0700) != 0 || mkdir(folder.c_str(), 0700) != 0) return false;
    LNative::PrefMap values;
    values["PREFS_EXIST"] = LNative::PrefValue::ofBool(true);
    values["PREFS_FORMAT_VERSION"] = LNative::PrefValue::ofInt(4);
    values["PREFS_TOTAL_COINS"] = LNative::PrefValue::ofInt(5000);
    values["PREFS_TOTAL_COLLECTED_COINS"] = LNative::PrefValue::ofInt(5000);
    values["PREFS_GAMES_PLAYED"] = LNative::PrefValue::ofInt(6);
    values["PREFS_SESSION_COUNT"] = LNative::PrefValue::ofInt(2);
    values["IS_TUTORIAL_NEEDED"] = LNative::PrefValue::ofBool(false);
    values["IS_TUTORIAL_NEEDED_GLOBAL"] = LNative::PrefValue::ofBool(false);
    lftest::writeFile(folder + "/preferences", LNative::encodePreferences(values));
    return true;
}

// What a failure report quotes of a sanitizer's or the program's own
// complaint on standard error, or empty.
std::string sanitizerReport(const std::string& errors) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "WARNING: AddressSanitizer", "ERROR: UndefinedBehaviorSanitizer"}) {
        const size_t at = errors.find(mark);
        if (at != std::string::npos) return errors.substr(at > 200 ? at - 200 : 0, 3000);
    }
    return {};
}

// The distinct events the run reported to its analytics (screens, games,
// ads), for the log: how deep the monkey went.
std::string eventsReached(const std::string& home) {
    std::set<std::string> names;
    std::istringstream in(lftest::readFile(home + "/data/nibblo/analytics_events.jsonl"));
    std::string line;
    const std::string key = "\"event\":\"";
    while (std::getline(in, line)) {
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t end = line.find('"', at + key.size());
        if (end != std::string::npos) names.insert(line.substr(at + key.size(), end - at - key.size()));
    }
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, SeededRandomInputNeitherCrashesNorHangsTheProgram) {
    const long seeds = envNumber("LF_MONKEY_SEEDS", LF_MONKEY_DEFAULT_SEEDS, 0);
    const long first = envNumber("LF_MONKEY_FIRST_SEED", 1, 0);
    const int frames = int(envNumber("LF_MONKEY_FRAMES", 3600, 1));
    const int group = GetParam();
    if (group >= seeds) GTEST_SKIP() << "no seed for this group (LF_MONKEY_SEEDS=" << seeds << ")";
    const std::vector<Spot> spots = loadSpots();
    ASSERT_GE(spots.size(), 20u) << "tests/program/monkey/spots.txt holds too few buttons";

    bannertest::FeedServer server;
    ASSERT_TRUE(server.start());
    // Curtains on the menu and the pause screen, a promotion after
    // loading, a more-games list.
    bannertest::servePromotionFeed(server, "monkey");

    for (long i = group; i < seeds; i += kGroups) {
        const uint32_t seed = uint32_t(first + i);
        const std::string home = lftest::makeTempDir("monkey-" + std::to_string(seed));
        const std::string script = makeScript(seed, frames, spots);
        lftest::writeFile(home + "/script.txt", script);
        // The desktop's opener notes the links the curtain and the lists open.
        ASSERT_EQ(mkdir((home + "/bin").c_str(), 0700), 0);
        lftest::writeFile(home + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + home + "/opened.txt'\n");
        ASSERT_EQ(chmod((home + "/bin/xdg-open").c_str(), 0700), 0);

        std::vector<std::string> env = {"PATH=" + home + "/bin:/usr/bin:/bin",
                                        "LF_INPUT_SCRIPT=" + home + "/script.txt",
                                        "LF_FRAMES=" + std::to_string(frames),
                                        "LF_FIXED_STEP=0.0166666666666667",
                                        "LF_WINDOW_SIZE=320x480",
                                        "LF_RANDOM_SEED=" + std::to_string(seed)};
        const bool online = seed % 2 == 1;
        if (online) {
            ASSERT_TRUE(writeReturningPlayer(home + "/data"));
            lftest::writeFile(home + "/ads.txt",
                              "interstitial = 1\nvideo = 1\nrewarded = 1\ndirect = 1\nvideo_seconds = 0.5\n");
            env.insert(env.end(), {"LF_NETWORK=up", "LF_BANNER_SERVER=" + server.base(),
                                   "LF_ADS_SETTINGS=" + home + "/ads.txt", "LF_GAME_SERVICE=on",
                                   "LF_GAME_SERVICE_PLAYER=monkey"});
        }
        const bool testMode = seed % 4 >= 2;
        if (testMode) env.push_back("LF_TEST_RECORD=" + home + "/run.session");

        const programtest::ProgramRun run =
            programtest::waitNibblo(programtest::startNibblo(home, env), 900);
        const std::string report = sanitizerReport(run.errors);
        std::string replay = "seed " + std::to_string(seed) + " (" + (online ? "online" : "offline") + ", " +
                             (testMode ? "test mode: replays frame by frame" : "loader thread") +
                             ")\nreplay: LF_MONKEY_FIRST_SEED=" + std::to_string(seed) +
                             " LF_MONKEY_SEEDS=1 LF_MONKEY_FRAMES=" + std::to_string(frames) +
                             " lf_program_tests --gtest_filter='Seeds/Monkey.*/0'\nenvironment:";
        for (const std::string& e : env) replay += " " + e;
        replay += "\nfolder: " + home + "\n";
        std::printf("monkey seed %u: status %d; reached: %s\n", seed, run.status, eventsReached(home).c_str());
        EXPECT_EQ(run.status, 0) << replay << "stderr (end):\n"
                                 << run.errors.substr(run.errors.size() > 4000 ? run.errors.size() - 4000 : 0)
                                 << "\nscript:\n"
                                 << script;
        EXPECT_EQ(report, "") << replay << "script:\n" << script;
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Range(0, kGroups));

}  // namespace
