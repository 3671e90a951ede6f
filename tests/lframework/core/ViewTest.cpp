// The view stack: child views by id, the activation protocol and its hook
// order under the immediate and the cross-fade transitions, input while a
// transition runs, and views deleted or transitions replaced mid-switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AppTestSupport.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"

using apptest::hookLog;
using apptest::hooksWith;
using apptest::RecordingElement;
using apptest::RecordingView;
using Log = std::vector<std::string>;

namespace {

// Runs a callback from its transition-finished hook.
class CallbackView : public RecordingView {
public:
    // Optional callback run after the recorded hook; the replacement-transition test clears it
    // from inside itself, so it fires for one switch only.
    std::function<void()> onFinished;
    // The base hook is recorded first, so the log shows transitionFinished before anything the
    // callback sets off.
    void onTransitionFinished(View* from, View* to) override {
        RecordingView::onTransitionFinished(from, to);
        if (onFinished) onFinished();
    }
};

// Each test starts with an empty hook log, a 640 x 960 logical screen and a parent "P" holding a
// at id 0 and b at id 1, with no child shown yet.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookLog().clear();
        ScreenSizeMgr::reset();
        // The logical resolution is what getSize().x reads back as 640 in the first test.
        ScreenSizeMgr::updateLogicResolution(640, 960);
        // Puts the batch into its default projection and colour, so the render-state test compares
        // against a known starting colour.
        lGLBatch.setDefaultProjectionAndColor();
        parent = new CallbackView;
        parent->tag = "P";
        parent->init();
        a = RecordingView::make("a", parent);
        b = RecordingView::make("b", parent);
        // addView hands out ids in order: a gets 0 and b gets 1, as the first test checks through
        // getView.
        parent->addView(a);
        parent->addView(b);
    }
    void TearDown() override {
        parent->release();
        // Drains the autorelease pool so that objects autoreleased during the test are handled
        // before the next test starts.
        LAutoReleasePool::instance()->performAutorelease();
        // Clears the log so that hooks run during teardown cannot show up in the next test's
        // expectations.
        hookLog().clear();
    }
    // The hooks heard since the last call, without updates and draws.
    Log hooks() {
        // Keeps every entry that contains neither ".update" nor ".draw", then empties the log, so
        // each call sees only what happened since the previous one; tests call it and ignore the
        // result to discard earlier hooks.
        Log out;
        for (const auto& l : hookLog())
            if (l.find(".update") == std::string::npos && l.find(".draw") == std::string::npos) out.push_back(l);
        hookLog().clear();
        return out;
    }
    Log frames() {
        // Unlike hooks(), this keeps update and draw entries, for checking what each frame
        // reaches.
        Log out = hookLog();
        hookLog().clear();
        return out;
    }

    CallbackView* parent = nullptr;
    RecordingView* a = nullptr;
    RecordingView* b = nullptr;
};

// With no transition set, showView runs the whole switch inside the call: first from the parent
// itself to a ("P>a"), where the parent is hidden and nothing is deactivated, then from a to b.
TEST_F(ViewTest, ImmediateSwitchRunsTheHooksInOrder) {
    EXPECT_EQ(parent->getView(0), a);
    EXPECT_EQ(parent->getView(1), b);
    EXPECT_EQ(parent->getSize().x, 640);
    // Showing by index and, below, by pointer both log "showView" with the child's id.
    parent->showView(0);
    EXPECT_EQ(hooks(), (Log{"P.showView 0", "P.transitionStarted P>a", "a.activated", "P.hidden", "a.shown",
                            "P.childActivated 0", "P.transitionFinished P>a"}));
    EXPECT_EQ(parent->getActiveView(), a);
    parent->showView(b);
    // Outgoing side first (hidden, parent shown, deactivated, parent told), then incoming side
    // (activated, parent hidden, shown, parent told), then finished.
    EXPECT_EQ(hooks(), (Log{"P.showView 1", "P.transitionStarted a>b", "a.hidden", "P.shown", "a.deactivated",
                            "P.childDeactivated 0", "b.activated", "P.hidden", "b.shown", "P.childActivated 1",
                            "P.transitionFinished a>b"}));
    EXPECT_EQ(parent->getActiveView(), b);
    EXPECT_EQ(parent->getCurrentView(), b);
}

TEST_F(ViewTest, ShowingTheActiveChildAgainRunsTheWholeSequenceOnIt) {
    parent->showView(0);
    hooks();
    // The log starts with "P.showView 0", so activating a child goes through its parent's showView
    // with the child's id.
    a->activate();  // through the parent
    EXPECT_EQ(hooks(), (Log{"P.showView 0", "P.transitionStarted a>a", "a.hidden", "P.shown", "a.deactivated",
                            "P.childDeactivated 0", "a.activated", "P.hidden", "a.shown", "P.childActivated 0",
                            "P.transitionFinished a>a"}));
    EXPECT_EQ(parent->getActiveView(), a);
}

TEST_F(ViewTest, CrossfadeSpreadsTheSwitchOverItsDurationAndRefusesInput) {
    parent->showView(0);
    // A 1.0 s cross-fade set after a is already shown, so the next switch is the first to use it.
    parent->setTransition(CrossfadeTransition::create(parent, 1.0f));
    hooks();
    parent->showView(1);
    // Only the start hook runs inside showView; the rest of the switch waits for updates.
    EXPECT_EQ(hooks(), (Log{"P.showView 1", "P.transitionStarted a>b"}));
    EXPECT_TRUE(parent->transitionInProgress());

    // While it runs: touches are refused, buttons swallowed, and neither
    // reaches a child.
    EXPECT_FALSE(parent->processTouchDown(10, 10, 0));
    EXPECT_FALSE(parent->processTouchUp(10, 10, 0));
    EXPECT_FALSE(parent->processTouchMove(10, 10, 0));
    EXPECT_FALSE(parent->processTouchCancel(10, 10, 0));
    EXPECT_TRUE(parent->processButtonDown(BASE_BUTTON_BACK));
    EXPECT_EQ(hooks(), (Log{"P.touchDown 10 10 0", "P.touchUp 10 10 0", "P.touchMove 10 10 0",
                            "P.touchCancel 10 10 0", "P.button 0"}));

    // Three 0.25 s steps stay short of the 1.0 s fade: both children update and draw, and b's
    // alpha rises 0.25, 0.5, 0.75.
    for (int i = 0; i < 3; ++i) {
        parent->update(0.25f);
        EXPECT_EQ(frames(), (Log{"P.update 0.25", "a.update 0.25", "b.update 0.25"})) << i;
        parent->draw();
        EXPECT_EQ(frames(), (Log{"P.draw", "a.draw", "b.draw"}));
        EXPECT_FLOAT_EQ(b->color.a, 0.25f * float(i + 1));
    }
    // The fourth step reaches 1.0 s: the remaining switch hooks run inside this update and no
    // child update is logged for the frame.
    parent->update(0.25f);
    EXPECT_EQ(frames(), (Log{"P.update 0.25", "a.hidden", "P.shown", "a.deactivated", "P.childDeactivated 0",
                             "b.activated", "P.hidden", "b.shown", "P.childActivated 1", "P.transitionFinished a>b"}));
    EXPECT_FLOAT_EQ(b->color.a, 1.0f);
    EXPECT_FALSE(parent->transitionInProgress());
    EXPECT_EQ(parent->getActiveView(), b);

    // Afterwards input reaches the active child again.
    b->takeTouches = true;
    // Once b is set to take touches, processTouchDown returns true and the log shows the touch
    // forwarded to b.
    EXPECT_TRUE(parent->processTouchDown(1, 2, 0));
    EXPECT_EQ(hooks(), (Log{"P.touchDown 1 2 0", "b.touchDown 1 2 0"}));
}

TEST_F(ViewTest, DeactivatingTheActiveChildGivesTheParentItsOwnElementsBack) {
    RecordingElement* own = RecordingElement::make("own");
    // A touch zone covering everywhere, so the point (5, 5) below lands on this element.
    own->setTouchMode(TOUCH_ZONE | TOUCH_ZONE_EVERYWHERE, true);
    own->addTouchHandler(BASE_EVENT_DOWN, [](float, float, int) { return true; });
    parent->addChild(own);
    parent->showView(0);
    hooks();
    parent->update(0.1f);
    parent->draw();
    // While a is active the parent updates and draws a and not its own element.
    EXPECT_EQ(frames(), (Log{"P.update 0.1", "a.update 0.1", "P.draw", "a.draw"}));

    // deactivateChild switches from a back to the parent ("a>P") without a showView entry.
    parent->deactivateChild();
    EXPECT_EQ(hooks(), (Log{"P.transitionStarted a>P", "a.hidden", "P.shown", "a.deactivated", "P.childDeactivated 0",
                            "P.transitionFinished a>P"}));
    EXPECT_EQ(parent->getActiveView(), nullptr);
    // With no active child, the current view falls back to the parent itself.
    EXPECT_EQ(parent->getCurrentView(), parent);
    parent->update(0.1f);
    parent->draw();
    // Its own element is updated and drawn again now that no child is active.
    EXPECT_EQ(frames(), (Log{"P.update 0.1", "own.update 0.1", "P.draw", "own.draw"}));
    EXPECT_TRUE(parent->processTouchDown(5, 5, 0));
    EXPECT_EQ(hooks(), (Log{"P.touchDown 5 5 0", "own.touchDown"}));
}

TEST_F(ViewTest, DrawingAnActiveChildLeavesTheRenderStateAsItWas) {
    // A half-alpha colour on the parent, which drawing must not leave behind in lGLBatch.
    parent->color = RGBAColor{0.5f, 0.5f, 0.5f, 0.5f};
    parent->showView(0);
    RGBAColor before = lGLBatch.getColor();
    parent->draw();
    EXPECT_EQ(lGLBatch.getColor(), before);
}

TEST_F(ViewTest, ButtonsGoToTheActiveChildElseToOwnElementsThenOwnHandler) {
    RecordingElement* own = RecordingElement::make("own");
    parent->addChild(own);
    int handled = 0;
    parent->setButtonHandler(BASE_BUTTON_MENU, [&] {
        ++handled;
        return true;
    });
    // With no active child, MENU goes to the own element, which logs it without taking it, and
    // then to the handler, which returns true; BACK has no handler and returns false.
    EXPECT_TRUE(parent->processButtonDown(BASE_BUTTON_MENU));
    EXPECT_FALSE(parent->processButtonDown(BASE_BUTTON_BACK));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(hooks(), (Log{"P.button 1", "own.button 1", "P.button 0", "own.button 0"}));
    parent->showView(1);
    hooks();
    b->takeButtons = true;
    // With b active and taking buttons, MENU stops at b: the parent's handler count stays 1 and
    // the own element is not asked.
    EXPECT_TRUE(parent->processButtonDown(BASE_BUTTON_MENU));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(hooks(), (Log{"P.button 1", "b.button 1"}));
}

TEST_F(ViewTest, LookupsFollowIdsAndActiveChildren) {
    RecordingView* sub = RecordingView::make("sub", a);
    // The id is chosen freely: sub sits at 3 while ids 0 to 2 stay empty.
    a->addViewWithID(sub, 3);
    EXPECT_EQ(a->getViewIndex(sub), 3);
    EXPECT_EQ(a->getView(2), nullptr);
    EXPECT_EQ(a->getView(99), nullptr);
    // getViewIndex searches only direct children: sub, a grandchild, gives -1, and so does the
    // parent asked about itself.
    EXPECT_EQ(parent->getViewIndex(sub), -1);
    EXPECT_EQ(parent->getViewIndex(parent), -1);
    EXPECT_EQ(sub->getParentView(), a);
    // getScreenView follows active children downward; with none active it returns the view it was
    // asked on.
    EXPECT_EQ(parent->getScreenView(), parent);
    parent->showView(0);
    a->showView(3);
    EXPECT_EQ(parent->getScreenView(), sub);
    EXPECT_EQ(a->getScreenView(), sub);
    // An empty id is offered to the hook (where a screen may build the
    // child) and, still empty, shows nothing.
    hooks();
    // Id 5 has no view: only the showView hook runs, no transition starts, and the screen view
    // stays sub.
    parent->showView(5);
    EXPECT_EQ(hooks(), Log{"P.showView 5"});
    EXPECT_EQ(parent->getScreenView(), sub);
}

TEST_F(ViewTest, DeletingTheActiveChildClearsTheActivePointer) {
    RecordingElement* own = RecordingElement::make("own");
    parent->addChild(own);
    parent->showView(0);
    // Deleting the active child empties slot 0 and clears the active pointer, while b keeps id 1.
    parent->deleteView(0);
    EXPECT_EQ(parent->getView(0), nullptr);
    EXPECT_EQ(parent->getView(1), b);
    EXPECT_EQ(parent->getActiveView(), nullptr);
    frames();
    // Nothing reaches the freed view: the parent is itself again.
    parent->update(0.1f);
    parent->draw();
    // The own element logs the touch but has no handler, so the parent returns false.
    EXPECT_FALSE(parent->processTouchDown(1, 1, 0));
    EXPECT_EQ(frames(), (Log{"P.update 0.1", "own.update 0.1", "P.draw", "own.draw", "P.touchDown 1 1 0", "own.touchDown"}));

    // Replacing the active child under its id does the same.
    parent->showView(1);
    // Adding under id 1 replaces b, the active child, and this too leaves no active view.
    parent->addViewWithID(RecordingView::make("c", parent), 1);
    EXPECT_EQ(parent->getActiveView(), nullptr);
}

TEST_F(ViewTest, ADeletedChildFromTheDeactivationHookIsKeptUntilTheSwitchEnds) {
    // The game drops a finished screen from onChildDeactivated.
    class DroppingView : public RecordingView {
    public:
        // Deletes the outgoing child in the middle of the switch; the expected log shows the
        // switch still running to its end on m.
        void onChildDeactivated(int id) override {
            RecordingView::onChildDeactivated(id);
            deleteView(id);
        }
        // The outgoing view is gone by now: only its pointer may be passed on.
        void onTransitionFinished(View* from, View* to) override {
            // Logs only whether from is non-null and never reads through it.
            rec(std::string("transitionFinished ") + (from ? "gone" : "null") + ">" + apptest::viewName(to));
        }
    };
    DroppingView* root = new DroppingView;
    root->tag = "R";
    root->init();
    root->addView(RecordingView::make("s", root));
    root->addView(RecordingView::make("m", root));
    root->showView(0);
    hooks();
    root->showView(1);
    EXPECT_EQ(hooks(), (Log{"R.showView 1", "R.transitionStarted s>m", "s.hidden", "R.shown", "s.deactivated",
                            "R.childDeactivated 0", "m.activated", "R.hidden", "m.shown", "R.childActivated 1",
                            "R.transitionFinished gone>m"}));
    EXPECT_EQ(root->getView(0), nullptr);
    root->release();
}

TEST_F(ViewTest, SwitchesAskedDuringACrossfadeStartFromWhereItEndsAndARepeatIsRefused) {
    // A screen that drops each child it leaves, as the game's root does,
    // and quick repeated requests while its cross-fade runs. Before, a
    // repeat was queued from the outgoing child, which was freed when the
    // first switch ended and then drawn by the next one.
    class DroppingView : public RecordingView {
    public:
        // Deletes each child as it is left, so by the end s and m are gone.
        void onChildDeactivated(int id) override {
            RecordingView::onChildDeactivated(id);
            deleteView(id);
        }
    };
    DroppingView* root = new DroppingView;
    root->tag = "R";
    root->init();
    for (const char* tag : {"s", "m", "g"}) root->addView(RecordingView::make(tag, root));
    root->showView(0);
    // Set after s is shown, so that first switch ran immediately and only later switches fade.
    root->setTransition(CrossfadeTransition::create(root, 0.5f));
    hooks();
    root->showView(1);
    // switchDestination reports the target of the running switch.
    EXPECT_EQ(root->switchDestination(), root->getView(1));
    root->showView(1);  // refused: already on its way there
    // Logged, but no second transitionStarted appears until the first fade ends.
    root->showView(2);  // queued from m, where the first switch ends
    root->showView(2);  // refused
    EXPECT_EQ(hooks(), (Log{"R.showView 1", "R.transitionStarted s>m", "R.showView 2"}));
    EXPECT_EQ(root->switchDestination(), root->getView(2));
    // Four 0.3 s frames, 1.2 s in all, are enough for both 0.5 s fades: s>m ends in the second
    // frame, and only then does m>g start.
    for (int frame = 0; frame < 4; ++frame) {
        root->update(0.3f);
        root->draw();
    }
    Log log = hooks();
    EXPECT_NE(std::find(log.begin(), log.end(), "R.transitionStarted m>g"), log.end());
    // The queued switch finishes exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "R.transitionFinished m>g"), 1);
    EXPECT_EQ(root->getActiveView(), root->getView(2));
    EXPECT_EQ(root->getView(0), nullptr);
    EXPECT_EQ(root->getView(1), nullptr);
    EXPECT_EQ(root->switchDestination(), nullptr);
    root->release();
}

TEST_F(ViewTest, TwoSwitchesAskedInOneFrameUnderTheLegacyTransitionLeaveTheShownView) {
    // The legacy transition switches in its next update and a second
    // request replaces its pair: the view that goes is the one shown, not
    // the first request's target, which is never shown.
    RecordingView* c = RecordingView::make("c", parent);
    parent->addView(c);
    // Under the legacy transition, showView only records the request; the switch runs in the next
    // update, so one update follows showView(0).
    parent->setTransition(LegacyImmediateTransition::create(parent));
    parent->showView(0);
    parent->update(0.016f);
    ASSERT_EQ(parent->getActiveView(), a);
    hooks();
    // Two requests before one update; the second replaces the first's pair.
    parent->showView(1);
    parent->showView(2);
    parent->update(0.016f);
    const Log log = hooks();
    // a is left once, and b, the first request's target, gets none of its hooks.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.deactivated"), 1) << ::testing::PrintToString(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "P.childDeactivated 0"), 1);
    for (const char* hook : {"b.activated", "b.deactivated", "b.shown", "b.hidden"})
        EXPECT_EQ(std::count(log.begin(), log.end(), hook), 0) << hook;
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.activated"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "P.transitionFinished a>c"), 1);
    EXPECT_EQ(parent->getActiveView(), c);
    EXPECT_EQ(parent->switchDestination(), nullptr);
    // The new active view c is the one drawn afterwards.
    parent->draw();
    Log drawn = frames();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "c.draw"), drawn.end()) << ::testing::PrintToString(drawn);
}

TEST_F(ViewTest, ATransitionReplacedFromItsOwnCallbackIsReleasedSafely) {
    struct Case {
        const char* name;
        std::function<ViewTransitionInterface*(ViewTransitionDelegate*)> make;
        // Time to update after showView so that the switch finishes: 0 for immediate, which
        // finishes inside showView, and 0.6 s against the 0.5 s fade.
        float runFor;
    } cases[] = {
        {"immediate", [](ViewTransitionDelegate* d) { return ImmediateTransition::create(d); }, 0.0f},
        {"crossfade", [](ViewTransitionDelegate* d) { return CrossfadeTransition::create(d, 0.5f); }, 0.6f},
        {"legacy", [](ViewTransitionDelegate* d) { return LegacyImmediateTransition::create(d); }, 0.1f},
    };
    for (const auto& c : cases) {
        parent->setTransition(c.make(parent));
        // Only this view's reference keeps the transition alive.
        LAutoReleasePool::instance()->performAutorelease();
        ViewTransitionInterface* replacement = nullptr;
        // Runs from the transition-finished hook, while the old transition is still finishing; it
        // clears itself first so later switches do not run it, installs an immediate transition
        // and drains the pool at once.
        parent->onFinished = [&] {
            parent->onFinished = nullptr;
            replacement = ImmediateTransition::create(parent);
            parent->setTransition(replacement);
            LAutoReleasePool::instance()->performAutorelease();
        };
        parent->showView(0);
        if (c.runFor > 0) parent->update(c.runFor);
        // After the switch, the replacement is installed and a is active.
        EXPECT_EQ(parent->getTransition(), replacement) << c.name;
        EXPECT_EQ(parent->getActiveView(), a) << c.name;
        hooks();
        parent->showView(1);  // the replacement switches at once
        EXPECT_EQ(parent->getActiveView(), b) << c.name;
        // Returns to the parent, so the next case's showView(0) starts again with no active child.
        parent->deactivateChild();
        hooks();
    }
}

}  // namespace
