/*
 * Builds the revive offer and runs its countdown from update. initWithParentDelegate covers the
 * screen and adds falling particles, the timer, the score caption and coin row, the revive button
 * with its video icon and the waving character, then places the ad banner. update counts timeLeft
 * down from kCountdown and refreshes the timer; at zero it reports answer 1 to the delegate and
 * has the parent show view 0. A revive press reports answer 0 only when the network and an
 * interstitial are available; otherwise it shows one error popup at a time. The counting flag
 * ensures only one of these two outcomes is reported.
 */
#include "classes/game/views/ReviveScreen.h"

#include <cmath>

#include "classes/base/LTResourceMgr.h"
#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/game/views/EndScreenParts.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/SoundMgr.h"
#include "native/Device.h"
#include "res_gen/Resources.h"
#include "visual/particles/ParticleSystem.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/widgets/LButton.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

}  // namespace

// Releases the object and returns null when initialisation fails, that is when the background or
// the revive button cannot be built.
ReviveScreen* ReviveScreen::create(View* parent, ReviveScreenDelegate* d) {
    ReviveScreen* s = LAlloc<ReviveScreen>();
    if (!s->initWithParentDelegate(parent, d)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

int ReviveScreen::timerDigit(float left) {
    // Adding 0.7 before flooring shifts each step: 5.0 s gives floor(5.7) = 5, 2.5 s gives
    // floor(3.2) = 3, 0.2 s gives 0, and -0.8 s gives floor(-0.1) = -1, clamped to 0.
    const int d = int(std::floor(left + 0.7f));
    return d < 0 ? 0 : d;
}

LString* ReviveScreen::timerText(float left) {
    // With timeLeft at most kCountdown the digit is 0 to 5, so the text is always one digit long,
    // such as 00:03.
    return LString::createWithUtf8(("00:0" + std::to_string(timerDigit(left))).c_str());
}

ReviveScreen* ReviveScreen::initWithParentDelegate(View* parent, ReviveScreenDelegate* d) {
    WyvView::init();
    parentView_ = parent;
    delegate = d;
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    if (!EndScreenParts::coverScreen(this, IMG_REVIVE_SCREEN_background)) return nullptr;

    // Sparkles falling over the whole screen.
    LF::ParticleSystem::LParticleSystem* fall = LF::ParticleSystem::LParticleSystem::create();
    fall->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    fall->setPos(Vector{0, ScreenSizeMgr::FULL_SCREEN.y});
    fall->simulate(LTResourceMgr::getFxParams(PFX_FALL), 0, nullptr, nullptr, true);
    addChild(fall);

    // Set before the timer is first built so it starts on the full countdown's digit.
    timeLeft = kCountdown;
    counting = true;
    addAndUpdateResultTimer();

    // Flags the banner for a reload; this screen's expiry and the pause screen's show clear the
    // flag.
    GameInfo::setNeedReloadBanner(true);
    AdSystemManager::instance()->placeBannerOnTarget(this, LString::createWithAscii("REVIVE_VIEW"));
    addAndUpdateScoreLabel();
    if (SoundMgr* s = SoundMgr::current()) s->play(RES_SND_GAME_RESULT_REVIVE, 0, 1.0f);

    reviveButton =
        Factory::createAndPlaceBoundedCaptionButton(Factory::string(STR_STRINGS_REVIVE), IMG_REVIVE_SCREEN_revive_text,
                                                    0, IMG_REVIVE_SCREEN_base, IMG_REVIVE_SCREEN_revive_button, this);
    if (!reviveButton) return nullptr;
    // Quad positions are relative to the base picture and are shifted by the screen offset, like
    // the timer frame and the caption.
    reviveButton->setPos(Vector{reviveButton->x + o.x, reviveButton->y + o.y});
    if (Image* icon = Image::createWithQuad(IMG_REVIVE_SCREEN_video)) {
        icon->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        icon->setPos(getRelativeQuadOffset(IMG_REVIVE_SCREEN_revive_button, IMG_REVIVE_SCREEN_video));
        reviveButton->addChild(icon);
    }
    reviveButton->addPressHandler([this](LButton*) { onReviveButtonPressed(); });

    // The character waving from its bubble: a second copy of the tree
    // inside the first one's character slot.
    character = FlashAnimation::createWithRes(RES_FX_REVIVE_NIBBLO, false);
    if (character) {
        character->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        const Vector c = getRelativeQuadCenter(IMG_REVIVE_SCREEN_base, IMG_REVIVE_SCREEN_character);
        character->setPos(Vector{c.x + o.x, c.y + o.y});
        BaseElement* slot = character->getChildWithName(LString::createWithAscii(GameTrees::REVIVE_CHARACTER_SLOT));
        // The inner copy is added only when both it and the slot exist; the outer character is
        // shown either way.
        if (BaseElement* inner = FlashAnimation::createWithRes(RES_FX_REVIVE_NIBBLO, false); inner && slot) {
            inner->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
            slot->addChild(inner);
            inner->setTimelineLoopTypeRecursively(FX_REVIVE_NIBBLO_NIBBLO_1, TIMELINE_REPLAY);
            inner->playTimelineRecursively(FX_REVIVE_NIBBLO_NIBBLO_1);
        }
        addChild(character);
        character->setTimelineLoopTypeRecursively(FX_REVIVE_NIBBLO_NIBBLO_2, TIMELINE_REPLAY);
        character->playTimelineRecursively(FX_REVIVE_NIBBLO_NIBBLO_2);
    }
    return this;
}

void ReviveScreen::addAndUpdateResultTimer() {
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    // The frame is built once; if its picture is missing the function returns and the next update
    // tries again.
    if (!timerFrame) {
        Image* frame = Image::createWithQuad(IMG_REVIVE_SCREEN_timer);
        if (!frame) return;
        frame->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        const Vector at = getRelativeQuadOffset(IMG_REVIVE_SCREEN_base, IMG_REVIVE_SCREEN_timer);
        frame->setPos(Vector{at.x + o.x, at.y + o.y});
        addChild(frame);
        timerFrame = frame;
    }
    // The text is rebuilt only when the digit changes.
    LString* text = timerText(timeLeft);
    const int digit = timerDigit(timeLeft);
    if (timerTextBox) {
        // An unchanged digit rebuilds nothing: from 4.2 s down to 3.3 s the digit stays 4 and the
        // box is kept.
        if (digit == shownDigit) return;
        timerFrame->removeChild(timerTextBox);
    }
    shownDigit = digit;
    timerTextBox = EndScreenParts::caption(getQuadSize(IMG_REVIVE_SCREEN_timer_text), text, kTextColour);
    timerTextBox->setPos(getRelativeQuadOffset(IMG_REVIVE_SCREEN_timer, IMG_REVIVE_SCREEN_timer_text));
    timerFrame->addChild(timerTextBox);
}

void ReviveScreen::addAndUpdateScoreLabel() {
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    // Both the caption and the row are removed and rebuilt, so repeated calls never stack copies.
    if (caption) removeChild(caption);
    caption = EndScreenParts::caption(getQuadSize(IMG_REVIVE_SCREEN_caption), Factory::string(STR_STRINGS_SCORE),
                                      kTextColour);
    const Vector at = getRelativeQuadOffset(IMG_REVIVE_SCREEN_base, IMG_REVIVE_SCREEN_caption);
    caption->setPos(Vector{at.x + o.x, at.y + o.y});
    addChild(caption);

    if (scoreRow) removeChild(scoreRow);
    // The score is read from the delegate at each call, 0 without one.
    HBox* row = EndScreenParts::coinRow(delegate ? delegate->getLevelScore() : 0,
                                        getQuadSize(IMG_REVIVE_SCREEN_score).y, false);
    row->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    const Vector c = getRelativeQuadCenter(IMG_REVIVE_SCREEN_base, IMG_REVIVE_SCREEN_score);
    row->setPos(Vector{c.x + o.x, c.y + o.y});
    addChild(row);
    scoreRow = row;
}

void ReviveScreen::update(float dt) {
    View::update(dt);
    // Once the countdown has ended or revive was chosen, only the base view's update runs.
    if (!counting) return;
    timeLeft -= dt;
    addAndUpdateResultTimer();
    if (timeLeft <= 0) {
        counting = false;
        // Keeps this screen retained until the block ends, since the delegate call and the
        // parent's view switch may let go of it while this method is still running.
        LRetainScope keep(this);
        if (delegate) delegate->onReviveScreenButtonPressed(1);
        GameInfo::setNeedReloadBanner(false);
        if (View* p = getParentView()) p->showView(0);
    }
}

void ReviveScreen::onReviveButtonPressed() {
    Factory::playTapSound();
    if (!counting) return;  // the countdown ended or revive was chosen already
    AdSystemManager* ads = AdSystemManager::instance();
    // Revive needs all three: a network connection, interstitials enabled and one available.
    if (Device::connectedToNetwork() && ads->isInterstitialEnabled(true) && ads->isInterstitialAvailable(true)) {
        // The choice is final: the countdown must not open the result
        // screen as well.
        counting = false;
        if (delegate) delegate->onReviveScreenButtonPressed(0);
        ads->hideBanner(true);
        deactivate();
        return;
    }
    // A popup still attached here and not marked for removal blocks a new one, so repeated offline
    // presses do not stack popups; errorPopup is not retained, so its parent and removal mark are
    // checked, not the pointer alone.
    if (errorPopup && errorPopup->parent == this && !errorPopup->markedForRemoval) return;
    errorPopup = Factory::createErrorPopup(Factory::cloudPopupHeight(), Factory::string(STR_STRINGS_NO_NETWORK));
    if (errorPopup) addChild(errorPopup);
}
