/*
 * Builds and runs the menu card of one box, plus the plain coming-soon card that closes the
 * column. A box card is a button holding a press animation, with the box picture placed in one of
 * the animation's parts; on the picture sit the title and, while the box is locked, a padlock
 * animation whose part carries a coin-and-price group. A press goes from the button's handler to
 * onPressed, which either reports to the delegate at once or plays the press timelines.
 * timelineFinished then counts those timelines down and reports only when the last one ends.
 * refreshData and unlockBox let the menu bring a card in line with its box's status after the card
 * was built.
 */
#include "classes/menu/BoxViewElement.h"

#include <algorithm>

#include "classes/common/Factory.h"
#include "classes/helpers/BoxManager.h"
#include "classes/menu/MenuStyle.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/text/Text.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

// Walks the tree depth first and gathers every element's timeline with that id, so an animation
// whose parts each carry their own copy of the timeline yields all of them. onPressed counts them
// to know when the press has fully ended.
void collectTimelines(BaseElement* e, int id, std::vector<Timeline*>& out) {
    if (!e) return;
    if (Timeline* t = e->getTimeline(id)) out.push_back(t);
    LArray<BaseElement>* children = e->getChildren();
    // The inclusive bound on lastIndex visits each child; a null children array ends the loop
    // before the first step.
    for (int i = 0; children && i <= children->lastIndex(); ++i) collectTimelines(children->safeObjectAtIndex(i), id, out);
}

// Where the element's top-left corner lies in its parent, from its position
// and its own anchor (parts of the trees are placed by their centres).
Vector topLeftOf(BaseElement* e) {
    Vector p{e->x, e->y};
    const int a = e->anchor;
    // With ANCHOR_HCENTER, x 100 and width 40, the corner is at x 80; with ANCHOR_RIGHT it is at
    // 60; with neither bit the position is already the corner. The vertical bits work the same way
    // on y and height.
    if (a & ANCHOR_HCENTER)
        p.x -= e->width / 2;
    else if (a & ANCHOR_RIGHT)
        p.x -= e->width;
    if (a & ANCHOR_VCENTER)
        p.y -= e->height / 2;
    else if (a & ANCHOR_BOTTOM)
        p.y -= e->height;
    return p;
}

void setTitleColour(BaseElement* e) {
    const RGBAColor c{MenuStyle::kTitleR, MenuStyle::kTitleG, MenuStyle::kTitleB, 1.0f};
    e->color = c;
    // Both the container and its child named text get the brown, so the glyphs show it too.
    if (BaseElement* t = e->getChildWithName(LString::createWithAscii("text"))) t->color = c;
}

}  // namespace

BoxViewElement* BoxViewElement::createWithBox(Box* b, BoxManager* manager, BoxId id, BoxViewElementDelegate* d) {
    BoxViewElement* e = LAlloc<BoxViewElement>();
    // A failed init, for instance a null box or a press animation or picture that could not be
    // made, releases the half-built card, and the caller gets null.
    if (!e->initWithBox(b, manager, id, d)) {
        e->release();
        return nullptr;
    }
    return LAutorelease(e);
}

BoxViewElement* BoxViewElement::createComingSoon() {
    BoxViewElement* e = LAlloc<BoxViewElement>();
    if (!e->initComingSoon()) {
        e->release();
        return nullptr;
    }
    return LAutorelease(e);
}

BoxViewElement* BoxViewElement::initWithBox(Box* b, BoxManager* manager, BoxId id, BoxViewElementDelegate* d) {
    // The button is initialised before the box is checked, so even a failed init leaves an object
    // that createWithBox can release.
    Button::initWithID(id);
    if (!b) return nullptr;
    box = b;
    boxManager = manager;
    boxId = id;
    delegate = d;
    // This records the status at creation. Only a card that starts locked gets a padlock and
    // price; a later unlock goes through unlockBox.
    unlockedShown = box->getBoxStatus() == BOX_STATUS_UNLOCKED;

    pressAnimation = FlashAnimation::createWithRes(RES_FX_BOX_PRESSED, true);
    picture = Image::createWithQuad(box->getMenuImageQuadId());
    if (!pressAnimation || !picture) return nullptr;
    collectTimelines(pressAnimation, FX_BOX_PRESSED_LEVEL_PRESSED, pressTimelines);
    // Every part's pressed timeline reports back to this card; their count becomes pressLeft in
    // onPressed.
    for (Timeline* t : pressTimelines) t->setDelegate(this);
    pressAnimation->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    BaseElement* part = pressAnimation->getChildWithName(FX_BOX_PRESSED__level);
    // Without a named part, the whole animation holds the picture and is centred as a block.
    if (!part) part = pressAnimation;
    // Example: with a card 300 wide and a part whose top-left x is 20 and width is 100, the part's
    // centre is at 70, so the animation goes to x 80 and the part's centre lands on 150, the
    // middle of the card.
    const Vector slot = getQuadSize(IMG_MENU_MAIN_card);
    // The picture (centred on the part) sits in the middle of the card; the
    // part keeps its own height in the animation.
    if (part != pressAnimation) pressAnimation->setPos(Vector{slot.x / 2 - (topLeftOf(part).x + part->width / 2), 0});
    else pressAnimation->setPos(Vector{(slot.x - pressAnimation->width) / 2, 0});
    addChild(pressAnimation);

    picture->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    // The picture is centred on its part, so it moves with the part as the press animation plays.
    part->addChild(picture);

    if (!unlockedShown) {
        padlock = FlashAnimation::createWithRes(RES_FX_BOX_LOCKED, true);
        if (padlock) {
            std::vector<Timeline*> opens;
            collectTimelines(padlock, FX_BOX_LOCKED_LOCK_OPENS, opens);
            for (Timeline* t : opens) t->setDelegate(this);
            padlock->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            BaseElement* lockPart = padlockPart();
            // The lock place is relative to the box picture. Subtracting the part's top-left puts
            // the padlock part, not the animation's origin, on that place: lock at (50,60) with
            // the part at (10,5) places the animation at (40,55).
            Vector at = getRelativeQuadOffset(box->getMenuImageQuadId(), IMG_MENU_LEVELS_lock);
            if (lockPart != padlock) {
                const Vector partAt = topLeftOf(lockPart);
                at.x -= partAt.x;
                at.y -= partAt.y;
            }
            padlock->setPos(at);
            picture->addChild(padlock);
            addUpdateTargetCoins();
        }
    }

    BaseElement* title = Factory::createTextInContainer(getQuadSize(IMG_MENU_LEVELS_title), box->getBoxName(),
                                                        RES_FNT_BIG_DARK_FONT, RES_FNT_SMALL_DARK_FONT, ANCHOR_CENTER);
    title->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    title->setPos(getRelativeQuadOffset(box->getMenuImageQuadId(), IMG_MENU_LEVELS_title));
    title->setName(LString::createWithAscii("title"));
    setTitleColour(title);
    picture->addChild(title);

    // The card takes the card slot's size, so the column's spacing does not depend on the
    // animation's own bounds.
    setSize(slot);
    addPressHandler([this](Button*) { onPressed(); });
    return this;
}

BoxViewElement* BoxViewElement::initComingSoon() {
    // Id -1 with no box and no delegate. The card is made untouchable below, so no press path runs
    // for it.
    Button::initWithID(-1);
    boxId = static_cast<BoxId>(-1);
    unlockedShown = true;
    Image* card = Image::createWithQuad(IMG_MENU_MAIN_soon_card);
    if (!card) return nullptr;
    card->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    card->setPos(Vector{getRelativeQuadOffset(IMG_MENU_MAIN_base, IMG_MENU_MAIN_soon_card).x, 0});
    addChild(card);

    if (Text* t = Text::createWithFontandString(RES_FNT_SMALL_DARK_FONT, Factory::string(STR_STRINGS_COMING_SOON))) {
        t->setAlignment(ANCHOR_HCENTER);
        t->color = RGBAColor{MenuStyle::kTitleR, MenuStyle::kTitleG, MenuStyle::kTitleB, 1.0f};
        t->multilineScaleToFitRect(getQuadSize(IMG_MENU_MAIN_soon_text), 0.6f);
        t->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        t->setPos(getRelativeQuadCenter(IMG_MENU_MAIN_soon_card, IMG_MENU_MAIN_soon_text));
        card->addChild(t);
    }
    float bottom = card->height;
    if (Image* pic = Image::createWithQuad(IMG_MENU_MAIN_soon_picture)) {
        pic->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        pic->setPos(getRelativeQuadOffset(IMG_MENU_MAIN_soon_card, IMG_MENU_MAIN_soon_picture));
        card->addChild(pic);
        // The picture may reach below the card, so the height takes whichever bottom is lower.
        bottom = std::max(bottom, pic->y + pic->height);
    }
    // It is full screen width, like the column, so the column's horizontal centring leaves the
    // card where its x offset puts it.
    setSize(Vector{ScreenSizeMgr::SCREEN.x, bottom});
    // Nothing to press.
    setTouchMode(TOUCHABLE, false);
    return this;
}

BaseElement* BoxViewElement::padlockPart() {
    if (!padlock) return nullptr;
    BaseElement* part = padlock->getChildWithName(FX_BOX_LOCKED_padlock);
    return part ? part : padlock;
}

// Rebuilds the price group on each call. The old group is removed first, so repeated refreshes
// never stack labels. Without a manager the target is 0.
void BoxViewElement::addUpdateTargetCoins() {
    BaseElement* part = padlockPart();
    if (!part) return;
    if (coinsLabel) {
        part->removeChild(coinsLabel);
        coinsLabel = nullptr;
    }
    const int target = boxManager ? boxManager->getTargetCoinsForUnlockBox(boxId) : 0;
    shownTarget = target;
    Image* coin = Image::createWithQuad(IMG_COMMON_COIN_coin);
    Text* text = Text::createWithFontandString(RES_FNT_BIG_FONT, LString::createFromInt(target));
    // If the coin or the text could not be made, no label is added: coinsLabel stays null while
    // shownTarget already holds the new target.
    if (!coin || !text) return;

    const Vector coinSize = getQuadSize(IMG_MENU_LEVELS_coin_size);
    if (coin->width > 0 && coin->height > 0) coin->setScale(Vector{coinSize.x / coin->width, coinSize.y / coin->height});
    const Vector bar = getQuadSize(IMG_MENU_LEVELS_price);
    const float pad = getQuadSize(IMG_MENU_LEVELS_price_pad).x;
    float scale = 1.0f;
    // Example: with a bar 200 by 36, pad 10, coin 40 and text 100 by 40, the scale is 150/100 =
    // 1.5. The scaled 80% height is 48, which is over 36, so the scale becomes 1.5 × 36/48 =
    // 1.125. The height is then cut to 80% so that vertical centring uses the glyph body.
    if (text->width > 0) scale = (bar.x - pad - coinSize.x) / text->width;
    if (text->height > 0 && bar.y < 0.8f * text->height * scale) scale *= bar.y / (0.8f * text->height * scale);
    text->setScale(scale);
    text->height *= 0.8f;

    BaseElement* group = BaseElement::create();
    group->setName(LString::createWithAscii("coins"));
    // The width follows the scaled text: 112.5 + 10 + 40 = 162.5 in the example above.
    group->setSize(Vector{text->width * scale + pad + coinSize.x, bar.y});
    coin->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT | ANCHOR_VCENTER);
    coin->setPos(Vector{coinSize.x / 2, 0});
    text->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT | ANCHOR_VCENTER);
    text->setPos(Vector{pad + coinSize.x + text->width * scale / 2, 0});
    group->addChild(coin);
    group->addChild(text);
    group->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    group->setPos(getRelativeQuadCenter(IMG_MENU_LEVELS_lock, IMG_MENU_LEVELS_price));
    part->addChild(group);
    coinsLabel = group;
}

void BoxViewElement::unlockBox() {
    unlockedShown = true;
    // unlockedShown is set even without a padlock, so refreshData does not call this again.
    if (padlock) padlock->playTimeline(FX_BOX_LOCKED_LOCK_OPENS);
}

void BoxViewElement::refreshData() {
    if (!box) return;
    const BoxStatus s = box->getBoxStatus();
    // Locked boxes rebuild the price, since the target can change. An unlocked box whose card
    // still shows the padlock opens it. Any other status changes nothing.
    if (s == BOX_STATUS_LOCKED)
        addUpdateTargetCoins();
    else if (s == BOX_STATUS_UNLOCKED && !unlockedShown)
        unlockBox();
}

void BoxViewElement::setState(int s) { state = s; }

void BoxViewElement::onPressed() {
    Factory::playTapSound();
    // The tap sound plays before the checks, so a card with no box or delegate still sounds.
    if (!box || !delegate) return;
    if (box->getBoxStatus() == BOX_STATUS_LOCKED) {
        delegate->onBoxButtonPressed(boxId);
        return;
    }
    // While a press animation runs, further presses on this card are ignored.
    if (pressing) return;
    pressing = true;
    // The menu learns of the hold before the animation starts, so it can block other presses until
    // the final report.
    delegate->onBoxButtonDown(boxId);
    pressLeft = int(pressTimelines.size());
    if (pressLeft == 0) {
        // A press animation without the timeline ends at once.
        pressing = false;
        delegate->onBoxButtonPressed(boxId);
        return;
    }
    pressAnimation->playTimeline(FX_BOX_PRESSED_LEVEL_PRESSED);
}

void BoxViewElement::timelineFinished(Timeline* timeline) {
    // Only a press timeline that is still counted decrements pressLeft. When the last one ends
    // with a delegate set, pressing is cleared and the press is reported. While others still run,
    // the method returns early.
    if (std::find(pressTimelines.begin(), pressTimelines.end(), timeline) != pressTimelines.end() && pressLeft > 0) {
        if (--pressLeft == 0 && delegate) {
            pressing = false;
            delegate->onBoxButtonPressed(boxId);
            return;
        }
        if (pressLeft > 0) return;
    }
    // Any other timeline finishing also lands here and clears pressing, the padlock's opening
    // included.
    pressing = false;
}
