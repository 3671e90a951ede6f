// The play field's frame step: spawning from the two bags, bubble motion,
// the level speed, the top line, and configurations the field must survive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "math/LRandom.h"

using namespace playtest;

namespace {

class PlayFieldTest : public PlayFieldFixture {
protected:
    // Walks the bubble layer's children up to lastIndex, skipping null slots, and guards against a
    // layer that has no children list yet.
    std::vector<Bubble*> bubbles() {
        std::vector<Bubble*> out;
        WYVBaseElement* layer = scene_->getBubbleLayer();
        for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i)
            if (BaseElement* b = layer->getChild(i)) out.push_back(static_cast<Bubble*>(b));
        return out;
    }
    int bubbleCount() { return scene_->getBubbleLayer()->childrenCount(); }
};

}  // namespace

// Start and end speed 0.1 replace 1. The first frame spawns the character's bubble at scale 1, and
// later bubbles come 102 frames apart, give or take one, up to ten. Every bubble without the
// character sits at scale 0.85.
TEST_F(PlayFieldTest, TenBubblesSpawnOneIntervalApartAndTheFirstHoldsTheCharacter) {
    // Slow bubbles so that none leaves the top meanwhile.
    useConfig(boxConfig(replaced(plainBox(0), "<startspeed>1</startspeed><endspeed>1</endspeed>",
                                 "<startspeed>0.1</startspeed><endspeed>0.1</endspeed>")));
    ASSERT_NE(startScene(), nullptr);
    // Starting without a tutorial reports only "tutorialEnd" to the delegate.
    EXPECT_EQ(delegate_.log, (std::vector<std::string>{"tutorialEnd"}));
    step(1);
    ASSERT_EQ(bubbleCount(), 1);
    EXPECT_EQ(bubbles()[0]->getContent(), scene_->getCharacter());
    EXPECT_EQ(scene_->getCharacter()->getContentType(), CONTENT_CHARACTER);
    EXPECT_FLOAT_EQ(bubbles()[0]->getCurrentScale(), 1.0f);
    // 1.7 s at 60 frames a second: 102 frames between spawns.
    int frame = 1;
    std::vector<int> spawnFrames{1};
    // The 2000-frame bound ends the loop if spawning stalls; spawnFrames starts at frame 1 for the
    // character's bubble.
    while (frame < 2000 && bubbleCount() < 10) {
        int before = bubbleCount();
        step(1);
        ++frame;
        if (bubbleCount() > before) spawnFrames.push_back(frame);
    }
    ASSERT_EQ(spawnFrames.size(), 10u);
    // One frame of tolerance covers rounding the 1.7 s interval into whole frames.
    for (size_t i = 1; i < spawnFrames.size(); ++i) EXPECT_NEAR(spawnFrames[i] - spawnFrames[i - 1], 102, 1);
    // 300 more frames would cover about three more intervals, yet the count stays at ten.
    step(300);
    EXPECT_EQ(bubbleCount(), 10);  // the limit
    for (Bubble* b : bubbles()) {
        if (b->getContent() != scene_->getCharacter()) {
            EXPECT_FLOAT_EQ(b->getCurrentScale(), 0.85f);
        }
    }
}

// With a cap of two and a 0.5 s interval, 40 frames fill the field, and the timer then runs out
// with no room. Popping one bubble lets the next spawn on the very next frame instead of after a
// fresh interval.
TEST_F(PlayFieldTest, WhenABubbleLeavesTheNextSpawnsOnTheNextFrame) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>2</maxBubblesNumber><bubbleAppearanceInterval>0.5"
                                    "</bubbleAppearanceInterval>")));
    ASSERT_NE(startScene(), nullptr);
    step(40);
    ASSERT_EQ(bubbleCount(), 2);
    step(60);  // the timer has long run out
    EXPECT_EQ(bubbleCount(), 2);
    Bubble* other = nullptr;
    for (Bubble* b : bubbles())
        if (b->getContent() != scene_->getCharacter()) other = b;
    ASSERT_NE(other, nullptr);
    scene_->processTouchDown(other->x, other->y, 0);
    // The touch takes the popped bubble off the bubble layer at once.
    EXPECT_EQ(bubbleCount(), 1);
    step(1);
    EXPECT_EQ(bubbleCount(), 2);
}

// For five seeds, nine direct addBubble calls give x positions that cover 160, 320 and 480 once in
// each block of three. Lanes are therefore drawn without repeats from a bag that refills when
// empty.
TEST_F(PlayFieldTest, LaneBagUsesEveryLaneOnceBeforeRepeating) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>100</maxBubblesNumber>")));
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        LRandom::seed(seed);
        ASSERT_NE(startScene(), nullptr);
        std::vector<float> xs;
        for (int i = 0; i < 9; ++i) {
            scene_->addBubble(false);
            // The newest bubble is the last child of the layer.
            xs.push_back(bubbles().back()->x);
        }
        for (int block = 0; block < 3; ++block) {
            std::set<float> lanes(xs.begin() + block * 3, xs.begin() + block * 3 + 3);
            EXPECT_EQ(lanes, (std::set<float>{160.0f, 320.0f, 480.0f})) << "seed " << seed << " block " << block;
        }
    }
}

// The road list 2,2,1 puts lane 2 in the bag twice. 300 draws give exactly 100 at x 160 (lane 1)
// and 200 elsewhere, so each bag is used up whole before it refills, with no sampling noise.
TEST_F(PlayFieldTest, RepeatedLaneNumbersWeighTheDraw) {
    useConfig(boxConfig(replaced(plainBox(0, "<maxBubblesNumber>10000</maxBubblesNumber>"),
                                 "<standardModeRoads>1,2,3</standardModeRoads>",
                                 "<standardModeRoads>2,2,1</standardModeRoads>")));
    ASSERT_NE(startScene(), nullptr);
    int lane1 = 0, lane2 = 0;
    for (int i = 0; i < 300; ++i) {
        scene_->addBubble(false);
        (bubbles().back()->x == 160.0f ? lane1 : lane2)++;
    }
    EXPECT_EQ(lane1, 100);
    EXPECT_EQ(lane2, 200);
}

// Each case swaps the default c1chance of 100 for other chances; after one draw, the rest of the
// bag plus the drawn content must equal the expected multiset. Chances of 20, 10 and 70 give ten
// slots: 2 spiders, 1 empty, 7 kind 0. With 50/25/25 the bag has four slots, and the c4 slot is
// left out, leaving 3 items.
TEST_F(PlayFieldTest, ContentBagFollowsTheChances) {
    struct Case {
        const char* chances;
        std::multiset<int> bag;
    } cases[] = {
        {"<spiders>20</spiders><emptyb>10</emptyb><c1chance>70</c1chance>",
         {BC_SPIDER, BC_SPIDER, BC_EMPTY, BC_CANDY_0, BC_CANDY_0, BC_CANDY_0, BC_CANDY_0, BC_CANDY_0, BC_CANDY_0,
          BC_CANDY_0}},
        // c4 only thins the bag: the rarest chance is 0.25.
        {"<c1chance>50</c1chance><c2chance>25</c2chance><c4chance>25</c4chance>", {BC_CANDY_0, BC_CANDY_0, BC_CANDY_1}},
        {"<c3chance>100</c3chance>", {BC_CANDY_GOLD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chances);
        std::string box = plainBox(0, "<maxBubblesNumber>100</maxBubblesNumber>");
        box.replace(box.find("<c1chance>100</c1chance>"), std::string("<c1chance>100</c1chance>").size(), c.chances);
        useConfig(boxConfig(box));
        ASSERT_NE(startScene(), nullptr);
        step(1);  // the character's bubble
        // addBubble(false) draws one content from the bag for the new bubble.
        scene_->addBubble(false);
        // One content was drawn from a fresh bag.
        std::multiset<int> rest(scene_->getContentBag().begin(), scene_->getContentBag().end());
        BubbleContent* drawn = bubbles().back()->getContent();
        int kind = BC_EMPTY;
        if (drawn->getContentType() == CONTENT_SPIDER) kind = BC_SPIDER;
        // Candy kinds map onto BC_ codes by offset from BC_CANDY_0, so both enums must keep the
        // same order.
        if (drawn->getContentType() == CONTENT_CANDY) kind = int(BC_CANDY_0) + int(static_cast<Candy*>(drawn)->getCandyType());
        rest.insert(kind);
        EXPECT_EQ(rest, c.bag);
    }
}

// At level speed 1, a 0.1 s step raises a free bubble 20 units (500 to 480), and x follows 200 +
// 50·sin(2·0.1). The character's bubble has its own factor. At y 60 it is 0.45 + 60·0.55/120 =
// 0.725, a rise of 14.5. Above the top, at y -10, it is 0.45.
TEST_F(PlayFieldTest, BubblesRiseSwayAndTheCharactersSlowsAboveTheTop) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>0</maxBubblesNumber>")));
    ASSERT_NE(startScene(), nullptr);
    GameInfo::setLevelSpeed(1.0f);
    Bubble* plain = placeBubble(Candy::createWithType(CANDY_KIND_0), 200, 500, 1.0f);
    plain->setMoveWidth(50);
    plain->setFrequency(2);
    plain->setDirection(1);
    step(1, 0.1f);
    // 200 units a second at speed 1; sway about the lane.
    EXPECT_NEAR(plain->y, 480.0f, 1e-3);
    EXPECT_NEAR(plain->x, 200.0f + 50.0f * std::sin(2.0f * 0.1f), 1e-3);
    struct Case {
        float y;
        float factor;
    } cases[] = {{500, 1.0f}, {60, 0.45f + 60 * 0.55f / 120}, {0, 1.0f}, {-10, 0.45f}};
    for (const Case& c : cases) {
        Bubble* home = placeCharacterBubble(320, c.y);
        // A speed factor of 1 leaves only the bubble's height to set the rise.
        home->setSpeedFactor(1.0f);
        home->calculatePhysics(0.1f);
        EXPECT_NEAR(c.y - home->y, 20.0f * c.factor, 1e-3) << "at y " << c.y;
        // Keep it away from the top line for the next case.
        scene_->getBubbleLayer()->removeChild(home);
    }
}

TEST_F(PlayFieldTest, LongStepsAreCutAndZeroStepsMoveNothing) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>0</maxBubblesNumber>")));
    struct Case {
        float dt;
        float rise;
    } cases[] = {{0.5f, 20.0f}, {0.1f, 20.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        ASSERT_NE(startScene(), nullptr);
        GameInfo::setLevelSpeed(1.0f);
        Bubble* b = placeBubble(Candy::createWithType(CANDY_KIND_0), 200, 500, 1.0f);
        // The dropped candy has a horizontal move of 2 and sits far from the bubble, so it does
        // not land during the step.
        BubbleContent* f = dropContent(Candy::createWithType(CANDY_KIND_1), 500, 300, Vector{2.0f, 0.0f});
        scene_->update(c.dt);
        EXPECT_NEAR(500.0f - b->y, c.rise, 1e-3);
        EXPECT_TRUE(std::isfinite(f->x) && std::isfinite(f->y));
        EXPECT_TRUE(std::isfinite(b->x) && std::isfinite(b->y));
        EXPECT_TRUE(std::isfinite(scene_->getLevelTime()));
    }
}

TEST_F(PlayFieldTest, LevelSpeedRampsAfterTheStartTime) {
    struct Case {
        const char* speed;
        float at1, at3, at10;
    } cases[] = {
        // Start 0.5, end 1, after 2 s, 1/4 of a unit per second.
        {"<startspeed>0.5</startspeed><endspeed>1</endspeed><starttimespeed>2</starttimespeed><timespeed>4</timespeed>",
         0.5f, 0.75f, 1.0f},
        // A change time of 0 jumps to the end speed.
        {"<startspeed>0.5</startspeed><endspeed>1</endspeed><starttimespeed>2</starttimespeed><timespeed>0</timespeed>",
         0.5f, 1.0f, 1.0f},
        // Slowing down works the same way.
        {"<startspeed>1</startspeed><endspeed>0.5</endspeed><starttimespeed>0</starttimespeed><timespeed>2</timespeed>",
         0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        std::string box = plainBox(0, "<maxBubblesNumber>0</maxBubblesNumber>");
        // The case's speed tags replace everything before <c1chance>, so this expects the speed
        // part to come first in plainBox.
        box.replace(0, box.find("<c1chance>"), c.speed);
        useConfig(boxConfig(box));
        ASSERT_NE(startScene(), nullptr);
        // 60, then 120, then 420 frames mark 1 s, 3 s and 10 s at 60 frames a second.
        step(60);
        EXPECT_NEAR(GameInfo::getLevelSpeed(), c.at1, 0.02f);
        step(120);
        EXPECT_NEAR(GameInfo::getLevelSpeed(), c.at3, 0.02f);
        step(420);
        EXPECT_NEAR(GameInfo::getLevelSpeed(), c.at10, 0.02f);
    }
}

// The plain bubble at y -119 leaves the field after one frame's rise of about 3.3 units at speed
// 1. Its content goes with it, with no score, no "burst" and no pop sound of its own. The
// character's bubble at y 13 pops instead and drops the character.
TEST_F(PlayFieldTest, BubblesLeavingTheTopVanishSilentlyButTheCharacterFalls) {
    useConfig(boxConfig(plainBox(0, "<maxBubblesNumber>0</maxBubblesNumber>")));
    ASSERT_NE(startScene(), nullptr);
    Bubble* plain = placeBubble(Candy::createWithType(CANDY_KIND_0), 200, -119, 1.0f);
    Bubble* home = placeCharacterBubble(450, 13);
    home->setSpeedFactor(1.0f);
    GameInfo::setLevelSpeed(1.0f);
    step(1);
    EXPECT_EQ(scene_->getBubbleLayer()->getChildren()->indexOfObject(plain), -1);
    EXPECT_EQ(plain->getContent(), nullptr);
    EXPECT_EQ(scene_->getFallingLayer()->childrenCount(), 1);  // only the character
    EXPECT_EQ(sound_->playedCount(28), 1);                     // only the character's pop
    EXPECT_EQ(scene_->getLevelScore(), 0);
    EXPECT_EQ(home->getContent(), nullptr);
    EXPECT_NE(scene_->getCharacter(), nullptr);
    EXPECT_EQ(delegate_.count("burst"), 0);  // not a player's pop
}

// A configuration without lanes never reaches a run (the check when a game
// is loaded refuses it); lane lists changed under a running scene must
// still not be drawn from.
TEST_F(PlayFieldTest, AModeWithoutLanesSkipsSpawningAndSaysSoOnce) {
    struct Case {
        const char* name;
        bool fever;  // empty the fever lanes and revive, else the standard ones
        int frames;  // fever time lasts 1 s
        int skips;   // one per spawn interval (1.7 s, in fever 1.5 s)
    } cases[] = {{"standard lanes emptied", false, 300, 3}, {"fever lanes emptied, then a revive", true, 50, 1}};
    // Each case starts on the playable box. It then empties either the standard road list, or the
    // fever one followed by a revive that turns fever on. Stderr must show "no lane" exactly once,
    // while getSkippedSpawns counts every interval: 3 over 300 frames, 1 over 50 frames in fever.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useConfig(boxConfig(plainBox(0)));
        ASSERT_NE(startScene(), nullptr);
        BoxParameters* p = GameInfo::getCurrentBoxParameters();
        ASSERT_TRUE(p->isPlayable());
        testing::internal::CaptureStderr();
        if (c.fever) {
            p->getFeverTimeParameters()->setRoadIndexes(LArray<LNumber>::create());
            scene_->revive();
        } else {
            p->setRoadIndexes(LArray<LNumber>::create());
        }
        step(c.frames);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene_->getBubbleLayer()->childrenCount(), 0);
        EXPECT_EQ(scene_->getSkippedSpawns(), c.skips);
        size_t first = log.find("no lane");
        ASSERT_NE(first, std::string::npos) << log;
        // A search from just after the first match must find no second message.
        EXPECT_EQ(log.find("no lane", first + 1), std::string::npos) << log;
        // Fever is turned off by hand because the revive case leaves it on for the next case.
        GameInfo::setFeverTime(false);
    }
}

// A run is still in fever when the next box, with requirement 4, is loaded with both tutorial
// flags on. show() clears fever and its delay and starts the tutorial. A second show with the
// global flag off resets score, pops, bubbles and character, puts the character next and reads
// requirement 4.
TEST_F(PlayFieldTest, ShowAfterARunLostInFeverStartsClean) {
    useConfig(boxConfig(plainBox(1)));
    ASSERT_NE(startScene(), nullptr);
    step(1);
    placeBubble(Candy::createWithType(CANDY_KIND_0), 320, 500);
    scene_->processTouchDown(320, 500, 0);
    ASSERT_TRUE(GameInfo::getFeverTime());
    // The next game loads other parameters; the old ones are gone.
    useConfig(boxConfig(plainBox(4)));
    // Both flags are set so that the first show enters the tutorial.
    GameInfo::setTutorialNeededGlobal(true);
    GameInfo::setTutorialNeeded(true);
    scene_->show();
    EXPECT_FALSE(GameInfo::getFeverTime());
    EXPECT_EQ(scene_->getFeverDelay(), 0.0f);
    EXPECT_TRUE(scene_->isTutorialActive());
    step(5);
    GameInfo::setTutorialNeededGlobal(false);
    scene_->show();
    EXPECT_EQ(scene_->getFeverRequirement(), 4);
    EXPECT_EQ(scene_->getLevelScore(), 0);
    EXPECT_EQ(scene_->getPopedBubblesCount(), 0);
    EXPECT_EQ(scene_->getBubbleLayer()->childrenCount(), 0);
    EXPECT_EQ(scene_->getCharacter(), nullptr);
    EXPECT_TRUE(scene_->isCharacterNext());
}

namespace {

// The box a game falls back to when neither the configuration nor the
// bundle has a usable one.
TEST_F(PlayFieldTest, TheBuiltInBoxPlays) {
    // The scene takes its start speed and fever requirement from the built-in box. 200 frames,
    // over 3 s, bring up the character's bubble and at least one from the bag with no skipped
    // spawn.
    BoxParameters* builtIn = MapParser::builtInBoxParameters();
    ASSERT_NE(builtIn, nullptr);
    GameInfo::setCurrentBoxParameters(builtIn);
    ASSERT_NE(startScene(), nullptr);
    EXPECT_FLOAT_EQ(GameInfo::getLevelSpeed(), builtIn->getSpeedParameters()->getStartSpeed());
    EXPECT_EQ(scene_->getFeverRequirement(), builtIn->getFeverTimeParameters()->getRequirement());
    // It plays: the character and then bubbles from the bag come up.
    step(200);
    EXPECT_GE(bubbleCount(), 2);
    EXPECT_EQ(scene_->getSkippedSpawns(), 0);
}

// Tile speed 1e60, start speed 1e39 (beyond float range), position 3e38, and sway width and
// frequency 1e60 must still leave every bubble and falling content and the level speed finite over
// 600 frames. A touch every 20 frames sends contents falling.
TEST_F(PlayFieldTest, HugeSettingsKeepEveryPositionFinite) {
    std::string box = plainBox(2, "<leftTileSpeed>1e60</leftTileSpeed>");
    box = replaced(box, "<startspeed>1</startspeed>", "<startspeed>1e39</startspeed>");
    box = replaced(box, "<position>0.5</position><moveWidth>0.05</moveWidth><frequency>1</frequency>",
                   "<position>3e38</position><moveWidth>1e60</moveWidth><frequency>1e60</frequency>");
    useConfig(boxConfig(box));
    ASSERT_NE(startScene(), nullptr);
    for (int frame = 0; frame < 600; ++frame) {
        step(1);
        if (frame % 20 == 0) scene_->processTouchDown(320, 480, 0);
        // The ASSERT stops at the first frame with a non-finite position.
        for (Bubble* b : bubbles()) ASSERT_TRUE(std::isfinite(b->x) && std::isfinite(b->y)) << "frame " << frame;
        WYVBaseElement* falling = scene_->getFallingLayer();
        for (int i = 0; falling->children && i <= falling->children->lastIndex(); ++i)
            if (BaseElement* f = falling->getChild(i)) {
                ASSERT_TRUE(std::isfinite(f->x) && std::isfinite(f->y)) << "frame " << frame;
            }
        ASSERT_TRUE(std::isfinite(GameInfo::getLevelSpeed()));
    }
}

}  // namespace
