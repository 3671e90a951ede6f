/*
 * Builds the popup's show and hide animations and keeps its screen-dimming picture covering the
 * screen while the panel scales. Init creates the dimming picture and works out its cover scale;
 * each update then divides that scale by the popup's current scale.
 */
#include "classes/common/LTPopup.h"

#include <algorithm>

#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/Timeline.h"
#include "visual/images/Image.h"

void LTPopup::addShowTimelines() {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
    t->addKeyFrame(KeyFrame::makeScale(0.0f, 0.0f, 0.0f, FRAME_TRANSITION_EASE_OUT));
    t->addKeyFrame(KeyFrame::makeScale(0.3f, 1.1f, 1.0f, FRAME_TRANSITION_EASE_OUT));
    t->addKeyFrame(KeyFrame::makeScale(0.1f, 0.9f, 0.9f, FRAME_TRANSITION_EASE_OUT));
    t->addKeyFrame(KeyFrame::makeScale(0.2f, 1.0f, 1.0f, FRAME_TRANSITION_EASE_OUT));
    t->addKeyFrame(KeyFrame::makeColor(0.0f, RGBAColor{1, 1, 1, 0}));
    t->addKeyFrame(KeyFrame::makeColor(0.3f, RGBAColor{1, 1, 1, 1}));
    t->setDelegate(this);
    addTimelinewithID(t, kShowTimeline);
}

void LTPopup::addHideTimelines() {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makeScale(0.0f, 1.0f, 1.0f, FRAME_TRANSITION_EASE_OUT));
    t->addKeyFrame(KeyFrame::makeScale(0.3f, 0.0f, 0.0f, FRAME_TRANSITION_EASE_IN));
    t->addKeyFrame(KeyFrame::makeColor(0.0f, RGBAColor{1, 1, 1, 1}));
    t->addKeyFrame(KeyFrame::makeColor(0.3f, RGBAColor{1, 1, 1, 0}));
    t->setDelegate(this);
    addTimelinewithID(t, kHideTimeline);
}

Popup* LTPopup::initWithTopMiddleBottomHeight(int top, int middle, int bottom, float height) {
    // Cleared before the base init, so a failed init or a missing veil picture leaves update a
    // null dimming to skip.
    dimming = nullptr;
    coverScale = 1.0f;
    if (!Popup::initWithTopMiddleBottomHeight(top, middle, bottom, height)) return nullptr;
    Image* back = Image::createWithQuad(IMG_SETTINGS_BGRS_veil);
    if (back) {
        back->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        const Vector full = ScreenSizeMgr::FULL_SCREEN;
        // Example: a 1280x720 screen over a 640x480 picture gives ratios 2 and 1.5, so coverScale
        // = 1.05 x 2 = 2.1; a zero-sized picture keeps 1 and avoids dividing by zero.
        if (back->width > 0 && back->height > 0)
            coverScale = 1.05f * std::max(full.x / back->width, full.y / back->height);
        back->setScale(coverScale);
        getBottomLayer()->addChild(back);
        dimming = back;
    }
    return this;
}

void LTPopup::update(float dt) {
    BaseElement::update(dt);
    // The panel springs through its own scale; the dimming undoes it so it
    // keeps covering the screen.
    if (dimming && scaleX > 0 && scaleY > 0) dimming->setScale(Vector{coverScale / scaleX, coverScale / scaleY});
}
