#include "classes/game/views/PauseScreen.h"

#include "classes/common/Factory.h"
#include "classes/common/GameQuads.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "gfx/ScreenSizeMgr.h"
#include "visual_res/images/Image.h"
#include "media/SoundMgr.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"

using namespace GameQuads;

namespace {
constexpr int PAUSE_FRAME = quad(RES_PAUSE, 1);
constexpr int PAUSE_MUSIC = quad(RES_PAUSE, 2);
constexpr int PAUSE_EFFECTS = quad(RES_PAUSE, 3);
constexpr int PAUSE_RESTART = quad(RES_PAUSE, 4);
constexpr int PAUSE_MENU = quad(RES_PAUSE, 5);
constexpr int PAUSE_RESUME = quad(RES_PAUSE, 6);
constexpr int PROMO_TRAVEL = quad(5, 4);
}  // namespace

PauseScreen* PauseScreen::create(PauseScreenDelegate* d) {
    PauseScreen* p = LAlloc<PauseScreen>();
    if (!p->initWithDelegate(d)) {
        p->release();
        return nullptr;
    }
    return LAutorelease(p);
}

PauseScreen* PauseScreen::initWithDelegate(PauseScreenDelegate* d) {
    WyvView::init();
    delegate = d;
    setSize(ScreenSizeMgr::FULL_SCREEN);
    setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    Factory::createAndPlaceBackground(SETTINGS_BGR, this);

    content = BaseElement::create();
    content->setSize(ScreenSizeMgr::SCREEN);
    content->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    addChild(content);

    auto report = [this](int id) {
        return [this, id](LButton*) {
            Factory::playTapSound();
            if (delegate) delegate->onPauseScreenButtonPressed(id);
        };
    };
    LButton* menu = Factory::createAndPlaceMediumIconButtonWithIconOffset(ICON_HOME, MENU, PAUSE_FRAME, PAUSE_MENU,
                                                                          ICON_HOME, content);
    LButton* restart = Factory::createAndPlaceMediumIconButtonWithIconOffset(ICON_REPLAY, RESTART, PAUSE_FRAME,
                                                                             PAUSE_RESTART, ICON_REPLAY, content);
    musicToggle = Factory::createAndPlaceAudioButton(ICON_MUSIC_ON, ICON_MUSIC_OFF, MUSIC, PAUSE_FRAME, PAUSE_MUSIC,
                                                     content);
    effectsToggle = Factory::createAndPlaceAudioButton(ICON_EFFECTS_ON, ICON_EFFECTS_OFF, EFFECTS, PAUSE_FRAME,
                                                       PAUSE_EFFECTS, content);
    LButton* resume = Factory::createAndPlaceBigIconButton(ICON_PLAY, RESUME, PAUSE_FRAME, PAUSE_RESUME, content);
    if (!menu || !restart || !musicToggle || !effectsToggle || !resume) return nullptr;
    menu->addPressHandler(report(MENU));
    restart->addPressHandler(report(RESTART));
    resume->addPressHandler(report(RESUME));

    SoundMgr* sound = SoundMgr::current();
    musicToggle->addPressHandler([](ToggleButton*) {
        Factory::playTapSound();
        if (SoundMgr* s = SoundMgr::current()) {
            s->toggle(AUDIO_STATE_MUSIC);
            // Paused play stays silent; resuming starts the music again
            // when it is on.
            s->stopMusic();
        }
    });
    effectsToggle->addPressHandler([](ToggleButton*) {
        Factory::playTapSound();
        if (SoundMgr* s = SoundMgr::current()) s->toggle(AUDIO_STATE_EFFECTS);
    });
    // A switch that is off starts in its second (off) state.
    if (sound && !sound->isEnabled(AUDIO_STATE_MUSIC)) musicToggle->toggle();
    if (sound && !sound->isEnabled(AUDIO_STATE_EFFECTS)) effectsToggle->toggle();
    createCurtainBanner();
    return this;
}

void PauseScreen::createCurtainBanner() {
    curtainBanner = PromoBanner::allocAndAutorelease()->initWithLocation(BANNER_LOCATION_PAUSE_MENU, -1, {});
    if (!curtainBanner) return;
    curtainBanner->delegate = this;
    // The buttons move down with the curtain, the resume button to where
    // the curtain's travel mark is.
    const float travel = content->y - (getQuadOffset(PAUSE_RESUME).y - getQuadOffset(PROMO_TRAVEL).y);
    curtainBanner->addScrollableContainer(content, Vector{content->x, travel}, content->getPos());
    addChild(curtainBanner);
    setCurtain(CurtainHook{[this] { return curtainBanner && !curtainBanner->isHidden(); },
                           [this] {
                               if (curtainBanner) curtainBanner->closeMainPromo();
                           }});
    if (GameInfo::isPromoBannerOpenedOnPauseScreen()) curtainBanner->openMainPromo(true);
}

void PauseScreen::promoBannerOpen() { GameInfo::setPromoBannerOpenedOnPauseScreen(true); }

void PauseScreen::promoBannerClose() { GameInfo::setPromoBannerOpenedOnPauseScreen(false); }

void PauseScreen::show() {
    GameInfo::setNeedReloadBanner(false);
    AdSystemManager::instance()->placeBannerOnTarget(this, LString::createWithAscii("PAUSE_MENU"));
    setEnabled(true);
    if (curtainBanner) curtainBanner->showBanner();
}

void PauseScreen::hide() {
    AdSystemManager::instance()->hideBanner(false);
    setEnabled(false);
}
