#pragma once
// The game screen: owns the play field, the head-up display and the pause
// screen, and shows the revive offer (child view 1) or the result screen
// (child view 0) after a loss. It loads each game (box parameters, a fresh
// run, the interstitial decision), pauses and resumes, restarts, returns
// to the menu, and reacts to full-screen ads closing.
//
// Ad clients report a closed ad on their own threads: the report only sets
// atomic flags, and the next update on the main thread acts on them.
//
// What the root view does for it:
// - loadView(2, parameters): after the loading screen has loaded the packs
//   queued by enqueueRequiredResources(), GameView::create(root, root,
//   parameters) as child view 2, then showView(2);
// - setEnabled(false) (focus lost, window minimised): setRootViewWasDisabled
//   (true), which shows the pause screen; setEnabled(true) never resumes (a
//   reactivation that follows a full-screen ad is read with
//   takeAdJustClosed());
// - the back button reaches processButtonDown through the view stack (a
//   promotion picture on the screen takes it first and closes);
// - each frame after its own update: AlertPopups::instance().update(the
//   current screen), and once WyvAchievementNotificationView::setHostSource
//   with the current screen, so alerts and achievement notices show here.

#include <atomic>

#include "classes/game/GameScene.h"
#include "classes/game/views/GameHud.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/game/views/ResultScreen.h"
#include "classes/game/views/ReviveScreen.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/banners/InterstitialBanner.h"
#include "core/View.h"
#include "res_gen/Resources.h"
#include "visual/widgets/Popup.h"

class LDictionary;

// What the game screen needs from the root view.
class Box;

class GameViewRoot {
public:
    // Switches the root to the view (1: the menu) with the parameters.
    virtual void loadView(int viewId, LDictionary* parameters) = 0;
    virtual ~GameViewRoot() = default;
};

class GameView : public View,
                 public GameSceneDelegate,
                 public PopupDelegate,
                 public ResultScreenDelegate,
                 public PauseScreenDelegate,
                 public ReviveScreenDelegate,
                 public GameHudDelegate,
                 public AdSystemViewDelegate,
                 public InterstitialBannerDelegate {
public:
    enum ChildView : int { RESULT_VIEW = 0, REVIVE_VIEW = 1 };
    static constexpr int kGameMusic = RES_SND_GAME_MUSIC;

    const char* className() const override { return "GameView"; }

    // Autoreleased; builds the screen and loads the first game. Null when
    // the game's pictures are not loaded.
    static GameView* create(View* parentView, GameViewRoot* root, const LDictionary* parameters);
    virtual GameView* init(View* parentView, GameViewRoot* root, const LDictionary* parameters);

private:
    // The base class's initialiser stays out of reach: this class is set
    // up only through the one above.
    using View::init;

public:
    void dealloc() override;

    // The packs a game needs: the game pack and the current box's pack.
    static void enqueueRequiredResources();
    // The same for a game of the given box (null: the box's own pack is
    // left out); loaded resources are not queued again.
    static void enqueueRequiredResources(Box* box);
    // Puts on the font pages the glyphs of every text that changes while a
    // run plays (the score, the score tips, the revive countdown), so that
    // no frame of a run rasterises or uploads a glyph. Main thread.
    static void prepareGlyphs();
    static void freeRequiredResources();

    void loadGame();
    void goToMainMenu();
    void onRestart();
    // The interstitial decision at each game load; true when a full-screen
    // ad is being shown.
    bool showInterstitialIfNeaded();
    // After a full-screen ad closed (at the next update).
    void processInterstitialShowed(bool video);
    void processResultScreenAction(int answer);
    // Neither paused nor lost.
    bool isPlaying();
    // The application lost focus (disabled true): pause unless a child
    // view is up.
    void setRootViewWasDisabled(bool disabled);
    // 0 pauses (unless losing).
    void onButtonPressed(int id);
    // Whether the revive offer may follow a loss with these facts.
    static bool reviveBlocked(int failNumber, int maxReviveCount, int gamesPlayed, int levelScore);

    // ---- View ----
    void update(float dt) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;
    void onActivated() override;
    void onDeactivated() override;
    void onShowView(int id) override;
    void onChildDeactivated(int id) override;

    // ---- GameSceneDelegate ----
    void onGameLostAnimation() override;
    void onGameLost() override;
    void onCandyCollected(Candy* candy) override;
    void onBubbleBurst() override;
    void onTutorialStart() override;
    void onTutorialEnd() override;

    // ---- the screens ----
    int getLevelScore() override;
    int getCurrentPack() override;
    void onPauseScreenButtonPressed(int id) override;
    void onResultScreenButtonPressed(int answer) override;
    void onReviveScreenButtonPressed(int answer) override;
    void onGameHudButtonPressed(int id) override;
    void popupClosed(Popup* popup) override;
    void popupClosePressed(Popup* popup) override;

    // ---- AdSystemViewDelegate (any thread) ----
    void onViewInterstitialClosed(bool isVideo) override;

    // ---- InterstitialBannerDelegate: the promotion between games ----
    // Its close ends like a full-screen ad's: the next update resumes the
    // run (the scene stays paused while the picture is up).
    void interstitialActionPressed(BaseBanner* banner) override;
    void interstitialCancelPressed(BaseBanner* banner) override;
    void interstitialOpened(BaseBanner* banner) override;
    void interstitialClosed(BaseBanner* banner) override;
    Button* provideActionButton(BaseBanner* banner) override;
    Button* provideCloseButton(BaseBanner* banner) override;
    // The promotion picture on the screen, or null.
    InterstitialBanner* getInterstitial();

    GameScene* getScene() const { return scene; }
    GameHud* getHud() const { return hud; }
    PauseScreen* getPauseScreen() const { return pauseScreen; }
    ReviveScreen* getReviveScreen() const { return reviveScreen; }
    ResultScreen* getResultScreen() const { return resultScreen; }
    bool isLosing() const { return losing; }
    // Read (and cleared) by the root view: the last reactivation followed a
    // full-screen ad and must not pause.
    bool takeAdJustClosed() { return adJustClosed.exchange(false); }

    GameViewRoot* root;  // not retained
    GameScene* scene;    // child
    ResultScreen* resultScreen;
    PauseScreen* pauseScreen;  // child
    ReviveScreen* reviveScreen;
    GameHud* hud;  // child
    AdSystemManager* adManager;
    std::atomic<bool> adClosed;
    std::atomic<bool> videoClosed;
    std::atomic<bool> adJustClosed;
    bool losing;
    // The last answer of the revive or result screen; -1 while the screen
    // shown has not answered (closing it then does nothing).
    int screenAnswer = -1;

private:
    void pause();
    void playMusic();
};
