#pragma once
// The root of the game's view tree. It owns the five screens by view id
// (0 start-up, 1 menu, 2 game, 3 loading, 4 restore), the three long-lived
// game services (configuration, boxes, store), the road between screens
// through the loading screen (loadView), URL opening for the whole game,
// the pause when the application loses focus during a game, the launch
// analytics, and the per-frame work that is not a screen's: timers, the
// alert popups and the host of the achievement notices.
//
// Main thread only.

#include "classes/game/views/GameView.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/menu/MenuView.h"
#include "core/View.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"

class LString;
class LoadingView;
class RestoreView;

class RootView : public View,
                 public ScorerDelegate,
                 public BannerSystemManager::Delegate,
                 public GameViewRoot,
                 public MenuViewRoot {
public:
    enum ViewId : int {
        VIEW_STARTUP = 0,
        VIEW_MENU = 1,
        VIEW_GAME = 2,
        VIEW_LOADING = 3,
        VIEW_RESTORE = 4,
    };

    const char* className() const override { return "RootView"; }

    // Autoreleased, initialised; null when init fails.
    static RootView* create();
    // The application's root view, or null (no application or another
    // kind of root).
    static RootView* current();

    LObject* init() override;
    void dealloc() override;

    void draw() override;
    void update(float dt) override;
    void setEnabled(bool enabled) override;
    void onShowView(int id) override;
    void onChildDeactivated(int id) override;

    // ---- services (null before the start-up screen made them) ----
    PurchaseManager* getPurchaseManager() override { return purchaseManager_.get(); }
    BoxManager* getBoxManager() override { return boxManager_.get(); }
    ConfigManager* getConfigManager() const { return configManager_.get(); }
    // Retain the new manager, then release the old one (the same object
    // may be set again).
    void setPurchaseManager(PurchaseManager* manager);
    void setBoxManager(BoxManager* manager);
    void setConfigManager(ConfigManager* manager);

    // ---- screens ----
    // Changes screens through the loading screen: keeps a copy of the
    // parameters for the target, starts loading its packs and shows the
    // loading screen, which shows the target once they are in. Null
    // parameters count as an empty dictionary. Refused while a load is
    // under way (the loading screen shown or being switched to).
    void loadView(int viewId, const LDictionary* parameters);
    void loadView(int viewId, LDictionary* parameters) override;
    // Starts re-binding the textures after a lost graphics context.
    void restoreView();
    bool isRestoring() const { return restoring_; }

    MenuView* getMenuView() const { return menuView_; }
    GameView* getGameView() const { return gameView_; }
    LoadingView* getLoadingView() const { return loadingView_; }
    RestoreView* getRestoreView() const { return restoreView_; }
    // The parameters kept for the next menu or game (null when none).
    const LDictionary* getViewParameters() const { return viewParameters_.get(); }
    bool isPauseOnArrival() const { return pauseOnArrival_; }
    // The id of the active child, or -1.
    int activeViewId() const;

    // ---- platform ----
    // Opens the address; when the system cannot, tells the player that no
    // browser is available.
    void openUrl(LString* url) override;
    // Ends the program as closing the window does: the shell resigns,
    // backgrounds and terminates the application (preferences saved) and
    // the process exits with status 0.
    void quitApplication() override;
    static void showBrowserOffNotification();

    // The game service: the start-up screen's one set-up, and a sign-in the
    // player asked for.
    void setupSocialOnce();
    void setupManualSocial() override;
    // Asks the store for its products again when the last request failed
    // or no real products are known (called each time the root is enabled).
    void updatePurchasesData();

    // ---- ScorerDelegate ----
    void scorerSignedIn() override;
    void triedToAuthenticate(bool success) override;

    // ---- BannerSystemManager::Delegate ----
    void bannerSystemsLoaded() override;

    // Whether this process was started from a reminder notification (the
    // "push_id" of the session-start event); false on desktops, where a
    // reminder never starts the game.
    static bool launchedFromLocalNotification();

    // Queues the game's packs (and those of the current box, else box 1)
    // on the loader thread; the root does it each time the menu takes
    // input, so that a box opens without waiting for them.
    void preloadGamePacks();
    // Whether the game's packs were queued since the menu last took input.
    bool gamePacksPreloaded() const { return gamePacksPreloaded_; }
    // Whether this frame's drawing ends with one warm-up draw: the menu
    // takes input, uploads no picture in this frame and the game's packs
    // are loaded and in graphics memory, so the draws of the cross-fades
    // and the game screen's first frames are prepared while the menu
    // waits; once a touch is under way (see MenuView::isTouchUnderway),
    // only the cross-fades' (see gfx/DrawWarmUp.h).
    bool warmUpDue() const { return warmUpDue_; }

private:
    // Whether the fonts of the game's changing texts are loaded (answered
    // without waiting for the loader thread).
    static bool gameFontsLoaded();
    // The root's own frame work besides the screens.
    void updateOverlays();
    // True once a resource of the game's packs failed to load: the game
    // has said which file on stderr and ends with status 1, as the screen
    // that needed it might not be one the player can leave.
    bool stopOnDamagedResource();

    MenuView* menuView_ = nullptr;        // view 1 while it exists
    GameView* gameView_ = nullptr;        // view 2 while it exists
    LoadingView* loadingView_ = nullptr;  // view 3, kept for the process
    RestoreView* restoreView_ = nullptr;  // view 4 while a restore runs
    // What the next menu or game screen is built with; dropped once it is.
    utility::shared<LDictionary> viewParameters_;
    bool restoring_ = false;
    bool gamePacksPreloaded_ = false;
    // Whether the game's glyphs were put on the pages since the menu last
    // took input (see GameView::prepareGlyphs).
    bool gameGlyphsPrepared_ = false;
    bool warmUpDue_ = false;
    // How many of the game's blend modes, first needed first, it covers.
    int warmUpModes_ = 0;
    bool menuShownDue_ = false;  // LF_QUIT_AT_MENU: tell when this frame is drawn
    utility::shared<PurchaseManager> purchaseManager_;
    utility::shared<BoxManager> boxManager_;
    utility::shared<ConfigManager> configManager_;
    bool pauseOnArrival_ = false;
    bool stoppedOnDamagedResource_ = false;
};
