#include "classes/game/views/GameHud.h"

#include <algorithm>
#include <cstdlib>

#include "classes/common/Factory.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/images/Image.h"
#include "visual/primitives/TiledImage.h"
#include "visual/widgets/LButton.h"

namespace {

// The plate reaches this far past the number's right end (its round cap).
constexpr float kPlateRightMargin = 14.0f;

}  // namespace

GameHud* GameHud::create(GameHudDelegate* d) {
    GameHud* h = LAlloc<GameHud>();
    if (!h->initWithDelegate(d)) {
        h->release();
        return nullptr;
    }
    return LAutorelease(h);
}

GameHud* GameHud::initWithDelegate(GameHudDelegate* d) {
    View::init();
    delegate = d;
    // Under the coin and the number; the parts' own height, stretched to
    // the number by fitPlate.
    plate = HorizontallyTiledImage::createWithQuads(IMG_GAME_HUD_plate_left, IMG_GAME_HUD_plate_centre,
                                                    IMG_GAME_HUD_plate_right, true);
    if (!plate) return nullptr;
    plate->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    addChild(plate);
    coin = Image::createWithQuad(IMG_COMMON_COIN_coin);
    if (!coin) return nullptr;
    const Vector coinSize = getQuadSize(IMG_GAME_HUD_coin_place);
    if (coin->width > 0 && coin->height > 0)
        coin->setScale(Vector{coinSize.x / coin->width, coinSize.y / coin->height});
    coin->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    addChild(coin);
    addAndUpdateScoreLabel(0);

    pauseButton = Factory::createSimpleButton(IMG_GAME_HUD_pause, 0, nullptr);
    if (!pauseButton) return nullptr;
    pauseButton->addPressHandler([this](LButton*) {
        if (delegate) delegate->onGameHudButtonPressed(0);
    });
    pauseButton->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    // A larger touch area than the picture; the looks stay centred.
    pauseButton->setSize(Vector{pauseButton->width * 1.3f, pauseButton->height * 1.3f});
    if (BaseElement* inner = pauseButton->getContainer()) inner->setSize(pauseButton->getSize());
    // Pinned to the surface's top left corner: the offset is the extra
    // room left of and above the logic screen.
    const Vector c = getRelativeQuadCenter(IMG_GAME_HUD_base, IMG_GAME_HUD_pause);
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    pauseButton->setPos(Vector{c.x - o.x, c.y - o.y});
    addChild(pauseButton);
    return this;
}

float GameHud::digitShift(int score) {
    int digits = 1;
    for (long v = std::labs(long(score)); v >= 10; v /= 10) ++digits;
    return 25.0f * float(digits);
}

void GameHud::addAndUpdateScoreLabel(int score) {
    if (scoreLabel) removeChild(scoreLabel);
    scoreLabel = Factory::createTextInContainer(getQuadSize(IMG_GAME_HUD_score), LString::createFromInt(score),
                                                RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_LEFT_TOP);
    addChild(scoreLabel);
    // Pinned to the surface's top right corner, as the pause button is to
    // its top left one.
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    const float dx = getQuadSize(IMG_GAME_HUD_score).x - digitShift(score) + o.x;
    Factory::setBaseElementPositionWithOffsets(scoreLabel, IMG_GAME_HUD_score, dx, -o.y);
    if (coin) {
        const Vector c = getRelativeQuadCenter(IMG_GAME_HUD_base, IMG_GAME_HUD_coin_place);
        coin->setPos(Vector{c.x + dx, c.y - o.y});
    }
    fitPlate();
}

void GameHud::fitPlate() {
    if (!plate || !coin || !scoreLabel) return;
    // The coin sits in the plate's left cap, as far from its left end as
    // from its top and bottom; the plate ends kPlateRightMargin past the
    // number's drawn right end (the label's box reaches far beyond it).
    const Vector coinSize = getQuadSize(IMG_GAME_HUD_coin_place);
    const float inset = std::max(0.0f, (plate->height - coinSize.y) * 0.5f);
    const float left = coin->x - coinSize.x * 0.5f - inset;
    float right = scoreLabel->x;
    if (BaseElement* text = scoreLabel->getChildWithName(LString::createWithAscii("text")))
        right += text->x + text->width * text->scaleX;
    plate->width = right + kPlateRightMargin - left;
    plate->setPos(Vector{left, coin->y - plate->height * 0.5f});
}

void GameHud::onTutorialStart() {
    if (pauseButton) pauseButton->setEnabled(false);
}

void GameHud::onTutorialEnd() {
    if (pauseButton) pauseButton->setEnabled(true);
}
