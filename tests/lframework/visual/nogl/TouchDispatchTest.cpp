// Touch routing, touch zones, hardware buttons and element actions, without
// a graphics context (the touch-zone matrix comes from drawing through the
// render-state stack, which needs none).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/LGLBatch.h"
#include "visual/Action.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"

namespace {

class TouchDispatchTest : public ::testing::Test {
protected:
    void SetUp() override { lGLBatch.setDefaultProjectionAndColor(); }
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }

    // An element with a zone at (x, y, w, h) whose own handlers log to the
    // shared log under its tag and answer `takes`.
    BaseElement* tagged(const std::string& tag, float x, float y, float w, float h, bool takes = true) {
        BaseElement* e = BaseElement::create();
        e->setPos(Vector{x, y});
        e->setSize(Vector{w, h});
        e->setTouchMode(TOUCH_ZONE, true);
        for (L_BASE_EVENT ev : {BASE_EVENT_DOWN, BASE_EVENT_UP, BASE_EVENT_MOVE, BASE_EVENT_CANCEL}) {
            e->addTouchHandler(ev, [this, tag, ev, takes](float, float, int index) {
                log.push_back(tag + ":" + "DUMC"[ev] + std::to_string(index));
                return takes;
            });
        }
        return e;
    }
    std::vector<std::string> log;
};

TEST_F(TouchDispatchTest, ChildrenFromTheHighestIdAndTheFirstTakerEndsTheSearch) {
    BaseElement* root = BaseElement::create();
    BaseElement* a = tagged("a", 0, 0, 100, 100);
    BaseElement* b = tagged("b", 50, 50, 100, 100);
    BaseElement* c = tagged("c", 0, 0, 10, 10);
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    root->draw();  // zones follow the last draw

    EXPECT_TRUE(root->processTouchDown(60, 60, 0));  // b (id 1) before a (id 0)
    EXPECT_EQ(log, (std::vector<std::string>{"b:D0"}));
    log.clear();
    EXPECT_TRUE(root->processTouchDown(5, 5, 0));  // c is outside? no: c covers it
    EXPECT_EQ(log, (std::vector<std::string>{"c:D0"}));
    log.clear();
    EXPECT_FALSE(root->processTouchDown(500, 500, 0));
    EXPECT_TRUE(log.empty());

    // With passTouchEventsToAllChildren every touchable child is offered it.
    root->passTouchEventsToAllChildren = true;
    EXPECT_TRUE(root->processTouchDown(60, 60, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"b:D0", "a:D0"}));
    log.clear();

    // A child that is not touchable is skipped, with all its subtree.
    root->passTouchEventsToAllChildren = false;
    b->setTouchMode(TOUCHABLE, false);
    EXPECT_TRUE(root->processTouchDown(60, 60, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:D0"}));
}

TEST_F(TouchDispatchTest, OwnHandlersBeforeChildrenAndTheirResultWithPassToAll) {
    BaseElement* parent = tagged("p", 0, 0, 100, 100);
    BaseElement* child = tagged("k", 0, 0, 100, 100, false);
    parent->addChild(child);
    parent->draw();
    EXPECT_TRUE(parent->processTouchDown(10, 10, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"p:D0"}));  // taken: the child never sees it
    log.clear();
    // Passing to all: the own handler took it, the child did not, the
    // element reports false.
    parent->passTouchEventsToAllChildren = true;
    EXPECT_FALSE(parent->processTouchDown(10, 10, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"p:D0", "k:D0"}));
    log.clear();
    // Up, move and cancel count the own handlers' result with pass-to-all.
    EXPECT_TRUE(parent->processTouchUp(10, 10, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"p:U0", "k:U0"}));
}

TEST_F(TouchDispatchTest, DownNeedsTheZoneUpMoveCancelDoNot) {
    BaseElement* e = tagged("e", 0, 0, 10, 10);
    e->draw();
    struct Case {
        L_BASE_EVENT event;
        float x;
        bool zone;
        bool want;
    } cases[] = {
        {BASE_EVENT_DOWN, 5, true, true},      {BASE_EVENT_DOWN, 50, true, false},
        {BASE_EVENT_DOWN, 5, false, false},    // no TOUCH_ZONE: own down handlers never run
        {BASE_EVENT_UP, 50, true, true},       {BASE_EVENT_MOVE, 50, true, true},
        {BASE_EVENT_CANCEL, 50, true, true},   {BASE_EVENT_UP, 50, false, true},
        {BASE_EVENT_CANCEL, 5, false, true},
    };
    for (const Case& c : cases) {
        e->setTouchMode(TOUCH_ZONE, c.zone);
        bool got = false;
        switch (c.event) {
            case BASE_EVENT_DOWN: got = e->processTouchDown(c.x, 5, 0); break;
            case BASE_EVENT_UP: got = e->processTouchUp(c.x, 5, 0); break;
            case BASE_EVENT_MOVE: got = e->processTouchMove(c.x, 5, 0); break;
            case BASE_EVENT_CANCEL: got = e->processTouchCancel(c.x, 5, 0); break;
        }
        EXPECT_EQ(got, c.want) << "event " << c.event << " x " << c.x << " zone " << c.zone;
    }
}

TEST_F(TouchDispatchTest, SecondFingerRefusedUnlessMultiTouch) {
    BaseElement* root = BaseElement::create();
    BaseElement* child = tagged("k", 0, 0, 100, 100);
    child->setTouchMode(TOUCH_MULTITOUCH, true);
    root->addChild(child);
    root->draw();
    EXPECT_FALSE(root->processTouchDown(10, 10, 1));
    EXPECT_FALSE(root->processTouchMove(10, 10, 1));
    EXPECT_FALSE(root->processTouchUp(10, 10, 1));
    EXPECT_FALSE(root->processTouchCancel(10, 10, 1));
    EXPECT_TRUE(log.empty());  // never reached the child, whatever its settings
    root->setTouchMode(TOUCH_MULTITOUCH, true);
    EXPECT_TRUE(root->processTouchDown(10, 10, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"k:D1"}));
    // The first finger always passes.
    child->setTouchMode(TOUCH_MULTITOUCH, false);
    EXPECT_TRUE(root->processTouchDown(10, 10, 0));
    EXPECT_FALSE(root->processTouchDown(10, 10, 2));
}

TEST_F(TouchDispatchTest, HandlersAllRunAndIdsCountUp) {
    BaseElement* e = BaseElement::create();
    std::vector<int> ran;
    int id1 = e->addTouchHandler(BASE_EVENT_UP, [&](float, float, int) { ran.push_back(1); return true; });
    int id2 = e->addTouchHandler(BASE_EVENT_UP, [&](float, float, int) { ran.push_back(2); return false; });
    EXPECT_EQ(id1, 1);
    EXPECT_EQ(id2, 2);
    EXPECT_TRUE(e->processTouchUp(0, 0, 0));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    e->removeTouchHandler(BASE_EVENT_UP, id1);
    EXPECT_FALSE(e->processTouchUp(0, 0, 0));
    EXPECT_EQ(e->addTouchHandler(BASE_EVENT_UP, nullptr), 3);
}

TEST_F(TouchDispatchTest, ZoneEdgesMarginsAndEverywhere) {
    BaseElement* e = BaseElement::create();
    e->setPos(Vector{10, 20});
    e->setSize(Vector{30, 40});
    e->setTouchMode(TOUCH_ZONE, true);
    // Never drawn: the zero matrix gives no zone.
    EXPECT_FALSE(e->isInTouchZone(Vector{20, 30}));
    e->draw();
    struct Case {
        float x, y;
        bool want;
    } cases[] = {
        {10, 30, true},   // left edge: inside
        {40, 30, false},  // right edge: outside
        {20, 20, false},  // top edge: outside
        {20, 60, true},   // bottom edge: inside
        {39.9f, 20.1f, true}, {9.9f, 30, false}, {20, 60.1f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(e->isInTouchZone(Vector{c.x, c.y}), c.want) << c.x << "," << c.y;
    e->touchMarginX = 5;
    e->touchMarginY = 5;
    EXPECT_TRUE(e->isInTouchZone(Vector{6, 18}));
    EXPECT_FALSE(e->isInTouchZone(Vector{4, 30}));
    e->setTouchMode(TOUCH_ZONE_EVERYWHERE, true);
    EXPECT_TRUE(e->isInTouchZone(Vector{-1000, 5000}));
}

TEST_F(TouchDispatchTest, RotatedAncestorZoneFollowsTheDrawing) {
    // A 90-degree turn about (50, 50) carries the child's rectangle
    // (60..80, 40..50) to (50..60, 60..80).
    BaseElement* parent = BaseElement::create();
    parent->setSize(Vector{100, 100});
    parent->rotation = 90;
    BaseElement* child = BaseElement::create();
    child->setPos(Vector{60, 40});
    child->setSize(Vector{20, 10});
    child->setTouchMode(TOUCH_ZONE, true);
    parent->addChild(child);
    parent->draw();
    EXPECT_TRUE(child->isInTouchZone(Vector{55, 70}));
    EXPECT_FALSE(child->isInTouchZone(Vector{70, 45}));  // where it would be unturned
    // The drawn left edge (x = 60 before the turn) is at y = 60 after it.
    EXPECT_TRUE(child->isInTouchZone(Vector{55, 60.0f + 1e-3f}));
    EXPECT_FALSE(child->isInTouchZone(Vector{55, 59.9f}));
    EXPECT_FALSE(child->isInTouchZone(Vector{49.9f, 70}));
    EXPECT_TRUE(child->isInTouchZone(Vector{59.9f, 79.9f}));
}

TEST_F(TouchDispatchTest, ZoneIncludesChildrenDrawnOutside) {
    BaseElement* parent = tagged("p", 0, 0, 10, 10);
    BaseElement* child = tagged("k", 100, 100, 10, 10, false);
    parent->addChild(child);
    parent->draw();
    EXPECT_TRUE(parent->isInTouchZone(Vector{105, 105}));
    EXPECT_TRUE(parent->processTouchDown(105, 105, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"p:D0"}));
    parent->setTouchMode(TOUCH_ZONE_INCLUDES_CHILDREN, false);
    EXPECT_FALSE(parent->isInTouchZone(Vector{105, 105}));
    // A child without TOUCH_ZONE does not count.
    parent->setTouchMode(TOUCH_ZONE_INCLUDES_CHILDREN, true);
    child->setTouchMode(TOUCH_ZONE, false);
    EXPECT_FALSE(parent->isInTouchZone(Vector{105, 105}));
}

TEST_F(TouchDispatchTest, ButtonsReachChildrenFirstWhateverTheirSettings) {
    std::vector<std::string> order;
    BaseElement* root = BaseElement::create();
    BaseElement* a = BaseElement::create();
    BaseElement* b = BaseElement::create();
    b->setTouchMode(TOUCHABLE, false);
    b->visible = false;
    root->addChild(a);
    root->addChild(b);
    root->setButtonHandler(BASE_BUTTON_BACK, [&] { order.push_back("root"); return true; });
    a->setButtonHandler(BASE_BUTTON_BACK, [&] { order.push_back("a"); return false; });
    b->setButtonHandler(BASE_BUTTON_BACK, [&] { order.push_back("b"); return false; });
    EXPECT_TRUE(root->processButtonDown(BASE_BUTTON_BACK));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "root"}));
    order.clear();
    b->setButtonHandler(BASE_BUTTON_BACK, [&] { order.push_back("b"); return true; });
    EXPECT_TRUE(root->processButtonDown(BASE_BUTTON_BACK));
    EXPECT_EQ(order, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(root->processButtonDown(BASE_BUTTON_MENU));
}

TEST_F(TouchDispatchTest, HandlerThatRemovesTheElementDuringDispatch) {
    BaseElement* root = BaseElement::create();
    BaseElement* a = tagged("a", 0, 0, 10, 10, false);
    BaseElement* b = BaseElement::create();
    b->setSize(Vector{10, 10});
    b->setTouchMode(TOUCH_ZONE, true);
    b->addTouchHandler(BASE_EVENT_DOWN, [&](float, float, int) {
        root->removeAllChildren();  // frees b and a while b's handler runs
        return false;
    });
    root->addChild(a);
    root->addChild(b);
    root->retain();
    // From here the tree holds the only references.
    LAutoReleasePool::instance()->clearPool(true);
    root->draw();
    EXPECT_FALSE(root->processTouchDown(5, 5, 0));
    EXPECT_TRUE(log.empty());  // a was removed before its turn
    EXPECT_EQ(root->childrenCount(), 0);
    root->release();
}

TEST_F(TouchDispatchTest, ActionTable) {
    struct Case {
        BaseAction code;
        float a, b;
        bool handled;
    } cases[] = {
        {AC_SE, 0, 0, true}, {AC_SV, 0, 0, true},  {AC_ST, 0, 0, true},  {AC_SU, 0, 0, true},
        {AC_D, 0, 0, true},  {AC_SAP, 3, 4, true}, {AC_SRC, 5, 6, true}, {AC_SDQ, 1, 0, false},
        {AC_NONE, 0, 0, false},
    };
    for (const Case& c : cases) {
        BaseElement* e = BaseElement::create();
        Action* act = createAction(e, c.code, c.a, c.b, 0, 0);
        EXPECT_EQ(act->perform(), c.handled) << int(c.code);
        switch (c.code) {
            case AC_SE: EXPECT_FALSE(e->isEnabled()); break;
            case AC_SV: EXPECT_FALSE(e->visible); EXPECT_TRUE(e->updateable); break;
            case AC_ST: EXPECT_FALSE(e->getTouchModeValue(TOUCHABLE)); EXPECT_TRUE(e->visible); break;
            case AC_SU: EXPECT_FALSE(e->updateable); break;
            case AC_SAP:
                EXPECT_EQ(e->anchor, ANCHOR_CUSTOM);
                EXPECT_FLOAT_EQ(e->anchorX, 3);
                EXPECT_FLOAT_EQ(e->anchorY, 4);
                break;
            case AC_SRC:
                EXPECT_FLOAT_EQ(e->rotationCenterX, 5);
                EXPECT_FLOAT_EQ(e->rotationCenterY, 6);
                break;
            default:
                // Nothing changed.
                EXPECT_TRUE(e->isEnabled());
                EXPECT_EQ(e->anchor, ANCHOR_LEFT_TOP);
                break;
        }
    }
}

TEST_F(TouchDispatchTest, TimelineActionsAndIdsOutOfRange) {
    BaseElement* e = BaseElement::create();
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(1, 100, 0));
    e->addTimeline(t);
    EXPECT_TRUE(createAction(e, AC_PLT, 0, 0, 0, 0)->perform());
    EXPECT_TRUE(t->isPlaying());
    EXPECT_TRUE(createAction(e, AC_STT, 0, 0, 0, 0)->perform());  // code 7 pauses
    EXPECT_TRUE(t->isPaused());
    EXPECT_TRUE(createAction(e, AC_PLT, 0, 0, 0, 0)->perform());
    EXPECT_TRUE(createAction(e, AC_JTF, 0, TRACK_POSITION, 1, 0)->perform());
    EXPECT_FLOAT_EQ(e->x, 100);
    EXPECT_TRUE(t->isStopped());  // jumped to its end
    EXPECT_TRUE(createAction(e, AC_PLT, 0, 0, 0, 0)->perform());
    // Ids read from element files may be out of range: ignored.
    for (ActionData* d : {ActionData::newWithParams(AC_PLT, 0, 7, 0, 0), ActionData::newWithParams(AC_PAT, 0, -3, 0, 0),
                          ActionData::newWithParams(AC_STT, 0, 1e9f, 0, 0),
                          ActionData::newWithParams(AC_JTF, 99, 0, 0, 0),
                          ActionData::newWithParams(AC_JTF, 0, 42, 0, 0),
                          ActionData::newWithParams(AC_JTF, 0, -1, 0, 0)}) {
        EXPECT_TRUE(e->handleAction(d));
        d->release();
    }
    EXPECT_TRUE(t->isPlaying());
    EXPECT_FALSE(e->handleAction(nullptr));
    // Actions without a target do nothing.
    EXPECT_FALSE(createAction(nullptr, AC_SV, 0, 0, 0, 0)->perform());
    // Shared data is the same object; unshared data is a copy.
    ActionData* data = ActionData::newWithParams(AC_SV, 1, 2, 3, 4);
    Action* shared = createAction(e, data, true);
    Action* copied = createAction(e, data, false);
    EXPECT_EQ(shared->data, data);
    EXPECT_NE(copied->data, data);
    EXPECT_FLOAT_EQ(copied->data->d, 4);
    data->release();
}

}  // namespace
