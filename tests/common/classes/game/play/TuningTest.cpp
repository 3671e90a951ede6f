// The shipped box settings played by the headless bot: seeded runs per box
// of an idle player and of a simple one. Box 1 must be gentle, box 3 hard
// but fair, and fever time must come to a player who pops bubbles.
// LF_BOT_SEEDS sets the number of runs per box and player (default 12);
// the table of the runs is printed either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/support/PlayBot.h"
#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/GameInfo.h"
#include "math/LRandom.h"
#include "support/TestDirs.h"

using namespace playtest;

namespace {

constexpr float kCapSeconds = 240.0f;

struct Summary {
    float seconds = 0.0f;
    float score = 0.0f;
    float fevers = 0.0f;
    float minSeconds = 1e9f;
    float maxSeconds = 0.0f;
    int capped = 0;
    int runs = 0;
    int runsWithFever = 0;
};

class TuningTest : public PlayFieldFixture {
protected:
    void SetUp() override {
        PlayFieldFixture::SetUp();
        config_ = lftest::readFile(std::string(LF_TEST_SOURCE_DIR) + "/../assets/maps/config.xml");
        ASSERT_FALSE(config_.empty());
        const char* seeds = std::getenv("LF_BOT_SEEDS");
        seeds_ = seeds ? std::max(1, std::atoi(seeds)) : 12;
    }

    Summary play(int box, BotPolicy policy) {
        Summary s;
        for (int seed = 1; seed <= seeds_; ++seed) {
            // The document is parsed for each run: the runs drain the
            // autorelease pool that holds it.
            XMLNode* root = gametest::parseXml(config_);
            BoxParameters* p = MapParser::create()->parseMap(root, box);
            EXPECT_TRUE(p && p->isPlayable()) << "box " << box + 1;
            if (!p) return s;
            GameInfo::setCurrentBoxParameters(p);
            LRandom::seed(uint64_t(seed) * 7919u + uint64_t(box));
            GameInfo::startGameWithReason(START_GAME_REASON_START);
            if (!startScene()) return s;
            BotRun r = playRun(scene_, policy, kCapSeconds);
            LAutoReleasePool::instance()->performAutorelease();
            s.seconds += r.seconds;
            s.score += float(r.score);
            s.fevers += float(r.fevers);
            s.minSeconds = std::min(s.minSeconds, r.seconds);
            s.maxSeconds = std::max(s.maxSeconds, r.seconds);
            s.capped += r.capped;
            s.runsWithFever += r.fevers > 0;
            ++s.runs;
        }
        if (s.runs > 0) {
            s.seconds /= float(s.runs);
            s.score /= float(s.runs);
            s.fevers /= float(s.runs);
        }
        return s;
    }

    std::string config_;
    int seeds_ = 12;
};

TEST_F(TuningTest, BoxOneIsGentleBoxThreeHardButFairAndFeverComes) {
    Summary idle[3], simple[3];
    std::printf("box  player  runs  length s (min..max)      score  fevers  with fever  at cap\n");
    for (int box = 0; box < 3; ++box) {
        idle[box] = play(box, BotPolicy::Idle);
        simple[box] = play(box, BotPolicy::Simple);
        for (auto [name, s] : {std::pair{"idle", idle[box]}, std::pair{"simple", simple[box]}}) {
            std::printf("%3d  %-6s  %4d  %6.1f (%5.1f..%5.1f)  %7.1f  %6.2f  %10d  %6d\n", box + 1, name, s.runs,
                        s.seconds, s.minSeconds, s.maxSeconds, s.score, s.fevers, s.runsWithFever, s.capped);
        }
    }
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE("box " + std::to_string(box + 1));
        // Nobody plays for ever: the idle player always loses.
        EXPECT_EQ(idle[box].capped, 0);
        EXPECT_EQ(idle[box].fevers, 0.0f);
    }
    // Fever time comes to a player who pops bubbles: in most runs of boxes
    // 1 and 2, and in a good share of the runs of box 3.
    EXPECT_GE(simple[0].runsWithFever * 4, simple[0].runs * 3);
    EXPECT_GE(simple[1].runsWithFever * 2, simple[1].runs);
    EXPECT_GE(simple[2].runsWithFever * 4, simple[2].runs);
    // Gentle to hard: the same player lasts longer in box 1 than in box 2,
    // and much longer than in box 3.
    EXPECT_GT(simple[0].seconds, simple[1].seconds);
    EXPECT_GT(simple[1].seconds, simple[2].seconds);
    EXPECT_GT(simple[0].seconds, simple[2].seconds * 1.5f);
    // Fair: box 3 still gives the simple player a real run.
    EXPECT_GT(simple[2].seconds, 25.0f);
}

}  // namespace
