#include "classes/helpers/banners/PromoBanner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "classes/common/Factory.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "gfx/image/PictureDecoder.h"
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "native/Threads.h"
#include "res_gen/Resources.h"
#include "resources/ResourceMgr.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/primitives/TiledImage.h"
#include "visual/widgets/LButton.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

int PromoBanner::topOffset = -1;

namespace {

LString* str(const char* text) { return LString::createWithUtf8(text); }

// The curtain spans the whole drawing surface, side bars included.
float screenWidth() {
    const float full = ScreenSizeMgr::FULL_SCREEN.x;
    return full > 0 ? full : ScreenSizeMgr::SCREEN.x;
}

BaseElement* container(Vector size) {
    BaseElement* e = BaseElement::create();
    e->setSize(size);
    return e;
}

// The most a curtain's picture may be.
Banners::PictureLimit curtainLimit() { return Banners::pictureLimit(BANNER_SYSTEM_CURTAIN); }

}  // namespace

// ---- the preparation handed to the worker ----

struct PromoBanner::Preparation {
    std::string path;  // empty: the default picture, nothing to read
    LImage::Picture picture;
    bool ok = false;
    std::atomic<bool> done{false};
};

// ---- HookButton ----

HookButton* HookButton::create(int id, ButtonDelegate* d) {
    HookButton* h = LAlloc<HookButton>();
    h->init();
    h->buttonId = id;
    h->delegate = d;
    h->setTouchMode(TOUCHABLE | TOUCH_ZONE, true);
    // The handlers live in this element's table, so they never outlive it.
    h->addTouchHandler(BASE_EVENT_DOWN, [h](float px, float py, int) { return h->onDown(px, py); });
    h->addTouchHandler(BASE_EVENT_MOVE, [h](float px, float py, int) { return h->onMove(px, py); });
    h->addTouchHandler(BASE_EVENT_UP, [h](float, float, int) { return h->onUp(); });
    return LAutorelease(h);
}

void HookButton::setDragableElement(BaseElement* element, float minY, float maxY) {
    // Not retained: the dragged element is the hook's own ancestor, which
    // owns it, so a retain would make a cycle that is never freed.
    dragable = element;
    startY = element ? element->y : 0.0f;
    lowestY = minY;
    highestY = maxY;
}

void HookButton::dealloc() {
    dragable = nullptr;
    BaseElement::dealloc();
}

bool HookButton::onDown(float px, float py) {
    pressed = true;
    pressPoint = Vector{px, py};
    if (dragable) startY = dragable->y;
    onMove(px, py);
    return true;
}

bool HookButton::onMove(float px, float py) {
    if (!pressed) return false;
    drag = Vector{px - pressPoint.x, py - pressPoint.y};
    return true;
}

bool HookButton::onUp() {
    if (!pressed) return false;
    pressed = false;
    drag = Vector{0, 0};
    LRetainScope keepSelf(this);
    if (delegate) delegate->onButtonPressed(buttonId);
    return true;
}

void HookButton::update(float dt) {
    BaseElement::update(dt);
    if (pressed && dragable)
        dragable->y = std::max(lowestY * dragable->scaleY, std::min(startY + drag.y, highestY));
}

// ---- BProcessing ----

BProcessing* BProcessing::create(PromoBanner* curtain) {
    BProcessing* p = LAlloc<BProcessing>();
    if (!p->initWith(nullptr)) {
        p->release();
        return nullptr;
    }
    p->curtain = curtain;
    return LAutorelease(p);
}

void BProcessing::timelineFinished(Timeline* timeline) { (void)timeline; }

bool BProcessing::processTouchDown(float px, float py, int index) {
    (void)WyvProcessing::processTouchDown(px, py, index);
    const float edge = getQuadOffset(IMG_COMMON_PROMO_edge_end).y + getQuadSize(IMG_COMMON_PROMO_edge_end).y - 40.0f -
                       ScreenSizeMgr::SCREEN_OFFSET.y;
    // Fully open only: while the curtain moves the overlay just swallows.
    const bool open = color.r == 0 && color.g == 0 && color.b == 0 && color.a >= 0.7f - 1e-4f;
    if (curtain && py > edge && open) curtain->onButtonPressed(PromoBanner::BUTTON_DIMMER);
    return true;
}

// ---- BannerData ----

BannerData* BannerData::create(BaseElement* view, BaseBanner* banner) {
    BannerData* d = LAlloc<BannerData>();
    d->init();
    d->view = view;
    d->banner = banner;
    return LAutorelease(d);
}

// ---- PromoBanner ----

PromoBanner* PromoBanner::allocAndAutorelease() { return LAutorelease(LAlloc<PromoBanner>()); }

PromoBanner* PromoBanner::initWithLocation(BannerSystemLocation where, int offset, Filter filter) {
    BaseElement::init();
    system = dynamic_cast<CurtainBannerSystem*>(
        BannerSystemManager::sharedInstance()->getBannerSystemWithTypeLocation(CurtainWrapper, where));
    if (!system) return nullptr;
    location = where;
    system->setFilter(std::move(filter));
    if (offset != -1) topOffset = offset;
    system->delegate = this;
    setAnchors(ANCHOR_TOP | ANCHOR_HCENTER, ANCHOR_TOP | ANCHOR_HCENTER);
    setSize(Vector{screenWidth(), ScreenSizeMgr::SCREEN.y});

    if (location != BANNER_LOCATION_PAUSE_MENU) {
        dimmer = BProcessing::create(this);
        if (dimmer) {
            dimmer->setTouchMode(TOUCHABLE, false);
            addChild(dimmer);
        }
        lowerContainer = BaseElement::create();
        addChild(lowerContainer);
    }
    createMainBanner();
    if (location != BANNER_LOCATION_PAUSE_MENU) {
        upperContainer = BaseElement::create();
        addChild(upperContainer);
    }
    return this;
}

void PromoBanner::dealloc() {
    // A preparation still running finishes on its own; its result is
    // dropped with the last reference.
    preparation.reset();
    preparedBanner = nullptr;
    currentData = nullptr;
    nextData = nullptr;
    if (system && system->delegate == this) {
        system->delegate = nullptr;
        system->setFilter(Filter());
    }
    system = nullptr;
    BaseElement::dealloc();
}

void PromoBanner::createMainBanner() {
    const float w = screenWidth();
    const float h = getQuadOffset(IMG_COMMON_PROMO_edge_end).y + getQuadSize(IMG_COMMON_PROMO_edge_end).y;
    mainBanner = container(Vector{w, h});
    mainBanner->setAnchors(ANCHOR_TOP | ANCHOR_HCENTER, ANCHOR_TOP | ANCHOR_HCENTER);

    // Fills the gap above the curtain when it is pulled past its place.
    RectangleElement* gap = RectangleElement::create();
    gap->rectColor = RGBAColor{0, 0, 0, 1};
    gap->setSize(Vector{w, 200});
    gap->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    gap->y = -200;

    // A bar of two mirrored ends with the middle repeated between them.
    auto bar = [w](int end, int middle) -> BaseElement* {
        const Vector endSize = getQuadSize(end);
        BaseElement* b = container(Vector{w, endSize.y});
        if (Image* left = Image::createWithQuad(end)) {
            left->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            left->scaleX = -1;
            b->addChild(left);
        }
        if (TiledImage* mid = TiledImage::createWithQuad(middle, true)) {
            mid->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            mid->setSize(Vector{std::max(0.0f, w - 2 * endSize.x), getQuadSize(middle).y});
            mid->x = endSize.x;
            b->addChild(mid);
        }
        return b;
    };
    auto rightEnd = [](BaseElement* b, int end) -> Image* {
        Image* right = Image::createWithQuad(end);
        if (!right) return nullptr;
        right->setAnchors(ANCHOR_TOP | ANCHOR_RIGHT, ANCHOR_TOP | ANCHOR_RIGHT);
        b->addChild(right);
        return right;
    };

    BaseElement* topBar = bar(IMG_COMMON_PROMO_top_end, IMG_COMMON_PROMO_top);
    topBar->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    if (Image* right = rightEnd(topBar, IMG_COMMON_PROMO_top_end)) {
        if (LButton* close = Factory::createButton(IMG_COMMON_PROMO_close, IMG_COMMON_PROMO_close, BUTTON_CLOSE, this,
                                                   false, 0.8f)) {
            close->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
            close->setPos(getRelativeQuadCenter(IMG_COMMON_PROMO_top_end, IMG_COMMON_PROMO_close));
            // A small picture with a finger-sized touch area.
            close->setSize(Vector{close->width * 2, close->height * 2});
            right->addChild(close);
        }
    }

    Image* right = nullptr;
    BaseElement* bottomBar = createAwning(w, &right);
    bottomBar->setAnchors(ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_LEFT | ANCHOR_BOTTOM);
    if (right) {
        arrow = FlashAnimation::createWithRes(RES_FX_PROMO_ARROW, false);
        if (arrow) {
            // The tab hangs from the middle of the awning, under the
            // surface's centre at any width.
            const Vector tabAt = getRelativeQuadOffset(IMG_COMMON_PROMO_edge_end, IMG_COMMON_PROMO_tab_place);
            const float tabW = getQuadSize(IMG_COMMON_PROMO_tab_place).x;
            arrow->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            arrow->setPos(Vector{(w - tabW) / 2 - (w - right->width), tabAt.y});
            right->addChild(arrow);
            BaseElement* part = arrow->getChildWithName(str(kArrowPart));
            if (!part) part = arrow;
            hook = HookButton::create(BUTTON_HOOK, this);
            hook->setSize(part->getSize());
            hook->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
            part->addChild(hook);
        }
    }

    // Previous and next sit at their places measured from the screen's
    // edges; the previous arrow is the next one mirrored.
    const bool canChange = system->canChangeBanner();
    const float design = ScreenSizeMgr::SCREEN.x;
    const Vector nextAt = getQuadOffset(IMG_COMMON_PROMO_next);
    const Vector nextSize = getQuadSize(IMG_COMMON_PROMO_next);
    nextButton = Factory::createButton(IMG_COMMON_PROMO_next, IMG_COMMON_PROMO_next, BUTTON_NEXT, this, false, 0.8f);
    if (nextButton) {
        nextButton->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_TOP | ANCHOR_RIGHT);
        nextButton->setPos(Vector{nextAt.x - design, nextAt.y});
        nextButton->setEnabled(canChange);
    }
    prevButton =
        Factory::createButton(IMG_COMMON_PROMO_next, IMG_COMMON_PROMO_next, BUTTON_PREVIOUS, this, false, 0.8f);
    if (prevButton) {
        prevButton->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        prevButton->setPos(Vector{design - nextAt.x - nextSize.x, nextAt.y});
        prevButton->scaleX = -1;
        prevButton->setEnabled(canChange);
    }

    // The banner's view goes in slot 0, under the bars and buttons. The
    // atlases it draws from load after the menu takes input (the curtain is
    // closed then): until they are in, the slot holds an empty element and
    // the view is made later (makeDueBanner).
    mainBanner->addChildwithID(BaseElement::create(), 0);
    bannerDue = true;
    mainBanner->addChild(gap);
    mainBanner->addChild(topBar);
    mainBanner->addChild(bottomBar);
    if (nextButton) mainBanner->addChild(nextButton);
    if (prevButton) mainBanner->addChild(prevButton);

    // Closed, the tab's bottom rests at the top offset. Before any curtain
    // set one, the tab hangs just inside the screen.
    const float tabBelowEdge = getRelativeQuadOffsetEx(IMG_COMMON_PROMO_edge_end, ANCHOR_LEFT | ANCHOR_BOTTOM,
                                                       IMG_COMMON_PROMO_tab_place, ANCHOR_LEFT | ANCHOR_BOTTOM)
                                   .y;
    const float top = topOffset != -1 ? float(topOffset) : getQuadSize(IMG_COMMON_PROMO_tab_place).y;
    closedY = top - h - tabBelowEdge;
    mainBanner->y = closedY;
    addChild(mainBanner);
    if (hook) hook->setDragableElement(mainBanner, closedY, kHighestY);

    addArrowAttention();
    hidden = true;
    makeDueBanner(false);
}

BaseElement* PromoBanner::createAwning(float width, Image** rightEnd) {
    const Vector endSize = getQuadSize(IMG_COMMON_PROMO_edge_end);
    const Vector tile = getQuadSize(IMG_COMMON_PROMO_edge);
    BaseElement* awning = container(Vector{width, endSize.y});
    // The fabric's tile holds two stripes, a pink one and then a cream one.
    const float stripe = tile.x / 2;
    // The ends' outline is 4 units wide: the fabric ends under the middle
    // of each end's inner side and shows between them.
    const float outline = 4;
    const float inset = endSize.x - outline / 2;
    const float shown = std::max(0.0f, width - 2 * endSize.x);
    // Each end cuts the same part of a stripe, at least half of one: the
    // mirrored end then meets the fabric as the right one does, with no
    // doubled or sliver stripe beside either. A cream stripe starts it.
    const float part = stripe / 2 + std::fmod(shown, stripe) / 2;
    const float firstEdge = outline / 2 + part;
    if (TiledImage* fabric = TiledImage::createWithQuad(IMG_COMMON_PROMO_edge, true)) {
        fabric->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        fabric->setSize(Vector{std::max(0.0f, width - 2 * inset), tile.y});
        fabric->x = inset;
        fabric->tileOffsetX = std::fmod(tile.x - std::fmod(firstEdge, tile.x), tile.x);
        awning->addChild(fabric);
    }
    if (Image* left = Image::createWithQuad(IMG_COMMON_PROMO_edge_end)) {
        left->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        left->scaleX = -1;
        awning->addChild(left);
    }
    Image* right = Image::createWithQuad(IMG_COMMON_PROMO_edge_end);
    if (right) {
        right->setAnchors(ANCHOR_TOP | ANCHOR_RIGHT, ANCHOR_TOP | ANCHOR_RIGHT);
        awning->addChild(right);
    }
    if (rightEnd) *rightEnd = right;
    return awning;
}

void PromoBanner::addArrowAttention() {
    scheduleCommand(
        10.0f,
        [this] {
            if (hidden && arrow && !arrow->isTimelineAtIndexPlaying(FX_PROMO_ARROW_APPEAR))
                arrow->playTimeline(FX_PROMO_ARROW_ATTENTION);
        },
        true);
}

BaseElement* PromoBanner::createBannerView(BaseElement* picture, BaseBanner* banner) {
    const float w = screenWidth();
    BaseElement* view = container(Vector{w, mainBanner ? mainBanner->height : 0});
    view->setAnchors(ANCHOR_TOP | ANCHOR_HCENTER, ANCHOR_TOP | ANCHOR_HCENTER);
    const float pictureTop = getQuadOffset(IMG_COMMON_PROMOBANNER_default).y;
    const float buttonY = getQuadCenter(IMG_COMMON_PROMO_button_place).y;
    auto addButton = [&](LString* text, int id) {
        LButton* b = Factory::createPromoButton(text, IMG_COMMON_PROMO_button_place, id, this);
        if (!b) return;
        b->setAnchors(ANCHOR_CENTER, ANCHOR_TOP | ANCHOR_HCENTER);
        b->setPos(Vector{0, buttonY});
        view->addChild(b);
    };

    if (picture && banner) {
        picture->setAnchors(ANCHOR_TOP | ANCHOR_HCENTER, ANCHOR_TOP | ANCHOR_HCENTER);
        picture->y = pictureTop;
        view->addChild(picture);
        LString* text = banner->getString();
        if (text && !text->isEqualToString(str("#hidden"))) {
            // The picture fills the banner's place, scaled about its centre;
            // moving it down by half its growth keeps its top in place.
            if (picture->width > 0 && picture->height > 0) {
                const float sx = w / picture->width;
                const float sy = getQuadSize(IMG_COMMON_PROMOBANNER_default).y / picture->height;
                picture->setScale(Vector{sx, sy});
                picture->y += picture->height * (sy - 1) / 2;
            }
            addButton(text, BUTTON_BANNER);
        }
        return view;
    }

    if (Image* fallback = Image::createWithQuad(IMG_COMMON_PROMOBANNER_default)) {
        fallback->setAnchors(ANCHOR_TOP | ANCHOR_HCENTER, ANCHOR_TOP | ANCHOR_HCENTER);
        fallback->y = pictureTop;
        // On a surface wider than the picture it grows evenly (scaled about
        // its centre) to reach both side edges; moving it up by half its
        // growth keeps its bottom on the awning, and the sky it gains above
        // goes under the top bar.
        if (fallback->width > 0 && fallback->width < w) {
            const float s = w / fallback->width;
            fallback->setScale(s);
            fallback->y -= fallback->height * (s - 1) / 2;
        }
        view->addChild(fallback);
    }
    addButton(Factory::string(STR_STRINGS_PLAY_NOW), BUTTON_DEFAULT_BANNER);
    return view;
}

BannerData* PromoBanner::createBanner(bool allowForced) {
    BaseBanner* banner = allowForced ? system->getForcedBanner() : nullptr;
    if (!banner) banner = system->getCurrentBanner();
    if (banner && !banner->url) banner = nullptr;
    if (banner && !banner->checkValid()) {
        PromoLinks::pictureMissing(banner);
        banner = nullptr;
    }
    // Decoded on a worker; the picture shows once it is ready.
    BannerPicture* picture = banner ? banner->getPicture(true) : nullptr;
    if (banner && !picture) {
        PromoLinks::pictureMissing(banner);
        banner = nullptr;
    }
    if (picture) {
        utility::shared<BaseBanner> missing(banner);
        picture->onFailure = [missing] { PromoLinks::pictureMissing(missing.get()); };
    }
    return BannerData::create(createBannerView(picture, banner), banner);
}

void PromoBanner::prepareNextBanner() {
    if (preparation) return;
    BaseBanner* banner = system->getCurrentBanner();
    if (banner && !banner->url) banner = nullptr;
    if (banner && !banner->checkValid()) {
        PromoLinks::pictureMissing(banner);
        banner = nullptr;
    }
    LString* path = banner ? banner->getImagePath() : nullptr;
    if (!path) banner = nullptr;

    auto job = std::make_shared<Preparation>();
    preparedBanner = banner;
    preparation = job;
    if (!banner) {
        // The default picture comes from the atlas: nothing to read.
        job->done.store(true, std::memory_order_release);
        return;
    }
    job->path = path->asUtf8();
    const bool started = LNative::Threads::launchTask([job] {
        // A program on its way out decodes nothing more; a picture larger
        // than the curtain shows is refused from its header.
        if (!LNative::Threads::stopRequested())
            job->ok = Banners::decodePictureFile(job->path, curtainLimit(), Texture2DPixelFormat::RGB565,
                                                 job->picture) == LImage::LoadStatus::Ok;
        job->done.store(true, std::memory_order_release);
    });
    // Without a worker nothing is decoded on this thread: the banner shows
    // as missing.
    if (!started) job->done.store(true, std::memory_order_release);
}

bool PromoBanner::isPreparing() const {
    return preparation && !preparation->done.load(std::memory_order_acquire);
}

bool PromoBanner::hasPreparedView() const {
    return nextData || (preparation && preparation->done.load(std::memory_order_acquire));
}

BannerData* PromoBanner::takePreparedBanner() {
    if (!preparation || !preparation->done.load(std::memory_order_acquire)) return nullptr;
    std::shared_ptr<Preparation> job = std::move(preparation);
    preparation.reset();
    utility::shared<BaseBanner> held = std::move(preparedBanner);
    BaseBanner* banner = held.get();
    Image* picture = nullptr;
    if (banner && job->ok) {
        auto* texture = LAlloc<Banners::PreparedPictureTexture>();
        if (texture->initWithPicture(job->picture, LString::createFromStdString(job->path), curtainLimit()))
            picture = Image::create(texture);
        texture->release();
    }
    if (banner && !picture) PromoLinks::pictureMissing(banner);
    BannerData* data = BannerData::create(createBannerView(picture, picture ? banner : nullptr),
                                          picture ? banner : nullptr);
    return data;
}

void PromoBanner::swapIn(BannerData* data) {
    LRetainScope keep(data);
    mainBanner->removeChildWithID(0);
    currentData = data;
    // Under the bars and buttons.
    mainBanner->addChildwithID(currentData->view.get(), 0);
}

const int* PromoBanner::viewAtlases() {
    static const int ids[] = {RES_IMG_COMMON_PROMOBANNER, RES_IMG_COMMON_BUTTONS, -1};
    return ids;
}

void PromoBanner::makeDueBanner(bool now) {
    if (!bannerDue) return;
    if (!now)
        if (ResourceMgr* res = ResourceMgr::current())
            for (const int* id = viewAtlases(); *id != -1; ++id)
                if (!res->hasResourceWithoutWaiting(*id)) return;
    bannerDue = false;
    swapIn(createBanner(true));
}

float PromoBanner::getOpenness() const {
    if (!mainBanner || closedY >= 0) return hidden ? 0.0f : 1.0f;
    return std::max(0.0f, (mainBanner->y - closedY) / -closedY);
}

void PromoBanner::update(float dt) {
    LRetainScope keepSelf(this);
    BaseElement::update(dt);
    const float openness = getOpenness();
    // Opened or pulled (in this update, by the hook): the banner shows from
    // this frame's drawing on.
    makeDueBanner(!hidden || openness > 0);
    if (dimmer) dimmer->color = RGBAColor{0, 0, 0, 0.7f * openness};
    // A prepared view waits while the first one is still to be made.
    if (!nextData && !bannerDue) {
        if (BannerData* prepared = takePreparedBanner()) nextData = prepared;
    }
    if (nextData) {
        utility::shared<BannerData> next = std::move(nextData);
        swapIn(next.get());
    }
    if (follower) follower->y = followerBase.y + openness * followerTravel.y;
}

bool PromoBanner::processTouchDown(float px, float py, int index) {
    const Vector s = mainBanner ? mainBanner->getScale() : Vector{1, 1};
    const float x = s.x != 0 ? px / s.x : px;
    const float y = hidden ? py - (s.y - 1) * mainBanner->height : (s.y != 0 ? py / s.y : py);
    return BaseElement::processTouchDown(x, y, index);
}

bool PromoBanner::processTouchUp(float px, float py, int index) {
    const Vector s = mainBanner ? mainBanner->getScale() : Vector{1, 1};
    const float x = s.x != 0 ? px / s.x : px;
    const float y = hidden ? py - (s.y - 1) * mainBanner->height : (s.y != 0 ? py / s.y : py);
    return BaseElement::processTouchUp(x, y, index);
}

bool PromoBanner::processTouchMove(float px, float py, int index) {
    const Vector s = mainBanner ? mainBanner->getScale() : Vector{1, 1};
    const float x = s.x != 0 ? px / s.x : px;
    const float y = hidden ? py - (s.y - 1) * mainBanner->height : (s.y != 0 ? py / s.y : py);
    return BaseElement::processTouchMove(x, y, index);
}

void PromoBanner::showBanner() {
    if (system->shouldForce()) {
        openMainPromo(false);
        system->setForceShowed();
    }
}

void PromoBanner::openMainPromo(bool instant) {
    LRetainScope keepSelf(this);
    makeDueBanner(true);
    if (delegate) delegate->promoBannerOpen();
    hidden = false;
    if (dimmer) dimmer->setTouchMode(TOUCHABLE, true);

    const float x = mainBanner->x;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(3);
    if (instant) {
        t->addKeyFrame(KeyFrame::makePosition(0, x, 0, FRAME_TRANSITION_JUMP));
        t->addKeyFrame(KeyFrame::makePosition(0.001f, x, 0, FRAME_TRANSITION_LINEAR));
    } else {
        const float from = mainBanner->y;
        t->addKeyFrame(KeyFrame::makePosition(0, x, from, FRAME_TRANSITION_JUMP));
        t->addKeyFrame(KeyFrame::makePosition(0.1f, x, from, FRAME_TRANSITION_LINEAR));
        t->addKeyFrame(KeyFrame::makePosition(0.3f, x, 0, FRAME_TRANSITION_EASE_OUT));
    }
    // One slide at a time moves the curtain.
    mainBanner->stopTimeline(1);
    mainBanner->addTimelinewithID(t, 0);
    mainBanner->playTimeline(0);

    if (arrow) {
        arrow->stopAllTimelines();
        if (instant)
            arrow->setToInitialStateOfTimeline(FX_PROMO_ARROW_APPEAR);
        else
            arrow->playTimeline(FX_PROMO_ARROW_DISAPPEAR);
    }
    if (hook) hook->setEnabled(false);
    logShowEvent();
}

void PromoBanner::closeMainPromo() {
    LRetainScope keepSelf(this);
    if (delegate) delegate->promoBannerClose();
    hidden = true;
    if (dimmer) dimmer->setTouchMode(TOUCHABLE, false);

    const float x = mainBanner->x;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0, x, mainBanner->y, FRAME_TRANSITION_JUMP));
    t->addKeyFrame(KeyFrame::makePosition(0.3f, x, closedY * mainBanner->scaleY, FRAME_TRANSITION_EASE_IN));
    t->setDelegate(this);
    mainBanner->stopTimeline(0);
    mainBanner->addTimelinewithID(t, 1);
    mainBanner->playTimeline(1);

    if (arrow) {
        arrow->stopAllTimelines();
        arrow->playTimeline(FX_PROMO_ARROW_APPEAR);
    }
    if (hook) hook->setEnabled(true);
}

void PromoBanner::timelineFinished(Timeline* timeline) {
    system->skipBanner();
    if (mainBanner && timeline == mainBanner->getTimeline(1) && !preparation) prepareNextBanner();
}

void PromoBanner::logShowEvent() {
    if (currentData && currentData->banner)
        AdAnalyticsHelper::logShowEvent(str("CURTAIN"), getPlace(), currentData->banner->id);
}

LString* PromoBanner::getPlace() const {
    switch (location) {
        case BANNER_LOCATION_MAIN_MENU: return str("MAIN_MENU");
        case BANNER_LOCATION_PAUSE_MENU:
            return str("PAUSE_MENU");
        case BANNER_LOCATION_BETWEEN_LEVELS: return str("RESULT_VIEW");
        default: return str("unknown");
    }
}

BaseBanner* PromoBanner::getShownBanner() const { return currentData ? currentData->banner.get() : nullptr; }

BaseElement* PromoBanner::getShownView() const { return currentData ? currentData->view.get() : nullptr; }

void PromoBanner::addScrollableContainer(BaseElement* element, Vector travel, Vector base) {
    follower = element;
    followerTravel = travel;
    followerBase = base;
}

void PromoBanner::bannerSystemUpdated(bool canChange) {
    if (nextButton) nextButton->setEnabled(canChange);
    if (prevButton) prevButton->setEnabled(canChange);
    // A new feed shows at once behind a closed curtain.
    if (hidden && !preparation) prepareNextBanner();
}

void PromoBanner::onButtonPressed(int id) {
    LRetainScope keepSelf(this);
    switch (id) {
        case BUTTON_BANNER: {
            BaseBanner* banner = getShownBanner();
            if (!banner) return;  // no banner shown: no sound either
            LRetainScope keepBanner(banner);
            LString* link = banner->url.get();
            if (PromoLinks::isInternalLink(link)) {
                if (delegate) delegate->openInternalLink(link);
            } else {
                PromoLinks::openLink(link);
            }
            AdAnalyticsHelper::logPressedEvent(str("CURTAIN"), getPlace(), banner->id);
            break;
        }
        case BUTTON_DEFAULT_BANNER:
            if (BaseBanner* banner = getShownBanner())
                AdAnalyticsHelper::logPressedEvent(str("CURTAIN"), getPlace(), banner->id);
            PromoLinks::openOwnStorePage();
            break;
        case BUTTON_NEXT:
        case BUTTON_PREVIOUS:
            if (preparation || !system->canChangeBanner()) break;
            if (id == BUTTON_NEXT)
                system->showNextBanner();
            else
                system->showPrevBanner();
            prepareNextBanner();
            logShowEvent();
            break;
        case BUTTON_CLOSE:
        case BUTTON_DIMMER:
            if (hidden)
                openMainPromo(false);
            else
                closeMainPromo();
            break;
        case BUTTON_HOOK:
            if (hidden) openMainPromo(false);
            break;
        default: return;
    }
    Factory::playTapSound();
}
