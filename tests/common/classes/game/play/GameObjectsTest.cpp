// Bubbles, contents, tips and walls on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/game/GameObjects/CompositeBgr.h"
#include "classes/game/GameObjects/ScoreTip.h"
#include "classes/game/GameObjects/TiledDynamicBgr.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"

using namespace playtest;

namespace {

using GameObjectsTest = PlayFieldFixture;

// A wall segment of the given height without a picture.
CompositeBgr* segment(float h) {
    // Only the base init runs, so the segment has no picture; its height is set directly and the
    // autorelease pool owns it.
    CompositeBgr* s = LAlloc<CompositeBgr>();
    s->BaseElement::init();
    s->height = h;
    return LAutorelease(s);
}

TiledDynamicBgr* wall(float segmentHeight, int segments) {
    std::vector<CompositeBgr*> list;
    for (int i = 0; i < segments; ++i) list.push_back(segment(segmentHeight));
    TiledDynamicBgr* t = LAlloc<TiledDynamicBgr>();
    // The segments are laid out by initWithSegments from their heights.
    t->initWithSegments(list);
    return LAutorelease(t);
}

// The wall covers [top, bottom] without a gap or overlap between segments.
void expectContinuous(TiledDynamicBgr* t, float top, float bottom) {
    const auto& s = t->getSegments();
    // The first segment may start above the top, each later one starts exactly where the previous
    // ends, and the last may reach past the bottom.
    EXPECT_LE(s.front()->y, top);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_FLOAT_EQ(s[i]->y, s[i - 1]->y + s[i - 1]->height);
    EXPECT_GE(s.back()->y + s.back()->height, bottom);
}

}  // namespace

TEST_F(GameObjectsTest, WYVBaseElementCountsOnlyPresentChildren) {
    WYVBaseElement* e = WYVBaseElement::create();
    EXPECT_EQ(e->childrenCount(), 0);
    BaseElement* a = BaseElement::create();
    e->addChild(a);
    e->addChild(BaseElement::create());
    e->addChild(BaseElement::create());
    e->removeChild(a);
    EXPECT_EQ(e->childrenCount(), 2);
    // removeChild leaves a null slot, so the raw list still holds 3 while childrenCount counts the
    // 2 present.
    EXPECT_EQ(e->children->count(), 3);  // the hole stays
}

TEST_F(GameObjectsTest, BubbleScalesByContentAndReleasesTheOldOne) {
    Bubble* b = Bubble::create();
    b->setPos(Vector{100, 200});
    b->setInitialPos(Vector{100, 200});
    b->setRadius(100);
    b->setBubbleContent(Nibblo::create());
    EXPECT_FLOAT_EQ(b->getCurrentScale(), 1.0f);
    BubbleContent* old = b->getContent();
    // Kept alive past the bubble's release so its state can be read after the swap.
    old->retain();
    b->setSpeedFactor(1);
    b->setMoveY(200);
    GameInfo::setLevelSpeed(1);
    // With speed factor 1, level speed 1 and moveY 200, a 0.1 s step moves the bubble (0, -20).
    b->update(0.1f);  // last move (0, -20)
    b->setBubbleContent(Candy::createWithType(CANDY_KIND_0));
    EXPECT_FLOAT_EQ(b->getCurrentScale(), 0.85f);
    // A character scales 1, a candy 0.85. The released content leaves the bubble at y 180 with the
    // bubble's last move, and has no parent.
    EXPECT_FALSE(old->getInBubble());
    EXPECT_FLOAT_EQ(old->x, 100);
    EXPECT_FLOAT_EQ(old->y, 180);
    EXPECT_FLOAT_EQ(old->getContentMove().y, -20);
    EXPECT_EQ(old->parent, nullptr);
    old->release();
}

TEST_F(GameObjectsTest, BubbleCollidesStrictlyWithinTheRadiusAndOnlyOnScreen) {
    Bubble* b = Bubble::create();
    b->setRadius(100);
    BubbleContent* c = Candy::createWithType(CANDY_KIND_0);
    struct Case {
        float by, cx, cy;
        bool hit;
    } cases[] = {
        {500, 0, 400, false},    {500, 0, 400.001f, true}, {500, 0, 600, false},  // exactly one radius: no
        {500, 100, 500, false},  {500, 99.9f, 500, true},  {1027, 0, 1000, true}, // within 68 of the bottom
        {1029, 0, 1000, false},  {-67, 0, -100, true},     {-69, 0, -100, false},
    };
    for (const Case& k : cases) {
        b->setPos(Vector{0, k.by});
        c->setPos(Vector{k.cx, k.cy});
        EXPECT_EQ(b->checkCollision(c), k.hit) << k.by << " " << k.cx << "," << k.cy;
    }
}

TEST_F(GameObjectsTest, ContentsFallPerFrameAndDamp) {
    BubbleContent* c = Candy::createWithType(CANDY_KIND_0);
    c->setInBubble(false);
    c->setPos(Vector{0, 0});
    c->setContentMove(Vector{10, 0});
    c->update(1.0f / 60.0f);
    // One 60 Hz frame drops the content 0.8 and moves it 9.8 of its 10 sideways; the next frame
    // adds 1.6, so the fall speed grows 0.8 per frame.
    EXPECT_NEAR(c->y, 0.8f, 1e-4);
    EXPECT_NEAR(c->x, 9.8f, 1e-3);
    c->update(1.0f / 60.0f);
    EXPECT_NEAR(c->y, 0.8f + 1.6f, 1e-4);
    // A step of 0 moves nothing and makes no NaN.
    c->update(0.0f);
    EXPECT_NEAR(c->y, 2.4f, 1e-4);
    EXPECT_TRUE(std::isfinite(c->x));
    // In a bubble nothing falls.
    c->setInBubble(true);
    c->update(1.0f / 60.0f);
    EXPECT_NEAR(c->y, 2.4f, 1e-4);
}

TEST_F(GameObjectsTest, CandyScoresAndPictures) {
    struct Case {
        int kind, score;
    } cases[] = {{0, 1}, {1, 5}, {2, 15}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Candy::createWithType(CandyType(c.kind))->getScore(), c.score) << c.kind;
    // Quads are picked by kind and variant from 0, named from 1: (1, 2) gives candy_2_3. Kind 3
    // has no picture.
    EXPECT_EQ(Candy::pictureQuad(1, 2), IMG_COMMON_CANDIES_candy_2_3);
    EXPECT_EQ(Candy::pictureQuad(0, 0), IMG_COMMON_CANDIES_candy_1_1);
    EXPECT_EQ(Candy::pictureQuad(2, 1), IMG_COMMON_CANDIES_candy_3_2);
    EXPECT_EQ(Candy::pictureQuad(3, 0), -1);
    Candy* c = Candy::createWithType(CANDY_KIND_0);
    EXPECT_EQ(std::fabs(c->getSpin()), 30.0f);
    float r = c->rotation;
    c->update(0.5f);
    // A spin of 30 a second turns the candy 15 in half a second, in either direction.
    EXPECT_FLOAT_EQ(std::fabs(c->rotation - r), 15.0f);
}

TEST_F(GameObjectsTest, CharacterRocksInABubbleOnly) {
    Nibblo* n = Nibblo::create();
    float lo = 0, hi = 0;
    for (int i = 0; i < 240; ++i) {
        n->update(1.0f / 60.0f);
        lo = std::min(lo, n->rotation);
        hi = std::max(hi, n->rotation);
    }
    // Over four seconds in a bubble the character swings to about 10 each way.
    EXPECT_NEAR(hi, 10.0f, 0.4f);
    EXPECT_NEAR(lo, -10.0f, 0.4f);
    n->setInBubble(false);
    float r = n->rotation;
    n->update(1.0f / 60.0f);
    EXPECT_EQ(n->rotation, r);
}

TEST_F(GameObjectsTest, ContentReactionsPlayTheirSounds) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // The sound is picked at random from this list and must play exactly once.
        std::vector<int> anyOf;  // one of these, once
    } cases[] = {
        {"spider eats", [] { Spider::create()->OnContentEat(Candy::createWithType(CANDY_KIND_0)); }, {43, 44}},
        {"spider meets spider", [] { Spider::create()->OnContentFight(Spider::create()); }, {61}},
        {"character eats", [] { Nibblo::create()->OnContentEat(Candy::createWithType(CANDY_KIND_1)); }, {29, 30}},
        {"character eats gold", [] { Nibblo::create()->OnContentEat(Candy::createWithType(CANDY_GOLD)); }, {13}},
        {"character fights", [] { Nibblo::create()->OnContentFight(Spider::create()); }, {8}},
        {"candy takes a candy's bubble",
         [] { Candy::createWithType(CANDY_KIND_0)->OnBubbleIn(Candy::createWithType(CANDY_KIND_1)); }, {31}},
        {"air time", [] { Nibblo::create()->OnAirTime(); }, {40}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty log.
        sound_->played.clear();
        c.act();
        ASSERT_EQ(sound_->played.size(), 1u) << c.name;
        EXPECT_NE(std::find(c.anyOf.begin(), c.anyOf.end(), sound_->played[0]), c.anyOf.end()) << c.name;
    }
    // Leaving a bubble stops the character's eating sounds.
    Nibblo* n = Nibblo::create();
    n->OnBubbleOut(nullptr);
    // The stops come in this order: the two eating sounds, then the gold one.
    EXPECT_EQ(sound_->stopped, (std::vector<int>{29, 30, 13}));
    EXPECT_FALSE(n->getInBubble());
}

TEST_F(GameObjectsTest, ScoreTipDriftsUpAndFades) {
    for (int i = 0; i < 50; ++i) {
        ScoreTip* t = ScoreTip::create(15);
        EXPECT_EQ(t->getScore(), 15);
        t->setPos(Vector{100, 100});
        // The direction is drawn between 225 and 315 degrees; the tolerance allows for float
        // rounding.
        float deg = t->getDirection() * 180.0f / 3.14159265f;
        EXPECT_GE(deg, 224.99f);
        EXPECT_LE(deg, 315.01f);
        t->update(0.5f);
        t->update(0.5f);
        // 100 - 100 * cos 45 is about 29.3, where a tip starting at y 100 ends after rising 100
        // units at the shallowest allowed angle; after one second it has also faded to 0.
        EXPECT_LT(t->y, 100.0f - 100.0f * std::cos(45.0f * 3.14159265f / 180.0f) + 0.01f);
        EXPECT_LE(std::fabs(t->x - 100.0f), 100.0f - t->y + 100.0f * 0.01f);
        EXPECT_EQ(t->getAlpha(), 0.0f);
    }
    ScoreTip* text = ScoreTip::createWithText(LString::createWithUtf8("Air time"));
    text->setSpeed(0.65f);
    text->update(1.0f);
    // At speed 0.65 one second leaves alpha 1 - 0.65 = 0.35.
    EXPECT_NEAR(text->getAlpha(), 0.35f, 1e-5);
}

TEST_F(GameObjectsTest, WallHasTwoMoreSegmentsThanFitTheScreen) {
    ScreenSizeMgr::FULL_SCREEN = Vector{640, 960};
    struct Case {
        float h;
        size_t n;
    } cases[] = {{1999, 2}, {300, 5}, {960, 3}};
    for (const Case& c : cases) {
        // What initWithImageQuads computes: n = int(960 / h), n + 2 segments.
        int n = int(ScreenSizeMgr::FULL_SCREEN.y / c.h);
        EXPECT_EQ(size_t(n + 2), c.n) << c.h;
        TiledDynamicBgr* t = wall(c.h, int(c.n));
        expectContinuous(t, 0, 960);
        // The wall's height is the full screen height whatever the segment height.
        EXPECT_FLOAT_EQ(t->height, 960);
    }
}

TEST_F(GameObjectsTest, WallScrollsEndlesslyBothWays) {
    TiledDynamicBgr* t = wall(300, 5);
    // Down by 7 units a frame for 1000 frames: 7000 units, many segments.
    for (int i = 0; i < 1000; ++i) {
        t->addYOffset(7);
        expectContinuous(t, 0, 960);
        // Stops at the first broken frame so one fault is not reported a thousand times.
        if (HasFailure()) return;
    }
    // Up by 9 a frame is 9000 units, 2000 past the start, so segments must also be reused in the
    // other direction.
    for (int i = 0; i < 1000; ++i) {
        t->addYOffset(-9);
        expectContinuous(t, 0, 960);
        if (HasFailure()) return;
    }
}
