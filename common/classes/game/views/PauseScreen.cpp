/*
 * Builds the pause overlay: a full-screen veil, a centred content element holding the menu,
 * restart and resume buttons and two audio switches, and an optional curtain promo banner that
 * slides that content. Menu, restart and resume presses play the tap sound and pass their ButtonId
 * to the delegate. The audio switches change SoundMgr state themselves and never reach the
 * delegate. show and hide place or hide the ad banner and flip the enabled flag that isShown
 * reads. Whether the curtain was left open is kept in GameInfo, and each new pause screen reads it
 * to reopen the curtain.
 */
#include "classes/game/views/PauseScreen.h"

#include "classes/common/Factory.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"
#include "visual/images/Image.h"

namespace {
}  // namespace

// Releases the half-built object and returns null when initialisation fails; otherwise the result
// is autoreleased, so a caller that keeps it must retain it.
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
    Factory::createAndPlaceBackground(IMG_SETTINGS_BGRS_veil, this);

    content = BaseElement::create();
    content->setSize(ScreenSizeMgr::SCREEN);
    content->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    addChild(content);

    // report(id) makes one press handler per button with its id captured by value; the delegate is
    // read at press time, so a null delegate only skips the callback while the tap sound still
    // plays.
    auto report = [this](int id) {
        return [this, id](LButton*) {
            Factory::playTapSound();
            if (delegate) delegate->onPauseScreenButtonPressed(id);
        };
    };
    LButton* menu = Factory::createAndPlaceMediumIconButtonWithIconOffset(IMG_COMMON_BUTTONS_icon_home, MENU,
                                                                          IMG_GAME_PAUSE_base, IMG_GAME_PAUSE_menu,
                                                                          IMG_COMMON_BUTTONS_icon_home, content);
    LButton* restart = Factory::createAndPlaceMediumIconButtonWithIconOffset(
        IMG_COMMON_BUTTONS_icon_restart, RESTART, IMG_GAME_PAUSE_base, IMG_GAME_PAUSE_restart,
        IMG_COMMON_BUTTONS_icon_restart, content);
    musicToggle =
        Factory::createAndPlaceAudioButton(IMG_COMMON_BUTTONS_icon_music_on, IMG_COMMON_BUTTONS_icon_music_off, MUSIC,
                                           IMG_GAME_PAUSE_base, IMG_GAME_PAUSE_music, content);
    effectsToggle =
        Factory::createAndPlaceAudioButton(IMG_COMMON_BUTTONS_icon_sound_on, IMG_COMMON_BUTTONS_icon_sound_off, EFFECTS,
                                           IMG_GAME_PAUSE_base, IMG_GAME_PAUSE_effects, content);
    LButton* resume = Factory::createAndPlaceBigIconButton(IMG_COMMON_BUTTONS_icon_resume, RESUME, IMG_GAME_PAUSE_base,
                                                           IMG_GAME_PAUSE_resume, content);
    // Any button whose pictures are missing makes the whole screen fail, and create then releases
    // it.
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
    // Built after the content is placed, because the banner's slide distance is measured from the
    // content's current y.
    createCurtainBanner();
    return this;
}

void PauseScreen::createCurtainBanner() {
    curtainBanner = PromoBanner::allocAndAutorelease()->initWithLocation(BANNER_LOCATION_PAUSE_MENU, -1, {});
    // Without a banner no hook is set, and this screen receives no promo open or close callbacks.
    if (!curtainBanner) return;
    curtainBanner->delegate = this;
    // The buttons move down with the curtain, the resume button to where
    // the curtain's travel mark is.
    const float travel =
        content->y - (getQuadOffset(IMG_GAME_PAUSE_resume).y - getQuadOffset(IMG_COMMON_PROMO_travel).y);
    curtainBanner->addScrollableContainer(content, Vector{content->x, travel}, content->getPos());
    addChild(curtainBanner);
    // Both hook functions read curtainBanner when called, not when set, so they follow the member
    // if it later changes or becomes null.
    setCurtain(CurtainHook{[this] { return curtainBanner && !curtainBanner->isHidden(); },
                           [this] {
                               if (curtainBanner) curtainBanner->closeMainPromo();
                           }});
    // Reads the flag that promoBannerOpen and promoBannerClose write, so a curtain left open on an
    // earlier pause screen is open again here.
    if (GameInfo::isPromoBannerOpenedOnPauseScreen()) curtainBanner->openMainPromo(true);
}

void PauseScreen::promoBannerOpen() { GameInfo::setPromoBannerOpenedOnPauseScreen(true); }

void PauseScreen::promoBannerClose() { GameInfo::setPromoBannerOpenedOnPauseScreen(false); }

void PauseScreen::show() {
    // Clears the reload flag that the revive screen sets before this screen's banner is placed.
    GameInfo::setNeedReloadBanner(false);
    AdSystemManager::instance()->placeBannerOnTarget(this, LString::createWithAscii("PAUSE_MENU"));
    setEnabled(true);
    if (curtainBanner) curtainBanner->showBanner();
}

void PauseScreen::hide() {
    // The curtain banner is left as it is here; show calls showBanner on it again each time.
    AdSystemManager::instance()->hideBanner(false);
    setEnabled(false);
}
