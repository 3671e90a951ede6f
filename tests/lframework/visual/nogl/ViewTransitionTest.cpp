// View transitions against a small test view and a recording delegate: the
// order of the delegate's calls, what is updated and drawn while a switch
// runs, the queue of a cross-fade and the incoming view's alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gfx/LGLBatch.h"
#include "visual/ViewTransition.h"

// The test's view: an element that counts its updates and records the alpha
// it was drawn with.
class View : public BaseElement {
public:
    static View* make(const char* tag) {
        View* v = LAlloc<View>();
        v->init();
        v->tag = tag;
        return LAutorelease(v);
    }
    void update(float dt) override {
        ++updates;
        BaseElement::update(dt);
    }
    void draw() override {
        drawnAlphas.push_back(color.a);
        BaseElement::draw();
    }
    std::string tag;
    int updates = 0;
    std::vector<float> drawnAlphas;
};

BaseElement* viewElement(View* view) { return view; }

namespace {

std::string name(View* v) { return v ? v->tag : "null"; }

struct Recorder : ViewTransitionDelegate {
    void viewActivated(View* v) override { log.push_back("activated " + name(v)); }
    void viewDeactivated(View* v) override { log.push_back("deactivated " + name(v)); }
    void transitionStarted(View* f, View* t) override { log.push_back("started " + name(f) + ">" + name(t)); }
    void transitionFinished(View* f, View* t) override {
        log.push_back("finished " + name(f) + ">" + name(t));
        if (onFinished) onFinished();
    }
    std::vector<std::string> log;
    std::function<void()> onFinished;
};

class ViewTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        lGLBatch.setDefaultProjectionAndColor();
        a = View::make("A");
        b = View::make("B");
        c = View::make("C");
    }
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
    View *a, *b, *c;
    Recorder rec;
};

TEST_F(ViewTransitionTest, CrossfadeDrawsTheIncomingViewAtGrowingAlpha) {
    CrossfadeTransition* t = CrossfadeTransition::create(&rec, 1.0f);
    EXPECT_FALSE(t->inProgress());
    t->startTransition(a, b);
    EXPECT_TRUE(t->inProgress());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started A>B"}));
    t->draw();
    for (int i = 0; i < 3; ++i) {
        t->update(0.25f);
        t->draw();
    }
    EXPECT_EQ(b->drawnAlphas, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(a->drawnAlphas.size(), 4u);
    EXPECT_EQ(a->updates, 3);  // both views run while they fade
    EXPECT_EQ(b->updates, 3);
    t->update(0.25f);  // the fourth update finishes
    EXPECT_FALSE(t->inProgress());
    EXPECT_FLOAT_EQ(b->color.a, 1);
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started A>B", "deactivated A", "activated B", "finished A>B"}));
}

TEST_F(ViewTransitionTest, CrossfadeQueueRunsRightAfterTheFirstInTheSameUpdate) {
    CrossfadeTransition* t = CrossfadeTransition::create(&rec, 1.0f);
    t->startTransition(a, b);
    t->update(0.5f);
    t->startTransition(b, c);  // waits
    t->startTransition(c, a);  // waits behind it
    EXPECT_EQ(t->pendingCount(), 2u);
    EXPECT_EQ(rec.log.size(), 1u);
    t->update(0.5f);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started A>B", "deactivated A", "activated B", "finished A>B",
                                                 "started B>C"}));
    EXPECT_TRUE(t->inProgress());
    EXPECT_FLOAT_EQ(t->getProgress(), 0);
    t->update(1.0f);
    t->update(1.0f);
    EXPECT_EQ(rec.log.back(), "finished C>A");
    EXPECT_EQ(t->pendingCount(), 0u);
    EXPECT_FALSE(t->inProgress());
}

TEST_F(ViewTransitionTest, QueuedViewsOutliveTheirOwnerUntilTheTransitionIsDoneWithThem) {
    // The owner lets go of each view it deactivates (a screen that goes
    // away), while the same view still waits in the queue: a quick second
    // request for the same switch. The transition draws and hands on only
    // views it holds (checked under the address sanitizer).
    for (int kind = 0; kind < 2; ++kind) {
        std::map<std::string, utility::shared<View>> owned;
        for (const char* tag : {"X", "Y"}) {
            View* v = LAlloc<View>();
            v->init();
            v->tag = tag;
            owned[tag].adopt(v);
        }
        View* x = owned["X"].get();
        View* y = owned["Y"].get();
        Recorder r;
        struct Dropper : Recorder {
            std::map<std::string, utility::shared<View>>* owned = nullptr;
            void viewDeactivated(View* v) override {
                Recorder::viewDeactivated(v);
                if (v) owned->erase(v->tag);
            }
        } d;
        d.owned = &owned;
        utility::shared<ViewTransitionInterface> t;
        if (kind == 0)
            t = CrossfadeTransition::create(&d, 0.5f);
        else
            t = LegacyImmediateTransition::create(&d);
        t->startTransition(x, y);
        if (kind == 0) {
            t->startTransition(x, y);  // the same switch again, queued
            EXPECT_EQ(t->destination(), y);
        }
        LAutoReleasePool::instance()->clearPool(true);
        for (int frame = 0; frame < 4; ++frame) {
            t->draw();
            t->update(0.3f);
        }
        EXPECT_EQ(owned.count("X"), 0u) << kind;
        EXPECT_FALSE(t->inProgress()) << kind;
        EXPECT_EQ(t->destination(), nullptr) << kind;
        if (kind == 0) {
            EXPECT_EQ(d.log.back(), "finished X>Y");
            EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "deactivated X"), 2);
            EXPECT_EQ(y->drawnAlphas.size(), 4u);
        }
    }
}

TEST_F(ViewTransitionTest, DestinationIsWhereTheRunningAndQueuedSwitchesEnd) {
    CrossfadeTransition* t = CrossfadeTransition::create(&rec, 1.0f);
    EXPECT_EQ(t->destination(), nullptr);
    t->startTransition(a, b);
    EXPECT_EQ(t->destination(), b);
    t->startTransition(b, c);
    EXPECT_EQ(t->destination(), c);
    t->update(1.0f);  // b is shown, b>c runs
    EXPECT_EQ(t->destination(), c);
    t->update(1.0f);
    EXPECT_EQ(t->destination(), nullptr);
}

TEST_F(ViewTransitionTest, ZeroLengthCrossfadeFinishesInItsFirstUpdateWithoutNaN) {
    for (float dt : {0.016f, 0.0f}) {
        Recorder r;
        CrossfadeTransition* t = CrossfadeTransition::create(&r, 0.0f);
        View* from = View::make("F");
        View* to = View::make("T");
        t->startTransition(from, to);
        t->draw();
        EXPECT_FLOAT_EQ(to->drawnAlphas.back(), 0);
        t->update(dt);
        EXPECT_FALSE(t->inProgress()) << dt;
        EXPECT_FLOAT_EQ(to->color.a, 1);
        EXPECT_EQ(r.log.back(), "finished F>T");
    }
}

TEST_F(ViewTransitionTest, ImmediateSwitchesAtOnceEvenFromNoView) {
    ImmediateTransition* t = ImmediateTransition::create(&rec);
    t->startTransition(nullptr, a);
    EXPECT_FALSE(t->inProgress());
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"started null>A", "deactivated null", "activated A", "finished null>A"}));
    t->update(1);
    t->draw();
    EXPECT_EQ(a->updates, 0);
    EXPECT_TRUE(a->drawnAlphas.empty());
}

TEST_F(ViewTransitionTest, LegacySwitchesInItsNextUpdate) {
    LegacyImmediateTransition* t = LegacyImmediateTransition::create(&rec);
    EXPECT_TRUE(t->inProgress());  // fresh: in progress until its first update
    t->startTransition(a, b);
    t->draw();  // the frame in which it was started shows the outgoing view
    EXPECT_EQ(a->drawnAlphas.size(), 1u);
    EXPECT_TRUE(b->drawnAlphas.empty());
    t->update(0.016f);
    EXPECT_FALSE(t->inProgress());
    t->draw();
    EXPECT_EQ(a->drawnAlphas.size(), 1u);
    EXPECT_EQ(b->drawnAlphas.size(), 1u);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started A>B", "deactivated A", "activated B", "finished A>B"}));
    // A second start before the switch replaces the incoming view and keeps
    // the outgoing one, the view still shown (the caller's from is the
    // first target, never shown).
    rec.log.clear();
    t->startTransition(b, c);
    t->startTransition(c, a);
    t->draw();
    EXPECT_EQ(b->drawnAlphas.size(), 2u);
    EXPECT_TRUE(c->drawnAlphas.empty());
    t->update(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started B>C", "started B>A", "deactivated B", "activated A",
                                                 "finished B>A"}));
    // Once switched, a start takes its own pair again; no from: no
    // deactivation.
    rec.log.clear();
    t->startTransition(nullptr, b);
    t->update(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"started null>B", "activated B", "finished null>B"}));
}

TEST_F(ViewTransitionTest, DelegateMayReleaseTheRunningTransition) {
    // The owner (a view's transition slot) lets go of the transition from
    // inside its finish callback; the transition must not be touched after
    // it is freed (checked under the address sanitizer).
    utility::shared<CrossfadeTransition> slot;
    {
        CrossfadeTransition* t = LAlloc<CrossfadeTransition>();
        t->initWithParams(&rec, 0.5f);
        slot = t;
        t->release();
    }
    rec.onFinished = [&] { slot = nullptr; };
    slot->startTransition(a, b);
    slot->startTransition(b, c);  // queued
    CrossfadeTransition* raw = slot.get();
    raw->update(1.0f);
    EXPECT_FALSE(slot);
    EXPECT_EQ(rec.log.back(), "started B>C");

    utility::shared<LegacyImmediateTransition> legacySlot;
    {
        LegacyImmediateTransition* t = LAlloc<LegacyImmediateTransition>();
        t->delegate = &rec;
        legacySlot = t;
        t->release();
    }
    rec.onFinished = [&] { legacySlot = nullptr; };
    legacySlot->startTransition(a, b);
    LegacyImmediateTransition* legacy = legacySlot.get();
    legacy->update(0);
    EXPECT_FALSE(legacySlot);
    EXPECT_TRUE(legacy->done);  // still alive until the pool drains
    LAutoReleasePool::instance()->clearPool(true);
}

}  // namespace
