// Buttons without a graphics context (touch zones come from drawing through
// the render-state stack, which needs none): Button's enlarged and
// tolerant zone, LButton following its finger out and back in, ToggleButton
// flipping before its listeners hear of it, and the order of delegate and
// listener calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/LGLBatch.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"

namespace {

// A bare element with a size and nothing to draw. The buttons take their size from such looks, and
// the tests read the looks' enabled and visible flags.
BaseElement* look(float w, float h) {
    BaseElement* e = BaseElement::create();
    e->setSize(Vector{w, h});
    return e;
}

// Records each pressed id. When log is set, it also writes into a log shared with listeners, so
// the tests can check the order of calls.
struct CountingDelegate : ButtonDelegate {
    std::vector<int> ids;
    std::vector<std::string>* log = nullptr;
    void onButtonPressed(int id) override {
        ids.push_back(id);
        if (log) log->push_back("delegate " + std::to_string(id));
    }
};

enum Ev { DOWN, MOVE, UP };

// One touch event, with whether the element should take it and the state expected after it.
struct Step {
    Ev ev;
    float x, y;
    int index;
    bool taken;
    int state;  // Button state or LButton tracking state after the step
};

// Any event other than DOWN or MOVE is sent as a touch-up.
bool send(BaseElement* e, const Step& s) {
    switch (s.ev) {
        case DOWN:
            return e->processTouchDown(s.x, s.y, s.index);
        case MOVE:
            return e->processTouchMove(s.x, s.y, s.index);
        default:
            return e->processTouchUp(s.x, s.y, s.index);
    }
}

class ButtonTest : public ::testing::Test {
protected:
    // Sets a projection and colour so that draw() can compute the draw positions the touch zones
    // use, without a GL context.
    void SetUp() override { lGLBatch.setDefaultProjectionAndColor(); }
    // Frees the elements made by the create() calls in each test.
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
};

// The button covers (100, 100) to (180, 140); touch increases of 10 on every
// side make the down zone (90, 90)-(190, 150) and the tracking zone, 15 more,
// (75, 75)-(205, 165).
TEST_F(ButtonTest, ButtonPressTrackingAndReleaseTable) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int fires;
    };
    // With increases of 10 and tracking slack of 15, a down 9 left of x 100 (91) is taken, and an
    // up 24 left (76) still fires. An up 26 left (74) is outside 75 and does not fire. A down at
    // 89 is 11 outside and is refused.
    const std::vector<Case> cases = {
        {"down 9 outside, up 24 outside fires",
         {{DOWN, 91, 120, 0, true, 1}, {UP, 76, 120, 0, true, 0}},
         1},
        {"up 26 outside does not fire", {{DOWN, 140, 120, 0, true, 1}, {UP, 74, 120, 0, false, 0}}, 0},
        {"down 11 outside is refused", {{DOWN, 89, 120, 0, false, 0}, {UP, 140, 120, 0, false, 0}}, 0},
        {"move inside the tolerance keeps it down",
         {{DOWN, 140, 120, 0, true, 1}, {MOVE, 140, 160, 0, true, 1}, {UP, 140, 160, 0, true, 0}},
         1},
        {"leaving for good: back in and up fires nothing",
         {{DOWN, 140, 120, 0, true, 1},
          {MOVE, 74, 120, 0, false, 0},
          {MOVE, 140, 120, 0, false, 0},
          {UP, 140, 120, 0, false, 0}},
         0},
        {"a second finger is refused",
         {{DOWN, 140, 120, 1, false, 0}, {DOWN, 140, 120, 0, true, 1}, {UP, 140, 120, 1, false, 1},
          {UP, 140, 120, 0, true, 0}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseElement* up = look(50, 50);
        BaseElement* down = look(80, 40);
        // The button takes the 80 x 40 size of the down look, so at (100, 100) it spans 100 to 180
        // by 100 to 140.
        Button* b = Button::create(up, down, 7);
        b->setPos(Vector{100, 100});
        b->setTouchIncreaseLeftRightTopBottom(10, 10, 10, 10);
        CountingDelegate d;
        b->setDelegate(&d);
        // Drawn before any touch, so the draw positions the zone is computed from exist.
        b->draw();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(send(b, c.steps[i]), c.steps[i].taken);
            EXPECT_EQ(b->getState(), c.steps[i].state);
            // Exactly one look is enabled at a time: the up look in state 0 and the down look in
            // state 1.
            EXPECT_EQ(up->isEnabled(), b->getState() == 0);
            EXPECT_EQ(down->isEnabled(), b->getState() == 1);
        }
        // Each firing reaches the delegate once and always carries the button's id, 7.
        EXPECT_EQ(d.ids.size(), size_t(c.fires));
        for (int id : d.ids) EXPECT_EQ(id, 7);
    }
}

TEST_F(ButtonTest, ButtonTakesTheDownLooksSizeAndCallsDelegateBeforeListeners) {
    Button* b = Button::create(look(50, 50), look(80, 40), 3);
    EXPECT_EQ(b->getSize().x, 80);
    EXPECT_EQ(b->getSize().y, 40);
    std::vector<std::string> log;
    CountingDelegate d;
    d.log = &log;
    b->setDelegate(&d);
    b->addPressHandler([&](Button* who) { log.push_back(who == b ? "listener" : "listener?"); });
    b->draw();
    // The button sits at the origin and is 80 x 40, so (10, 10) is inside it.
    ASSERT_TRUE(b->processTouchDown(10, 10, 0));
    ASSERT_TRUE(b->processTouchUp(10, 10, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"delegate 3", "listener"}));

    // A child added under id 1 later also gives its size.
    b->addChildwithID(look(30, 20), 1);
    // The child added under id 1 now decides the width, and the button stays released.
    EXPECT_EQ(b->getSize().x, 30);
    EXPECT_EQ(b->getState(), 0);
}

// The LButton covers (100, 100)-(180, 140): the larger of its two looks.
TEST_F(ButtonTest, LButtonFollowsItsFingerOutAndBackIn) {
    struct Case {
        const char* name;
        bool multitouch;
        std::vector<Step> steps;
        int fires;
    };
    // Without touch increases the zone is exact. The moves to 190 and 141 and the up at 99 each
    // lie just outside 180, 140 and 100, so the finger counts as outside. Per the checks below,
    // the pressed look shows only in state 1.
    const std::vector<Case> cases = {
        {"press and release inside", false, {{DOWN, 140, 120, 0, true, 1}, {UP, 140, 120, 0, true, 0}}, 1},
        {"out, back in, lift inside fires",
         false,
         {{DOWN, 140, 120, 0, true, 1},
          {MOVE, 190, 120, 0, true, 2},
          {MOVE, 250, 120, 0, true, 2},
          {MOVE, 170, 120, 0, true, 1},
          {UP, 170, 120, 0, true, 0}},
         1},
        {"lift outside does not fire",
         false,
         {{DOWN, 140, 120, 0, true, 1}, {MOVE, 140, 141, 0, true, 2}, {UP, 140, 141, 0, true, 0}},
         0},
        {"up outside while still tracked inside does not fire",
         false,
         {{DOWN, 140, 120, 0, true, 1}, {UP, 99, 120, 0, true, 0}},
         0},
        {"touch-down outside is not taken", false, {{DOWN, 99, 120, 0, false, 0}, {UP, 140, 120, 0, false, 0}}, 0},
        {"a move without a press is not taken", false, {{MOVE, 140, 120, 0, false, 0}}, 0},
        {"a second finger on a pressed button is refused",
         true,
         {{DOWN, 140, 120, 0, true, 1},
          {DOWN, 150, 120, 1, false, 1},
          {MOVE, 300, 120, 1, false, 1},
          {UP, 150, 120, 1, false, 1},
          {UP, 140, 120, 0, true, 0}},
         1},
        {"the tracked index need not be 0",
         true,
         {{DOWN, 140, 120, 1, true, 1}, {UP, 140, 120, 0, false, 1}, {UP, 140, 120, 1, true, 0}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseElement* up = look(60, 30);
        BaseElement* down = look(80, 40);
        CountingDelegate d;
        LButton* b = LButton::create(up, down, 12, &d);
        b->setPos(Vector{100, 100});
        // Multitouch is switched on only for the cases with a second finger index.
        b->setTouchMode(TOUCH_MULTITOUCH, c.multitouch);
        int listened = 0;
        b->addPressHandler([&](LButton*) { ++listened; });
        b->draw();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(send(b, c.steps[i]), c.steps[i].taken);
            EXPECT_EQ(b->getTrackingState(), c.steps[i].state);
            // The pressed look shows exactly while the finger is down inside.
            EXPECT_EQ(down->visible, b->getTrackingState() == LButton::PRESSED_INSIDE);
            EXPECT_EQ(up->visible, b->getTrackingState() != LButton::PRESSED_INSIDE);
        }
        EXPECT_EQ(d.ids.size(), size_t(c.fires));
        EXPECT_EQ(listened, c.fires);
        for (int id : d.ids) EXPECT_EQ(id, 12);
    }
}

TEST_F(ButtonTest, LButtonLayoutAndRepeatedHandlers) {
    LButton* b = LButton::create(look(60, 30), look(80, 40), 1, nullptr);
    EXPECT_EQ(b->getSize().x, 80);
    EXPECT_EQ(b->getSize().y, 40);
    b->setPos(Vector{100, 100});
    b->draw();
    // Both looks are centred in the container, which is centred in the button.
    EXPECT_FLOAT_EQ(b->getUpElement()->drawX, 110);
    EXPECT_FLOAT_EQ(b->getUpElement()->drawY, 105);
    // The hidden down look is skipped by draw, so its position is computed here. At 80 wide it
    // starts at the button's own x, 100.
    calculateTopLeft(b->getDownElement(), false);  // hidden, so not drawn
    EXPECT_FLOAT_EQ(b->getDownElement()->drawX, 100);

    std::vector<std::string> log;
    CountingDelegate d;
    d.log = &log;
    b->setDelegate(&d);
    auto handler = [&](LButton*) { log.push_back("handler"); };
    // The same handler is added twice and the log below expects two calls, so repeated handlers
    // are not merged. The delegate is still called first.
    b->addPressHandler(handler);
    b->addPressHandler(handler);
    ASSERT_TRUE(b->processTouchDown(140, 120, 0));
    ASSERT_TRUE(b->processTouchUp(140, 120, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"delegate 1", "handler", "handler"}));

    // Creating a button without an up look fails and returns nullptr.
    EXPECT_EQ(LButton::create(nullptr, look(1, 1), 0, nullptr), nullptr);
}

TEST_F(ButtonTest, LButtonInsideAParentGetsItsTouchesThroughDispatch) {
    BaseElement* root = BaseElement::create();
    CountingDelegate d;
    LButton* b = LButton::create(look(60, 30), look(80, 40), 5, &d);
    b->setPos(Vector{100, 100});
    root->addChild(b);
    root->draw();
    EXPECT_TRUE(root->processTouchDown(140, 120, 0));
    // Once the button has the finger, the root keeps passing it moves, even far outside, and the
    // move back in lets the lift at (141, 121) fire once.
    EXPECT_TRUE(root->processTouchMove(400, 400, 0));
    EXPECT_TRUE(root->processTouchMove(141, 121, 0));
    EXPECT_TRUE(root->processTouchUp(141, 121, 0));
    EXPECT_EQ(d.ids, std::vector<int>{5});
    // Nothing lies at (10, 10), so the root takes no touch there.
    EXPECT_FALSE(root->processTouchDown(10, 10, 0));
}

TEST_F(ButtonTest, ToggleFlipsBeforeItsDelegateAndListenersHear) {
    ToggleButton* t = ToggleButton::create(look(40, 40), look(40, 40), look(40, 40), look(40, 40), 9);
    ASSERT_NE(t, nullptr);
    t->setPos(Vector{0, 0});
    struct Recorder : ButtonDelegate {
        ToggleButton* t = nullptr;
        std::vector<std::string> log;
        void onButtonPressed(int id) override {
            log.push_back("delegate " + std::to_string(id) + (t->on() ? " on" : " off"));
        }
    } rec;
    rec.t = t;
    t->setDelegate(&rec);
    t->addPressHandler([&](ToggleButton* who) { rec.log.push_back(who->on() ? "listener on" : "listener off"); });
    // An increase of 5 on every side. Its effect on the second button is checked once the toggle
    // has flipped.
    t->setTouchIncreaseLeftRightTopBottom(5, 5, 5, 5);
    EXPECT_FALSE(t->on());

    // Draws first so the positions match the current look, then sends a down and an up. The result
    // is true only if both are taken.
    auto press = [&](float x, float y) {
        t->draw();
        bool a = t->processTouchDown(x, y, 0);
        bool b = t->processTouchUp(x, y, 0);
        return a && b;
    };
    // (20, 20) lies inside the 40 x 40 toggle at the origin. The press flips it on, so the second
    // look shows and the first hides.
    EXPECT_TRUE(press(20, 20));
    EXPECT_TRUE(t->on());
    EXPECT_TRUE(t->button2->visible);
    EXPECT_FALSE(t->button1->visible);
    // The increase reached the second button: 4 units outside still presses.
    EXPECT_TRUE(press(-4, 20));
    EXPECT_FALSE(t->on());
    // -6 lies one unit beyond the increase of 5, so nothing is taken and the toggle stays off.
    EXPECT_FALSE(press(-6, 20));
    EXPECT_FALSE(t->on());
    // Both the delegate and the listener already see the new state on each flip, with the delegate
    // called before the listener.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"delegate 9 on", "listener on", "delegate 9 off", "listener off"}));
}

}  // namespace
