/*
 * Makes a full-surface touch blocker and a view that installs one as child 0.
 */
#include "classes/common/WyvView.h"

#include "gfx/ScreenSizeMgr.h"

HitArea* HitArea::create() {
    HitArea* h = LAlloc<HitArea>();
    h->init();
    return LAutorelease(h);
}

LObject* HitArea::init() {
    BaseElement::init();
    // Shifting by minus the screen offset starts the area at the surface's corner, so parts
    // outside the logic screen are covered too.
    setPos(Vector{-ScreenSizeMgr::SCREEN_OFFSET.x, -ScreenSizeMgr::SCREEN_OFFSET.y});
    setSize(ScreenSizeMgr::FULL_SCREEN);
    setTouchMode(TOUCHABLE, true);
    return this;
}

// Returning true marks each touch as handled.
bool HitArea::processTouchDown(float, float, int) { return true; }
bool HitArea::processTouchUp(float, float, int) { return true; }
bool HitArea::processTouchMove(float, float, int) { return true; }

LObject* WyvView::init() {
    View::init();
    addHitArea();
    return this;
}

void WyvView::addHitArea() {
    HitArea* h = HitArea::create();
    addChildwithID(h, 0);
}
