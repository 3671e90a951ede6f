// The shipped box settings (the bundle's maps/config.xml) played by the
// headless players, seeded: an idle one, a simple one and a strong one
// that plans its taps ahead. Playing well must matter: the idle player
// loses far sooner than the simple one in every box, the boxes get harder
// in order, fever time comes to a player who pops bubbles, and the strong
// player outlasts the simple one.
// The table of the three players (median and range of run length and
// score, fevers per run) plays 40 runs per box and player (LF_BOT_SEEDS sets
// another number); most of its time is the strong player's look-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/support/PlayBot.h"
#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/GameInfo.h"
#include "math/LRandom.h"
#include "support/TestDirs.h"

using namespace playtest;

namespace {

// A run that reaches this is counted at this length.
constexpr float kCapSeconds = 600.0f;
constexpr int kFixedSeeds = 10;

float median(std::vector<float> v) {
    if (v.empty()) return 0.0f;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

struct Summary {
    std::vector<float> seconds, scores;
    int fevers = 0;
    int runsWithFever = 0;
    int capped = 0;
    int runs() const { return int(seconds.size()); }
    float medianSeconds() const { return median(seconds); }
    float medianScore() const { return median(scores); }
    float fewest(const std::vector<float>& v) const { return v.empty() ? 0.0f : *std::min_element(v.begin(), v.end()); }
    float most(const std::vector<float>& v) const { return v.empty() ? 0.0f : *std::max_element(v.begin(), v.end()); }
};

class TuningTest : public PlayFieldFixture {
protected:
    void SetUp() override {
        PlayFieldFixture::SetUp();
        config_ = lftest::readFile(std::string(LF_TEST_SOURCE_DIR) + "/../assets/maps/config.xml");
        ASSERT_FALSE(config_.empty());
    }


    // Runs 1..seeds of the box for the player. A seed starts the same
    // random draws in every box and for every player (until their taps
    // make the runs differ), so that boxes and players are compared on
    // equal luck.
    Summary play(int box, BotPolicy policy, int seeds) {
        Summary s;
        for (int seed = 1; seed <= seeds; ++seed) {
            // The document is parsed for each run: the runs drain the
            // autorelease pool that holds it.
            XMLNode* root = gametest::parseXml(config_);
            BoxParameters* p = MapParser::create()->parseMap(root, box);
            EXPECT_TRUE(p && p->isPlayable()) << "box " << box + 1;
            if (!p) return s;
            GameInfo::setCurrentBoxParameters(p);
            LRandom::seed(uint64_t(seed) * 7919u);
            GameInfo::startGameWithReason(START_GAME_REASON_START);
            if (!startScene()) return s;
            BotRun r = playRun(scene_, policy, kCapSeconds);
            LAutoReleasePool::instance()->performAutorelease();
            s.seconds.push_back(r.seconds);
            s.scores.push_back(float(r.score));
            s.fevers += r.fevers;
            s.runsWithFever += r.fevers > 0;
            s.capped += r.capped;
        }
        return s;
    }

    static void printRow(int box, BotPolicy policy, const Summary& s) {
        std::printf("| %d | %s | %d | %.1f (%.1f-%.1f) | %.0f (%.0f-%.0f) | %.2f | %d | %d |\n", box + 1,
                    policyName(policy), s.runs(), s.medianSeconds(), s.fewest(s.seconds), s.most(s.seconds),
                    s.medianScore(), s.fewest(s.scores), s.most(s.scores),
                    s.runs() ? float(s.fevers) / float(s.runs()) : 0.0f, s.runsWithFever, s.capped);
    }

    std::string config_;
};

// Ten fixed seeds: an idle player's median run in every box lasts at most
// half the simple player's (the settings aim at a third; the margin keeps a
// small rule change from breaking this).
TEST_F(TuningTest, TheIdlePlayerLastsAtMostHalfAsLongAsTheSimplePlayerInEveryBox) {
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE("box " + std::to_string(box + 1));
        Summary idle = play(box, BotPolicy::Idle, kFixedSeeds);
        Summary simple = play(box, BotPolicy::Simple, kFixedSeeds);
        ASSERT_EQ(idle.runs(), kFixedSeeds);
        ASSERT_EQ(simple.runs(), kFixedSeeds);
        EXPECT_LE(idle.medianSeconds(), 0.5f * simple.medianSeconds())
            << "idle " << idle.medianSeconds() << " s, simple " << simple.medianSeconds() << " s";
        // Nobody plays for ever, and fever time needs pops.
        EXPECT_EQ(idle.capped, 0);
        EXPECT_EQ(idle.fevers, 0);
    }
}

// The table of the three players (40 runs per box, or LF_BOT_SEEDS), and
// what it must show: the boxes get harder in order for the simple player,
// fever time comes in most of its runs of box 1, and the strong player lasts
// at least twice as long as it in box 1. The order of the boxes holds for
// the median of many runs, not of ten. The sanitizer build, whose test code
// is unoptimised and instrumented, would play these runs for far longer than
// a test may take, so only the normal build has this test; the ten-seed test
// above runs in both.
#ifndef LF_TEST_INSTRUMENTED
TEST_F(TuningTest, TheThreePlayersTable) {
    const char* seedsText = std::getenv("LF_BOT_SEEDS");
    const int seeds = seedsText ? std::max(1, std::atoi(seedsText)) : 40;
    Summary table[3][3];
    const BotPolicy players[3] = {BotPolicy::Idle, BotPolicy::Simple, BotPolicy::Strong};
    std::printf("| box | player | runs | run length s: median (range) | score: median (range) | fevers per run | "
                "runs with fever | at the %.0f s cap |\n|---|---|--:|---|---|--:|--:|--:|\n",
                kCapSeconds);
    for (int box = 0; box < 3; ++box) {
        for (int i = 0; i < 3; ++i) {
            table[box][i] = play(box, players[i], seeds);
            printRow(box, players[i], table[box][i]);
        }
    }
    const Summary* simple[3] = {&table[0][1], &table[1][1], &table[2][1]};
    EXPECT_GT(simple[0]->medianSeconds(), simple[1]->medianSeconds());
    EXPECT_GT(simple[1]->medianSeconds(), simple[2]->medianSeconds());
    EXPECT_GT(simple[0]->runsWithFever * 2, simple[0]->runs());
    EXPECT_GE(table[0][2].medianSeconds(), 2.0f * simple[0]->medianSeconds());
}
#endif

}  // namespace
