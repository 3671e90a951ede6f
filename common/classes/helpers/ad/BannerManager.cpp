/*
 * Runs the bottom ad banners: each banner kind builds a bar element of its own over its platform
 * glue, BannerFactory draws those bars from the ad art or from plain shapes, and BannerManager
 * decides which banner to load, show and replace. The manager is the observer of its three
 * banners, which it indexes by type; a load result from the glue reaches a banner, which records
 * its validity and load time and passes the event on to the manager. placeBannerOnTarget works out
 * the allowed kinds for the screen and then reuses, shows or loads a banner. A one-second timer
 * ages the banners, and an expired shown banner starts the next load, which replaces it once it
 * succeeds.
 */
#include "classes/helpers/ad/BannerManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "buildconfig/LBuildConfig.h"
#include "classes/common/Factory.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/ad/AdClients.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LRandom.h"
#include "ios/LTimer.h"
#include "res_gen/Resources.h"
#include "visual/BaseElement.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/primitives/TiledImage.h"
#include "visual/widgets/LButton.h"
#include "visual/images/Image.h"

namespace {

LString* str(const char* s) { return LString::createWithUtf8(s); }

constexpr signed char kAnchorBottomRight = ANCHOR_RIGHT | ANCHOR_BOTTOM;    // 36
constexpr signed char kAnchorBottomCenter = ANCHOR_HCENTER | ANCHOR_BOTTOM;  // 34

RectangleElement* makeRect(float w, float h, RGBAColor c) {
    RectangleElement* r = RectangleElement::create();
    r->setSize(Vector{w, h});
    r->rectColor = c;
    return r;
}

// The pressed look is the same rectangle at 80% of each colour channel with alpha unchanged, e.g.
// up (0.8, 0.2, 0.2) gives down (0.64, 0.16, 0.16).
Button* makeRectButton(float w, float h, RGBAColor up, int id, ButtonDelegate* delegate) {
    RGBAColor down{up.r * 0.8f, up.g * 0.8f, up.b * 0.8f, up.a};
    Button* b = Button::create(makeRect(w, h, up), makeRect(w, h, down), id);
    if (b) b->setDelegate(delegate);
    return b;
}

// A bar of the game's screen width and height h anchored bottom centre,
// filled by a rectangle of colour c; returns the rectangle (its parent is
// the bar). Both autoreleased.
RectangleElement* makePlainBar(float h, RGBAColor c) {
    const float w = float(LBuildConfig::preferredScreenWidth);
    BaseElement* bar = BaseElement::create();
    bar->setSize(Vector{w, h});
    bar->setAnchors(kAnchorBottomCenter);
    RectangleElement* background = makeRect(w, h, c);
    background->setAnchors(ANCHOR_LEFT_TOP);
    bar->addChild(background);
    return background;
}

// Two keyframes over seconds; the delegate is told when the timeline finishes, which is how
// ElementBanner removes the element after timeline 1.
Timeline* colorTimeline(RGBAColor from, RGBAColor to, float seconds, TimelineDelegate* delegate) {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makeColor(0.0f, from));
    t->addKeyFrame(KeyFrame::makeColor(seconds, to));
    t->setDelegate(delegate);
    return t;
}

// Moves only y, from y0 to y1; x stays 0 on both keyframes.
Timeline* positionTimeline(float y0, float y1, float seconds, TimelineDelegate* delegate) {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0.01f, 0.0f, y0));
    t->addKeyFrame(KeyFrame::makePosition(seconds, 0.0f, y1));
    t->setDelegate(delegate);
    return t;
}

// Native bar geometry (logic units) when its art is not loaded.
constexpr float kNativeBarHeight = 96.0f;

// The ad art: the lining along the bottom (right end, middle, left end,
// close) and the native bar (card, close, info sign, action button bound
// and its text box, title box, icon box, three peeking decorations).
constexpr int quadOf(int resource, int index) { return resource * 65536 + index; }
constexpr int RES_BANNER_BAR = 22;
constexpr int RES_NATIVE_AD = 35;
constexpr int BAR_RIGHT = quadOf(RES_BANNER_BAR, 0);
constexpr int BAR_MIDDLE = quadOf(RES_BANNER_BAR, 1);
constexpr int BAR_LEFT = quadOf(RES_BANNER_BAR, 2);
constexpr int BAR_CLOSE = quadOf(RES_BANNER_BAR, 3);
constexpr int NATIVE_CARD = quadOf(RES_NATIVE_AD, 0);
constexpr int NATIVE_CLOSE = quadOf(RES_NATIVE_AD, 1);
constexpr int NATIVE_INFO = quadOf(RES_NATIVE_AD, 2);
constexpr int NATIVE_ACTION = quadOf(RES_NATIVE_AD, 3);
constexpr int NATIVE_ACTION_TEXT = quadOf(RES_NATIVE_AD, 4);
constexpr int NATIVE_TITLE = quadOf(RES_NATIVE_AD, 5);
constexpr int NATIVE_ICON = quadOf(RES_NATIVE_AD, 6);
constexpr int NATIVE_DECORATION_FIRST = quadOf(RES_NATIVE_AD, 7);
constexpr int STR_INSTALL = 53 * 65536 + 50;

// The art counts as loaded when the resource has a texture; each bar builder falls back to plain
// shapes otherwise.
bool artLoaded(int resource) { return Image::textureOfResource(resource) != nullptr; }

// Falls back to the configured width while the full screen size is not yet known (zero or less).
float fullScreenWidth() {
    const float full = ScreenSizeMgr::FULL_SCREEN.x;
    return full > 0 ? full : float(LBuildConfig::preferredScreenWidth);
}

// How far the native bar slides: in by the first decoration's height, out
// by the tallest decoration's, so that nothing peeks out when hidden.
float nativeSlideIn() { return artLoaded(RES_NATIVE_AD) ? getQuadSize(NATIVE_DECORATION_FIRST).y : kNativeBarHeight; }
// Tallest of the three decorations, e.g. heights 30, 42 and 36 give 42, so whichever one was drawn
// slides fully out.
float nativeSlideOut() {
    if (!artLoaded(RES_NATIVE_AD)) return kNativeBarHeight;
    float h = 0;
    for (int i = 0; i < 3; ++i) h = std::max(h, getQuadSize(NATIVE_DECORATION_FIRST + i).y);
    return h;
}
float nativeBarHeight() { return artLoaded(RES_NATIVE_AD) ? getQuadSize(NATIVE_CARD).y : kNativeBarHeight; }

}  // namespace

// ---------------------------------------------------------------------------
// CommonBanner

LString* CommonBanner::bannerElementName() {
    // Built once on the first call; every later call returns the same object.
    static LString* name = [] {
        LString* s = new LString;
        s->initWithUtf8("bottom_ad_banner");
        return s;
    }();
    return name;
}

// getBanner() builds a fresh element on each call, so the banner is counted as seen even when
// target is null, and then only show(animated) runs without adding it anywhere.
void CommonBanner::show(BaseElement* target, bool animated) {
    BaseElement* e = getBanner();
    if (e) {
        e->setName(bannerElementName());
        e->setAnchors(kAnchorBottomRight);
        e->setPos(Vector{0.0f, 0.0f});
        GameInfo::incrementBannerAdsSeen();
        if (target) {
            // Detaches the element from a previous screen before adding it, so it never has two
            // parents.
            if (e->parent) e->parent->removeChild(e);
            target->addChild(e);
        }
    }
    show(animated);
}

void CommonBanner::updateLifeTime(float maxSeconds) {
    if (!valid_) return;
    uint64_t now = LTimer::now();
    // Clock values are microseconds, so the difference is divided by 1e6; a clock behind the load
    // time counts as age 0. Example: loaded at 5,000,000 and now 36,000,000 gives 31 s, past a 30
    // s limit.
    double age = now > loadTime_ ? double(now - loadTime_) / 1e6 : 0.0;
    if (age > double(maxSeconds)) {
        valid_ = false;
        if (observer_) observer_->onBannerInvalidated(this);
    }
}

// Marking the banner valid and stamping its load time comes before the observer hears of it, so
// the manager sees a fresh banner.
void CommonBanner::onBannerLoadingSuccess(CommonBanner*) {
    valid_ = true;
    loadTime_ = LTimer::now();
    if (observer_) observer_->onBannerLoadingSuccess(this);
}

void CommonBanner::onBannerLoadingFail(CommonBanner*) {
    valid_ = false;
    if (observer_) observer_->onBannerLoadingFail(this);
}

// These only pass the glue's event on under this banner's own pointer.
void CommonBanner::onBannerClosed(CommonBanner*) {
    if (observer_) observer_->onBannerClosed(this);
}
void CommonBanner::onBannerClicked(CommonBanner*) {
    if (observer_) observer_->onBannerClicked(this);
}
void CommonBanner::onBannerOpenedFullscreen(CommonBanner*) {
    if (observer_) observer_->onBannerOpenedFullscreen(this);
}
void CommonBanner::onBannerClosedFullscreen(CommonBanner*) {
    if (observer_) observer_->onBannerClosedFullscreen(this);
}

// ---------------------------------------------------------------------------
// DirectBanner

DirectBanner::DirectBanner(BannerObserver* observer, BannerType type)
    : ElementBanner(observer, type, DirectBannerImpl::create(type, this)) {}

DirectBanner::~DirectBanner() = default;

LString* DirectBanner::getBannerTypeString() { return str(type_ == BANNER_TYPE_NETWORK ? "network" : "direct"); }

BaseElement* DirectBanner::getBanner() {
    // A rich-media ad gets an empty element with no lining; otherwise the lining bar with a close
    // button of id 0 reported to this banner.
    BaseElement* lining = (impl_ && impl_->isRichMedia()) ? BaseElement::create()
                                                          : BannerFactory::createBannerBar(0, this);
    // Timeline 0 fades in over 0.4 s and timeline 1 fades out over 0.2 s; because this banner is
    // their delegate, timelineFinished removes the element when timeline 1 ends.
    lining->addTimelinewithID(colorTimeline(RGBAColor{1, 1, 1, 0}, RGBAColor{1, 1, 1, 1}, 0.4f, this), 0);
    lining->addTimelinewithID(colorTimeline(RGBAColor{1, 1, 1, 1}, RGBAColor{1, 1, 1, 0}, 0.2f, this), 1);
    // Starts transparent so that show() has something to fade in.
    lining->color.a = 0.0f;
    return replaceElement(lining);
}

void DirectBanner::show(bool animated) {
    // An element that is already opaque is left alone, so showing twice does not restart the fade.
    if (element_ && element_->color.a < 1.0f) {
        element_->stopAllTimelines();
        if (animated)
            element_->playTimeline(0);
        else
            element_->color.a = 1.0f;
    }
    if (impl_) impl_->showBannerAnimated(animated);
}

void DirectBanner::hide(bool animated) {
    if (element_ && element_->parent) {
        // A lining still fully transparent (hidden in the frame it was
        // shown) leaves at once; its fade-in must not carry on over the
        // screen the banner left.
        element_->stopAllTimelines();
        if (animated && element_->color.a > 0.0f)
            element_->playTimeline(1);
        else
            element_->parent->removeChild(element_.get());
    }
    if (impl_) impl_->hideBannerAnimated(animated);
}

void DirectBanner::onButtonPressed(int id) {
    // Only the lining's close button (id 0) is handled; the manager then treats the banner as
    // closed.
    if (id == 0 && observer_) observer_->onBannerClosed(this);
}

// ---------------------------------------------------------------------------
// NativeBanner

NativeBanner::NativeBanner(BannerObserver* observer)
    : ElementBanner(observer, BANNER_TYPE_NATIVE, NativeBannerImpl::create(this)) {}

NativeBanner::~NativeBanner() = default;

LString* NativeBanner::getBannerTypeString() { return str("native"); }

BaseElement* NativeBanner::getBanner() {
    LString* title = impl_ ? impl_->getTitleString() : nullptr;
    if (!title) title = str("");
    // The ad's title is cut to the caption limit, e.g. 35 characters on a phone.
    title = cutTextToMaxLength(title, getMaxCaptionTextLength());
    LString* action = impl_ ? impl_->getActionTitleString() : nullptr;
    // With no action text from the glue, the factory string is the caption.
    if (!action) action = Factory::string(STR_INSTALL);
    action = cutTextToMaxLength(action, getMaxButtonTextLength());
    BaseElement* icon = (impl_ && impl_->hasIconImage()) ? impl_->createIconElement() : nullptr;

    // Action button id 0 and close id 2 are what onButtonPressed tells apart.
    BaseElement* bar = BannerFactory::createNativeBannerBar(icon, title, action, 0, 2, this);
    bar->setAnchors(kAnchorBottomRight);
    BaseElement* container = BaseElement::create();
    container->setSize(Vector{float(LBuildConfig::preferredScreenWidth), nativeBarHeight()});
    container->addChild(bar);
    // Each element built counts as an impression to the glue.
    if (impl_) impl_->handleImpression();
    // Timeline 0 slides the bar in from nativeSlideIn() to 0 in 0.4 s; timeline 1 slides it out to
    // nativeSlideOut() in 0.2 s.
    container->addTimelinewithID(positionTimeline(nativeSlideIn(), 0.0f, 0.4f, this), 0);
    container->addTimelinewithID(positionTimeline(0.0f, nativeSlideOut(), 0.2f, this), 1);
    return replaceElement(container);
}

void NativeBanner::show(bool animated) {
    // The glue's touch view follows show and hide even when there is no element.
    if (impl_) impl_->showTouchView();
    if (!element_) return;
    element_->stopAllTimelines();
    // Without animation no timeline plays, and the container keeps its current position.
    if (animated) element_->playTimeline(0);
}

void NativeBanner::hide(bool animated) {
    if (impl_) impl_->hideTouchView();
    if (element_ && element_->parent) {
        element_->stopAllTimelines();
        if (animated)
            element_->playTimeline(1);
        else
            dropElement();
    }
}

void NativeBanner::onButtonPressed(int id) {
    // Action button: the manager logs the press and the glue handles the click.
    if (id == 0) {
        if (observer_) observer_->onBannerClicked(this);
        if (impl_) impl_->handleClick();
    } else if (id == 1) {
        if (impl_) impl_->handleNoticeClick();
    } else if (id == 2) {
        if (observer_) observer_->onBannerClosed(this);
    }
}

// ---------------------------------------------------------------------------
// Text cutting and limits

bool adDeviceIsPad() {
    // Reads the environment on every call; an unset variable means a phone.
    const char* idiom = std::getenv("LF_DEVICE_IDIOM");
    return idiom && std::strcmp(idiom, "pad") == 0;
}

int getMaxCaptionTextLength() { return adDeviceIsPad() ? 75 : 35; }
int getMaxButtonTextLength() { return adDeviceIsPad() ? 18 : 16; }

// Example: "Hello world foo" with max 8 is longer than 8; scanning back from index 7 finds the
// space at 5, so the result is "Hello...". Returns text unchanged when it fits, and the result can
// be up to max + 3 characters long.
LString* cutTextToMaxLength(LString* text, int max) {
    if (!text) return nullptr;
    if (max < 0) max = 0;
    if (text->length() <= max) return text;
    int cut = max;
    static const char32_t kBreaks[] = U" ()-?[]_";
    for (int i = max - 1; i >= 0; --i) {
        char32_t c = text->characterAtIndex(i);
        // kBreaks holds 8 characters: the space and ( ) - ? [ ] _.
        if (std::char_traits<char32_t>::find(kBreaks, 8, c)) {
            cut = i;
            break;
        }
    }
    LString* head = text->substringToIndex(cut);
    return LString::concat(head, str("..."));
}

// ---------------------------------------------------------------------------
// BannerFactory

BaseElement* BannerFactory::createBannerBar(int buttonId, ButtonDelegate* delegate) {
    if (!artLoaded(RES_BANNER_BAR)) return createPlainBannerBar(buttonId, delegate);
    // Example: width 1024 with ends 40 and 60 wide gives a tiled middle 924 wide starting at x 40;
    // a width below the two ends clamps the middle to 0.
    const float w = fullScreenWidth();
    BaseElement* bar = BaseElement::create();
    bar->setSize(Vector{w, kBarHeight});
    bar->setAnchors(kAnchorBottomCenter);
    const float endWidth = getQuadSize(BAR_RIGHT).x;
    if (Image* left = Image::createWithQuad(BAR_LEFT)) {
        left->setAnchors(ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_LEFT | ANCHOR_BOTTOM);
        bar->addChild(left);
    }
    if (TiledImage* middle = TiledImage::createWithQuad(BAR_MIDDLE, true)) {
        middle->setAnchors(ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_LEFT | ANCHOR_BOTTOM);
        middle->setSize(Vector{std::max(0.0f, w - getQuadSize(BAR_LEFT).x - endWidth), getQuadSize(BAR_MIDDLE).y});
        middle->x = getQuadSize(BAR_LEFT).x;
        bar->addChild(middle);
    }
    if (Image* right = Image::createWithQuad(BAR_RIGHT)) {
        right->setAnchors(kAnchorBottomRight, kAnchorBottomRight);
        bar->addChild(right);
        // The close button hangs only on the right end, so with no right-end image the bar has no
        // close button.
        if (LButton* close = Factory::createButton(BAR_CLOSE, BAR_CLOSE, buttonId, delegate, false, 0.8f)) {
            close->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            close->setPos(getRelativeQuadOffset(BAR_RIGHT, BAR_CLOSE));
            right->addChild(close);
        }
    }
    return bar;
}

BaseElement* BannerFactory::createPlainBannerBar(int buttonId, ButtonDelegate* delegate) {
    // makePlainBar returns the background rectangle, so its parent is the bar itself.
    BaseElement* bar = makePlainBar(kBarHeight, RGBAColor{0.25f, 0.25f, 0.3f, 1.0f})->parent;
    // The close button stands at the bar's right end, above the ad view
    // (50 units high, 90 on a tablet) that covers the bottom edge.
    Button* close = makeRectButton(40.0f, 40.0f, RGBAColor{0.8f, 0.2f, 0.2f, 1.0f}, buttonId, delegate);
    if (close) {
        close->setAnchors(ANCHOR_RIGHT | ANCHOR_BOTTOM, ANCHOR_RIGHT | ANCHOR_TOP);
        // y is -50 + 10 = -40 on a phone and -90 + 10 = -80 on a tablet.
        close->setPos(Vector{0.0f, -(adDeviceIsPad() ? 90.0f : 50.0f) + kBarHeight});
        bar->addChild(close);
    }
    return bar;
}

BaseElement* BannerFactory::createNativeBannerBar(BaseElement* icon, LString* title, LString* action, int actionId,
                                                  int closeId, ButtonDelegate* delegate) {
    if (!artLoaded(RES_NATIVE_AD)) return createPlainNativeBannerBar(icon, title, action, actionId, closeId, delegate);
    BaseElement* bar = BaseElement::create();
    bar->setSize(Vector{fullScreenWidth(), kBarHeight});
    bar->setAnchors(kAnchorBottomCenter);
    Image* card = Image::createWithQuad(NATIVE_CARD);
    // With no card image the bar is returned empty, without buttons.
    if (!card) return bar;
    card->setAnchors(kAnchorBottomRight, kAnchorBottomRight);
    bar->addChild(card);
    // atOffset puts an element's top-left at the quad's offset in the card's art; centredOn puts
    // its centre on the quad's centre.
    auto atOffset = [card](BaseElement* e, int quad) {
        e->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        e->setPos(getRelativeQuadOffset(NATIVE_CARD, quad));
        card->addChild(e);
    };
    auto centredOn = [card](BaseElement* e, int quad) {
        e->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        e->setPos(getRelativeQuadCenter(NATIVE_CARD, quad));
        card->addChild(e);
    };
    // One of the three decorations peeks over the card's edge.
    const int decorationQuad = NATIVE_DECORATION_FIRST + LRandom::uniformInt(0, 2);
    if (Image* decoration = Image::createWithQuad(decorationQuad)) atOffset(decoration, decorationQuad);
    if (Image* info = Image::createWithQuad(NATIVE_INFO)) atOffset(info, NATIVE_INFO);
    // Callers may pass a null action; the factory string stands in for it.
    LString* caption = action ? action : Factory::string(STR_INSTALL);
    if (LButton* act = Factory::createBoundedScaledCaptionButtonWithTopAndBottom(
            caption, NATIVE_ACTION_TEXT, NATIVE_ACTION, IMG_COMMON_BUTTONS_promo_up, IMG_COMMON_BUTTONS_promo_down,
            actionId, delegate))
        centredOn(act, NATIVE_ACTION);
    if (LButton* close = Factory::createSimpleButton(NATIVE_CLOSE, closeId, delegate)) {
        // A small picture with a finger-sized touch area.
        close->touchMarginX = close->width / 2;
        close->touchMarginY = close->height / 2;
        atOffset(close, NATIVE_CLOSE);
    }
    if (icon) {
        // The icon is scaled to fit the icon quad before being centred on it.
        icon->scaleToFitSize(getQuadSize(NATIVE_ICON), false, true);
        centredOn(icon, NATIVE_ICON);
    }
    BaseElement* text = Factory::createTextInContainer(getQuadSize(NATIVE_TITLE), title ? title : str(""),
                                                       RES_FNT_SMALL_DARK_FONT, RES_FNT_SMALL_DARK_FONT, ANCHOR_CENTER);
    text->color = RGBAColor{97 / 255.0f, 0, 68 / 255.0f, 1};
    centredOn(text, NATIVE_TITLE);
    return bar;
}

BaseElement* BannerFactory::createPlainNativeBannerBar(BaseElement* icon, LString* title, LString* action,
                                                       int actionId, int closeId, ButtonDelegate* delegate) {
    (void)title;
    (void)action;
    // title and action are not drawn here; the plain bar shows only the icon and two coloured
    // buttons.
    RectangleElement* background = makePlainBar(kNativeBarHeight, RGBAColor{1.0f, 0.93f, 0.97f, 1.0f});
    BaseElement* bar = background->parent;
    if (icon) {
        // The icon fits an 80 by 80 square, 8 units inside the bar's left edge.
        const float side = kNativeBarHeight - 16.0f;
        icon->scaleToFitSize(Vector{side, side}, false, true);
        icon->setAnchors(ANCHOR_LEFT | ANCHOR_VCENTER);
        icon->setPos(Vector{8.0f, 0.0f});
        background->addChild(icon);
    }
    Button* act = makeRectButton(160.0f, 56.0f, RGBAColor{0.38f, 0.0f, 0.27f, 1.0f}, actionId, delegate);
    if (act) {
        act->setAnchors(ANCHOR_RIGHT | ANCHOR_VCENTER);
        act->setPos(Vector{-64.0f, 0.0f});
        background->addChild(act);
    }
    Button* close = makeRectButton(40.0f, 40.0f, RGBAColor{0.6f, 0.6f, 0.6f, 1.0f}, closeId, delegate);
    if (close) {
        // Each side of the 40 by 40 close button gets 20 more units of touch area.
        close->setTouchIncreaseLeftRightTopBottom(20.0f, 20.0f, 20.0f, 20.0f);
        close->setAnchors(ANCHOR_RIGHT | ANCHOR_TOP);
        background->addChild(close);
    }
    return bar;
}

// ---------------------------------------------------------------------------
// BannerManager

BannerManager& BannerManager::instance() {
    // Built on first use and kept until the process exits.
    static BannerManager manager;
    return manager;
}

namespace {
// Managers alive, for the timer callback (the timer's context must be an
// LObject, so the manager is reached through this box).
class ManagerBox : public LObject {
public:
    BannerManager* manager = nullptr;
};
void managerTick(LObject* context) {
    auto* box = static_cast<ManagerBox*>(context);
    // The manager pointer is cleared by the destructor, so a late tick does nothing.
    if (box && box->manager) box->manager->update();
}
}  // namespace

BannerManager::BannerManager() {
    utility::shared<ManagerBox> box;
    box.adopt(new ManagerBox);
    box->manager = this;
    // Fires every 1.0 s and repeats, calling update().
    timer_ = LTimer::schedule(&managerTick, box.get(), 1.0, true);
    // Array order direct, native, network is the order getNextBanner tries them in.
    banners_[BANNER_TYPE_DIRECT] = std::make_unique<DirectBanner>(this, BANNER_TYPE_DIRECT);
    banners_[BANNER_TYPE_NATIVE] = std::make_unique<NativeBanner>(this);
    banners_[BANNER_TYPE_NETWORK] = std::make_unique<DirectBanner>(this, BANNER_TYPE_NETWORK);
}

BannerManager::~BannerManager() {
    if (timer_) {
        // Clears the box before invalidating the timer, so no tick reaches a half-destroyed
        // manager.
        static_cast<ManagerBox*>(timer_->context())->manager = nullptr;
        timer_->invalidate();
        timer_ = nullptr;
    }
    // The banners go while the target and the place are still held.
    for (std::unique_ptr<CommonBanner>& b : banners_) b.reset();
    target_ = nullptr;
    place_ = nullptr;
}

void BannerManager::update() {
    // While a full-screen view is open, no banner ages.
    if (fullScreenCounter_ > 0) return;
    for (const std::unique_ptr<CommonBanner>& b : banners_)
        if (b) b->updateLifeTime(kBannerLifeTime);
}

void BannerManager::updatePossibleBannerTypes(LString* place) {
    // Every kind is ruled out first, so a null or unknown place leaves none possible.
    possible_[0] = possible_[1] = possible_[2] = false;
    if (!place) return;
    LString* network = nullptr;
    LString* native = nullptr;
    if (place->isEquals(str("PAUSE_MENU"))) {
        network = AD_NETWORK_PAUSEBANNER;
        native = AD_NETWORK_PAUSENATBANNER;
    } else if (place->isEquals(str("RESULT_VIEW"))) {
        network = AD_NETWORK_RESBANNER;
        native = AD_NETWORK_RESNATBANNER;
    } else if (place->isEquals(str("REVIVE_VIEW"))) {
        network = AD_NETWORK_REVIVEBANNER;
        native = AD_NETWORK_REVIVENATBANNER;
    } else {
        return;
    }
    AdsParameters* params = AdsParameters::instance();
    // The network switch allows the direct and the network banner together.
    if (params->isAdShouldShowed(network)) possible_[BANNER_TYPE_DIRECT] = possible_[BANNER_TYPE_NETWORK] = true;
    if (params->isAdShouldShowed(native)) possible_[BANNER_TYPE_NATIVE] = true;
}

bool BannerManager::isPossible(CommonBanner* b) const { return b && possible_[b->getType()]; }

// Returns the first allowed banner after `after` in array order, or from the start when after is
// null. Example: with native and network allowed, null gives native and native gives network,
// while network or a banner not in the array gives null.
CommonBanner* BannerManager::getNextBanner(CommonBanner* after) const {
    int start = 0;
    if (after) {
        start = -1;
        for (int i = 0; i < 3; ++i)
            if (banners_[i].get() == after) start = i + 1;
        if (start < 0) return nullptr;
    }
    for (int i = start; i < 3; ++i)
        if (isPossible(banners_[i].get())) return banners_[i].get();
    return nullptr;
}

void BannerManager::placeBannerOnTarget(BaseElement* target, LString* place, bool forceReload) {
    // Placing again on the same target while a banner is shown does nothing.
    if (target && target == target_.get() && shown_) return;
    // Hiding first clears target_ and the full-screen count before the new screen is set.
    hideBanner(true);
    updatePossibleBannerTypes(place);
    target_ = target;
    place_ = place;
    // A shown banner that is still valid and allowed on the new screen is shown again without a
    // new load.
    if (forceReload || !isPossible(shown_)) {
        shown_ = nullptr;
    } else {
        shown_->show(target_.get(), true);
        AdAnalyticsHelper::logShowEvent(str("BANNER"), place_.get());
        return;
    }
    // A banner loaded for an earlier screen is used at once if this screen allows it.
    if (isPossible(preloaded_))
        showPreloadedBanner();
    else
        preloadBanner();
}

void BannerManager::hideBanner(bool animated) {
    target_ = nullptr;
    fullScreenCounter_ = 0;
    if (shown_) {
        shown_->hide(animated);
        // Ages the banner immediately, so one past its lifetime is dropped, while a younger one is
        // kept for the next screen.
        shown_->updateLifeTime(kBannerLifeTime);
        if (!shown_->isValid()) shown_ = nullptr;
    }
}

void BannerManager::preloadBanner() {
    // Only one load runs at a time; a request during a load is dropped.
    if (loading_) return;
    loading_ = getNextBanner(nullptr);
    if (loading_) loading_->preload();
}

void BannerManager::showPreloadedBanner() {
    if (!preloaded_ || !isPossible(preloaded_) || !target_) return;
    CommonBanner* previous = shown_;
    CommonBanner* next = preloaded_;
    // The same banner reloaded is swapped without animation; a different one animates out and the
    // new one animates in.
    if (previous) previous->hide(previous != next);
    shown_ = next;
    preloaded_ = nullptr;
    shown_->show(target_.get(), previous != next);
    AdAnalyticsHelper::logShowEvent(str("BANNER"), place_.get());
}

void BannerManager::onBannerLoadingSuccess(CommonBanner* b) {
    // Results from a banner that is not the one loading are ignored.
    if (b != loading_) return;
    loading_ = nullptr;
    preloaded_ = b;
    showPreloadedBanner();
}

void BannerManager::onBannerLoadingFail(CommonBanner* b) {
    if (b != loading_) return;
    // Falls over to the next allowed kind; when none is left the banner area is hidden.
    loading_ = getNextBanner(b);
    if (loading_) {
        loading_->preload();
    } else {
        hideBanner(true);
    }
}

void BannerManager::onBannerInvalidated(CommonBanner* b) {
    // The shown banner stays on screen while a replacement loads, and showPreloadedBanner swaps it
    // in on success.
    if (b == shown_) {
        preloadBanner();
    } else if (b == preloaded_) {
        preloaded_ = nullptr;
    }
}

void BannerManager::onBannerClosed(CommonBanner* b) {
    if (b != shown_) return;
    // Invalid, so hideBanner drops it rather than keeping it for reuse.
    b->setValid(false);
    hideBanner(true);
}

void BannerManager::onBannerClicked(CommonBanner*) {
    if (place_) AdAnalyticsHelper::logPressedEvent(str("BANNER"), place_.get());
}

void BannerManager::onBannerOpenedFullscreen(CommonBanner*) {
    // Counted, so that nested full-screen views keep the banners from aging until each one has
    // closed.
    ++fullScreenCounter_;
    AdAnalyticsHelper::logPressedEvent(str("BANNER"), place_.get());
}

void BannerManager::onBannerClosedFullscreen(CommonBanner*) {
    // Never goes below zero, even when a close arrives after hideBanner reset the count.
    if (fullScreenCounter_ > 0) --fullScreenCounter_;
}
