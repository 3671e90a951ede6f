// The rules of play: what a falling content does to the bubble it lands
// in, which bubble a touch pops, scoring and its tips, the new-record
// banner, fever time and losing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/game/GameObjects/ScoreTip.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"

using namespace playtest;

namespace {

// A box whose field fills only by hand: no bubble spawns by itself.
std::string stillBox(int requirement = 0, const std::string& extra = "") {
    // The requirement goes through to plainBox, and the extra XML is appended after a zero
    // maxBubblesNumber. Each test therefore places every bubble itself with the fixture helpers,
    // and frame steps never add one.
    return boxConfig(plainBox(requirement, "<maxBubblesNumber>0</maxBubblesNumber>" + extra));
}

// Turns a test label into a freshly created content. "candy2" creates the gold kind, and an
// unknown label gives nullptr, which CollisionMatrixCoversEveryPair catches with an ASSERT before
// use.
BubbleContent* makeContent(const std::string& what) {
    if (what == "empty") return EmptyContent::create();
    if (what == "spider") return Spider::create();
    if (what == "character") return Nibblo::create();
    if (what == "candy0") return Candy::createWithType(CANDY_KIND_0);
    if (what == "candy1") return Candy::createWithType(CANDY_KIND_1);
    if (what == "candy2") return Candy::createWithType(CANDY_GOLD);
    return nullptr;
}

// Every test starts from a running scene on the still box. Tests that loop over cases call
// startScene again for each case to reset the field, and tests that need other settings call
// useConfig first.
class GameRulesTest : public PlayFieldFixture {
protected:
    // A fatal failure inside SetUp makes gtest skip the test body, so no test runs on a scene that
    // failed to start.
    void SetUp() override {
        PlayFieldFixture::SetUp();
        useConfig(stillBox());
        ASSERT_NE(startScene(), nullptr);
    }
    // Counts what has not landed yet: contents popped out of a bubble or dropped with dropContent.
    int falling() { return scene_->getFallingLayer()->childrenCount(); }
    // Score tips are counted as children of the effects layer, so the checks below expect nothing
    // else to be added there during the frames they step.
    int tips() { return scene_->getEffectsLayer()->childrenCount(); }
};

}  // namespace

// Calls the static GameScene::getCollisionResult for each listed falling/held pair of the six
// labels, without placing anything on the field.
TEST_F(GameRulesTest, CollisionMatrixCoversEveryPair) {
    struct Case {
        const char* falling;
        const char* held;
        int result;
    } cases[] = {
        // Candies falling.
        {"candy0", "empty", COLLISION_TAKES_BUBBLE},    {"candy0", "candy0", COLLISION_MATCH},
        {"candy0", "candy1", COLLISION_TAKES_BUBBLE},   {"candy0", "candy2", COLLISION_TAKES_BUBBLE},
        {"candy0", "spider", COLLISION_HELD_EATS},      {"candy0", "character", COLLISION_HELD_EATS},
        {"candy1", "empty", COLLISION_TAKES_BUBBLE},    {"candy1", "candy0", COLLISION_TAKES_BUBBLE},
        {"candy1", "candy1", COLLISION_MATCH},          {"candy1", "candy2", COLLISION_TAKES_BUBBLE},
        {"candy1", "spider", COLLISION_HELD_EATS},      {"candy1", "character", COLLISION_HELD_EATS},
        {"candy2", "empty", COLLISION_TAKES_BUBBLE},    {"candy2", "candy0", COLLISION_TAKES_BUBBLE},
        {"candy2", "candy1", COLLISION_TAKES_BUBBLE},   {"candy2", "candy2", COLLISION_TAKES_BUBBLE},
        {"candy2", "spider", COLLISION_GOLD_ON_SPIDER}, {"candy2", "character", COLLISION_HELD_EATS},
        // Spiders falling.
        {"spider", "empty", COLLISION_TAKES_BUBBLE},    {"spider", "candy0", COLLISION_FALLING_EATS},
        {"spider", "candy1", COLLISION_FALLING_EATS},   {"spider", "candy2", COLLISION_FALLING_EATS},
        {"spider", "spider", COLLISION_TAKES_BUBBLE},   {"spider", "character", COLLISION_TAKES_BUBBLE},
        // The character falling.
        {"character", "empty", COLLISION_TAKES_BUBBLE}, {"character", "candy0", COLLISION_FALLING_EATS},
        {"character", "candy1", COLLISION_FALLING_EATS}, {"character", "candy2", COLLISION_FALLING_EATS},
        {"character", "spider", COLLISION_FIGHT},       {"character", "character", COLLISION_NONE},
        // An empty content never falls; if it did, it would only fill an empty bubble.
        {"empty", "empty", COLLISION_TAKES_BUBBLE},     {"empty", "candy0", COLLISION_NONE},
        {"empty", "spider", COLLISION_NONE},            {"empty", "character", COLLISION_NONE},
    };
    // Each case builds two new contents, and the streamed labels name the failing pair in the
    // message.
    for (const Case& c : cases) {
        BubbleContent* f = makeContent(c.falling);
        BubbleContent* h = makeContent(c.held);
        // Stops at the first label makeContent does not know, instead of passing nullptr on.
        ASSERT_TRUE(f && h);
        EXPECT_EQ(GameScene::getCollisionResult(f, h), c.result) << c.falling << " onto " << c.held;
    }
    // A null falling content gives COLLISION_NONE.
    EXPECT_EQ(GameScene::getCollisionResult(nullptr, makeContent("empty")), COLLISION_NONE);
}

// Each case restarts the scene, places bubbles in list order along y 500 and touches at touchX; a
// popped bubble shows up on the burst layer. A spider within reach wins, the first-placed spider
// wins among spiders, candies beat empty and empty beats the character, ties go to the later
// bubble. Reach is inclusive: from 300, a touch at 400 hits and one at 400.01 misses.
TEST_F(GameRulesTest, TouchPicksSpiderFirstThenPriorityThenTheLaterBubble) {
    struct Case {
        const char* name;
        // Placement order matters because ties and the choice between spiders depend on it.
        std::vector<std::pair<const char*, float>> bubbles;  // content, x (all at y 500)
        float touchX;
        // With -1 no bubble may appear in the burst layer.
        int popped;  // index in the list, -1 none
    } cases[] = {
        {"candy beats empty", {{"empty", 300}, {"candy0", 320}}, 310, 1},
        {"candy beats empty in either order", {{"candy0", 300}, {"empty", 320}}, 310, 0},
        {"a later spider beats a candy", {{"candy0", 300}, {"spider", 330}}, 310, 1},
        {"of two spiders the earlier", {{"spider", 300}, {"spider", 320}}, 310, 0},
        {"empty beats the character", {{"character", 300}, {"empty", 320}}, 310, 1},
        {"equal priority: the later", {{"candy0", 300}, {"candy1", 320}}, 310, 1},
        {"exactly 100 away hits", {{"candy0", 300}}, 400, 0},
        {"just beyond 100 misses", {{"candy0", 300}}, 400.01f, -1},
        {"a spider out of reach does not count", {{"spider", 100}, {"candy0", 300}}, 310, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(startScene(), nullptr);
        std::vector<Bubble*> placed;
        for (const auto& [what, x] : c.bubbles) {
            // The character goes through placeCharacterBubble, which the other tests show makes it
            // the scene's getCharacter().
            if (std::string(what) == "character") {
                placed.push_back(placeCharacterBubble(x, 500));
            } else {
                placed.push_back(placeBubble(makeContent(what), x, 500));
            }
        }
        scene_->processTouchDown(c.touchX, 500, 0);
        for (size_t i = 0; i < placed.size(); ++i) {
            // indexOfObject gives -1 for an object outside the layer, so >= 0 means the bubble was
            // popped.
            bool inBurst = scene_->getBurstLayer()->getChildren()->indexOfObject(placed[i]) >= 0;
            EXPECT_EQ(inBurst, int(i) == c.popped) << "bubble " << i;
        }
    }
}

// A bubble with touchable off is skipped by the hit test even when touched at its centre. Once
// touchable again, the same touch pops it, the delegate hears "burst" once and one popped bubble
// is counted.
TEST_F(GameRulesTest, TouchIgnoresBubblesThatAreNotTouchableAndALostRun) {
    Bubble* b = placeBubble(makeContent("candy0"), 300, 500);
    b->setTouchable(false);
    EXPECT_TRUE(scene_->processTouchDown(300, 500, 0));  // always taken
    EXPECT_EQ(scene_->getBurstLayer()->childrenCount(), 0);
    b->setTouchable(true);
    scene_->processTouchDown(300, 500, 0);
    EXPECT_EQ(scene_->getBurstLayer()->childrenCount(), 1);
    EXPECT_EQ(sound_->playedCount(28), 1);  // the pop
    EXPECT_EQ(delegate_.count("burst"), 1);
    EXPECT_EQ(scene_->getPopedBubblesCount(), 1);
}

// Popping an empty bubble leaves nothing falling. Popping the candy bubble moves its content onto
// the falling layer at the bubble's position (200, 500), marks it as out of a bubble and clears
// the bubble.
TEST_F(GameRulesTest, ThePoppedContentFallsAndAnEmptyOneIsGone) {
    Bubble* candy = placeBubble(makeContent("candy0"), 200, 500);
    placeBubble(makeContent("empty"), 450, 500);
    scene_->processTouchDown(450, 500, 0);
    EXPECT_EQ(falling(), 0);
    scene_->processTouchDown(200, 500, 0);
    ASSERT_EQ(falling(), 1);
    // Only the candy can be on the falling layer here, so child 0 is cast to BubbleContent.
    BubbleContent* f = static_cast<BubbleContent*>(scene_->getFallingLayer()->getChild(0));
    EXPECT_FALSE(f->getInBubble());
    EXPECT_FLOAT_EQ(f->x, 200);
    EXPECT_FLOAT_EQ(f->y, 500);
    EXPECT_EQ(candy->getContent(), nullptr);
    // The popped bubbles leave once their animation has ended.
    step(1);
    // One frame is enough for these burst animations to end and remove both popped bubbles.
    EXPECT_EQ(scene_->getBurstLayer()->childrenCount(), 0);
}

// Each case restarts, places the held content at (320, 500) and drops the falling one 50 units
// above; one step is enough for them to meet. For example, kind 1 onto kind 1 leaves a gold candy
// in the bubble, nothing falling, no score and one tip.
TEST_F(GameRulesTest, LandingOutcomes) {
    struct Case {
        const char* name;
        const char* falling;
        const char* held;
        // After one frame: what the bubble holds, how many contents fall,
        // the score, and the tips shown.
        const char* heldAfter;
        int fallingAfter;
        int score;
        int tips;
    } cases[] = {
        {"kind 0 on kind 0 matches into kind 1", "candy0", "candy0", "candy1", 0, 0, 0},
        {"kind 1 on kind 1 matches into gold with a tip", "candy1", "candy1", "candy2", 0, 0, 1},
        {"gold on gold swaps", "candy2", "candy2", "candy2", 1, 0, 0},
        {"kind 0 on kind 1 swaps and kind 1 falls on", "candy0", "candy1", "candy0", 1, 0, 0},
        {"a spider eats a falling candy", "candy1", "spider", "spider", 0, 0, 0},
        {"a spider falling on gold eats it without score", "spider", "candy2", "spider", 0, 0, 0},
        {"a spider falling on a candy eats it", "spider", "candy1", "spider", 0, 0, 0},
        {"gold knocks the spider out", "candy2", "spider", "empty", 2, 0, 0},
        {"a spider takes an empty bubble", "spider", "empty", "spider", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(startScene(), nullptr);
        Bubble* b = placeBubble(makeContent(c.held), 320, 500);
        dropContent(makeContent(c.falling), 320, 450);
        step(1);
        BubbleContent* now = b->getContent();
        ASSERT_NE(now, nullptr);
        // This content is only a reference for kind and candy type; it is never placed, so only
        // the kind is compared, never the object.
        BubbleContent* expect = makeContent(c.heldAfter);
        EXPECT_EQ(now->getContentType(), expect->getContentType());
        if (now->getContentType() == CONTENT_CANDY) {
            EXPECT_EQ(static_cast<Candy*>(now)->getCandyType(), static_cast<Candy*>(expect)->getCandyType());
        }
        // Whatever ends up in the bubble must be marked as inside it.
        EXPECT_TRUE(now->getInBubble());
        // A swap sends the former held content down (1), gold on a spider leaves two contents
        // falling, and eating or matching leaves none.
        EXPECT_EQ(falling(), c.fallingAfter);
        EXPECT_EQ(scene_->getLevelScore(), c.score);
        EXPECT_EQ(tips(), c.tips);
    }
}

// A kind-0 match counts as common and plays exactly one of sounds 62 and 63. A kind-1 match counts
// as uncommon and plays 64; that second pair sits at x 100, apart from the first bubble.
TEST_F(GameRulesTest, MatchesCountAndSound) {
    placeBubble(makeContent("candy0"), 320, 500);
    dropContent(makeContent("candy0"), 320, 450);
    step(1);
    EXPECT_EQ(GameInfo::getCommonMatches(), 1);
    EXPECT_EQ(sound_->playedCount(62) + sound_->playedCount(63), 1);
    placeBubble(makeContent("candy1"), 100, 500);
    dropContent(makeContent("candy1"), 100, 450);
    step(1);
    EXPECT_EQ(GameInfo::getUncommonMatches(), 1);
    EXPECT_EQ(sound_->playedCount(64), 1);
}

// The spider's bubble sways with width 60, frequency 1 and direction 1 at level speed 1. Gold
// dropped 60 units above reaches it in one frame and empties it, then moves at -8 times the
// bubble's horizontal move of that frame with no vertical part. A bubble drifting right throws it
// left, and the next step checks this by x decreasing.
TEST_F(GameRulesTest, GoldCandyBouncesOffTheSpiderOppositeToTheSway) {
    Bubble* b = placeBubble(makeContent("spider"), 320, 500, 1.0f);
    b->setMoveWidth(60);
    b->setFrequency(1);
    b->setDirection(1);
    GameInfo::setLevelSpeed(1);
    BubbleContent* gold = dropContent(makeContent("candy2"), 320, 440);
    step(1);
    ASSERT_EQ(b->getContent()->getContentType(), CONTENT_EMPTY);
    ASSERT_GT(b->getMove().x, 0.0f);  // swaying to the right this frame
    EXPECT_FLOAT_EQ(gold->getContentMove().x, -8.0f * b->getMove().x);
    EXPECT_FLOAT_EQ(gold->getContentMove().y, 0.0f);
    float before = gold->x;
    step(1);
    EXPECT_LT(gold->x, before);
}

// In half the cases the candy falls onto the character's bubble. In the other half the character
// is popped from y 200 and falls onto a candy bubble at y 320. Either way it eats for 1, 5 or 15
// points by kind, the delegate hears "candy <score>" once, one ScoreTip with that score shows, and
// sound 13 plays only for gold.
TEST_F(GameRulesTest, CharacterScoresWhatItEatsWithATip) {
    struct Case {
        const char* candy;
        int score;
        bool characterFalls;  // the character falls onto the candy
    } cases[] = {{"candy0", 1, false}, {"candy1", 5, false}, {"candy2", 15, false},
                 {"candy0", 1, true},  {"candy1", 5, true},  {"candy2", 15, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.candy) + (c.characterFalls ? " below the character" : " onto the character"));
        ASSERT_NE(startScene(), nullptr);
        // Clearing the log and the played sounds keeps counts from earlier cases out of this one.
        delegate_.log.clear();
        sound_->played.clear();
        if (c.characterFalls) {
            Bubble* home = placeCharacterBubble(320, 200);
            scene_->processTouchDown(320, 200, 0);  // the character falls
            // Popping the character's home bubble empties it at once.
            ASSERT_EQ(home->getContent(), nullptr);
            Bubble* b = placeBubble(makeContent(c.candy), 320, 320);
            // Ten frames give the falling character time to cover the 120 units down to the candy
            // bubble.
            step(10);
            // After eating, the character sits in the candy's bubble.
            EXPECT_EQ(b->getContent(), scene_->getCharacter());
        } else {
            placeCharacterBubble(320, 500);
            dropContent(makeContent(c.candy), 320, 450);
            step(1);
        }
        EXPECT_EQ(scene_->getLevelScore(), c.score);
        EXPECT_EQ(delegate_.count("candy " + std::to_string(c.score)), 1);
        ASSERT_EQ(tips(), 1);
        ScoreTip* tip = static_cast<ScoreTip*>(scene_->getEffectsLayer()->getChild(0));
        EXPECT_EQ(tip->getScore(), c.score);
        bool gold = std::string(c.candy) == "candy2";
        EXPECT_EQ(sound_->playedCount(13) > 0, gold);
    }
}

// With record 0 the banner never shows, even at 45 points. With record 20, one gold (15) stays
// below, two (30) pass it, and four (60) still show it once with one sound 40. Record 30 against
// 30 points shows nothing, so the score must be strictly above.
TEST_F(GameRulesTest, NewRecordBannerOncePerRunAboveAPositiveRecord) {
    struct Case {
        int record;
        int candies;  // gold candies eaten (15 each)
        bool shown;
    } cases[] = {{0, 3, false}, {20, 1, false}, {20, 2, true}, {20, 4, true}, {30, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.record) + ", " + std::to_string(c.candies) + " gold");
        GameInfo::setLevelRecord(0, c.record);
        ASSERT_NE(startScene(), nullptr);
        sound_->played.clear();
        placeCharacterBubble(320, 500);
        // Each gold drop lands in one frame in the same character bubble and adds 15.
        for (int i = 0; i < c.candies; ++i) {
            dropContent(makeContent("candy2"), 320, 450);
            step(1);
        }
        EXPECT_EQ(scene_->getLevelScore(), 15 * c.candies);
        EXPECT_EQ(scene_->isRecordShown(), c.shown);
        EXPECT_EQ(sound_->playedCount(40), c.shown ? 1 : 0);
        EXPECT_EQ(scene_->getRecordCaption()->visible, c.shown);
    }
}

// With requirement 10 on the still box, each pop made outside fever counts toward it. Fever starts
// after 10, then 15, then 22 counted pops, so the requirement grows after each fever.
TEST_F(GameRulesTest, FeverStartsAtTheRequirementWhichGrowsByTheCoefficient) {
    useConfig(stillBox(10, ""));
    ASSERT_NE(startScene(), nullptr);
    std::vector<int> startedAt;
    int counted = 0;
    // Sixty pops leave room for three starts: 10 + 15 + 22 = 47 counted pops plus one pop inside
    // each fever.
    for (int pop = 1; pop <= 60; ++pop) {
        placeBubble(makeContent("candy0"), 320, 500);
        bool before = GameInfo::getFeverTime();
        scene_->processTouchDown(320, 500, 0);
        // counted takes only pops made while fever was off before the touch, including the pop
        // that starts it.
        if (!before) ++counted;
        if (!before && GameInfo::getFeverTime()) {
            startedAt.push_back(counted);
            counted = 0;
            // Sound 65 plays once per fever start, so its count equals the starts seen so far.
            EXPECT_EQ(sound_->playedCount(65), int(startedAt.size()));
            // Pops during fever time do not count; it ends after its second.
            placeBubble(makeContent("candy0"), 320, 500);
            scene_->processTouchDown(320, 500, 0);
            // The counter reads 0 right after the start, and the pop during fever does not raise
            // it.
            EXPECT_EQ(scene_->getPopedBubblesCount(), 0);
            // At 60 frames a second, 70 frames are past that second, and the ASSERT makes sure
            // fever is off before counting resumes.
            step(70);
            ASSERT_FALSE(GameInfo::getFeverTime());
        }
    }
    EXPECT_EQ(startedAt, (std::vector<int>{10, 15, 22}));
    EXPECT_EQ(GameInfo::getFeverCount(), 3);
}

// Spawning runs every 0.1 s up to 30 bubbles with requirement 1, and the replacement adds a 0.5 s
// start delay and a 0.25 s end delay next to the 1 s duration. One pop starts fever. For 29 frames
// (under 0.5 s) no bubble spawns and the full second remains; by frame 60 spawning has resumed and
// the time left has dropped.
TEST_F(GameRulesTest, FeverDelaysHoldSpawningAndTheDuration) {
    useConfig(boxConfig(replaced(plainBox(1, "<maxBubblesNumber>30</maxBubblesNumber><bubbleAppearanceInterval>0.1"
                                             "</bubbleAppearanceInterval>"),
                                 "<duration>1</duration>",
                                 "<duration>1</duration><startDelay>0.5</startDelay><endDelay>0.25</endDelay>"
                                 "<maxBubblesNumber>30</maxBubblesNumber>")));
    ASSERT_NE(startScene(), nullptr);
    step(1);  // the character's bubble
    placeBubble(makeContent("candy0"), 320, 500);
    scene_->processTouchDown(320, 500, 0);
    ASSERT_TRUE(GameInfo::getFeverTime());
    int count = scene_->getBubbleLayer()->childrenCount();
    step(29);  // within the start delay: no spawn, the duration waits
    EXPECT_EQ(scene_->getBubbleLayer()->childrenCount(), count);
    EXPECT_FLOAT_EQ(scene_->getFeverTimeLeft(), 1.0f);
    step(31);
    EXPECT_GT(scene_->getBubbleLayer()->childrenCount(), count);
    EXPECT_LT(scene_->getFeverTimeLeft(), 1.0f);
    // The duration runs out; the end delay starts.
    for (int i = 0; i < 120 && GameInfo::getFeverTime(); ++i) step(1);
    EXPECT_FALSE(GameInfo::getFeverTime());
    EXPECT_GT(scene_->getFeverDelay(), 0.0f);
    // Pops during the end delay do not count.
    placeBubble(makeContent("candy0"), 320, 500);
    scene_->processTouchDown(320, 500, 0);
    EXPECT_EQ(scene_->getPopedBubblesCount(), 0);
}

// The character's home at y 800 is popped, and 60 frames let the character fall out of the field.
// That ends the level once: the scene stops, character and falling layer are cleared, sound 21
// plays once, "lostAnimation" and "lost" reach the delegate once each, and the fail number is 1.
TEST_F(GameRulesTest, LosingTheCharacterStopsTheRunOnce) {
    Bubble* home = placeCharacterBubble(320, 800);
    ASSERT_NE(home, nullptr);
    scene_->processTouchDown(320, 800, 0);
    // Right after the pop the character still exists as falling content; it is cleared only once
    // it has left the field.
    ASSERT_NE(scene_->getCharacter(), nullptr);
    step(60);
    EXPECT_TRUE(scene_->isLevelEnded());
    EXPECT_TRUE(scene_->isStopped());
    EXPECT_EQ(scene_->getCharacter(), nullptr);  // it left the field
    EXPECT_EQ(scene_->getFallingLayer()->childrenCount(), 0);
    EXPECT_EQ(sound_->playedCount(21), 1);
    EXPECT_EQ(delegate_.count("lostAnimation"), 1);
    EXPECT_EQ(delegate_.count("lost"), 1);
    EXPECT_EQ(scene_->getFailNumber(), 1);
    // Stopped: frames and touches do nothing.
    float t = scene_->getLevelTime();
    placeBubble(makeContent("candy0"), 320, 500);
    scene_->processTouchDown(320, 500, 0);
    step(10);
    EXPECT_EQ(scene_->getLevelTime(), t);
    EXPECT_EQ(scene_->getBurstLayer()->childrenCount(), 0);
}

// This box spawns on its own, so the character arrives in the first frame and bubbleHolding finds
// its bubble. After the loss, revive clears stopped and ended, makes the character come next,
// turns fever on and counts one revive. A new character appears within 200 frames with the score
// kept.
TEST_F(GameRulesTest, ReviveContinuesWithFeverAndANewCharacter) {
    useConfig(boxConfig(plainBox(10)));
    ASSERT_NE(startScene(), nullptr);
    step(1);
    Bubble* home = bubbleHolding(scene_->getCharacter());
    ASSERT_NE(home, nullptr);
    scene_->processTouchDown(home->x, home->y, 0);
    // 120 frames give the character time to fall off from wherever its bubble was.
    step(120);
    ASSERT_TRUE(scene_->isStopped());
    int score = scene_->getLevelScore();
    scene_->revive();
    EXPECT_FALSE(scene_->isStopped());
    EXPECT_FALSE(scene_->isLevelEnded());
    EXPECT_TRUE(scene_->isCharacterNext());
    EXPECT_TRUE(GameInfo::getFeverTime());
    EXPECT_EQ(GameInfo::getReviveCount(), 1u);
    for (int i = 0; i < 200 && !scene_->getCharacter(); ++i) step(1);
    ASSERT_NE(scene_->getCharacter(), nullptr);
    EXPECT_FALSE(scene_->isCharacterNext());
    EXPECT_EQ(scene_->getLevelScore(), score);
    EXPECT_EQ(scene_->getFailNumber(), 1);  // keeps counting across revives
}

// Falling from y 100 onto an empty bubble at 800 (700 units) gives an air-time tip and sound 40,
// while a 500-unit fall to 600 gives neither.
TEST_F(GameRulesTest, AirTimeTipAfterAFallOfMoreThanSixTenthsOfTheScreen) {
    struct Case {
        float fromY, toY;
        bool tip;
    } cases[] = {{100, 800, true}, {100, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toY);
        ASSERT_NE(startScene(), nullptr);
        sound_->played.clear();
        placeCharacterBubble(320, c.fromY);
        scene_->processTouchDown(320, c.fromY, 0);
        Bubble* below = placeBubble(makeContent("empty"), 320, c.toY);
        // Stepping stops once the empty bubble holds something, capped at 120 frames; the ASSERT
        // then checks that it is the character.
        for (int i = 0; i < 120 && below->getContent()->getContentType() == CONTENT_EMPTY; ++i) step(1);
        ASSERT_EQ(below->getContent(), scene_->getCharacter());
        EXPECT_EQ(tips(), c.tip ? 1 : 0);
        EXPECT_EQ(sound_->playedCount(40), c.tip ? 1 : 0);
    }
}

// A spider dropped onto the character's bubble takes it and sends the character onto the falling
// layer, out of any bubble. When the character then falls onto a spider's bubble at 600, they
// fight (sound 8): the spider stays and the character keeps falling.
TEST_F(GameRulesTest, SpiderLandingOnTheCharacterDrivesItOutAndTheCharacterOnlyFightsASpider) {
    Bubble* home = placeCharacterBubble(320, 500);
    BubbleContent* character = scene_->getCharacter();
    dropContent(makeContent("spider"), 320, 450);
    step(1);
    EXPECT_EQ(home->getContent()->getContentType(), CONTENT_SPIDER);
    EXPECT_FALSE(character->getInBubble());
    EXPECT_EQ(scene_->getFallingLayer()->getChildren()->indexOfObject(character) >= 0, true);
    // The character falls onto another spider: a fight, and it falls on.
    Bubble* spider = placeBubble(makeContent("spider"), 320, 600);
    sound_->played.clear();
    for (int i = 0; i < 10; ++i) step(1);
    EXPECT_EQ(spider->getContent()->getContentType(), CONTENT_SPIDER);
    EXPECT_FALSE(character->getInBubble());
    EXPECT_GT(sound_->playedCount(8), 0);  // the fight
}
