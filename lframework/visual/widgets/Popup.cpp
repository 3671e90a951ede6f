/*
 * Runs a modal popup from setup to removal. Each init overload runs the base initialisation and
 * then bootstrap. Bootstrap sizes the popup, adds the bottom layer as child 0, lets the subclass
 * add its show and hide timelines, and makes the popup their delegate where they have none.
 * showPopup and hidePopup set the blocked flag and start the matching timeline. timelineFinished
 * then either clears the flag or tells the delegate the popup closed and marks it for removal.
 * While blocked, no touch reaches the children; while modal, every touch is reported as taken.
 */
#include "visual/widgets/Popup.h"

#include "visual/primitives/TiledImage.h"
#include "visual/images/Image.h"
#include "visual/widgets/ViewHost.h"

LObject* Popup::init() {
    BaseElement::init();
    showTimelineId = 0;
    hideTimelineId = 1;
    return this;
}

void Popup::bootstrap(const Vector& size) {
    setSize(size);
    setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    BaseElement* bottom = LAlloc<BaseElement>();
    bottom->init();
    bottom->setSize(size);
    bottom->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    addChildwithID(bottom, 0);
    bottom->release();  // held as child 0
    addShowTimelines();
    addHideTimelines();
    // Only a timeline with no delegate gets the popup, so a delegate the subclass chose is kept;
    // without this, timelineFinished would never run for these timelines.
    for (int id : {showTimelineId, hideTimelineId}) {
        Timeline* t = getTimeline(id);
        if (t && !t->getDelegate()) t->setDelegate(this);
    }
    // The popup stays blocked until its show timeline finishes, or until playShowTimelines finds
    // no show timeline.
    modal = true;
    blocked = true;
}

Popup* Popup::init(int quad) {
    init();
    bootstrap(getQuadSize(quad));
    return this;
}

Popup* Popup::init(const Vector& size) {
    init();
    bootstrap(size);
    return this;
}

Popup* Popup::initWithTopMiddleBottomHeight(int topQuad, int middleQuad, int bottomQuad, float h) {
    init();
    Image* top = Image::createWithQuad(topQuad);
    TiledImage* middle = TiledImage::createWithQuad(middleQuad, false);
    Image* bottom = Image::createWithQuad(bottomQuad);
    // A missing picture ends initialisation before any size is set or child added.
    if (!top || !middle || !bottom) return nullptr;
    // The panel takes the tiled middle's width and the given height.
    bootstrap(Vector{middle->width, h});
    top->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    addChild(top);
    bottom->setAnchors(ANCHOR_HCENTER | ANCHOR_BOTTOM, ANCHOR_HCENTER | ANCHOR_BOTTOM);
    addChild(bottom);
    middle->y = top->height;
    // The middle band fills what the two pictures leave: with h 300, a top 40 high and a bottom 30
    // high, it is 230 high and starts at y 40.
    middle->height = height - (top->height + bottom->height);
    middle->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    addChild(middle);
    return this;
}

void Popup::playShowTimelines() {
    if (getTimeline(showTimelineId)) {
        playTimeline(showTimelineId);
    } else {
        // Nothing to wait for: the popup is open at once.
        blocked = false;
    }
}

void Popup::playHideTimelines() {
    if (Timeline* t = getTimeline(hideTimelineId)) {
        playTimeline(hideTimelineId);
    } else {
        // Nothing to wait for: the popup closes at once.
        LRetainScope keepSelf(this);
        // The delegate is cleared before the call, so a second close, even one made from inside
        // popupClosed, reports nothing again; the retain scope keeps the popup alive if the
        // delegate drops it.
        PopupDelegate* d = delegate;
        delegate = nullptr;
        if (d) d->popupClosed(this);
        markedForRemoval = true;
        (void)t;
    }
}

void Popup::showPopup() {
    Timeline* t = getTimeline(showTimelineId);
    // A show already running is not restarted.
    if (t && t->isPlaying()) return;
    blocked = true;
    playShowTimelines();
}

void Popup::hidePopup() {
    Timeline* t = getTimeline(hideTimelineId);
    if (t && t->isPlaying()) return;
    blocked = true;
    playHideTimelines();
}

void Popup::timelineFinished(Timeline* timeline) {
    // Any finished timeline other than the hide one counts as the show ending and unblocks the
    // popup.
    if (timeline && timeline == getTimeline(hideTimelineId)) {
        LRetainScope keepSelf(this);
        PopupDelegate* d = delegate;
        delegate = nullptr;
        if (d) d->popupClosed(this);
        markedForRemoval = true;
    } else {
        blocked = false;
    }
}

void Popup::onButtonPressed(int id) {
    // Button presses are ignored while the show animation runs.
    if (isTimelineAtIndexPlaying(showTimelineId)) return;
    // Keeps the popup alive while the delegate, which may release it, is called.
    LRetainScope keepSelf(this);
    if (id == kCloseButtonID) {
        if (delegate) delegate->popupClosePressed(this);
        hidePopup();
    } else if (delegate) {
        delegate->popupCustomButtonPressed(this, id);
    }
}

void Popup::showInCurrentView() { showInCurrentView(ViewHost::applicationRoot()); }

void Popup::showInCurrentView(BaseElement* root) {
    BaseElement* screen = ViewHost::frontViewOf(root);
    if (!screen) return;
    screen->addChild(this);
    playShowTimelines();
}

bool Popup::processTouchDown(float px, float py, int index) {
    // Returning modal || taken makes a modal popup claim touches even outside its panel, so
    // nothing underneath receives them.
    const bool taken = blocked ? false : BaseElement::processTouchDown(px, py, index);
    return modal || taken;
}

bool Popup::processTouchMove(float px, float py, int index) {
    const bool taken = blocked ? false : BaseElement::processTouchMove(px, py, index);
    return modal || taken;
}

bool Popup::processTouchUp(float px, float py, int index) {
    const bool taken = blocked ? false : BaseElement::processTouchUp(px, py, index);
    return modal || taken;
}

bool Popup::processButtonDown(L_BASE_BUTTON_EVENT event) {
    // Only the back button is handled; under BACK_IGNORED the method returns false, so the event
    // goes on to other handlers.
    if (event != BASE_BUTTON_BACK) return false;
    if (backButtonMode == BACK_CLOSES) {
        onButtonPressed(kCloseButtonID);
        return true;
    }
    return backButtonMode == BACK_SWALLOWED;
}
