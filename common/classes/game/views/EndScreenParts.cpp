#include "classes/game/views/EndScreenParts.h"

#include <algorithm>

#include "classes/common/Factory.h"
#include "core/View.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/text/Text.h"
#include "visual/images/Image.h"

namespace EndScreenParts {

bool coverScreen(View* view, int backgroundQuad) {
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    view->setPos(Vector{-o.x, -o.y});
    view->setSize(ScreenSizeMgr::FULL_SCREEN);
    return Factory::createAndPlaceBackground(backgroundQuad, view) != nullptr;
}

BaseElement* caption(Vector size, LString* text, RGBAColor colour) {
    BaseElement* box =
        Factory::createTextInContainer(size, text, RES_FNT_SMALL_DARK_FONT, RES_FNT_SMALL_DARK_FONT, ANCHOR_CENTER);
    if (BaseElement* t = box->getChildWithName(LString::createWithAscii("text"))) t->color = colour;
    return box;
}

HBox* coinRow(int number, float height, bool fitToHeight, float coinLift) {
    Text* t = Text::createWithFontandString(RES_FNT_BIG_FONT, LString::createFromInt(number));
    if (t && fitToHeight && t->height > 0) t->setScale(height / t->height);
    // A number at its own size may be a little taller than the row's place
    // (the font's line at a surface scale below 1): the row grows about its
    // centre to hold it.
    const float rowHeight = t && !fitToHeight ? std::max(height, t->height) : height;
    HBox* row = HBox::createWithOffsetAlignHeight(10, ANCHOR_VCENTER, rowHeight);
    if (Image* coin = Image::createWithQuad(IMG_COMMON_COIN_coin)) {
        if (fitToHeight) {
            if (coin->height > 0) coin->setScale(height / coin->height);
            coin->setTranslate(Vector{0, -coinLift});
        }
        row->addChild(coin);
    }
    if (t) row->addChild(t);
    return row;
}

}  // namespace EndScreenParts
