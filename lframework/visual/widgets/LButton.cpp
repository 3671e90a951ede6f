/*
 * Builds a button whose up and down looks sit centred in an inner container, and tracks one touch
 * through IDLE, PRESSED_INSIDE and PRESSED_OUTSIDE. A finger that leaves the zone and comes back
 * presses the button again. animPress and animRelease swap which look is visible. A touch up
 * inside fires the delegate, then a snapshot of the listeners.
 */
#include "visual/widgets/LButton.h"

#include <algorithm>
#include <vector>

LButton* LButton::create(BaseElement* up, BaseElement* down, int id, ButtonDelegate* delegate) {
    LButton* b = LAlloc<LButton>();
    if (!b->init(up, down, id, delegate)) {
        b->release();
        return nullptr;
    }
    return LAutorelease(b);
}

LButton* LButton::init(BaseElement* up, BaseElement* down, int id, ButtonDelegate* d) {
    if (!up || !down) return nullptr;
    BaseElement::init();
    trackingState = IDLE;
    trackedTouch = -1;
    // The button takes the larger of each dimension: an up look of 80x40 and a down look of 90x36
    // give 90x40.
    const Vector size{std::max(up->width, down->width), std::max(up->height, down->height)};
    setSize(size);

    BaseElement* inner = LAlloc<BaseElement>();
    inner->init();
    inner->setSize(size);
    inner->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    inner->setTouchMode(TOUCH_ZONE, true);
    addChild(inner);
    container = inner;
    inner->release();  // held as a child

    upElement = up;
    downElement = down;
    up->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    down->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    container->addChild(up);
    container->addChild(down);
    // Only the up look shows while idle.
    down->visible = false;

    buttonID = id;
    setTouchMode(TOUCH_ZONE | TOUCHABLE, true);
    // The handlers live in this element's table, so they never outlive it.
    addTouchHandler(BASE_EVENT_DOWN, [this](float px, float py, int index) { return onDown(px, py, index); });
    addTouchHandler(BASE_EVENT_MOVE, [this](float px, float py, int index) { return onMove(px, py, index); });
    addTouchHandler(BASE_EVENT_UP, [this](float px, float py, int index) { return onUp(px, py, index); });
    delegate = d;
    return this;
}

void LButton::animPress() {
    if (upElement) upElement->visible = false;
    if (downElement) downElement->visible = true;
}

void LButton::animRelease(bool completed) {
    (void)completed;
    if (upElement) upElement->visible = true;
    if (downElement) downElement->visible = false;
}

void LButton::addPressHandler(std::function<void(LButton*)> handler) {
    listeners.insert(std::make_shared<std::function<void(LButton*)>>(std::move(handler)));
}

bool LButton::onDown(float, float, int index) {
    // A second touch is refused while one is tracked, and its index is not taken.
    if (trackingState != IDLE) return false;
    trackedTouch = index;
    trackingState = PRESSED_INSIDE;
    animPress();
    return true;
}

bool LButton::onMove(float px, float py, int index) {
    if (index != trackedTouch) return false;
    switch (trackingState) {
        case PRESSED_INSIDE:
            // Crossing out of the zone releases the look but keeps tracking, so coming back
            // presses again.
            if (!isInTouchZone(px, py)) {
                animRelease(false);
                trackingState = PRESSED_OUTSIDE;
            }
            return true;
        case PRESSED_OUTSIDE:
            if (isInTouchZone(px, py)) {
                animPress();
                trackingState = PRESSED_INSIDE;
            }
            return true;
        default:
            return false;
    }
}

bool LButton::onUp(float px, float py, int index) {
    if (index != trackedTouch) return false;
    switch (trackingState) {
        case PRESSED_OUTSIDE:
            // The look was already released when the finger left, so only the state resets.
            trackingState = IDLE;
            return true;
        case PRESSED_INSIDE: {
            if (!isInTouchZone(px, py)) {
                animRelease(false);
                trackingState = IDLE;
                return true;
            }
            // Keeps the button alive while the delegate and the listeners run, since either may
            // drop other references.
            LRetainScope keepSelf(this);
            animRelease(true);
            trackingState = IDLE;
            if (delegate) delegate->onButtonPressed(buttonID);
            // With a snapshot, listeners added during this press do not run for it.
            std::vector<Listener> run(listeners.begin(), listeners.end());
            for (const Listener& l : run)
                if (l && *l) (*l)(this);
            return true;
        }
        default:
            return false;
    }
}
