/*
 * Builds the game's standard UI pieces from quads of the generated resource table: buttons, text
 * boxes, backgrounds and popups. Most buttons follow one path. looks() makes a normal and a
 * pressed picture, optionally stretched to a bound quad's size. A Dress callback adds the caption
 * or icon to each, at scale 1 or kPressedScale, and pressButton or plainButton wraps the pair. A
 * missing picture makes the chain return null. The createAndPlace variants pin the result at a
 * place quad's offset inside a base quad and attach it to the parent. Popups are built from three
 * panel pictures, filled with a text box and shown before they are returned.
 */
#include "classes/common/Factory.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "classes/base/LTResourceMgr.h"
#include "classes/common/LTPopup.h"
#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"
#include "visual/images/Image.h"

namespace Factory {

namespace {

// Pressed looks draw their dressing at 0.9 of normal size; addFittedCentredText treats any scale
// below 1 as the pressed look.
constexpr float kPressedScale = 0.9f;

BaseElement* container(Vector size) {
    BaseElement* c = BaseElement::create();
    c->setSize(size);
    return c;
}

// A label centred on the face of a pill-shaped button (above its lip):
// scaled down (never up) so that it stays inside the face, clear of the
// pill's rounded ends and of its outline above and below. Button texts
// come from the feed and the strings file, in every language, and may be
// long; pills are drawn at any height.
void addFittedCentredText(BaseElement* on, int font, LString* text, float scale) {
    Text* t = Text::createWithFontandString(font, text);
    if (!t) return;
    t->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    // The label may use kPillLabelRoom of the pill's width, and of the face's height between
    // kPillFaceTop and kPillFaceBottom.
    const float room = on->width * kPillLabelRoom;
    const float headroom = on->height * (kPillFaceBottom - kPillFaceTop) * kPillLabelRoom;
    float fit = 1.0f;
    // The width check may shrink fit, and the height check replaces it only with a smaller ratio.
    // If the text is twice the room wide, fit is 0.5; if it is still too tall, the height ratio
    // wins. The positive checks keep zero-size text at scale 1.
    if (t->width > room && t->width > 0) fit = room / t->width;
    if (t->height * fit > headroom && t->height > 0) fit = headroom / t->height;
    t->setScale(scale * fit);
    // The pressed picture's face sits lower by the press.
    const float faceMiddle = (kPillFaceTop + kPillFaceBottom) / 2 + (scale < 1.0f ? kPillPress : 0.0f);
    // The anchor is centre to centre, so y is the face middle's distance from the pill's middle,
    // as a fraction of its height.
    t->setPos(Vector{0, on->height * (faceMiddle - 0.5f)});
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
    // Re-anchored to the parent's top-left after addIcon centred it, so at is measured from the
    // corner.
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
    // Scaled non-uniformly to fill the size exactly; a picture of zero width or height is left
    // unscaled.
    if (i->width > 0 && i->height > 0) i->setScale(Vector{size.x / i->width, size.y / i->height});
    c->addChild(i);
    return c;
}

void placeIn(BaseElement* e, int base, int place, BaseElement* parent) {
    if (!e) return;
    // Both anchors are top-left, so the place's offset within the base quad becomes the element's
    // position in the parent.
    e->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    e->setPos(getRelativeQuadOffset(base, place));
    if (parent) parent->addChild(e);
}

// The normal and the pressed picture of a button, each dressed with its
// caption or icon by dress(look, scale): scale 1 for the normal look and
// the pressed scale for the other. With a bound the pictures are stretched
// to its size. Both null when a picture is missing.
struct Looks {
    BaseElement* up = nullptr;
    BaseElement* down = nullptr;
    // A Looks counts as usable only when both pictures exist.
    explicit operator bool() const { return up && down; }
};

using Dress = std::function<void(BaseElement* look, float scale)>;

Looks looks(int up, int down, const Dress& dress, const Vector* bound = nullptr) {
    Looks l;
    if (bound) {
        l.up = scaledPicture(up, *bound);
        l.down = scaledPicture(down, *bound);
    } else {
        l.up = Image::createWithQuad(up);
        l.down = Image::createWithQuad(down);
    }
    // If either picture is missing, an empty Looks comes back, so the builders below return null.
    if (!l) return {};
    if (dress) {
        dress(l.up, 1.0f);
        // The same dressing is applied twice, differing only in scale, so both looks stay alike
        // except for size and font choice.
        dress(l.down, kPressedScale);
    }
    return l;
}

LButton* pressButton(const Looks& l, int id, ButtonDelegate* delegate = nullptr) {
    // Empty looks give null instead of a button built from null pictures.
    return l ? LButton::create(l.up, l.down, id, delegate) : nullptr;
}

Button* plainButton(const Looks& l, int id) { return l ? Button::create(l.up, l.down, id) : nullptr; }

Dress icon(int quad) {
    return [quad](BaseElement* look, float scale) { addIcon(look, quad, scale); };
}

// The icon centred on iconQuad's centre, measured from reference's corner.
Dress iconAt(int quad, int reference, int iconQuad) {
    // The offset is computed once, when the Dress is made, and reused for both looks.
    const Vector at = getRelativeQuadCenter(reference, iconQuad);
    return [quad, at](BaseElement* look, float scale) { addIconAt(look, quad, at, scale); };
}

// The text centred on a pill and kept inside it (addFittedCentredText), in
// pressedFont on the pressed look.
Dress fittedText(LString* text, int font, int pressedFont) {
    return [=](BaseElement* look, float scale) {
        // The font is chosen by whether the scale is exactly 1, so only the pressed look uses
        // pressedFont.
        addFittedCentredText(look, scale == 1.0f ? font : pressedFont, text, scale);
    };
}

}  // namespace

LString* string(int stringId) {
    ResourceMgr* res = ResourceMgr::current();
    LString* s = res ? res->getString(stringId) : nullptr;
    // With no current manager or no such string, an empty string comes back, so callers never
    // receive null.
    return s ? s : LString::createWithAscii("");
}

void playTapSound() {
    // With no sound manager, the tap is silent.
    if (SoundMgr* sound = SoundMgr::current()) sound->play(LTResourceMgr::getRandomTapSound(), 0, 1.0f);
}

void placeAt(BaseElement* element, int base, int place, BaseElement* parent) { placeIn(element, base, place, parent); }

// ---- caption buttons ----

LButton* createCaptionButton(LString* text, int id) {
    return createCaptionButtonWithTopAndBottom(text, IMG_COMMON_BUTTONS_caption_up, IMG_COMMON_BUTTONS_caption_down,
                                               id);
}

LButton* createCaptionButtonWithTopAndBottom(LString* text, int up, int down, int id) {
    // The caption is fitted to the pill's face, as the promotion's
    // captions are: centred on the whole pill, it hung its descenders into
    // the lip.
    return pressButton(looks(up, down, fittedText(text, RES_FNT_SMALL_FONT, RES_FNT_BIG_FONT)), id);
}

LButton* createAndPlaceCaptionButton(LString* text, int id, int base, int place, BaseElement* parent) {
    LButton* b = createCaptionButton(text, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createBoundedCaptionButtonWithTopAndBottom(LString* text, int place, int textQuad, int up, int down,
                                                    int id) {
    // Size and offset are taken once from the quads and captured by value for both looks.
    const Vector size = getQuadSize(textQuad);
    const Vector at = getRelativeQuadOffset(place, textQuad);
    auto caption = [=](BaseElement* look, float scale) {
        const int font = scale == 1.0f ? RES_FNT_SMALL_FONT : RES_FNT_BIG_FONT;
        BaseElement* box = createTextInContainer(size, text, font, font, ANCHOR_CENTER);
        box->setPos(at);
        // Only the pressed box is scaled, about its top-left origin.
        if (scale != 1.0f) box->setScale(scale);
        look->addChild(box);
    };
    return pressButton(looks(up, down, caption), id);
}

LButton* createAndPlaceBoundedCaptionButton(LString* text, int textQuad, int id, int base, int place,
                                            BaseElement* parent) {
    LButton* b = createBoundedCaptionButtonWithTopAndBottom(text, place, textQuad, IMG_COMMON_BUTTONS_caption_up,
                                                            IMG_COMMON_BUTTONS_caption_down, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createBoundedScaledCaptionButtonWithTopAndBottom(LString* text, int textQuad, int bound, int up, int down,
                                                          int id, ButtonDelegate* delegate) {
    const Vector size = getQuadSize(bound);
    const Vector textSize = getQuadSize(textQuad);
    // The caption is fitted into the text place; pressed, it shrinks a
    // little less than the other buttons' captions.
    auto caption = [=](BaseElement* look, float scale) {
        Text* t = Text::createWithFontandString(RES_FNT_SMALL_FONT, text);
        if (!t) return;
        t->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        // The caption is fitted to the text quad's size first; the pressed look then shrinks that
        // fitted scale.
        t->scaleToFitSize(textSize, false, true);
        // Multiplies the fitted scale by 0.95, so the pressed caption ends at 95% of the normal
        // one.
        if (scale != 1.0f) t->setScale(Vector{t->scaleX * 0.95f, t->scaleY * 0.95f});
        look->addChild(t);
    };
    return pressButton(looks(up, down, caption, &size), id, delegate);
}

// ---- picture and icon buttons ----

LButton* createSimpleButton(int quad, int id, ButtonDelegate* delegate) {
    auto shrink = [](BaseElement* look, float scale) {
        // Both looks use the same quad; the pressed one is the whole picture scaled by
        // kPressedScale.
        if (scale != 1.0f) look->setScale(scale);
    };
    return pressButton(looks(quad, quad, shrink), id, delegate);
}

LButton* createIconButton(int iconQuad, int up, int down, int id) {
    return pressButton(looks(up, down, icon(iconQuad)), id);
}

Button* createBaseIconButton(int iconQuad, int up, int down, int id) {
    return plainButton(looks(up, down, icon(iconQuad)), id);
}

LButton* createAndPlaceBigIconButton(int icon, int id, int base, int place, BaseElement* parent) {
    LButton* b = createIconButton(icon, IMG_COMMON_BUTTONS_big_up, IMG_COMMON_BUTTONS_big_down, id);
    placeIn(b, base, place, parent);
    return b;
}

Button* createBaseSmallIconButton(int icon, int id) {
    return createBaseIconButton(icon, IMG_COMMON_MENU_BUTTONS_small_up, IMG_COMMON_MENU_BUTTONS_small_down, id);
}

LButton* createAndPlaceSmallIconButton(int icon, int id, int base, int place, BaseElement* parent) {
    LButton* b = createIconButton(icon, IMG_COMMON_MENU_BUTTONS_small_up, IMG_COMMON_MENU_BUTTONS_small_down, id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createAndPlaceSmallIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                     BaseElement* parent) {
    LButton* b = pressButton(
        looks(IMG_COMMON_MENU_BUTTONS_small_up, IMG_COMMON_MENU_BUTTONS_small_down, iconAt(icon, place, iconQuad)), id);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createMediumIconButtonWithIconOffset(int icon, int id, int iconQuad) {
    // For the medium picture, the icon's offset is measured from medium_up itself.
    return pressButton(looks(IMG_COMMON_BUTTONS_medium_up, IMG_COMMON_BUTTONS_medium_down,
                             iconAt(icon, IMG_COMMON_BUTTONS_medium_up, iconQuad)),
                       id);
}

LButton* createAndPlaceMediumIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                      BaseElement* parent) {
    LButton* b = createMediumIconButtonWithIconOffset(icon, id, iconQuad);
    placeIn(b, base, place, parent);
    return b;
}

LButton* createAndPlaceClosePopupButton(int id, BaseElement* parent) {
    return createAndPlaceSmallIconButton(IMG_COMMON_BUTTONS_icon_close, id, IMG_COMMON_POPUP_top,
                                         IMG_COMMON_POPUP_close_place, parent);
}

LButton* createAndPlaceOkPopupButton(int id, BaseElement* parent) {
    LButton* b = createCaptionButton(string(STR_STRINGS_OK), id);
    if (!b) return nullptr;
    // The button's top is anchored to the parent's bottom centre, so a negative y lifts it into
    // the panel.
    b->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_BOTTOM);
    const float inBottom = getRelativeQuadOffset(IMG_COMMON_POPUP_bottom, IMG_COMMON_POPUP_ok_place).y;
    // The lift is truncated to whole pixels. For example, a bottom picture 80 high with the OK
    // place 20 down in it gives y = -100.
    b->setPos(Vector{0, float(int(-(getQuadSize(IMG_COMMON_POPUP_bottom).y + inBottom)))});
    if (parent) parent->addChild(b);
    return b;
}

ToggleButton* createAudioButton(int iconOn, int iconOff, int up, int down, int id) {
    // Both states share the same pictures. The icons are centred on the up picture's centre,
    // measured from medium_up.
    const Looks on = looks(up, down, iconAt(iconOn, IMG_COMMON_BUTTONS_medium_up, up));
    const Looks off = looks(up, down, iconAt(iconOff, IMG_COMMON_BUTTONS_medium_up, up));
    // Either state failing makes the whole toggle null.
    if (!on || !off) return nullptr;
    return ToggleButton::create(on.up, on.down, off.up, off.down, id);
}

ToggleButton* createAndPlaceAudioButton(int iconOn, int iconOff, int id, int base, int place, BaseElement* parent) {
    ToggleButton* t =
        createAudioButton(iconOn, iconOff, IMG_COMMON_BUTTONS_medium_up, IMG_COMMON_BUTTONS_medium_down, id);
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
    // Placed at its art offset from the up quad, and then scaled.
    dp->setPos(getRelativeQuadOffset(up, down));
    dp->setScale(pressedScale);
    d->addChild(dp);
    LButton* b = LButton::create(u, d, id, delegate);
    if (b && placed) {
        b->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        // Only when placed is set is the button moved to the up quad's own offset.
        setElementPositionWithQuadOffset(b, up);
    }
    return b;
}

LButton* createPromoButton(LString* text, int bound, int id, ButtonDelegate* delegate) {
    const Vector size = getQuadSize(bound);
    return pressButton(looks(IMG_COMMON_BUTTONS_promo_up, IMG_COMMON_BUTTONS_promo_down,
                             fittedText(text, RES_FNT_SMALL_FONT, RES_FNT_SMALL_FONT), &size), id,
                       delegate);
}

Button* createBasePromoButton(LString* text, int id, int bound) {
    const Vector size = getQuadSize(bound);
    return plainButton(looks(IMG_COMMON_BUTTONS_promo_up, IMG_COMMON_BUTTONS_promo_down,
                             fittedText(text, RES_FNT_SMALL_FONT, RES_FNT_SMALL_FONT), &size), id);
}

// ---- text, backgrounds, placement ----

BaseElement* createTextInContainer(Vector size, LString* text, int font, int font2, int alignment, float maxScale) {
    // The container is 1.2 times the text height, leaving vertical room around the rich text.
    BaseElement* c = container(Vector{size.x, size.y * 1.2f});
    c->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    // A null text becomes an empty string.
    RichText* t = RichText::createWithParams(text ? text : LString::createWithAscii(""), font, font2, size, 0.1f,
                                             maxScale, {});
    if (t) {
        t->setName(LString::createWithAscii("text"));
        // The same alignment value is used for both the text's own anchor and its parent anchor.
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
        // The larger ratio makes the picture cover the full screen. A 1000×1000 picture on a
        // 1200×800 screen gives 1.2, then 1.26.
        const float s = std::max(full.x / i->width, full.y / i->height);
        // Only enlarged: a picture already covering the screen keeps scale 1.
        if (s > 1.0f) i->setScale(s * 1.05f);
    }
    if (parent) parent->addChild(i);
    return i;
}

void setBaseElementPositionWithOffsets(BaseElement* element, int quad, float dx, float dy) {
    if (!element) return;
    // The offset is measured from the screen quad, then nudged by dx and dy.
    const Vector o = getRelativeQuadOffset(IMG_SCREEN_screen, quad);
    element->setPos(Vector{o.x + dx, o.y + dy});
}

// ---- popups ----

namespace {

// An autoreleased popup of the panel pictures, not shown yet.
LTPopup* panelPopup(float height) {
    LTPopup* p = LAlloc<LTPopup>();
    if (!p->initWithTopMiddleBottomHeight(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_middle, IMG_COMMON_POPUP_bottom,
                                          height)) {
        // On init failure, the allocation's reference is dropped and null is returned.
        p->release();
        return nullptr;
    }
    // Returned autoreleased; the caller must retain it or add it to a parent to keep it.
    return LAutorelease(p);
}

}  // namespace

LTPopup* createPopup(float height) {
    LTPopup* p = panelPopup(height);
    // Shown before it is returned, so callers receive a popup that is already showing.
    if (p) p->showPopup();
    return p;
}

namespace {

// A popup of the panel pictures with a text box at the text place.
LTPopup* textPopup(float height, LString* text) {
    LTPopup* p = panelPopup(height);
    if (!p) return nullptr;
    BaseElement* box = createTextInContainer(getQuadSize(IMG_COMMON_POPUP_error_text), text, RES_FNT_BIG_FONT,
                                             RES_FNT_SMALL_FONT, ANCHOR_CENTER);
    // Anchored top-left so the offset from the top picture positions the box directly.
    box->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    // The top picture is centred at the top of the panel.
    const float left = (p->width - getQuadSize(IMG_COMMON_POPUP_top).x) / 2;
    const Vector at = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_error_text);
    box->setPos(Vector{left + at.x, at.y});
    p->addChild(box);
    return p;
}

}  // namespace

LTPopup* createErrorPopup(float height, LString* text) {
    LTPopup* p = textPopup(height, text);
    if (!p) return nullptr;
    // Both buttons share this handler, which plays the tap sound and hides the popup.
    auto close = [p](LButton*) {
        playTapSound();
        p->hidePopup();
    };
    // The close button uses Popup::kCloseButtonID and the OK button id 0.
    if (LButton* b = createAndPlaceClosePopupButton(Popup::kCloseButtonID, p)) b->addPressHandler(close);
    if (LButton* b = createAndPlaceOkPopupButton(0, p)) b->addPressHandler(close);
    p->showPopup();
    return p;
}

float cloudPopupHeight() {
    // The height is the vertical offset of a point on the bottom picture, measured from the top
    // picture's top-left corner.
    return getRelativeQuadOffsetEx(IMG_COMMON_POPUP_top, ANCHOR_LEFT_TOP, IMG_COMMON_POPUP_bottom, 36).y;
}

LTPopup* createCloudNotificationPopup() {
    LTPopup* p = textPopup(cloudPopupHeight(), string(STR_STRINGS_CLOUD_QUESTION));
    if (!p) return nullptr;
    // With the popup as delegate, it tells the answers apart by id: 0 for close, 1 for OK.
    if (LButton* b = createAndPlaceClosePopupButton(0, p)) b->setDelegate(p);
    if (LButton* b = createAndPlaceOkPopupButton(1, p)) b->setDelegate(p);
    p->showPopup();
    return p;
}

LTPopup* createCloudLoadedPopupWithSuccess(bool success) {
    LTPopup* p = textPopup(cloudPopupHeight(), string(success ? STR_STRINGS_CLOUD_LOADED : STR_STRINGS_CLOUD_FAILED));
    if (!p) return nullptr;
    // Only an OK button, with id 1, and the popup as its delegate.
    if (LButton* b = createAndPlaceOkPopupButton(1, p)) b->setDelegate(p);
    p->showPopup();
    return p;
}

}  // namespace Factory
