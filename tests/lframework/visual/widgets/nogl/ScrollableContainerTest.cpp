// The scrollable container with fixed time steps and no graphics context:
// dragging and its limits, inertia and its decay, the rubber band and the
// bounce back, snapping to scroll points (plain, by speed threshold and
// after a fling), and the sharing of touches with the children: a tap
// still presses and releases a button inside, a drag never does.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/LGLBatch.h"
#include "native/Device.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/ScrollableContainer.h"

namespace {

constexpr float kStep = 1.0f / 60;

struct Counter : ButtonDelegate {
    int presses = 0;
    void onButtonPressed(int) override { ++presses; }
};

struct PointListener : ScrollableContainerListener {
    std::vector<std::string> log;
    void scrollableContainerReachedScrollPoint(ScrollableContainer*, int i) override {
        log.push_back("reached " + std::to_string(i));
    }
    void scrollableContainerChangedTargetScrollPoint(ScrollableContainer*, int i) override {
        log.push_back("target " + std::to_string(i));
    }
};

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        lGLBatch.setDefaultProjectionAndColor();
        // A 200 x 300 viewport over a 200 x 1000 column: it scrolls
        // vertically from 0 down to -700.
        sc = ScrollableContainer::create(200, 300, 200, 1000);
        sc->retain();
        place();
    }
    void TearDown() override {
        sc->release();
        LAutoReleasePool::instance()->clearPool(true);
    }
    // Computes the draw positions and touch zones (drawing the viewport
    // itself needs GL for its scissor box; the children need none).
    void place() {
        calculateTopLeft(sc, false);
        sc->getContainer()->draw();
    }
    void run(float seconds, float dt = kStep) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) sc->update(dt);
    }
    float posY() { return sc->getContainer()->y; }
    // A drag of the finger from y0 in steps of dy, one move per frame.
    void drag(float y0, float dy, int moves) {
        sc->processTouchDown(100, y0, 0);
        for (int i = 1; i <= moves; ++i) {
            sc->processTouchMove(100, y0 + dy * i, 0);
            sc->update(kStep);
        }
    }
    ScrollableContainer* sc = nullptr;
};

TEST_F(ScrollTest, DragMovesOnlyAlongLargerAxesWithinTheRangeAndClampsEachMove) {
    const float largest = 0.7f * Device::getDensity();
    EXPECT_TRUE(sc->processTouchDown(100, 200, 0));
    EXPECT_EQ(sc->getDragState(), ScrollableContainer::DRAG_TOUCHED);
    EXPECT_TRUE(sc->processTouchMove(130, 190, 0));  // x is not scrollable
    EXPECT_EQ(sc->getDragState(), ScrollableContainer::DRAG_DRAGGING);
    EXPECT_FLOAT_EQ(sc->getContainer()->x, 0);
    EXPECT_FLOAT_EQ(posY(), -10);
    EXPECT_TRUE(sc->processTouchMove(130, 40, 0));  // 150 at once is clamped
    EXPECT_FLOAT_EQ(posY(), -10 - largest);
    EXPECT_FLOAT_EQ(sc->getScroll().y, 10 + largest);
    // Upwards past the top stops at 0 without overscroll.
    EXPECT_TRUE(sc->processTouchMove(130, 200, 0));
    EXPECT_TRUE(sc->processTouchMove(130, 240, 0));
    EXPECT_FLOAT_EQ(posY(), 0);
    // Far down stops at viewport - content.
    for (int i = 0; i < 40; ++i) sc->processTouchMove(130, 240 - 40.0f * (i + 1), 0);
    EXPECT_FLOAT_EQ(posY(), -700);
    EXPECT_FLOAT_EQ(sc->getMaxScroll().y, 700);
    // A touch-down outside the viewport is not taken.
    EXPECT_FALSE(sc->processTouchDown(100, 301, 1));
    EXPECT_FALSE(sc->processTouchDown(-1, 100, 1));
}

TEST_F(ScrollTest, MoveContainerByClampsPerAxisAndReturnsTheAppliedDelta) {
    // The 200 x 1000 column in a 200 x 300 viewport: range -700..0 on y.
    struct Case {
        const char* name;
        bool overscroll;
        float limit;
        bool bounds;
        float startY, deltaY;
        float endY;
    };
    const Case cases[] = {
        {"inside the range", false, 0, false, -100, -50, -150},
        {"stops at the top", false, 0, false, -20, 50, 0},
        {"stops at the bottom", false, 0, false, -690, -50, -700},
        {"overscroll without a limit", true, 0, false, -20, 80, 60},
        {"overscroll limit at the top", true, 30, false, -20, 80, 30},
        {"overscroll limit at the bottom", true, 30, false, -690, -80, -730},
        {"position bounds win", true, 0, true, -100, 200, -50},
        {"position bounds below", false, 0, true, -500, -300, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc->overscrollVertical = c.overscroll;
        sc->overscrollLimitY = c.limit;
        sc->positionBounds = c.bounds;
        sc->minX = 0;
        sc->maxX = 0;
        sc->minY = -600;
        sc->maxY = -50;
        sc->getContainer()->y = c.startY;
        const Vector applied = sc->moveContainerBy(Vector{30, c.deltaY});
        EXPECT_FLOAT_EQ(posY(), c.endY);
        EXPECT_FLOAT_EQ(applied.y, c.endY - c.startY);
        EXPECT_FLOAT_EQ(sc->getContainer()->x, 0);  // no horizontal range
        EXPECT_FLOAT_EQ(applied.x, 0);
    }
}

TEST_F(ScrollTest, ContainerNotLargerThanTheViewportDoesNotMove) {
    ScrollableContainer* small = ScrollableContainer::create(200, 300, 150, 300);
    calculateTopLeft(small, false);
    small->processTouchDown(100, 100, 0);
    small->processTouchMove(60, 60, 0);
    small->processTouchMove(20, 20, 0);
    EXPECT_FLOAT_EQ(small->getContainer()->x, 0);
    EXPECT_FLOAT_EQ(small->getContainer()->y, 0);
    small->processTouchUp(20, 20, 0);
    for (int i = 0; i < 30; ++i) small->update(kStep);
    EXPECT_FLOAT_EQ(small->getContainer()->y, 0);
}

TEST_F(ScrollTest, FlickLeavesInertiaThatDecaysToAStop) {
    sc->setScroll(Vector{0, 100});
    place();
    drag(250, -10, 5);  // the last move 1/60 s before the release
    const float before = posY();
    ASSERT_FLOAT_EQ(before, -150);
    sc->processTouchUp(100, 200, 0);
    // velocity = 50 x (time left / 0.1) x last delta, time left = 0.1 - 1/60
    const float k = 50 * ((0.1f - kStep) / 0.1f);
    EXPECT_NEAR(sc->getVelocity().y, k * -10, 1e-3);
    EXPECT_EQ(sc->getVelocity().x, 0);

    float previous = posY();
    float v0 = sc->getVelocity().y;
    sc->update(kStep);
    EXPECT_NEAR(sc->getVelocity().y, v0 * (1 - 2 * kStep), 1e-3);
    EXPECT_NEAR(posY(), previous + kStep * v0 * (1 - 2 * kStep), 1e-3);
    int frames = 1;
    while (sc->getVelocity().y != 0 && frames < 1000) {
        previous = posY();
        sc->update(kStep);
        EXPECT_LE(posY(), previous);  // always onwards, never back
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    // The last step taken was at least 0.2: the speed stops at 0.2 / dt.
    // The whole glide is the geometric sum v0 (1 - 2 dt) / 2 less its tail.
    const float glide = before - posY();
    EXPECT_GT(glide, -v0 * (1 - 2 * kStep) / 2 - 0.2f / (2 * kStep) - 1);
    EXPECT_LT(glide, -v0 * (1 - 2 * kStep) / 2 + 0.01f);
    const float rest = posY();
    run(0.5f);
    EXPECT_FLOAT_EQ(posY(), rest);
}

TEST_F(ScrollTest, ReleaseTimingScalesOrCancelsTheFlick) {
    struct Case {
        float pause;  // seconds between the last move and the release
        float factor; // expected velocity / last delta
    };
    for (const Case& c : {Case{0.0f, 50.0f}, Case{0.05f, 25.0f}, Case{0.1f, 0.0f}, Case{0.3f, 0.0f}}) {
        SCOPED_TRACE(c.pause);
        sc->setScroll(Vector{0, 200});
        place();
        sc->processTouchDown(100, 250, 0);
        sc->processTouchMove(100, 240, 0);
        sc->processTouchMove(100, 230, 0);
        if (c.pause > 0) sc->update(c.pause);
        sc->processTouchUp(100, 230, 0);
        EXPECT_NEAR(sc->getVelocity().y, -10 * c.factor, 1e-2);
        run(3);
    }
}

TEST_F(ScrollTest, OverscrollHalvesTheDragAndBouncesBack) {
    sc->overscrollVertical = true;
    sc->processTouchDown(100, 100, 0);
    sc->processTouchMove(100, 120, 0);  // from 0: a full move
    EXPECT_FLOAT_EQ(posY(), 20);
    sc->processTouchMove(100, 140, 0);  // already beyond: half
    EXPECT_FLOAT_EQ(posY(), 30);
    sc->processTouchMove(100, 160, 0);
    EXPECT_FLOAT_EQ(posY(), 40);
    // Updates while the finger is down leave it where it is.
    sc->update(0.2f);
    EXPECT_FLOAT_EQ(posY(), 40);
    sc->processTouchUp(100, 160, 0);
    EXPECT_EQ(sc->getVelocity().y, 0);
    // Back at |overshoot| x 5 + 50 units per second.
    const float expected[] = {40 - 250 * 0.05f, 27.5f - (27.5f * 5 + 50) * 0.05f};
    sc->update(0.05f);
    EXPECT_NEAR(posY(), expected[0], 1e-4);
    sc->update(0.05f);
    EXPECT_NEAR(posY(), expected[1], 1e-4);
    run(1);
    EXPECT_FLOAT_EQ(posY(), 0);

    // With a limit the rubber band stops there; the bottom bounces back too.
    sc->overscrollLimitY = 25;
    sc->processTouchDown(100, 100, 0);
    for (int i = 1; i <= 10; ++i) sc->processTouchMove(100, 100 + 30.0f * i, 0);
    EXPECT_FLOAT_EQ(posY(), 25);
    sc->processTouchUp(100, 400, 0);
    run(1);
    EXPECT_FLOAT_EQ(posY(), 0);
    sc->setScroll(Vector{0, 700});
    sc->processTouchDown(100, 200, 0);
    for (int i = 1; i <= 10; ++i) sc->processTouchMove(100, 200 - 20.0f * i, 0);
    EXPECT_FLOAT_EQ(posY(), -725);
    sc->processTouchUp(100, 0, 0);
    run(1.5f);
    EXPECT_FLOAT_EQ(posY(), -700);
}

TEST_F(ScrollTest, ScrollPointsSnapToTheNearestOrTheOneInTheFlickDirection) {
    PointListener listener;
    sc->setListener(&listener);
    sc->turnScrollPointsOnWithCapacity(4);
    EXPECT_EQ(sc->addScrollPointAtXY(0, 0), 0);
    EXPECT_EQ(sc->addScrollPointAtXY(0, 300), 1);
    EXPECT_EQ(sc->addScrollPointAtXY(0, 600), 2);
    sc->addScrollPointAtXYwithID(0, 900, 3);  // beyond the range: never a target
    EXPECT_EQ(sc->getTotalScrollPoints(), 4);
    EXPECT_FLOAT_EQ(sc->getScrollPoint(1).y, -300);
    EXPECT_FLOAT_EQ(sc->getScrollPoint(1).x, 0);

    // A slow drag to -200 snaps to the nearest point, -300.
    drag(250, -20, 10);
    run(0.2f);  // the move window passes
    sc->processTouchUp(100, 50, 0);
    EXPECT_TRUE(sc->isSnapping());
    EXPECT_EQ(sc->getTargetPoint(), 1);
    run(2);
    EXPECT_FLOAT_EQ(posY(), -300);
    EXPECT_FALSE(sc->isSnapping());
    EXPECT_EQ(listener.log, (std::vector<std::string>{"target 1", "reached 1"}));
    listener.log.clear();

    // A fast flick back up passes the speed threshold: the point in its
    // direction (0) wins over the nearer one.
    sc->snapSpeedThreshold = Vector{NAN, 50};
    place();
    sc->processTouchDown(100, 100, 0);
    sc->processTouchMove(100, 110, 0);
    sc->processTouchMove(100, 120, 0);
    run(0.3f);  // slowly on to -270 ...
    for (int i = 1; i <= 5; ++i) sc->processTouchMove(100, 120 + 2.0f * i, 0);
    sc->processTouchUp(100, 130, 0);  // ... then a flick of +2 a move
    EXPECT_EQ(sc->getTargetPoint(), 0);
    run(3);
    EXPECT_FLOAT_EQ(posY(), 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"target 0", "reached 0"}));
    listener.log.clear();

    // The same small flick below the threshold goes to the nearest point.
    sc->snapSpeedThreshold = Vector{NAN, 1000};
    sc->setScroll(Vector{0, 280});
    place();
    sc->processTouchDown(100, 100, 0);
    for (int i = 1; i <= 5; ++i) sc->processTouchMove(100, 100 + 2.0f * i, 0);
    sc->processTouchUp(100, 110, 0);
    EXPECT_EQ(sc->getTargetPoint(), 1);
    run(3);
    EXPECT_FLOAT_EQ(posY(), -300);

    // Jumping and moving to points by index.
    sc->placeToScrollPoint(2);
    EXPECT_FLOAT_EQ(posY(), -600);
    EXPECT_EQ(sc->getCurrentPoint(), 2);
    sc->moveToScrollPointmoveMultiplier(99, 1);  // clamped to the last point
    EXPECT_EQ(sc->getTargetPoint(), 3);
}

TEST_F(ScrollTest, SnapAfterFlingGlidesUntilSlowThenSnapsInItsDirection) {
    sc->snapToPointsAfterFling = true;
    sc->turnScrollPointsOnWithCapacity(3);
    sc->addScrollPointAtXY(0, 0);
    sc->addScrollPointAtXY(0, 300);
    sc->addScrollPointAtXY(0, 600);
    drag(250, -10, 3);
    sc->processTouchUp(100, 220, 0);
    ASSERT_LT(sc->getVelocity().y, -150);
    EXPECT_FALSE(sc->isSnapping());
    bool snapped = false;
    for (int i = 0; i < 600 && !snapped; ++i) {
        const float speed = std::fabs(sc->getVelocity().y);
        sc->update(kStep);
        if (sc->isSnapping()) {
            snapped = true;
            // Snapping began on the first frame that started below 150.
            EXPECT_LT(speed * (1 - 2 * kStep), 150);
            EXPECT_GE(speed, 150 * (1 - 2 * kStep) * 0.95f);
        }
    }
    ASSERT_TRUE(snapped);
    EXPECT_GT(posY(), -300);  // still short of the next point ...
    EXPECT_EQ(sc->getTargetPoint(), 1);  // ... which lies in the flick's direction
    run(3);
    EXPECT_FLOAT_EQ(posY(), -300);
}

// A button at (50, 50)-(150, 100) of the content.
class ScrollTouchTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        BaseElement* up = BaseElement::create();
        up->setSize(Vector{100, 50});
        BaseElement* down = BaseElement::create();
        down->setSize(Vector{100, 50});
        button = Button::create(up, down, 1);
        button->setPos(Vector{50, 50});
        button->setDelegate(&counter);
        sc->addChild(button);
        place();
    }
    Button* button = nullptr;
    Counter counter;
};

TEST_F(ScrollTouchTest, QuickTapPressesAtOnceAndReleasesLater) {
    EXPECT_EQ(button->parentAnchor, ANCHOR_LEFT_TOP);
    EXPECT_EQ(sc->getChild(0), button);
    EXPECT_TRUE(sc->processTouchDown(100, 75, 0));
    sc->update(0.05f);
    EXPECT_EQ(button->getState(), 0);  // not yet delivered
    sc->processTouchUp(100, 75, 0);
    EXPECT_EQ(button->getState(), 1);  // pressed on the lift
    EXPECT_EQ(counter.presses, 0);
    ASSERT_EQ(sc->getPendingTouchUps().size(), 1u);
    sc->update(0.15f);
    EXPECT_EQ(button->getState(), 1);
    sc->update(0.06f);
    EXPECT_EQ(button->getState(), 0);  // released 0.2 s later, where it was pressed
    EXPECT_EQ(counter.presses, 1);
    EXPECT_TRUE(sc->getPendingTouchUps().empty());
    EXPECT_FLOAT_EQ(posY(), 0);
}

TEST_F(ScrollTouchTest, HeldTouchReachesTheChildAfterTheDelayAndTheChildOwnsTheGesture) {
    sc->processTouchDown(100, 75, 0);
    sc->update(0.06f);
    EXPECT_EQ(button->getState(), 0);
    sc->update(0.06f);
    EXPECT_EQ(button->getState(), 1);
    EXPECT_EQ(sc->getDragState(), ScrollableContainer::DRAG_IDLE);
    // The child took it: moves no longer scroll.
    sc->processTouchMove(100, 70, 0);
    EXPECT_FLOAT_EQ(posY(), 0);
    sc->processTouchUp(100, 70, 0);
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(ScrollTouchTest, DragBeyondTheSlopBeforeTheDelayNeverPressesTheChild) {
    const float slop = 0.07f * Device::getDensity();
    sc->processTouchDown(100, 75, 0);
    sc->processTouchMove(100, 75 - slop * 0.5f, 0);
    EXPECT_TRUE(sc->isTouchDownPending());  // within the slop
    sc->processTouchMove(100, 75 - slop * 1.5f, 0);
    EXPECT_FALSE(sc->isTouchDownPending());
    sc->update(0.2f);
    EXPECT_EQ(button->getState(), 0);
    for (int i = 1; i <= 5; ++i) sc->processTouchMove(100, 60 - 5.0f * i, 0);
    sc->processTouchUp(100, 35, 0);
    run(1);
    EXPECT_EQ(button->getState(), 0);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_LT(posY(), -30);
    EXPECT_TRUE(sc->getPendingTouchUps().empty());
}

TEST_F(ScrollTouchTest, DeliveredTouchIsCancelledOnDragOnlyWhenAskedTo) {
    // A child that does not take the touch-down but hears every touch-up.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        std::vector<std::string> ups;
        BaseElement* listenerChild = BaseElement::create();
        listenerChild->setPos(Vector{0, 150});
        listenerChild->setSize(Vector{200, 100});
        listenerChild->setTouchMode(TOUCH_ZONE, true);
        listenerChild->addTouchHandler(BASE_EVENT_DOWN, [](float, float, int) { return false; });
        listenerChild->addTouchHandler(BASE_EVENT_UP, [&](float x, float y, int i) {
            ups.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(i));
            return false;
        });
        const int id = sc->addChild(listenerChild);
        sc->setScroll(Vector{0, 0});
        sc->cancelChildrenOnDragAfterDelivery = cancel;
        place();
        sc->processTouchDown(100, 200, 0);
        sc->update(0.15f);  // delivered, not taken: the drag goes on
        EXPECT_EQ(sc->getDragState(), ScrollableContainer::DRAG_TOUCHED);
        sc->processTouchMove(100, 190, 0);
        sc->processTouchUp(100, 190, 0);
        if (cancel)
            EXPECT_EQ(ups, (std::vector<std::string>{"-1,-1,-1"}));  // the real lift no longer reaches it
        else
            EXPECT_EQ(ups, (std::vector<std::string>{"100,190,0"}));
        sc->removeChildWithID(id);
        run(1);
    }
}

TEST_F(ScrollTouchTest, ViewShownDropsPendingTouchesAndResetsTheScroll) {
    sc->setScroll(Vector{0, 120});
    place();
    sc->processTouchDown(100, 75, 0);
    sc->processTouchUp(100, 75, 0);  // a pending release
    sc->onViewShown();
    EXPECT_TRUE(sc->getPendingTouchUps().empty());
    EXPECT_FLOAT_EQ(posY(), 0);
    sc->resetScrollOnShow = false;
    sc->setScroll(Vector{0, 120});
    sc->onViewShown();
    EXPECT_FLOAT_EQ(posY(), -120);
}

}  // namespace
