#include "classes/game/views/GameHud.h"

#include <cstdlib>

#include "classes/common/Factory.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/widgets/LButton.h"
#include "visual/images/Image.h"

namespace {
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
    const Vector c = getRelativeQuadCenter(IMG_GAME_HUD_base, IMG_GAME_HUD_pause);
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    pauseButton->setPos(Vector{c.x - o.x, c.y + o.y});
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
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    const float dx = getQuadSize(IMG_GAME_HUD_score).x - digitShift(score) + o.x;
    Factory::setBaseElementPositionWithOffsets(scoreLabel, IMG_GAME_HUD_score, dx, o.y);
    if (coin) {
        const Vector c = getRelativeQuadCenter(IMG_GAME_HUD_base, IMG_GAME_HUD_coin_place);
        coin->setPos(Vector{c.x + dx, c.y + o.y});
    }
}

void GameHud::onTutorialStart() {
    if (pauseButton) pauseButton->setEnabled(false);
}

void GameHud::onTutorialEnd() {
    if (pauseButton) pauseButton->setEnabled(true);
}
