// Whole runs stepped frame by frame: a seed and a list of touches decide a
// run, and the shell's fixed step makes the game the same on a 144 Hz
// display as at 60 Hz.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "core/FixedStepper.h"
#include "math/LRandom.h"

using namespace playtest;

namespace {

struct RunResult {
    int score = 0;
    int pops = 0;
    int frames = 0;
    int fevers = 0;
    uint64_t trace = 1469598103934665603ull;  // hash of every bubble's position, frame by frame
    bool operator==(const RunResult& o) const {
        return score == o.score && pops == o.pops && frames == o.frames && fevers == o.fevers && trace == o.trace;
    }
};

void mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
}

class SimulationTest : public PlayFieldFixture {
protected:
    void SetUp() override {
        PlayFieldFixture::SetUp();
        useConfig(boxConfig(plainBox(8, "<spiders>15</spiders><emptyb>10</emptyb><c2chance>10</c2chance>"
                                        "<c3chance>5</c3chance>")));
    }

    // A scripted player: every 25 frames a touch at the next of a fixed
    // list of points, until the run is lost or 90 s have passed.
    RunResult play(uint64_t seed) {
        static const Vector touches[] = {{160, 500}, {320, 400}, {480, 600}, {320, 700}, {160, 300}, {480, 350}};
        LRandom::seed(seed);
        GameInfo::startGameWithReason(START_GAME_REASON_START);
        startScene();
        RunResult r;
        int next = 0;
        while (!scene_->isLevelEnded() && r.frames < 90 * 60) {
            if (r.frames % 25 == 24) {
                const Vector& t = touches[next++ % 6];
                int before = scene_->getBurstLayer()->childrenCount();
                scene_->processTouchDown(t.x, t.y, 0);
                r.pops += scene_->getBurstLayer()->childrenCount() > before;
            }
            scene_->update(float(LF::FixedStepper::kStep));
            ++r.frames;
            WYVBaseElement* layer = scene_->getBubbleLayer();
            for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i)
                if (BaseElement* b = layer->getChild(i)) {
                    mix(r.trace, b->x);
                    mix(r.trace, b->y);
                }
        }
        r.score = scene_->getLevelScore();
        r.fevers = GameInfo::getFeverCount();
        return r;
    }
};

}  // namespace

TEST_F(SimulationTest, ASeedAndTheTouchesDecideTheRun) {
    RunResult a = play(12345);
    RunResult b = play(12345);
    EXPECT_EQ(a, b) << "score " << a.score << "/" << b.score << ", pops " << a.pops << "/" << b.pops << ", frames "
                    << a.frames << "/" << b.frames;
    EXPECT_GT(a.pops, 0);
    EXPECT_GT(a.frames, 60);
    // Another seed spawns other bubbles.
    RunResult c = play(54321);
    EXPECT_NE(a.trace, c.trace);
}

TEST_F(SimulationTest, A144HzDisplayPlaysLikeSixtyHertz) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>0</maxBubblesNumber>")));
    // Five seconds of a content falling from the top, and game time: once
    // stepped at 60 Hz, once through the shell's stepper fed by a 144 Hz
    // clock, once (the fault the stepper prevents) with raw 1/144 s frames.
    auto fall = [this](int mode) {
        startScene();
        BubbleContent* c = dropContent(Candy::createWithType(CANDY_KIND_0), 320, -100000);
        c->retain();
        LF::FixedStepper stepper;
        if (mode == 0) {
            for (int i = 0; i < 300; ++i) scene_->update(float(LF::FixedStepper::kStep));
        } else if (mode == 1) {
            for (int frame = 0; frame < 720; ++frame)
                for (int n = stepper.advance(1.0 / 144.0); n > 0; --n)
                    scene_->update(float(LF::FixedStepper::kStep));
        } else {
            for (int frame = 0; frame < 720; ++frame) scene_->update(float(1.0 / 144.0));
        }
        std::pair<float, float> out{c->y, scene_->getLevelTime()};
        c->release();
        return out;
    };
    auto at60 = fall(0);
    auto at144 = fall(1);
    auto raw144 = fall(2);
    EXPECT_FLOAT_EQ(at144.first, at60.first);
    EXPECT_FLOAT_EQ(at144.second, at60.second);
    EXPECT_NEAR(at60.second, 5.0f, 1e-3);
    // Unstepped, the per-frame fall would run more than twice as fast.
    EXPECT_GT(raw144.first - (-100000.0f), 2.0f * (at60.first - (-100000.0f)));
}
