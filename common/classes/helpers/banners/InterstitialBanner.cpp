#include "classes/helpers/banners/InterstitialBanner.h"

#include <algorithm>
#include <utility>

#include "classes/common/Factory.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/Banners/BannerPicture.h"
#include "res_gen/Resources.h"
#include "visual/images/Image.h"

namespace {

constexpr float kShowSeconds = 0.5f;
// Longest step of the element's update: a slow frame never skips the
// grow-in.
constexpr float kMaxStep = 0.032f;
// How dark the veil under the picture is.
constexpr float kVeilAlpha = 0.7f;

}  // namespace

InterstitialBanner* InterstitialBanner::create(BaseBanner* banner, InterstitialBannerDelegate* delegate) {
    InterstitialBanner* b = LAlloc<InterstitialBanner>();
    if (!b->initWithBannerAndDelegate(banner, delegate)) {
        b->release();
        return nullptr;
    }
    return LAutorelease(b);
}

float InterstitialBanner::fitScale(Vector pictureSize, Vector physical, Vector full) {
    if (pictureSize.x <= 0 || pictureSize.y <= 0 || physical.x <= 0) return 1.0f;
    const float r = physical.y / physical.x;
    const float byWidth = full.x / pictureSize.x;
    const float byHeight = full.y / pictureSize.y;
    if (r < 4.0f / 3.0f) return byWidth;
    if (r < 14.0f / 9.0f) return byHeight;
    if (r < 16.0f / 9.0f) return byWidth;
    return byHeight;
}

Button* InterstitialBanner::createActionButton(BaseBanner* b, int id) {
    LString* text = b ? b->getString() : nullptr;
    Button* button = Factory::createBasePromoButton(text ? text : Factory::string(STR_STRINGS_PLAY_NOW), id,
                                                    IMG_COMMON_BUTTONS_promo_up);
    if (button) button->setPos(Vector{0, -40 + ScreenSizeMgr::SCREEN_OFFSET.y});
    return button;
}

Button* InterstitialBanner::createCloseButton(int id) {
    Button* button = Factory::createBaseSmallIconButton(IMG_COMMON_BUTTONS_icon_close, id);
    if (button) {
        button->setAnchors(ANCHOR_CENTER, ANCHOR_TOP | ANCHOR_RIGHT);
        button->setPos(Vector{-8.5f, 10 - ScreenSizeMgr::SCREEN_OFFSET.y});
    }
    return button;
}

InterstitialBanner* InterstitialBanner::initWithBannerAndDelegate(BaseBanner* b, InterstitialBannerDelegate* d) {
    if (!RectangleElement::init() || !b) return nullptr;
    // Sized from the picture's header at once; decoded on a worker and
    // shown when ready.
    BannerPicture* image = b->getPicture(true);
    if (!image) {
        PromoLinks::pictureMissing(b);
        return nullptr;
    }
    // A picture that turns out not to decode closes the interstitial and
    // counts no show.
    image->onFailure = [this] {
        pendingShow.reset();
        PromoLinks::pictureMissing(banner.get());
        onButtonPressed(BUTTON_CLOSE);
    };
    image->onShown = [this] {
        if (pendingShow) pendingShow->shown();
        pendingShow.reset();
    };
    banner = b;
    delegate = d;
    setName(LString::createWithUtf8("interstitial"));
    setTouchMode(TOUCHABLE, false);
    rectColor = RGBAColor{0, 0, 0, 0};
    color = RGBAColor{0, 0, 0, 0};
    attachToScreen(ScreenSizeMgr::LEFT | ScreenSizeMgr::TOP | ScreenSizeMgr::FULL_WIDTH | ScreenSizeMgr::FULL_HEIGHT);

    // A veil over the whole surface under the picture: where a picture of
    // another shape than the screen's leaves room beside or above it, the
    // screen under it shows dimmed, as under a popup, not as if it were
    // still in play.
    // Like the buttons, it is left out when it cannot be made: the
    // picture and its buttons still work without it.
    if (RectangleElement* veil = RectangleElement::create()) {
        veil->setName(LString::createWithUtf8("veil"));
        veil->rectColor = RGBAColor{0, 0, 0, kVeilAlpha};
        veil->setSize(ScreenSizeMgr::FULL_SCREEN);
        veil->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        addChild(veil);
    }

    image->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    image->setScale(fitScale(image->getSize(), ScreenSizeMgr::PHYSICAL_SCREEN, ScreenSizeMgr::FULL_SCREEN));
    picture = image;
    addChild(image);

    Timeline* show = Timeline::createWithMaxKeyFramesOnTrack(2);
    show->addKeyFrame(KeyFrame::makeColor(0, RGBAColor{1, 1, 1, 0}));
    show->addKeyFrame(KeyFrame::makeColor(kShowSeconds, RGBAColor{1, 1, 1, 1}));
    show->addKeyFrame(KeyFrame::makeScale(0, 0, 0));
    show->addKeyFrame(KeyFrame::makeScale(kShowSeconds, 1, 1, FRAME_TRANSITION_EASE_IN));
    // An action track starts by taking its first key frame: not touchable
    // at the start, touchable once grown in.
    KeyFrame untouchableAtStart;
    makeSingleAction(&untouchableAtStart, this, AC_ST, 0, 0, 0);
    show->addKeyFrame(untouchableAtStart);
    KeyFrame touchable;
    makeSingleAction(&touchable, this, AC_ST, 0, 1, kShowSeconds);
    show->addKeyFrame(touchable);
    show->setDelegate(this);
    addTimelinewithID(show, TIMELINE_SHOW);

    Timeline* hide = Timeline::createWithMaxKeyFramesOnTrack(2);
    hide->addKeyFrame(KeyFrame::makeScale(0, 1, 1));
    hide->addKeyFrame(KeyFrame::makeScale(kShowSeconds, 0, 0, FRAME_TRANSITION_EASE_IN));
    hide->addKeyFrame(KeyFrame::makeColor(0, RGBAColor{1, 1, 1, 1}));
    hide->addKeyFrame(KeyFrame::makeColor(kShowSeconds, RGBAColor{1, 1, 1, 0}));
    KeyFrame untouchable;
    makeSingleAction(&untouchable, this, AC_ST, 0, 0, 0);
    hide->addKeyFrame(untouchable);
    hide->setDelegate(this);
    addTimelinewithID(hide, TIMELINE_HIDE);

    const float offsetY = ScreenSizeMgr::SCREEN_OFFSET.y;
    if (delegate) {
        actionButton = delegate->provideActionButton(banner.get());
        if (actionButton) {
            actionButton->buttonID = BUTTON_ACTION;
            actionButton->setDelegate(this);
            actionButton->setAnchors(ANCHOR_BOTTOM | ANCHOR_HCENTER, ANCHOR_BOTTOM | ANCHOR_HCENTER);
            actionButton->y -= offsetY;
            addChild(actionButton);
        }
        closeButton = delegate->provideCloseButton(banner.get());
        if (closeButton) {
            closeButton->buttonID = BUTTON_CLOSE;
            closeButton->setDelegate(this);
            closeButton->setAnchors(ANCHOR_TOP | ANCHOR_RIGHT, ANCHOR_TOP | ANCHOR_RIGHT);
            closeButton->y += offsetY;
            addChild(closeButton);
        }
    }
    playTimeline(TIMELINE_SHOW);
    return this;
}

void InterstitialBanner::countShowWhenShown(std::unique_ptr<InterstitialBannerSystem::PendingShow> show) {
    // Handed over before the first update: the picture is taken over from
    // its worker in an update, so it cannot have been shown yet.
    pendingShow = std::move(show);
}

void InterstitialBanner::update(float dt) { RectangleElement::update(std::min(dt, kMaxStep)); }

bool InterstitialBanner::processTouchDown(float px, float py, int index) {
    (void)RectangleElement::processTouchDown(px, py, index);
    // Modal: nothing under the picture is touched.
    return true;
}

bool InterstitialBanner::processTouchUp(float px, float py, int index) {
    LRetainScope keepSelf(this);
    if (!RectangleElement::processTouchUp(px, py, index)) onButtonPressed(BUTTON_ACTION);
    return true;
}

bool InterstitialBanner::processButtonDown(L_BASE_BUTTON_EVENT event) {
    LRetainScope keepSelf(this);
    if (event == BASE_BUTTON_BACK && !closing) onButtonPressed(BUTTON_CLOSE);
    return true;
}

void InterstitialBanner::onButtonPressed(int id) {
    LRetainScope keepSelf(this);
    if (id == BUTTON_ACTION) {
        if (delegate) delegate->interstitialActionPressed(banner.get());
        return;
    }
    if (id != BUTTON_CLOSE || closing) return;
    closing = true;
    if (delegate) delegate->interstitialCancelPressed(banner.get());
    // No longer modal from this moment, before the hide timeline's first step.
    setTouchMode(TOUCHABLE, false);
    stopAllTimelines();
    playTimeline(TIMELINE_HIDE);
}

void InterstitialBanner::timelineFinished(Timeline* timeline) {
    LRetainScope keepSelf(this);
    if (timeline == getTimeline(TIMELINE_SHOW)) {
        if (delegate) delegate->interstitialOpened(banner.get());
    } else if (timeline == getTimeline(TIMELINE_HIDE)) {
        if (delegate) delegate->interstitialClosed(banner.get());
        markedForRemoval = true;
    }
}
