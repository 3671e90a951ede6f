#include "classes/common/Factory.h"

#include <algorithm>
#include <cmath>

#include "classes/LTResourceMgr.h"
#include "classes/common/GameQuads.h"
#include "classes/common/LTPopup.h"
#include "core/resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/SoundMgr.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"
#include "visual_res/images/Image.h"

using namespace GameQuads;

namespace Factory {

namespace {

constexpr float kPressedScale = 0.9f;

BaseElement* container(Vector size) {
    BaseElement* c = BaseElement::create();
    c->setSize(size);
    return c;
}

// A caption in the font, centred on the element, at the scale.
void addCentredText(BaseElement* on, int font, LString* text, float scale) {
    Text* t = Text::createWithFontandString(font, text);
    if (!t) return;
    t->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    t->setScale(scale);
    t->setName(LString::createWithAscii("text"));
    on->addChild(t);
}

// The icon quad on the element: centred, or (anchor centre, parent anchor
// top-left) at the given point.
Image* addIcon(BaseElement* on, int icon, float scale) {
    Image* i = Image::createWithQuad(icon);
    if (!i) return nullptr;
    i->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    i->setScale(scale);
    on->addChild(i);
    return i;
}

Image* addIconAt(BaseElement* on, int icon, Vector at, float scale) {
    Image* i = addIcon(on, icon, scale);
    if (!i) return nullptr;
    i->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    i->setPos(at);
    return i;
}

// A container of the size holding the picture stretched over it.
BaseElement* scaledPicture(int quad, Vector size) {
    Image* i = Image::createWithQuad(quad);
    if (!i) return nullptr;
    BaseElement* c = container(size);
    i->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    if (i->width > 0 && i->height > 0) i->setScale(Vector{size.x / i->width, size.y / i->height});
    c->addChild(i);
    return c;
}

void placeIn(BaseElement* e, int base, int place, BaseElement* parent) {
    if (!e) return;
    e->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    e->setPos(getRelativeQuadOffset(base, place));
    if (parent) parent->addChild(e);
}

LButton* iconButtonWithOffset(int icon, int id, int up, int down, int iconQuad) {
    Image* u = Image::createWithQuad(up);
    Image* d = Image::createWithQuad(down);
    if (!u || !d) return nullptr;
    const Vector at = getRelativeQuadCenter(up, iconQuad);
    addIconAt(u, icon, at, 1.0f);
    addIconAt(d, icon, at, kPressedScale);
    return LButton::create(u, d, id, nullptr);
}

}  // namespace

LString* string(int stringId) {
    ResourceMgr* res = ResourceMgr::current();
    LString* s = res ? res->getString(stringId) : nullptr;
    return s ? s : LString::createWithAscii("");
}

void playTapSound() {
    if (SoundMgr* sound = SoundMgr::current()) sound->play(LTResourceMgr::getRandomTapSound(), 0, 1.0f);
}

void placeAt(BaseElement* element, int base, int place, BaseElement* parent) { placeIn(element, base, place, parent); }

// ---- caption buttons ----

LButton* createCaptionButton(LString* text, int id) {
    return createCaptionButtonWithTopAndBottom(text, BTN_CAPTION_UP, BTN_CAPTION_DOWN, id);
}

LButton* createCaptionButtonWithTopAndBottom(LString* text, int up, int down, int id) {
    Image* u = Image::createWithQuad(up);
    Image* d = Image::createWithQuad(down);
    if (!u || !d) return nullptr;
    addCentredText(u, FONT_SMALL, text, 1.0f);
    addCentredText(d, FONT_BIG, text, kPressedScale);
    return LButton::create(u, d, id, nullptr);
}

LButton* createAndPlaceCaptionButton(LString* text, int id, int base, int place, BaseElement* parent) {
    LButton* b = createCaptionButton(text, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createBoundedCaptionButtonWithTopAndBottom(LString* text, int place, int textQuad, int up, int down,
                                                    int id) {
    Image* u = Image::createWithQuad(up);
    Image* d = Image::createWithQuad(down);
    if (!u || !d) return nullptr;
    const Vector size = getQuadSize(textQuad);
    const Vector at = getRelativeQuadOffset(place, textQuad);
    BaseElement* normal = createTextInContainer(size, text, FONT_SMALL, FONT_SMALL, ANCHOR_CENTER);
    normal->setPos(at);
    u->addChild(normal);
    BaseElement* pressed = createTextInContainer(size, text, FONT_BIG, FONT_BIG, ANCHOR_CENTER);
    pressed->setPos(at);
    pressed->setScale(kPressedScale);
    d->addChild(pressed);
    return LButton::create(u, d, id, nullptr);
}

LButton* createAndPlaceBoundedCaptionButton(LString* text, int textQuad, int id, int base, int place,
                                            BaseElement* parent) {
    LButton* b =
        createBoundedCaptionButtonWithTopAndBottom(text, place, textQuad, BTN_CAPTION_UP, BTN_CAPTION_DOWN, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createBoundedScaledCaptionButtonWithTopAndBottom(LString* text, int textQuad, int bound, int up, int down,
                                                          int id, ButtonDelegate* delegate) {
    const Vector size = getQuadSize(bound);
    BaseElement* u = scaledPicture(up, size);
    BaseElement* d = scaledPicture(down, size);
    if (!u || !d) return nullptr;
    const Vector textSize = getQuadSize(textQuad);
    for (BaseElement* look : {u, d}) {
        Text* t = Text::createWithFontandString(FONT_SMALL, text);
        if (!t) continue;
        t->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        t->scaleToFitSize(textSize, false, true);
        if (look == d) t->setScale(Vector{t->scaleX * 0.95f, t->scaleY * 0.95f});
        look->addChild(t);
    }
    return LButton::create(u, d, id, delegate);
}

// ---- picture and icon buttons ----

LButton* createSimpleButton(int quad, int id, ButtonDelegate* delegate) {
    Image* u = Image::createWithQuad(quad);
    Image* d = Image::createWithQuad(quad);
    if (!u || !d) return nullptr;
    d->setScale(kPressedScale);
    return LButton::create(u, d, id, delegate);
}

LButton* createIconButton(int icon, int up, int down, int id) {
    Image* u = Image::createWithQuad(up);
    Image* d = Image::createWithQuad(down);
    if (!u || !d) return nullptr;
    addIcon(u, icon, 1.0f);
    addIcon(d, icon, kPressedScale);
    return LButton::create(u, d, id, nullptr);
}

Button* createBaseIconButton(int icon, int up, int down, int id) {
    Image* u = Image::createWithQuad(up);
    Image* d = Image::createWithQuad(down);
    if (!u || !d) return nullptr;
    addIcon(u, icon, 1.0f);
    addIcon(d, icon, kPressedScale);
    return Button::create(u, d, id);
}

LButton* createAndPlaceBigIconButton(int icon, int id, int base, int place, BaseElement* parent) {
    LButton* b = createIconButton(icon, BTN_BIG_UP, BTN_BIG_DOWN, id);
    placeIn(b, base, place, parent);
    return b;
}

Button* createBaseSmallIconButton(int icon, int id) {
    return createBaseIconButton(icon, BTN_SMALL_UP, BTN_SMALL_DOWN, id);
}

LButton* createAndPlaceSmallIconButton(int icon, int id, int base, int place, BaseElement* parent) {
    LButton* b = createIconButton(icon, BTN_SMALL_UP, BTN_SMALL_DOWN, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createAndPlaceSmallIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                     BaseElement* parent) {
    Image* u = Image::createWithQuad(BTN_SMALL_UP);
    Image* d = Image::createWithQuad(BTN_SMALL_DOWN);
    if (!u || !d) return nullptr;
    const Vector at = getRelativeQuadCenter(place, iconQuad);
    addIconAt(u, icon, at, 1.0f);
    addIconAt(d, icon, at, kPressedScale);
    LButton* b = LButton::create(u, d, id, nullptr);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createMediumIconButtonWithIconOffset(int icon, int id, int iconQuad) {
    return iconButtonWithOffset(icon, id, BTN_MEDIUM_UP, BTN_MEDIUM_DOWN, iconQuad);
}

LButton* createAndPlaceMediumIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                      BaseElement* parent) {
    LButton* b = createMediumIconButtonWithIconOffset(icon, id, iconQuad);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createAndPlaceClosePopupButton(int id, BaseElement* parent) {
    return createAndPlaceSmallIconButton(ICON_CLOSE, id, POPUP_TOP, POPUP_CLOSE_PLACE, parent);
}

LButton* createAndPlaceOkPopupButton(int id, BaseElement* parent) {
    LButton* b = createCaptionButton(string(STR_OK), id);
    if (!b) return nullptr;
    b->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_BOTTOM);
    const float inBottom = getRelativeQuadOffset(POPUP_BOTTOM, POPUP_OK_PLACE).y;
    b->setPos(Vector{0, float(int(-(getQuadSize(POPUP_BOTTOM).y + inBottom)))});
    if (parent) parent->addChild(b);
    return b;
}

ToggleButton* createAudioButton(int iconOn, int iconOff, int up, int down, int id) {
    BaseElement* looks[4] = {};
    const int icons[2] = {iconOn, iconOff};
    const Vector at = getRelativeQuadCenter(BTN_MEDIUM_UP, up);
    for (int state = 0; state < 2; ++state) {
        Image* u = Image::createWithQuad(up);
        Image* d = Image::createWithQuad(down);
        if (!u || !d) return nullptr;
        addIconAt(u, icons[state], at, 1.0f);
        addIconAt(d, icons[state], at, kPressedScale);
        looks[state * 2] = u;
        looks[state * 2 + 1] = d;
    }
    return ToggleButton::create(looks[0], looks[1], looks[2], looks[3], id);
}

ToggleButton* createAndPlaceAudioButton(int iconOn, int iconOff, int id, int base, int place, BaseElement* parent) {
    ToggleButton* t = createAudioButton(iconOn, iconOff, BTN_MEDIUM_UP, BTN_MEDIUM_DOWN, id);
    placeIn(t, base, place, parent);
    return t;
}

LButton* createButton(int up, int down, int id, ButtonDelegate* delegate, bool placed, float pressedScale) {
    Image* u = Image::createWithQuad(up);
    Image* dp = Image::createWithQuad(down);
    if (!u || !dp) return nullptr;
    // The pressed picture keeps its place in the art relative to the
    // normal one.
    BaseElement* d = container(u->getSize());
    dp->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    dp->setPos(getRelativeQuadOffset(up, down));
    dp->setScale(pressedScale);
    d->addChild(dp);
    LButton* b = LButton::create(u, d, id, delegate);
    if (b && placed) {
        b->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        setElementPositionWithQuadOffset(b, up);
    }
    return b;
}

LButton* createPromoButton(LString* text, int bound, int id, ButtonDelegate* delegate) {
    const Vector size = getQuadSize(bound);
    BaseElement* u = scaledPicture(BTN_PROMO_UP, size);
    BaseElement* d = scaledPicture(BTN_PROMO_DOWN, size);
    if (!u || !d) return nullptr;
    addCentredText(u, FONT_SMALL, text, 1.0f);
    addCentredText(d, FONT_SMALL, text, kPressedScale);
    return LButton::create(u, d, id, delegate);
}

Button* createBasePromoButton(LString* text, int id, int bound) {
    const Vector size = getQuadSize(bound);
    BaseElement* u = scaledPicture(BTN_PROMO_UP, size);
    BaseElement* d = scaledPicture(BTN_PROMO_DOWN, size);
    if (!u || !d) return nullptr;
    addCentredText(u, FONT_SMALL, text, 1.0f);
    addCentredText(d, FONT_SMALL, text, kPressedScale);
    return Button::create(u, d, id);
}

// ---- text, backgrounds, placement ----

BaseElement* createTextInContainer(Vector size, LString* text, int font, int font2, int alignment) {
    BaseElement* c = container(Vector{size.x, size.y * 1.2f});
    c->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    RichText* t = RichText::createWithParams(text ? text : LString::createWithAscii(""), font, font2, size, 0.1f,
                                             10.0f, {});
    if (t) {
        t->setName(LString::createWithAscii("text"));
        t->setAnchors(static_cast<signed char>(alignment), static_cast<signed char>(alignment));
        c->addChild(t);
    }
    return c;
}

BaseElement* createAndPlaceBackground(int quad, BaseElement* parent) {
    Image* i = Image::createWithQuad(quad);
    if (!i) return nullptr;
    i->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    if (i->width > 0 && i->height > 0) {
        const Vector full = ScreenSizeMgr::FULL_SCREEN;
        const float s = std::max(full.x / i->width, full.y / i->height);
        if (s > 1.0f) i->setScale(s * 1.05f);
    }
    if (parent) parent->addChild(i);
    return i;
}

void setBaseElementPositionWithOffsets(BaseElement* element, int quad, float dx, float dy) {
    if (!element) return;
    const Vector o = getRelativeQuadOffset(SCREEN_FRAME, quad);
    element->setPos(Vector{o.x + dx, o.y + dy});
}

// ---- popups ----

LTPopup* createPopup(float height) {
    LTPopup* p = LAlloc<LTPopup>();
    if (!p->initWithTopMiddleBottomHeight(POPUP_TOP, POPUP_MIDDLE, POPUP_BOTTOM, height)) {
        p->release();
        return nullptr;
    }
    LAutorelease(p);
    p->showPopup();
    return p;
}

namespace {

// A popup of the panel pictures with a text box at the text place.
LTPopup* textPopup(float height, LString* text) {
    LTPopup* p = LAlloc<LTPopup>();
    if (!p->initWithTopMiddleBottomHeight(POPUP_TOP, POPUP_MIDDLE, POPUP_BOTTOM, height)) {
        p->release();
        return nullptr;
    }
    LAutorelease(p);
    BaseElement* box = createTextInContainer(getQuadSize(POPUP_TEXT), text, FONT_BIG, FONT_SMALL, ANCHOR_CENTER);
    box->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    // The top picture is centred at the top of the panel.
    const float left = (p->width - getQuadSize(POPUP_TOP).x) / 2;
    const Vector at = getRelativeQuadOffset(POPUP_TOP, POPUP_TEXT);
    box->setPos(Vector{left + at.x, at.y});
    p->addChild(box);
    return p;
}

}  // namespace

LTPopup* createErrorPopup(float height, LString* text) {
    LTPopup* p = textPopup(height, text);
    if (!p) return nullptr;
    auto close = [p](LButton*) {
        playTapSound();
        p->hidePopup();
    };
    if (LButton* b = createAndPlaceClosePopupButton(Popup::kCloseButtonID, p)) b->addPressHandler(close);
    if (LButton* b = createAndPlaceOkPopupButton(0, p)) b->addPressHandler(close);
    p->showPopup();
    return p;
}

float cloudPopupHeight() { return getRelativeQuadOffsetEx(POPUP_TOP, ANCHOR_LEFT_TOP, POPUP_BOTTOM, 36).y; }

LTPopup* createCloudNotificationPopup() {
    LTPopup* p = textPopup(cloudPopupHeight(), string(STR_CLOUD_QUESTION));
    if (!p) return nullptr;
    if (LButton* b = createAndPlaceClosePopupButton(0, p)) b->setDelegate(p);
    if (LButton* b = createAndPlaceOkPopupButton(1, p)) b->setDelegate(p);
    p->showPopup();
    return p;
}

LTPopup* createCloudLoadedPopupWithSuccess(bool success) {
    LTPopup* p = textPopup(cloudPopupHeight(), string(success ? STR_CLOUD_LOADED : STR_CLOUD_FAILED));
    if (!p) return nullptr;
    if (LButton* b = createAndPlaceOkPopupButton(1, p)) b->setDelegate(p);
    p->showPopup();
    return p;
}

}  // namespace Factory
