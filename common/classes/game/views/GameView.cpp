/*
 * Drives a run's screen. init builds the scene, the HUD and the pause screen as children, then
 * loadGame sets the box parameters, shows the scene, and either pauses it behind a full-screen ad
 * or starts the music and play. A closed ad or promotion only sets atomic flags; update consumes
 * them on the main thread, and processInterstitialShowed then resumes the run, or revives it after
 * a video. A loss goes through onGameLost to the revive or result child view. Each screen's answer
 * is stored in screenAnswer and acted on only when that child deactivates.
 */
#include "classes/game/views/GameView.h"

#include "analytics/AnalyticsLogger.h"
#include "classes/common/Factory.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "helpers/Banners/BannerFeed.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "ios/LDictionary.h"
#include "media/SoundMgr.h"
#include "native/Device.h"
#include "res_gen/Resources.h"
#include "visual/fonts/FontAdapter.h"

namespace {
// The sound manager may be absent, so every caller checks the pointer before using it.
SoundMgr* sound() { return SoundMgr::current(); }
}  // namespace

// A failed init releases the half-built view and yields null; on success the caller gets an
// autoreleased view.
GameView* GameView::create(View* parentView, GameViewRoot* r, const LDictionary* parameters) {
    GameView* v = LAlloc<GameView>();
    if (!v->init(parentView, r, parameters)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

void GameView::prepareGlyphs() {
    ResourceMgr* res = ResourceMgr::current();
    if (!res) return;
    // Only a resource that is a font adapter gets its glyphs prepared; any other resource under
    // that id is skipped.
    auto prepare = [res](int font, LString* characters) {
        if (auto* adapter = dynamic_cast<FontAdapter*>(res->getResource(font))) adapter->prepareString(characters);
    };
    // The plus sign is included with the digits, so any score text that carries a plus needs no
    // new glyph.
    LString* digits = LString::createWithAscii("0123456789+");
    // The score in the head-up display and on the revive and result
    // screens.
    prepare(RES_FNT_BIG_FONT, digits);
    // The score's second font, the score tips and the text tips.
    prepare(RES_FNT_SMALL_FONT, digits);
    prepare(RES_FNT_SMALL_FONT, Factory::string(STR_STRINGS_TIP_SWEET));
    prepare(RES_FNT_SMALL_FONT, Factory::string(STR_STRINGS_TIP_AIR_TIME));
    // The revive countdown ("00:05").
    prepare(RES_FNT_SMALL_DARK_FONT, LString::createWithAscii("0123456789:"));
}

// Order matters: glyphs are prepared before any text is built, and the ad manager's delegate is
// set before loadGame may show an ad. Any child that fails to build returns null, and create then
// releases the view.
GameView* GameView::init(View* parentView, GameViewRoot* r, const LDictionary* parameters) {
    View::initWithParent(parentView);
    prepareGlyphs();
    root = r;
    adManager = AdSystemManager::instance();
    adManager->delegate = this;

    scene = GameScene::create(this, parameters);
    if (!scene) return nullptr;
    scene->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    // The scene is shifted up and left by the screen offset, so its origin is the surface's top
    // left corner rather than the logic screen's.
    scene->setPos(Vector{-ScreenSizeMgr::SCREEN_OFFSET.x, -ScreenSizeMgr::SCREEN_OFFSET.y});
    addChild(scene);

    hud = GameHud::create(this);
    if (!hud) return nullptr;
    hud->setAnchors(ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_LEFT | ANCHOR_BOTTOM);
    addChild(hud);
    pauseScreen = PauseScreen::create(this);
    if (!pauseScreen) return nullptr;
    pauseScreen->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    addChild(pauseScreen);
    // Built once and kept as a hidden child; pause() and the back button show and hide it.
    pauseScreen->hide();

    // The flags start cleared before loadGame, whose ad path depends on a later close report
    // setting them.
    adClosed = false;
    videoClosed = false;
    adJustClosed = false;
    loadGame();
    return this;
}

// The delegate is cleared only while it still points here, so another view that has since taken
// the delegate keeps it.
void GameView::dealloc() {
    if (adManager && adManager->delegate == this) adManager->delegate = nullptr;
    View::dealloc();
}

void GameView::enqueueRequiredResources() { enqueueRequiredResources(GameInfo::getCurrentBox()); }

void GameView::enqueueRequiredResources(Box* box) {
    ResourceMgr* res = ResourceMgr::current();
    if (!res) return;
    // What is loaded already (loaded in the background while the menu was
    // up) is not loaded again; the common pictures the launch put off come
    // first when the background run did not get to them.
    res->loadPack(PACK_COMMON);
    res->loadPack(PACK_GAME);
    // getPackGameId returns a pointer, and a null one means the box has no pack of its own.
    if (box && box->getPackGameId()) res->loadPack(box->getPackGameId());
}

void GameView::freeRequiredResources() {
    ResourceMgr* res = ResourceMgr::current();
    if (!res) return;
    // Only the game pack and the box pack are freed; PACK_COMMON, loaded alongside them, stays.
    res->freePack(PACK_GAME);
    if (Box* box = GameInfo::getCurrentBox())
        if (const int* pack = box->getPackGameId()) res->freePack(pack);
}

void GameView::playMusic() {
    if (SoundMgr* s = sound()) s->play(kGameMusic, -1, 1.0f);
}

void GameView::loadGame() {
    // The box settings are checked here, once per game: a box that cannot
    // be played or has a setting out of range gives way to the bundle's.
    GameInfo::setCurrentBoxParameters(MapParser::boxParametersForGame(ConfigManager::getConfig(), getCurrentPack(),
                                                                      ConfigManager::getBundledConfig()));
    scene->show();
    // When an ad takes the screen, the music stops and the scene pauses. Otherwise play starts at
    // once and ads are prepared for later.
    if (showInterstitialIfNeaded()) {
        // The game resumes when the ad closes.
        if (SoundMgr* s = sound()) s->stopMusic();
        scene->setPause(true);
    } else {
        playMusic();
        scene->setPause(false);
        adManager->prepareAllAdsAsync();
    }
}

bool GameView::showInterstitialIfNeaded() {
    Preferences* prefs = Preferences::myInstance;
    if (!prefs) return false;
    LString* key = props[PROPS_INTERSTITIAL_SHOW_COUNT];
    const int n = prefs->getIntForKey(key);
    // The stored count counts game loads, so n is the count before this load.
    if (n == 0) {
        // No ad on the first game ever.
        prefs->setIntForKey(1, key, true);
        return false;
    }
    bool shown = false;
    // The cross-promotion is tried first with the count. Only if it declines is the period used.
    // For example, with period 3, n 6 gives 6 % 3 == 0, so an interstitial shows if enabled, while
    // n 7 shows none. A period below 1, including the 0 used when there is no banner manager,
    // turns this off.
    if (adManager->placeCrossPromoInterstitial(AD_LOCATION_BETWEEN_LEVELS, this, this, n)) {
        shown = true;
    } else {
        BannerSystemManager* banners = BannerSystemManager::sharedInstance();
        const int period = banners ? banners->getInterstitialBannersPeriod() : 0;
        if (period >= 1 && n % period == 0 && adManager->isInterstitialEnabled(false))
            shown = adManager->showInterstitialAd();
    }
    // The count grows on every load after the first, whether or not anything was shown.
    prefs->setIntForKey(n + 1, key, true);
    return shown;
}

void GameView::onViewInterstitialClosed(bool isVideo) {
    // The video flag is published before the close itself, so the frame
    // that sees the close sees the video too; a later plain close never
    // clears a video close that is still waiting.
    if (isVideo) videoClosed.store(true, std::memory_order_release);
    // adJustClosed is kept apart for the root view's takeAdJustClosed. adClosed is stored last
    // because update tests it first.
    adJustClosed.store(true, std::memory_order_release);
    adClosed.store(true, std::memory_order_release);
}

void GameView::update(float dt) {
    View::update(dt);
    // exchange reads and clears in one step, so each close is handled once even when a report
    // races the frame.
    if (adClosed.exchange(false, std::memory_order_acq_rel)) {
        const bool video = videoClosed.exchange(false, std::memory_order_acq_rel);
        processInterstitialShowed(video);
    }
}

// After a video the run is revived rather than resumed. After any other close, the scene resumes
// only if the pause screen is not up; if it is, the music just started is stopped again.
void GameView::processInterstitialShowed(bool video) {
    playMusic();
    if (video) {
        GameInfo::startGameWithReason(START_GAME_REASON_REVIVE);
        scene->revive();
        return;
    }
    if (pauseScreen->isShown()) {
        if (SoundMgr* s = sound()) s->stopMusic();
    } else {
        scene->setPause(false);
    }
    adManager->prepareAllAdsAsync();
}

bool GameView::isPlaying() { return !scene->isPaused() && !scene->isLevelEnded(); }

// Ignored while losing is set, from onGameLostAnimation until onGameLost or a restart clears it.
void GameView::pause() {
    if (losing) return;
    if (SoundMgr* s = sound()) s->stopAllSounds();
    pauseScreen->show();
    scene->setPause(true);
}

void GameView::setRootViewWasDisabled(bool disabled) {
    // Pauses only when no child view is active; enabling again does nothing here.
    if (disabled && !getActiveView()) onButtonPressed(0);
}

void GameView::onButtonPressed(int id) {
    if (id == 0) pause();
}

void GameView::onGameHudButtonPressed(int id) {
    Factory::playTapSound();
    onButtonPressed(id);
}

void GameView::onPauseScreenButtonPressed(int id) {
    switch (id) {
        // losing is cleared before loadGame. onRestart then hides the pause screen and resets the
        // HUD to the new run's score.
        case PauseScreen::RESTART:
            GameInfo::startGameWithReason(START_GAME_REASON_RESTART);
            losing = false;
            loadGame();
            onRestart();
            break;
        case PauseScreen::MENU:
            goToMainMenu();
            break;
        case PauseScreen::RESUME:
            scene->setPause(false);
            pauseScreen->hide();
            playMusic();
            break;
        default:
            break;
    }
}

void GameView::onRestart() {
    pauseScreen->hide();
    hud->addAndUpdateScoreLabel(scene->getLevelScore());
    hud->addAndUpdatePopedBubblesCount(scene->getPopedBubblesCount());
}

void GameView::goToMainMenu() {
    pauseScreen->hide();
    GameInfo::setFeverTime(false);
    if (!root) return;
    LDictionary* params = LDictionary::create();
    params->setObjectforKey(LString::createWithAscii("menu"), LString::createWithAscii("destination"));
    root->loadView(1, params);
}

bool GameView::processButtonDown(L_BASE_BUTTON_EVENT event) {
    // The promotion picture is modal: the back button closes it, and
    // nothing beneath hears it.
    if (InterstitialBanner* shown = getInterstitial())
        if (shown->processButtonDown(event)) return true;
    // Any event other than the back button is consumed with no effect.
    if (event != BASE_BUTTON_BACK) return true;
    // The back button acts on the topmost thing: an open curtain closes first, and only then does
    // the screen itself answer.
    if (pauseScreen->isShown()) {
        if (pauseScreen->isCurtainOpen())
            pauseScreen->closeCurtain();
        else
            onPauseScreenButtonPressed(PauseScreen::RESUME);
    } else if (getActiveView() && getActiveView() == resultScreen) {
        if (resultScreen->isCurtainOpen())
            resultScreen->closeCurtain();
        else
            resultScreen->onBackbuttonPressed();
    } else if (getActiveView()) {
        // The revive offer ignores the back button.
    } else if (scene->isEnabled()) {
        // Reached only with no child view up. An enabled scene acts as if the HUD's pause button
        // were pressed, tap sound included.
        onGameHudButtonPressed(0);
    }
    return true;
}

void GameView::onGameLostAnimation() { losing = true; }

bool GameView::reviveBlocked(int failNumber, int maxReviveCount, int gamesPlayed, int levelScore) {
    // With kBuildTarget 0 nothing blocks. Otherwise a true result blocks the offer; for example,
    // failNumber 2 over maxReviveCount 1, fewer than 4 games played, or a score under 20 each
    // blocks it.
    if (Banners::kBuildTarget == 0) return false;
    return failNumber > maxReviveCount || gamesPlayed < 4 || levelScore < 20;
}

void GameView::onGameLost() {
    LF::Analytics::Logger::instance().logEvent("LEVEL_LOST", LDictionary::create(), LF::Analytics::Event::Type(0));
    if (SoundMgr* s = sound()) s->stopMusic();
    const int score = scene->getLevelScore();
    const int played = GameInfo::getGamesPlayed();
    const bool blocked = reviveBlocked(scene->getFailNumber(), GameInfo::getMaxReviveCount(), played, score);
    // The offer needs a network, video interstitials that are enabled and available, and
    // reviveBlocked false. showView then builds the screen through onShowView.
    if (Device::getNetworkType() != 0 && adManager->isInterstitialEnabled(true) && !blocked &&
        adManager->isInterstitialAvailable(true)) {
        showView(REVIVE_VIEW);
    }
    // getActiveView stays null when the offer was not shown or ReviveScreen::create failed, so a
    // loss always ends on some screen.
    if (!getActiveView()) {
        // No offer (or it could not be built): the result screen.
        GameInfo::setNeedReloadBanner(true);
        showView(RESULT_VIEW);
    }
    // Set at each loss. For example, a score of 9 with 3 games played asks for the tutorial, and a
    // score of 10 does not; the global flag holds only below 3 games.
    GameInfo::setTutorialNeeded(score <= 9 && played < 4);
    GameInfo::setTutorialNeededGlobal(played < 3);
    losing = false;
}

void GameView::onShowView(int id) {
    // The new screen has not answered yet.
    screenAnswer = -1;
    if (id == REVIVE_VIEW) {
        // Any earlier screen with the same id is deleted first, so each showing gets a fresh
        // screen.
        deleteView(REVIVE_VIEW);
        reviveScreen = ReviveScreen::create(this, this);
        if (reviveScreen) addViewWithID(reviveScreen, REVIVE_VIEW);
    } else if (id == RESULT_VIEW) {
        deleteView(RESULT_VIEW);
        resultScreen = ResultScreen::create(this, this);
        if (resultScreen) addViewWithID(resultScreen, RESULT_VIEW);
    }
}

void GameView::onChildDeactivated(int id) {
    if (id == REVIVE_VIEW) {
        // Answer 1 (the countdown ran out): the revive screen has already
        // switched to the result screen.
        if (screenAnswer == 0 && !adManager->showInterstitialVideoAd()) {
            // The video could not be shown: the run still ends properly.
            GameInfo::setNeedReloadBanner(true);
            showView(RESULT_VIEW);
        }
    } else if (id == RESULT_VIEW) {
        // With answer -1 (closed without answering) processResultScreenAction takes neither
        // branch.
        processResultScreenAction(screenAnswer);
    }
}

void GameView::processResultScreenAction(int answer) {
    if (answer == ResultScreen::REPLAY) {
        GameInfo::startGameWithReason(START_GAME_REASON_RESTART);
        losing = false;
        loadGame();
        onRestart();
    } else if (answer == ResultScreen::HOME) {
        goToMainMenu();
    }
}

// The answer is only stored here; it takes effect when the child deactivates.
void GameView::onResultScreenButtonPressed(int answer) { screenAnswer = answer; }
void GameView::onReviveScreenButtonPressed(int answer) { screenAnswer = answer; }

// The HUD re-reads the scene's total score; the candy itself is not used.
void GameView::onCandyCollected(Candy*) { hud->addAndUpdateScoreLabel(getLevelScore()); }
void GameView::onBubbleBurst() { hud->addAndUpdatePopedBubblesCount(scene->getPopedBubblesCount()); }
void GameView::onTutorialStart() { hud->onTutorialStart(); }
void GameView::onTutorialEnd() { hud->onTutorialEnd(); }

int GameView::getLevelScore() { return scene ? scene->getLevelScore() : 0; }

int GameView::getCurrentPack() {
    Box* box = GameInfo::getCurrentBox();
    return box ? int(box->getBoxId()) : 0;
}

// ---- the promotion between games ----

namespace {
LString* ascii(const char* text) { return LString::createWithAscii(text); }
}  // namespace

// The picture is found by its child name.
InterstitialBanner* GameView::getInterstitial() {
    auto* shown = dynamic_cast<InterstitialBanner*>(getChildWithName(ascii("interstitial")));
    // One that has faded out is gone, though it is removed only at the
    // next update.
    return shown && !shown->markedForRemoval ? shown : nullptr;
}

Button* GameView::provideActionButton(BaseBanner* banner) {
    return InterstitialBanner::createActionButton(banner, InterstitialBanner::BUTTON_ACTION);
}

Button* GameView::provideCloseButton(BaseBanner*) {
    return InterstitialBanner::createCloseButton(InterstitialBanner::BUTTON_CLOSE);
}

void GameView::interstitialOpened(BaseBanner* banner) {
    if (BaseElement* shown = getInterstitial()) shown->setTouchMode(TOUCHABLE, true);
    if (banner) AdAnalyticsHelper::logShowEvent(ascii("FULLSCREEN"), ascii("BETWEEN_LEVELS"), banner->id);
}

void GameView::interstitialActionPressed(BaseBanner* banner) {
    Factory::playTapSound();
    if (!banner) return;
    AdAnalyticsHelper::logPressedEvent(ascii("FULLSCREEN"), ascii("BETWEEN_LEVELS"), banner->id);
    PromoLinks::openLink(banner->url.get());
}

void GameView::interstitialCancelPressed(BaseBanner*) { Factory::playTapSound(); }

// Sets only adClosed, so unless a video close is still pending, update treats this as a plain
// close and resumes the run.
void GameView::interstitialClosed(BaseBanner*) { adClosed.store(true, std::memory_order_release); }

// Closing a popup always unpauses the scene.
void GameView::popupClosed(Popup*) { scene->setPause(false); }
void GameView::popupClosePressed(Popup*) { Factory::playTapSound(); }

// An active child view receives the activation in place of the game's music.
void GameView::onActivated() {
    if (View* child = getActiveView())
        child->onActivated();
    else
        playMusic();
}

// Leaving the screen stops the music and frees the game pack and the current box's pack.
void GameView::onDeactivated() {
    if (SoundMgr* s = sound()) s->stopMusic();
    freeRequiredResources();
}
