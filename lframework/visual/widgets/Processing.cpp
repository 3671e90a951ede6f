/*
 * Provides a full-screen dimming overlay whose colour is driven by two timelines. The show
 * timeline keeps it clear for 0.1 s and then dark; the hide timeline fades it to clear. The
 * overlay is the delegate of the hide timeline only, so only the end of the fade removes it. Each
 * touch handler passes the touch to the base element and then claims it, and every lifted finger
 * is reported to the delegate. ProcessingSupervisor adds an overlay to the front view and starts
 * its show timeline, or starts its hide timeline.
 */
#include "visual/widgets/Processing.h"

#include "gfx/ScreenSizeMgr.h"
#include "ios/LString.h"
#include "visual/widgets/ViewHost.h"

namespace {

constexpr RGBAColor kClear{0, 0, 0, 0};
constexpr RGBAColor kDim{0, 0, 0, 0.7f};

}  // namespace

Processing* Processing::create(ProcessingDelegate* d) {
    Processing* p = LAlloc<Processing>();
    p->initWith(d);
    return LAutorelease(p);
}

Processing* Processing::initWith(ProcessingDelegate* d) {
    RectangleElement::init();
    setName(LString::createWithAscii("processing"));
    delegate = d;
    color = kClear;
    // Keeps the dim colour off the children, so anything added on top keeps its own colours.
    passColorToChildren = false;
    setTouchMode(TOUCHABLE, true);
    attachToScreen(ScreenSizeMgr::LEFT | ScreenSizeMgr::TOP | ScreenSizeMgr::FULL_WIDTH |
                   ScreenSizeMgr::FULL_HEIGHT);

    // Show: clear, dark from 0.1 s (work that ends sooner never flashes
    // the screen), held until 0.3 s. The step to 0.1 s holds the clear
    // colour and arrives at the dark one.
    Timeline* show = Timeline::createWithMaxKeyFramesOnTrack(3);
    show->addKeyFrame(KeyFrame::makeColor(0, kClear));
    show->addKeyFrame(KeyFrame::makeColor(0.1f, kDim, FRAME_TRANSITION_HOLD));
    show->addKeyFrame(KeyFrame::makeColor(0.2f, kDim, FRAME_TRANSITION_HOLD));
    addTimelinewithID(show, kShowTimeline);

    // Hide: dark at once, then a linear fade over 0.2 s; its end removes
    // the overlay.
    Timeline* hide = Timeline::createWithMaxKeyFramesOnTrack(2);
    hide->addKeyFrame(KeyFrame::makeColor(0, kDim, FRAME_TRANSITION_JUMP));
    hide->addKeyFrame(KeyFrame::makeColor(0.2f, kClear, FRAME_TRANSITION_LINEAR));
    // Only the hide timeline reports to the overlay; the end of the show timeline does not remove
    // it.
    hide->setDelegate(this);
    addTimelinewithID(hide, kHideTimeline);
    return this;
}

void Processing::timelineFinished(Timeline* timeline) {
    (void)timeline;
    // No check of which timeline ended is needed, because the hide timeline is the only one with
    // this delegate.
    markedForRemoval = true;
}

bool Processing::processTouchDown(float px, float py, int index) {
    (void)RectangleElement::processTouchDown(px, py, index);
    // The touch is claimed whatever the base returns, so nothing under the overlay receives it.
    return true;
}

bool Processing::processTouchMove(float px, float py, int index) {
    (void)RectangleElement::processTouchMove(px, py, index);
    return true;
}

bool Processing::processTouchUp(float px, float py, int index) {
    // Keeps the overlay alive while the delegate, which may hide or drop it, is called.
    LRetainScope keepSelf(this);
    (void)RectangleElement::processTouchUp(px, py, index);
    if (delegate) delegate->handleUserProcessingInterrupt();
    return true;
}

void ProcessingSupervisor::show(Processing* p) { show(p, ViewHost::applicationRoot()); }

void ProcessingSupervisor::show(Processing* p, BaseElement* root) {
    if (!p || !root) return;
    // Pins the overlay to its parent's top-left corner, so the full-screen rectangle lines up with
    // the view.
    p->parentAnchor = ANCHOR_LEFT_TOP;
    BaseElement* v = ViewHost::frontViewOf(root);
    if (!v) return;
    v->addChild(p);
    p->playTimeline(Processing::kShowTimeline);
}

void ProcessingSupervisor::hide(Processing* p) {
    if (p) p->playTimeline(Processing::kHideTimeline);
}
