// Popups and the busy overlay with fixed time steps: the show and hide
// animations and the hooks they drive (in order, once), buttons blocked
// while an animation runs, modal touch capture, the back button modes, and
// where both are added in a view stack.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/View.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "visual/Timeline.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/Popup.h"
#include "visual/widgets/Processing.h"

namespace {

// Fixed update step used everywhere in the popup tests. The 0.3 s show animation ends after six
// steps, and the 0.2 s hide animation ends after four.
constexpr float kStep = 0.05f;

// Grows in over 0.3 s, shrinks away over 0.2 s.
class TestPopup : public Popup {
public:
    // Allocates through LAlloc, calls init with the size and hands the popup to LAutorelease.
    // Callers that keep it past the pool clearing in TearDown must retain it, as the fixture does.
    static TestPopup* make(Vector size) {
        TestPopup* p = LAlloc<TestPopup>();
        p->init(size);
        return LAutorelease(p);
    }
    // Show animation: scale goes from 0.5 at t = 0 to 1 at t = 0.3. It is stored under
    // showTimelineId, which the tests query with isTimelineAtIndexPlaying.
    void addShowTimelines() override {
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makeScale(0, 0.5f, 0.5f));
        t->addKeyFrame(KeyFrame::makeScale(0.3f, 1, 1));
        addTimelinewithID(t, showTimelineId);
    }
    // Hide animation: scale goes from 1 back down to 0.5 over 0.2 s. It is stored under
    // hideTimelineId, so a test can read its time and playing state.
    void addHideTimelines() override {
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makeScale(0, 1, 1));
        t->addKeyFrame(KeyFrame::makeScale(0.2f, 0.5f, 0.5f));
        addTimelinewithID(t, hideTimelineId);
    }
};

// Turns every delegate hook into one log entry, so a test can check the order of the hooks and how
// many fired with a single vector comparison.
struct Recorder : PopupDelegate {
    std::vector<std::string> log;
    void popupClosed(Popup*) override { log.push_back("closed"); }
    void popupClosePressed(Popup*) override { log.push_back("closePressed"); }
    void popupCustomButtonPressed(Popup*, int id) override { log.push_back("custom " + std::to_string(id)); }
};

// A bare element of the given size, used as both the up look and the down look of a button.
BaseElement* look(float w, float h) {
    BaseElement* e = BaseElement::create();
    e->setSize(Vector{w, h});
    return e;
}

class PopupTest : public ::testing::Test {
protected:
    // The logic screen and the root are both 640 x 960, and the 200 x 100 popup is a child of
    // root. The popup is retained so the pointer stays valid after it removes itself from root.
    void SetUp() override {
        ScreenSizeMgr::reset();
        ScreenSizeMgr::updateLogicResolution(640, 960);
        lGLBatch.setDefaultProjectionAndColor();
        root = BaseElement::create();
        root->retain();
        root->setSize(Vector{640, 960});
        popup = TestPopup::make(Vector{200, 100});
        popup->retain();
        popup->setDelegate(&rec);
        root->addChild(popup);
    }
    void TearDown() override {
        // Releases the two references taken in SetUp. clearPool(true) then drains the autoreleased
        // objects the test created.
        popup->release();
        root->release();
        LAutoReleasePool::instance()->clearPool(true);
    }
    void run(float seconds) {
        // Subtracting 1e-4 stops float drift from adding a step. For 0.25 s, t takes the values 0,
        // 0.05, 0.1, 0.15 and 0.2, so exactly five steps run.
        for (float t = 0; t < seconds - 1e-4f; t += kStep) root->update(kStep);
    }
    BaseElement* root = nullptr;
    TestPopup* popup = nullptr;
    Recorder rec;
};

TEST_F(PopupTest, ShowThenCloseRunsTheHooksInOrderAndRemovesThePopupOnce) {
    // Before showPopup, the popup already reports blocked and modal, and its bottom layer has the
    // width given to init.
    EXPECT_TRUE(popup->isBlocked());
    EXPECT_TRUE(popup->modal);
    ASSERT_NE(popup->getBottomLayer(), nullptr);
    EXPECT_EQ(popup->getBottomLayer()->getSize().x, 200);

    popup->showPopup();
    popup->onButtonPressed(Popup::kCloseButtonID);  // ignored while showing
    // Five steps make 0.25 s, which is still short of the 0.3 s show, so the popup stays blocked
    // and a second close press is also ignored.
    run(0.25f);
    EXPECT_TRUE(popup->isBlocked());
    popup->onButtonPressed(Popup::kCloseButtonID);
    EXPECT_TRUE(rec.log.empty());
    // Two more steps bring the total to 0.35 s, which is past 0.3 s, so the popup unblocks at full
    // scale.
    run(0.1f);
    EXPECT_FALSE(popup->isBlocked());
    EXPECT_FLOAT_EQ(popup->scaleX, 1);

    // A close press after the show logs closePressed at once, blocks the popup again and starts
    // the hide timeline.
    popup->onButtonPressed(Popup::kCloseButtonID);
    EXPECT_EQ(rec.log, std::vector<std::string>{"closePressed"});
    EXPECT_TRUE(popup->isBlocked());
    EXPECT_TRUE(popup->isTimelineAtIndexPlaying(popup->hideTimelineId));
    // Two steps take the 0.2 s hide to halfway. The recorded time shows that calling hidePopup
    // again does not rewind it.
    run(0.1f);
    const float time = popup->getTimeline(popup->hideTimelineId)->getTime();
    popup->hidePopup();  // already hiding: nothing restarts
    EXPECT_FLOAT_EQ(popup->getTimeline(popup->hideTimelineId)->getTime(), time);
    EXPECT_EQ(rec.log, std::vector<std::string>{"closePressed"});
    // Three more steps make 0.25 s in all, which is at least 0.2 s, so closed fires. The delegate
    // is cleared afterwards, so later updates cannot call it.
    run(0.15f);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"closePressed", "closed"}));
    EXPECT_EQ(popup->getDelegate(), nullptr);
    run(0.2f);
    EXPECT_EQ(root->getChild(0), nullptr);  // gone at the parent's next update
    EXPECT_EQ(popup->parent, nullptr);
    // Further updates add no hooks: each one fired exactly once.
    EXPECT_EQ(rec.log.size(), 2u);
}

TEST_F(PopupTest, ButtonsInsideAreBlockedWhileAnimatingAndCloseAfterwards) {
    // The popup is passed as the last argument, and the presses below reach the recorder through
    // it.
    LButton* close = LButton::create(look(40, 40), look(40, 40), Popup::kCloseButtonID, popup);
    LButton* other = LButton::create(look(40, 40), look(40, 40), 4, popup);
    close->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    other->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    other->setPos(Vector{100, 0});
    popup->getBottomLayer()->addChild(close);
    popup->getBottomLayer()->addChild(other);
    popup->showPopup();
    // The draw lays out the children before any touch. The popup corner is at ((640 − 200) / 2,
    // (960 − 100) / 2) = (220, 430). The 40 x 40 close button's centre is therefore (240, 450),
    // and the other button at x 100 is centred at x 340.
    root->draw();
    // The popup is centred: its corner is at (220, 430).
    const float cx = 240, cy = 450, ox = 340;

    EXPECT_TRUE(root->processTouchDown(cx, cy, 0));  // taken, but not by the button
    EXPECT_EQ(close->getTrackingState(), LButton::IDLE);
    EXPECT_TRUE(root->processTouchUp(cx, cy, 0));
    // Seven steps are past the show. The redraw is needed because the scale went from 0.5 to 1,
    // which moves the buttons.
    run(0.35f);
    root->draw();
    EXPECT_TRUE(root->processTouchDown(ox, cy, 0));
    EXPECT_TRUE(root->processTouchUp(ox, cy, 0));
    EXPECT_EQ(rec.log, std::vector<std::string>{"custom 4"});
    // Once the popup is unblocked, the close button tracks the press. Its release logs
    // closePressed, and 0.3 s is longer than the 0.2 s hide, so closed follows.
    EXPECT_TRUE(root->processTouchDown(cx, cy, 0));
    EXPECT_EQ(close->getTrackingState(), LButton::PRESSED_INSIDE);
    EXPECT_TRUE(root->processTouchUp(cx, cy, 0));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"custom 4", "closePressed"}));
    run(0.3f);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"custom 4", "closePressed", "closed"}));
}

// A point at (5, 5) lies outside the centred popup. While modal, the popup still takes every phase
// of the touch; once modal is cleared, nothing takes it.
TEST_F(PopupTest, ModalPopupTakesEveryTouch) {
    popup->showPopup();
    run(0.35f);
    root->draw();
    EXPECT_TRUE(root->processTouchDown(5, 5, 0));
    EXPECT_TRUE(root->processTouchMove(6, 6, 0));
    EXPECT_TRUE(root->processTouchUp(6, 6, 0));
    popup->modal = false;
    EXPECT_FALSE(root->processTouchDown(5, 5, 0));
    EXPECT_FALSE(root->processTouchUp(5, 5, 0));
}

TEST_F(PopupTest, BackButtonModes) {
    // One case per back button mode and event: whether processButtonDown reports the event
    // handled, and whether it starts closing.
    struct Case {
        int mode;
        L_BASE_BUTTON_EVENT event;
        bool handled;
        bool closes;
    };
    const Case cases[] = {
        {Popup::BACK_CLOSES, BASE_BUTTON_BACK, true, true},
        {Popup::BACK_SWALLOWED, BASE_BUTTON_BACK, true, false},
        {Popup::BACK_IGNORED, BASE_BUTTON_BACK, false, false},
        {Popup::BACK_CLOSES, BASE_BUTTON_MENU, false, false},
    };
    // Each case gets a fresh popup and recorder. Eight steps make 0.4 s, so the show is over
    // before the button event arrives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestPopup* p = TestPopup::make(Vector{100, 100});
        Recorder r;
        p->setDelegate(&r);
        p->backButtonMode = c.mode;
        root->addChild(p);
        p->showPopup();
        for (int i = 0; i < 8; ++i) p->update(kStep);
        EXPECT_EQ(p->processButtonDown(c.event), c.handled);
        EXPECT_EQ(!r.log.empty() && r.log[0] == "closePressed", c.closes);
        EXPECT_EQ(p->isTimelineAtIndexPlaying(p->hideTimelineId), c.closes);
        // The popup is taken off root so the next case starts with root holding only the fixture
        // popup.
        root->removeChild(p);
    }
}

// A base Popup with no timelines: showPopup leaves it unblocked at once, and one close press runs
// both hooks within the same call and marks it for removal.
TEST_F(PopupTest, PopupWithoutAnimationsOpensAndClosesAtOnce) {
    Popup* plain = LAlloc<Popup>();
    plain->init(Vector{50, 50});
    LAutorelease(plain);
    Recorder r;
    plain->setDelegate(&r);
    root->addChild(plain);
    plain->showPopup();
    EXPECT_FALSE(plain->isBlocked());
    plain->onButtonPressed(Popup::kCloseButtonID);
    EXPECT_EQ(r.log, (std::vector<std::string>{"closePressed", "closed"}));
    EXPECT_TRUE(plain->markedForRemoval);
}

// A view that records the touches reaching an element of its own.
struct ViewStack {
    View* root;
    View* child;
    BaseElement* below;
    int belowTouches = 0;
    // The child view is released once it is added, leaving the root's hold on it. The below
    // element covers the whole 640 x 960 screen, takes every touch phase and counts each one that
    // reaches it.
    ViewStack() {
        root = LAlloc<View>();
        root->init();
        child = LAlloc<View>();
        child->initWithParent(root);
        root->addViewWithID(child, 0);
        child->release();
        root->showView(0);
        below = BaseElement::create();
        below->setSize(Vector{640, 960});
        below->setTouchMode(TOUCH_ZONE, true);
        for (L_BASE_EVENT ev : {BASE_EVENT_DOWN, BASE_EVENT_MOVE, BASE_EVENT_UP})
            below->addTouchHandler(ev, [this](float, float, int) {
                ++belowTouches;
                return true;
            });
        child->addChild(below);
    }
    // Releasing the root view brings down the stack; below belongs to the child view.
    ~ViewStack() { root->release(); }
};

// showInCurrentView needs an application root view. Without one the popup gets no parent; with one
// it lands in the shown child view and starts its show animation. Being modal, it then keeps the
// (5, 5) touch from below.
TEST_F(PopupTest, ShownInTheInnermostActiveView) {
    ViewStack views;
    ASSERT_EQ(views.root->getCurrentView(), views.child);
    TestPopup* p = TestPopup::make(Vector{100, 100});
    p->showInCurrentView();  // no application: nowhere to go
    EXPECT_EQ(p->parent, nullptr);
    // The application's root view, as a running application registers it.
    View::setApplicationRootView(views.root);
    p->showInCurrentView();
    // The root view is cleared straight away, so no other test sees it.
    View::setApplicationRootView(nullptr);
    EXPECT_EQ(p->parent, views.child);
    EXPECT_TRUE(p->isTimelineAtIndexPlaying(p->showTimelineId));
    views.root->draw();
    EXPECT_TRUE(views.root->processTouchDown(5, 5, 0));
    EXPECT_EQ(views.belowTouches, 0);
}

// A 1280 x 1600 surface has a width-to-height ratio of 0.8, above the 640 / 960 ≈ 0.667 of the
// logic screen. TearDown resets the screen sizes after the base teardown.
class ProcessingTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ScreenSizeMgr::surfaceChanged(1280, 1600);  // wider than 2:3
    }
    void TearDown() override {
        PopupTest::TearDown();
        ScreenSizeMgr::reset();
    }
};

// Counts the interrupts the overlay reports while it swallows touches.
struct Interrupts : ProcessingDelegate {
    int count = 0;
    void handleUserProcessingInterrupt() override { ++count; }
};

TEST_F(ProcessingTest, OverlayDimsSwallowsTouchesAndRemovesItselfAfterHiding) {
    ViewStack views;
    Interrupts d;
    Processing* p = Processing::create(&d);
    p->retain();
    ProcessingSupervisor::show(p);  // no application: nowhere to go
    EXPECT_EQ(p->parent, nullptr);
    View::setApplicationRootView(views.root);
    ProcessingSupervisor::show(p);
    View::setApplicationRootView(nullptr);
    EXPECT_EQ(p->parent, views.child);  // the open child view, not the root
    EXPECT_EQ(p->parentAnchor, ANCHOR_LEFT_TOP);
    EXPECT_FALSE(p->passColorToChildren);
    // Stretched over the whole surface, also the margins beside the logic
    // screen.
    EXPECT_GT(ScreenSizeMgr::FULL_SCREEN.x, 640);
    EXPECT_FLOAT_EQ(p->getSize().x, ScreenSizeMgr::FULL_SCREEN.x);
    EXPECT_FLOAT_EQ(p->getSize().y, ScreenSizeMgr::FULL_SCREEN.y);

    auto tick = [&](float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kStep) views.root->update(kStep);
    };
    // After one step the overlay is still fully transparent. By 0.15 s it has dimmed to alpha 0.7,
    // and it holds that value.
    tick(0.05f);
    EXPECT_FLOAT_EQ(p->color.a, 0);
    tick(0.1f);
    EXPECT_NEAR(p->color.a, 0.7f, 1e-5);
    tick(0.3f);
    EXPECT_NEAR(p->color.a, 0.7f, 1e-5);
    EXPECT_EQ(p->parent, views.child);

    views.root->draw();
    // Three full gestures give three interrupts, and none of them reaches the element below.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(views.root->processTouchDown(10, 10, 0));
        EXPECT_TRUE(views.root->processTouchMove(20, 20, 0));
        EXPECT_TRUE(views.root->processTouchUp(20, 20, 0));
    }
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(views.belowTouches, 0);

    // hide does not change alpha at once. After 0.1 s alpha is about half, 0.35; after 0.25 s the
    // overlay is marked for removal. It leaves the child view only on the next update.
    ProcessingSupervisor::hide(p);
    EXPECT_NEAR(p->color.a, 0.7f, 1e-5);
    tick(0.1f);
    EXPECT_NEAR(p->color.a, 0.35f, 0.02f);
    EXPECT_EQ(p->parent, views.child);
    tick(0.15f);
    EXPECT_TRUE(p->markedForRemoval);
    tick(kStep);
    EXPECT_EQ(p->parent, nullptr);
    EXPECT_EQ(views.child->getChildren()->indexOfObject(p), -1);
    ProcessingSupervisor::hide(nullptr);  // harmless
    // Drops the reference taken right after create.
    p->release();
}

}  // namespace

namespace {

// An element class with a constructor of its own, as subclasses of the
// widgets often have: its allocation must still start zero-filled, also
// where a freed element with other values lay.
struct ElementWithConstructor : BaseElement {
    // The constructor sets marker, so a marker of 1 next to x and width of 0 shows the zero fill
    // ran before the constructor.
    ElementWithConstructor() : marker(1) {}
    int marker;
};

#if defined(__SANITIZE_ADDRESS__)
// Whether a new block of n bytes comes from the allocator with non-zero
// bytes at every one of the offsets.
bool newBlockIsDirtyAt(size_t n, std::initializer_list<size_t> offsets) {
    // Allocates n raw bytes and requires every offset to lie inside the block and hold a non-zero
    // byte. The block is freed before returning.
    auto* block = static_cast<unsigned char*>(::operator new[](n));
    bool dirty = true;
    for (size_t at : offsets) dirty = dirty && at < n && block[at] != 0;
    ::operator delete[](block);
    return dirty;
}
#endif

TEST(WidgetAllocationTest, ElementsWithAConstructorStartZeroFilled) {
    int reused = 0;
    size_t xAt = 0, widthAt = 0;
    // Eight rounds: dirty a freed element's x and width, then allocate again and expect zeros.
    // Each round counts whether the new element took the old address and records the field offsets
    // for the sanitizer probe.
    for (int i = 0; i < 8; ++i) {
        auto* a = LAlloc<ElementWithConstructor>();
        a->x = 100;
        a->width = 7;
        void* where = a;
        delete a;
        auto* b = LAlloc<ElementWithConstructor>();
        if (static_cast<void*>(b) == where) ++reused;
        EXPECT_EQ(b->x, 0);
        EXPECT_EQ(b->width, 0);
        EXPECT_EQ(b->marker, 1);
        xAt = size_t(reinterpret_cast<char*>(&b->x) - reinterpret_cast<char*>(b));
        widthAt = size_t(reinterpret_cast<char*>(&b->width) - reinterpret_cast<char*>(b));
        delete b;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory back, so no element lands where
    // another lay; instead it fills every new block with a non-zero byte, so
    // each element above started on dirty memory all the same.
    (void)reused;
    // Probes the first byte of x and of width, and the byte three further on from each.
    EXPECT_TRUE(newBlockIsDirtyAt(sizeof(ElementWithConstructor), {xAt, xAt + 3, widthAt, widthAt + 3}));
#else
    (void)xAt;
    (void)widthAt;
    // Without reuse, the zero checks above would never have run on a freed element's bytes.
    EXPECT_GT(reused, 0);  // the probe saw a freed element's memory again
#endif
}

}  // namespace
