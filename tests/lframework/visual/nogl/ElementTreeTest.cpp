// Element tree without a graphics context: placement, the local transform,
// ids with holes, copying, names, the update pass and timed callbacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "support/ThreadTime.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"

namespace {

class ElementTreeTest : public ::testing::Test {
protected:
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
};

BaseElement* makeElement(float x, float y, float w, float h) {
    BaseElement* e = BaseElement::create();
    e->setPos(Vector{x, y});
    e->setSize(Vector{w, h});
    return e;
}

Vector apply(const Matrix3x3& m, Vector p) { return m.transformPoint(p); }

// Records the render state in force while it draws.
struct Probe : BaseElement {
    static Probe* make() {
        Probe* p = LAlloc<Probe>();
        p->init();
        return LAutorelease(p);
    }
    void draw() override {
        preDraw();
        seenColor = lGLBatch.getColor();
        seenMatrix = *lGLBatch.getMatrix();
        ++draws;
        postDraw();
    }
    void update(float dt) override {
        ++updates;
        if (onUpdate) onUpdate();
        BaseElement::update(dt);
    }
    RGBAColor seenColor{};
    Matrix3x3 seenMatrix{};
    int draws = 0;
    int updates = 0;
    std::function<void()> onUpdate;
};

TEST_F(ElementTreeTest, TopLeftPlacementTable) {
    struct Case {
        signed char parentAnchor, anchor;
        float x, y;
        float wantX, wantY;
    } cases[] = {
        {ANCHOR_ABSOLUTE, ANCHOR_LEFT_TOP, 7, 9, 7, 9},       // absolute, whatever the parent
        {ANCHOR_CENTER, ANCHOR_CENTER, 0, 0, 150 - 10, 250 - 5},  // centred on the parent
        {ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP, 5, 6, 105, 206},
        {ANCHOR_RIGHT | ANCHOR_BOTTOM, ANCHOR_RIGHT | ANCHOR_BOTTOM, -1, -2, 200 - 1 - 20, 300 - 2 - 10},
        {ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_BOTTOM, 0, 0, 150 - 10, 200 - 10},
        {ANCHOR_CUSTOM, ANCHOR_LEFT_TOP, 1, 2, 100 + 1 + 30, 200 + 2 + 40},
        {ANCHOR_LEFT_TOP, ANCHOR_CUSTOM, 0, 0, 100 - 3, 200 - 4},
        // LEFT wins over RIGHT, TOP over BOTTOM.
        {ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM, ANCHOR_LEFT_TOP, 0, 0, 100, 200},
    };
    BaseElement* parent = makeElement(100, 200, 100, 100);
    for (const Case& c : cases) {
        BaseElement* child = makeElement(c.x, c.y, 20, 10);
        child->parentAnchorX = 30;
        child->parentAnchorY = 40;
        child->anchorX = 3;
        child->anchorY = 4;
        child->setAnchors(c.anchor, c.parentAnchor);
        parent->addChild(child);
        calculateTopLeft(child, true);
        EXPECT_FLOAT_EQ(child->drawX, c.wantX) << int(c.parentAnchor) << "/" << int(c.anchor);
        EXPECT_FLOAT_EQ(child->drawY, c.wantY) << int(c.parentAnchor) << "/" << int(c.anchor);
    }
    // A parent anchor with only TOP leaves drawX at its previous value.
    BaseElement* child = makeElement(5, 5, 10, 10);
    parent->addChild(child);
    child->drawX = 123;
    child->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_TOP);
    calculateTopLeft(child, true);
    EXPECT_FLOAT_EQ(child->drawX, 123);
    EXPECT_FLOAT_EQ(child->drawY, 205);
}

TEST_F(ElementTreeTest, LocalTransformMapsAboutTheCentre) {
    // Rotation 90 about c maps c + (1, 0) to c + (0, 1).
    BaseElement* r = makeElement(10, 20, 100, 50);
    r->rotation = 90;
    calculateTopLeft(r, false);
    Vector c{60, 45};
    Vector q = apply(r->localMatrix(), Vector{c.x + 1, c.y});
    EXPECT_NEAR(q.x, c.x, 1e-4);
    EXPECT_NEAR(q.y, c.y + 1, 1e-4);

    // Scale (2, 3) maps (x, y) to (2x - 60, 3y - 90).
    BaseElement* s = makeElement(10, 20, 100, 50);
    s->setScale(Vector{2, 3});
    calculateTopLeft(s, false);
    for (Vector p : {Vector{0, 0}, Vector{10, 20}, Vector{110, 70}, Vector{-5, 33}}) {
        Vector got = apply(s->localMatrix(), p);
        EXPECT_NEAR(got.x, 2 * p.x - 60, 1e-3);
        EXPECT_NEAR(got.y, 3 * p.y - 90, 1e-3);
    }

    // Translation is scaled and turned with the element: rotation 90 and
    // scale 2 move the point c by R S t.
    BaseElement* t = makeElement(0, 0, 20, 20);
    t->rotation = 90;
    t->setScale(2);
    t->setTranslate(Vector{5, 0});
    calculateTopLeft(t, false);
    Vector moved = apply(t->localMatrix(), Vector{10, 10});
    EXPECT_NEAR(moved.x, 10, 1e-4);
    EXPECT_NEAR(moved.y, 20, 1e-4);

    // Rotation centre offset: the turn happens about c + offset.
    BaseElement* o = makeElement(0, 0, 20, 20);
    o->rotation = 180;
    o->setRotationCenter(Vector{10, 0});  // the right edge's midpoint
    calculateTopLeft(o, false);
    Vector flipped = apply(o->localMatrix(), Vector{0, 10});
    EXPECT_NEAR(flipped.x, 40, 1e-4);
    EXPECT_NEAR(flipped.y, 10, 1e-4);

    // skewX turns the y axis: (0, 1) relative to c goes to (-sin, cos).
    BaseElement* k = makeElement(0, 0, 20, 20);
    k->skewX = 30;
    calculateTopLeft(k, false);
    Vector sk = apply(k->localMatrix(), Vector{10, 11});
    EXPECT_NEAR(sk.x, 10 - 0.5f, 1e-4);
    EXPECT_NEAR(sk.y, 10 + std::cos(M_PI / 6), 1e-4);
}

TEST_F(ElementTreeTest, PlainElementPushesNoMatrixAndChildrenInheritExactly) {
    lGLBatch.setDefaultProjectionAndColor();
    Matrix3x3 outer = Matrix3x3::translation(3, 4);
    lGLBatch.applyAndPushMatrix(outer);
    BaseElement* parent = makeElement(10, 10, 10, 10);
    Probe* child = Probe::make();
    parent->addChild(child);
    const size_t depth = lGLBatch.matrixDepth();
    parent->draw();
    EXPECT_EQ(child->seenMatrix, outer);
    EXPECT_EQ(lGLBatch.matrixDepth(), depth);
    EXPECT_EQ(lGLBatch.colorDepth(), 1u);

    // A transformed parent wraps its children unless it keeps its transform.
    parent->rotation = 90;
    parent->draw();
    EXPECT_NE(child->seenMatrix, outer);
    parent->passTransformationsToChildren = false;
    parent->draw();
    EXPECT_EQ(child->seenMatrix, outer);
    EXPECT_EQ(lGLBatch.matrixDepth(), depth);
    lGLBatch.setDefaultProjectionAndColor();
}

TEST_F(ElementTreeTest, ColourMultipliesDownUnlessThePassFlagIsClear) {
    lGLBatch.setDefaultProjectionAndColor();
    BaseElement* parent = makeElement(0, 0, 10, 10);
    parent->color = RGBAColor{0.5f, 1, 1, 0.5f};
    Probe* child = Probe::make();
    parent->addChild(child);
    parent->draw();
    // Premultiplied: (0.25, 0.5, 0.5, 0.5).
    EXPECT_FLOAT_EQ(child->seenColor.r, 0.25f);
    EXPECT_FLOAT_EQ(child->seenColor.g, 0.5f);
    EXPECT_FLOAT_EQ(child->seenColor.a, 0.5f);
    parent->premultiplyColor = false;
    parent->draw();
    EXPECT_FLOAT_EQ(child->seenColor.r, 0.5f);
    EXPECT_FLOAT_EQ(child->seenColor.g, 1.0f);
    parent->passColorToChildren = false;
    parent->draw();
    EXPECT_EQ(child->seenColor, solidOpaqueRGBA);
    EXPECT_EQ(lGLBatch.colorDepth(), 1u);
    // Invisible children are not drawn.
    child->visible = false;
    int before = child->draws;
    parent->draw();
    EXPECT_EQ(child->draws, before);
}

TEST_F(ElementTreeTest, ChildIdsKeepTheirHoles) {
    BaseElement* parent = BaseElement::create();
    BaseElement* a = BaseElement::create();
    BaseElement* b = BaseElement::create();
    BaseElement* c = BaseElement::create();
    EXPECT_EQ(parent->addChild(a), 0);
    EXPECT_EQ(parent->addChild(b), 1);
    EXPECT_EQ(parent->addChild(c), 2);
    EXPECT_EQ(b->parent, parent);
    parent->removeChildWithID(1);
    EXPECT_EQ(parent->getChild(1), nullptr);
    EXPECT_EQ(parent->getChild(2), c);
    EXPECT_EQ(parent->childrenCount(), 3);
    EXPECT_EQ(b->parent, nullptr);
    BaseElement* d = BaseElement::create();
    EXPECT_EQ(parent->addChild(d), 1);  // the lowest hole
    EXPECT_EQ(parent->addChild(b), 3);
    parent->removeChild(a);
    parent->removeChild(BaseElement::create());  // not a child: nothing
    EXPECT_EQ(parent->getChild(0), nullptr);
    EXPECT_EQ(parent->getChild(3), b);
    // Ids outside the array, and empty ids, are left alone.
    EXPECT_EQ(parent->getChild(99), nullptr);
    EXPECT_EQ(parent->getChild(-1), nullptr);
    parent->removeChildWithID(99);
    parent->removeChildWithID(0);
    parent->addChildwithID(a, 12);  // beyond the capacity: the array grows
    EXPECT_EQ(parent->getChild(12), a);
    EXPECT_EQ(parent->childrenCount(), 13);
    parent->removeAllChildren();
    EXPECT_EQ(parent->childrenCount(), 0);
    EXPECT_EQ(a->parent, nullptr);
}

// Processor time this thread spends adding n children to a fresh parent.
// One element is added under every id, so that what is timed is the adding
// itself and not the cache misses of touching n distinct elements.
double secondsToAddChildren(int n) {
    BaseElement* parent = BaseElement::create();
    BaseElement* child = BaseElement::create();
    const double start = lftest::threadSeconds();
    for (int i = 0; i < n; ++i) {
        // Each id goes to the end: no hole is left below it.
        if (parent->addChild(child) != i) {
            ADD_FAILURE() << "child " << i << " got another id";
            break;
        }
    }
    const double seconds = lftest::threadSeconds() - start;
    LAutoReleasePool::instance()->clearPool(true);
    return seconds;
}

TEST_F(ElementTreeTest, AddingChildrenTakesTimeInProportionToTheirNumber) {
    // Twice the children must take about twice the time; a linear step per
    // added child (a search for a hole, a block grown by a fixed step and so
    // copied whole every few children) makes it four times. The best of a few
    // runs of each size keeps a loaded machine from deciding the outcome.
    constexpr int kChildren = 200000;
    double fewer = 1e9, more = 1e9;
    for (int run = 0; run < 5; ++run) {
        fewer = std::min(fewer, secondsToAddChildren(kChildren));
        more = std::min(more, secondsToAddChildren(2 * kChildren));
    }
    // Instrumented allocation grows with the heap, which pushes even the
    // linear case towards 3 there; the quadratic one stays near 4.
#ifdef LF_TEST_INSTRUMENTED
    const double bound = 3.5;
#else
    const double bound = 3.0;
#endif
    EXPECT_LT(more / fewer, bound) << "fewer " << fewer << " s, more " << more << " s";
}

TEST_F(ElementTreeTest, ManyChildrenFillTheLowestHoleFirst) {
    constexpr int kChildren = 200000;
    BaseElement* parent = BaseElement::create();
    // One element fills most ids, so that the test does not spend its time
    // making 200,000 of them.
    BaseElement* filler = BaseElement::create();
    for (int i = 0; i < kChildren; ++i) ASSERT_EQ(parent->addChild(filler), i);
    parent->removeChildWithID(150000);
    parent->removeChildWithID(5);
    BaseElement* low = BaseElement::create();
    BaseElement* high = BaseElement::create();
    EXPECT_EQ(parent->addChild(low), 5);
    EXPECT_EQ(parent->addChild(high), 150000);
    EXPECT_EQ(parent->getChild(5), low);
    EXPECT_EQ(parent->getChild(150000), high);
    EXPECT_EQ(parent->addChild(BaseElement::create()), kChildren);
    parent->removeAllChildren();
    EXPECT_EQ(parent->addChild(low), 0);
}

TEST_F(ElementTreeTest, TimelineIdsShiftOnlyWhenRemovedByPointer) {
    BaseElement* e = BaseElement::create();
    Timeline* t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = Timeline::createWithMaxKeyFramesOnTrack(2);
        EXPECT_EQ(e->addTimeline(t[i]), i);
        EXPECT_EQ(t[i]->getElement(), e);
    }
    e->removeTimeline(0);  // by id: a hole
    EXPECT_EQ(e->getTimeline(0), nullptr);
    EXPECT_EQ(e->getTimelineIndex(t[2]), 2);
    EXPECT_EQ(e->addTimeline(t[0]), 0);
    e->removeTimeline(t[1]);  // by pointer: later ids move down
    EXPECT_EQ(e->getTimelineIndex(t[2]), 1);
    EXPECT_EQ(e->getTimelineIndex(t[1]), -1);
    EXPECT_EQ(e->getTimelinesCount(), 2);
}

TEST_F(ElementTreeTest, ChildWithNameSearchesDepthFirstAndNeverReturnsItself) {
    LString* target = LString::createWithAscii("target");
    BaseElement* root = BaseElement::create();
    root->setName(target);
    BaseElement* child0 = BaseElement::create();
    BaseElement* grandchild = BaseElement::create();
    BaseElement* child1 = BaseElement::create();
    grandchild->setName(target);
    child1->setName(target);
    child0->addChild(grandchild);
    root->addChild(child0);
    root->addChild(child1);
    EXPECT_EQ(root->getChildWithName(target), grandchild);
    EXPECT_EQ(grandchild->getChildWithName(target), nullptr);
    EXPECT_EQ(root->getChildWithName(LString::createWithAscii("none")), nullptr);
    // The name is a copy.
    EXPECT_NE(root->name, target);
    EXPECT_TRUE(root->name->isEqualToString(target));
}

TEST_F(ElementTreeTest, CloneClosesChildHolesAndKeepsTimelineIds) {
    BaseElement* src = makeElement(1, 2, 3, 4);
    src->rotation = 15;
    src->color = RGBAColor{0.1f, 0.2f, 0.3f, 0.4f};
    src->touchMarginX = 9;  // not copied
    src->setPivotQuadId(5);  // not copied
    src->passTouchEventsToAllChildren = true;
    src->setName(LString::createWithAscii("n"));
    BaseElement* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = makeElement(float(i), 0, 1, 1);
        src->addChild(kids[i]);
    }
    src->removeChildWithID(0);
    src->addTimelinewithID(Timeline::createWithMaxKeyFramesOnTrack(2), 0);
    Timeline* t2 = Timeline::createWithMaxKeyFramesOnTrack(2);
    t2->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t2->addKeyFrame(KeyFrame::makePosition(1, 10, 0));
    TimelineDelegate delegate;
    t2->setDelegate(&delegate);
    src->addTimelinewithID(t2, 2);

    BaseElement* copy = src->clone(true, true, false);
    EXPECT_FLOAT_EQ(copy->x, 1);
    EXPECT_FLOAT_EQ(copy->rotation, 15);
    EXPECT_EQ(copy->color, src->color);
    EXPECT_EQ(copy->name, src->name);  // the same string
    EXPECT_TRUE(copy->passTouchEventsToAllChildren);
    EXPECT_FLOAT_EQ(copy->touchMarginX, 0);
    EXPECT_EQ(copy->getPivotQuadId(), -1);
    ASSERT_EQ(copy->childrenCount(), 2);
    EXPECT_FLOAT_EQ(copy->getChild(0)->x, 1);
    EXPECT_FLOAT_EQ(copy->getChild(1)->x, 2);
    EXPECT_EQ(copy->getChild(0)->parent, copy);
    EXPECT_EQ(copy->getTimelinesCount(), 3);
    EXPECT_NE(copy->getTimeline(0), nullptr);
    EXPECT_EQ(copy->getTimeline(1), nullptr);
    ASSERT_NE(copy->getTimeline(2), nullptr);
    EXPECT_NE(copy->getTimeline(2), t2);
    EXPECT_EQ(copy->getTimeline(2)->getDelegate(), &delegate);
    EXPECT_EQ(copy->getTimeline(2)->getElement(), copy);
    copy->playTimeline(2);
    copy->update(0.5f);
    EXPECT_FLOAT_EQ(copy->x, 5);
    EXPECT_FLOAT_EQ(src->x, 1);
}

TEST_F(ElementTreeTest, BoundsOfRotatedElementContainTheTopLeft) {
    for (float angle : {0.0f, 10.0f, 45.0f, 90.0f, 135.0f, 200.0f, 300.0f, -30.0f}) {
        BaseElement* e = makeElement(50, 60, 80, 20);
        e->rotation = angle;
        e->rotationCenterX = 7;
        calculateTopLeft(e, false);
        Rectangle b = e->getBounds();
        EXPECT_LE(b.x, e->drawX) << angle;
        EXPECT_LE(b.y, e->drawY) << angle;
        EXPECT_GE(b.x + b.width, e->drawX) << angle;
        EXPECT_GE(b.y + b.height, e->drawY) << angle;
        if (angle == 90.0f) {
            // Turned as drawn about the centre (97, 70): the rectangle spans
            // -47..33 across the centre, which the turn carries to y.
            EXPECT_NEAR(b.y, 70 - 47, 0.5f);
            EXPECT_NEAR(b.y + b.height, 70 + 33, 0.5f);
            // Bounds and drawing agree: every drawn corner is inside.
            Matrix3x3 m = e->localMatrix();
            for (Vector p : {Vector{50, 60}, Vector{130, 60}, Vector{50, 80}, Vector{130, 80}}) {
                Vector q = m.transformPoint(p);
                EXPECT_GE(q.y, b.y - 0.5f);
                EXPECT_LE(q.y, b.y + b.height + 0.5f);
                EXPECT_GE(q.x, b.x - 0.5f);
                EXPECT_LE(q.x, b.x + b.width + 0.5f);
            }
        }
    }
}

TEST_F(ElementTreeTest, AlignmentWords) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"LEFT|TOP", 9},  {"TOP_LEFT", 9},      {"CENTER", 18},         {"HCENTER", 2},
        {"VCENTER", 16},  {"RIGHT BOTTOM", 36}, {"CUSTOM", 64},         {"LEFT CUSTOM", 64},
        {"left", 0},      {"", 0},              {"HCENTER|BOTTOM", 34}, {"XCENTER", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseElement::parseAlignmentString(LString::createWithAscii(c.text)), c.want) << c.text;
}

TEST_F(ElementTreeTest, SizeHelpers) {
    BaseElement* e = makeElement(0, 0, 100, 50);
    e->scaleToFitSize(Vector{50, 50}, false, true);
    EXPECT_FLOAT_EQ(e->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(e->scaleY, 0.5f);
    e->scaleToFitSize(Vector{200, 200}, true, false);
    EXPECT_FLOAT_EQ(e->scaleX, 2);
    EXPECT_FLOAT_EQ(e->scaleY, 4);
    EXPECT_FLOAT_EQ(e->width, 200);
    EXPECT_FLOAT_EQ(e->height, 200);
    BaseElement* zero = makeElement(0, 0, 0, 10);
    zero->scaleToFitSize(Vector{5, 5}, true, true);
    EXPECT_FLOAT_EQ(zero->scaleX, 1);

    BaseElement* r = makeElement(0, 0, 40, 20);
    r->setRotationCenter(static_cast<signed char>(ANCHOR_RIGHT | ANCHOR_TOP));
    EXPECT_FLOAT_EQ(r->rotationCenterX, 20);
    EXPECT_FLOAT_EQ(r->rotationCenterY, -10);
    r->setRotationCenter(static_cast<signed char>(ANCHOR_HCENTER));
    EXPECT_FLOAT_EQ(r->rotationCenterX, 0);
    EXPECT_FLOAT_EQ(r->rotationCenterY, -10);  // no vertical bit: kept

    BaseElement* box = makeElement(10, 10, 10, 10);
    BaseElement* far = makeElement(50, 5, 10, 10);  // absolute
    box->addChild(far);
    box->setSizeToChildrenBounds();
    EXPECT_FLOAT_EQ(box->width, 50);
    EXPECT_FLOAT_EQ(box->height, 15);
    EXPECT_FLOAT_EQ(box->x, 10);

    BaseElement* en = BaseElement::create();
    EXPECT_TRUE(en->isEnabled());
    en->setEnabled(false);
    EXPECT_FALSE(en->visible);
    EXPECT_FALSE(en->updateable);
    EXPECT_FALSE(en->getTouchModeValue(TOUCHABLE));
    EXPECT_TRUE(en->getTouchModeValue(TOUCH_ZONE_INCLUDES_CHILDREN));
}

TEST_F(ElementTreeTest, UpdateRemovesMarkedChildrenAndDefersNewOnes) {
    BaseElement* parent = BaseElement::create();
    Probe* a = Probe::make();
    Probe* b = Probe::make();
    Probe* late = Probe::make();
    parent->addChild(a);
    parent->addChild(b);
    a->onUpdate = [&] { parent->addChild(late); };  // lands at id 2
    b->markedForRemoval = true;
    b->retain();
    parent->update(0.1f);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(parent->getChild(1), nullptr);
    EXPECT_EQ(late->updates, 0);
    a->onUpdate = nullptr;
    parent->update(0.1f);
    EXPECT_EQ(late->updates, 1);
    b->release();
    // Not updateable: skipped.
    a->updateable = false;
    int before = a->updates;
    parent->update(0.1f);
    EXPECT_EQ(a->updates, before);
}

TEST_F(ElementTreeTest, CallbacksMayRemoveChildrenOrFreeTheElementDuringUpdate) {
    // A child's update removes all of its parent's children, including the
    // ones not updated yet, and the parent's last owner lets go of it. The
    // tree holds the only references (the pool is drained first), so freed
    // memory would be touched if the pass kept reading it (checked under the
    // address sanitizer).
    BaseElement* holder = BaseElement::create();
    holder->retain();
    BaseElement* parent = BaseElement::create();
    holder->addChild(parent);
    Probe* kids[4];
    for (auto& k : kids) {
        k = Probe::make();
        parent->addChild(k);
    }
    kids[0]->retain();  // kept to read its counter afterwards
    kids[2]->retain();
    kids[1]->onUpdate = [&] {
        parent->removeAllChildren();
        holder->removeChild(parent);
    };
    LAutoReleasePool::instance()->clearPool(true);
    parent->retain();
    parent->release();
    holder->update(0.1f);
    EXPECT_EQ(holder->getChild(0), nullptr);
    EXPECT_EQ(kids[0]->updates, 1);
    EXPECT_EQ(kids[2]->updates, 0);
    kids[0]->release();
    kids[2]->release();

    // A timed callback frees its element; a timeline's delegate removes the
    // element's timelines while they are being updated.
    BaseElement* owner = BaseElement::create();
    owner->retain();
    BaseElement* victim = BaseElement::create();
    owner->addChild(victim);
    victim->scheduleCommand(0, [&] { owner->removeChild(victim); });
    struct Remover : TimelineDelegate {
        BaseElement* e;
        void timelinereachedKeyFramewithIndex(Timeline*, KeyFrame*, int) override { e->removeAllTimelines(false); }
    } remover;
    remover.e = victim;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(0.05f, 1, 0));
    t->setDelegate(&remover);
    victim->addAndPlayTimeline(t);
    LAutoReleasePool::instance()->clearPool(true);
    owner->update(0.1f);
    EXPECT_EQ(owner->getChild(0), nullptr);
    owner->release();
    holder->release();
}

TEST_F(ElementTreeTest, TimelineStoppedDuringThePassLeavesTheListAfterIt) {
    BaseElement* e = BaseElement::create();
    Timeline* a = Timeline::createWithMaxKeyFramesOnTrack(2);
    a->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    a->addKeyFrame(KeyFrame::makePosition(0.1f, 1, 0));
    Timeline* b = Timeline::createWithMaxKeyFramesOnTrack(2);
    b->addKeyFrame(KeyFrame::makeRotation(0, 0));
    b->addKeyFrame(KeyFrame::makeRotation(10, 10));
    e->addAndPlayTimeline(a);
    int bid = e->addAndPlayTimeline(b);
    e->stopTimeline(bid);
    EXPECT_EQ(e->getCurrentTimelinesCount(), 2);
    e->update(0.2f);  // a finishes, b was stopped
    EXPECT_EQ(e->getCurrentTimelinesCount(), 0);
    // Stopping a timeline that is not being played does nothing.
    e->stopTimeline(bid);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(ElementTreeTest, RecursiveAndAllTimelineOperations) {
    auto timeline = [] {
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
        t->addKeyFrame(KeyFrame::makePosition(1, 100, 0));
        return t;
    };
    BaseElement* root = BaseElement::create();
    BaseElement* joined = BaseElement::create();   // takes part in recursive operations
    BaseElement* excluded = BaseElement::create();  // noRecursiveTimelines (the default)
    BaseElement* grandchild = BaseElement::create();
    joined->noRecursiveTimelines = false;
    grandchild->noRecursiveTimelines = false;
    root->addChild(joined);
    root->addChild(excluded);
    joined->addChild(grandchild);
    for (BaseElement* e : {root, joined, excluded, grandchild}) e->addTimelinewithID(timeline(), 1);

    root->playTimelineRecursively(1);
    EXPECT_TRUE(root->isTimelineAtIndexPlaying(1));
    EXPECT_TRUE(joined->isTimelineAtIndexPlaying(1));
    EXPECT_TRUE(grandchild->isTimelineAtIndexPlaying(1));
    EXPECT_FALSE(excluded->isTimelineAtIndexPlaying(1));
    root->setTimelineLoopTypeRecursively(1, TIMELINE_REPLAY);
    EXPECT_EQ(grandchild->getTimeline(1)->loopType, TIMELINE_REPLAY);
    EXPECT_EQ(excluded->getTimeline(1)->loopType, TIMELINE_NO_LOOP);
    root->pauseTimelineRecursively(1);
    EXPECT_TRUE(grandchild->getTimeline(1)->isPaused());
    root->stopTimelineRecursively(1);
    EXPECT_TRUE(joined->getTimeline(1)->isStopped());
    // Ids outside the arrays are passed over.
    root->playTimelineRecursively(7);
    root->pauseTimelineRecursively(-1);

    BaseElement* e = BaseElement::create();
    e->addTimeline(timeline());
    e->addTimeline(timeline());
    e->playAllTimelines();
    EXPECT_EQ(e->getCurrentTimelinesCount(), 2);
    e->update(0.25f);
    e->pauseAllTimelines();
    EXPECT_TRUE(e->getTimeline(0)->isPaused());
    EXPECT_TRUE(e->getTimeline(1)->isPaused());
    e->update(0.25f);
    EXPECT_FLOAT_EQ(e->x, 25);
    e->unpauseAllTimelines();
    e->update(0.25f);
    EXPECT_FLOAT_EQ(e->x, 50);
    e->stopAllTimelines();
    e->update(0);
    EXPECT_EQ(e->getCurrentTimelinesCount(), 0);
    e->removeAllTimelines(false);
    EXPECT_EQ(e->getTimeline(0), nullptr);
    root->removeAllTimelines(true);
    EXPECT_EQ(grandchild->getTimeline(1), nullptr);
    EXPECT_EQ(excluded->getTimeline(1), nullptr);
}

TEST_F(ElementTreeTest, ScheduledCommandsRunWhenDueAndRepeatFromTheirRun) {
    BaseElement* e = BaseElement::create();
    std::vector<int> once, repeat;
    int frame = 0;
    e->scheduleCommand(0.1f, [&] { once.push_back(frame); });
    e->scheduleCommand(0.5f, [&] { repeat.push_back(frame); }, true);
    // Adding while the callbacks run is ignored.
    e->scheduleCommand(0.05f, [&] { e->scheduleCommand(0.0f, [&] { once.push_back(-1); }); });
    for (frame = 1; frame <= 16; ++frame) e->update(0.0625f);
    // 0.1 is reached at 0.125 (frame 2); the repeating one runs at 0.5 (frame
    // 8) and again 0.5 s after that frame (frame 16), the overshoot dropped.
    EXPECT_EQ(once, (std::vector<int>{2}));
    EXPECT_EQ(repeat, (std::vector<int>{8, 16}));
    EXPECT_EQ(e->scheduledCommands.size(), 1u);
}

TEST_F(ElementTreeTest, PinnedElementFollowsANewLayoutUntilFreed) {
    ScreenSizeMgr::reset();
    ScreenSizeMgr::updateLogicResolution(640, 960);
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{750, 1334};
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);
    BaseElement* e = LAlloc<BaseElement>();  // owned here, freed by the release below
    e->init();
    e->attachToScreen(777);
    EXPECT_FLOAT_EQ(e->x, 0);
    EXPECT_NEAR(e->y, -89.1733f, 1e-3);
    EXPECT_NEAR(e->height, 1138.3466f, 1e-2);
    ScreenSizeMgr::layOut(640, 960);
    EXPECT_FLOAT_EQ(e->y, 0);
    EXPECT_FLOAT_EQ(e->width, 640);
    e->release();
    // The freed element left the lists: a new layout touches nothing.
    EXPECT_FALSE(ScreenSizeMgr::hasHomePosition(e));
    ScreenSizeMgr::layOut(750, 1334);
    ScreenSizeMgr::reset();
}

}  // namespace
