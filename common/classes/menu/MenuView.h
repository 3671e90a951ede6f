#pragma once
// The main menu (view 1 of the root view): the three boxes in a scrolling
// column ending with the coming-soon card, the coin count, the top bar's
// leaderboards, achievements and settings buttons, and the settings screen
// as a hidden child. From it the player starts a box, unlocks a locked box
// with coins or buys it in the store, and leaves the game through the exit
// popup of the back button.
//
// The promotion curtain at the top and the more-games list in the column
// come from the promotion layer: recreateCurtainBanner, createMoreGamesList,
// forceMoreGamesBanner, recreateCrossPromo and tryForceCrossPromo are the
// places where it plugs in.

#include <initializer_list>
#include <map>
#include <memory>

#include "classes/helpers/BoxManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/WYVCloudAccessor.h"
#include "classes/helpers/banners/InterstitialBanner.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "classes/menu/BoxViewElement.h"
#include "classes/menu/SettingsView.h"
#include "core/View.h"
#include "visual/widgets/Popup.h"
#include "visual/widgets/Processing.h"
#include "visual/images/Image.h"

class CloudPopups;
class LDictionary;
class MoreGamesBanner;
class LTPopup;
class ScrollableContainer;
class VBox;

// What the menu and its settings screen need from the root view.
class MenuViewRoot {
public:
    // Switches the root to the view (2: the game) with the parameters.
    virtual void loadView(int viewId, LDictionary* parameters) = 0;
    // The player asked to sign in to the game service.
    virtual void setupManualSocial() = 0;
    // Opens an address for the player.
    virtual void openUrl(LString* url) = 0;
    virtual BoxManager* getBoxManager() = 0;
    virtual PurchaseManager* getPurchaseManager() = 0;
    // Ends the program with status 0 (the menu has saved the preferences).
    virtual void quitApplication() = 0;
    virtual ~MenuViewRoot() = default;
};

class MenuView : public View,
                 public PopupDelegate,
                 public ButtonDelegate,
                 public PurchaseMgrDelegate,
                 public ProcessingDelegate,
                 public PromoBannerDelegate,
                 public BoxViewElementDelegate,
                 public InterstitialBannerDelegate,
                 public WYVCloudDelegate,
                 public SettingsViewDelegate,
                 public BoxManager::Delegate {
public:
    // Ids of the top-bar buttons.
    enum TopButton : int { BUTTON_LEADERBOARDS = 0, BUTTON_ACHIEVEMENTS = 1, BUTTON_SETTINGS = 2 };
    // Ids of the popup buttons.
    enum PopupButton : int { BUTTON_QUIT = 4, BUTTON_STAY = 5, BUTTON_CLOSE = 7, BUTTON_OK = 8 };

    const char* className() const override { return "MenuView"; }

    // Autoreleased menu; the parameters are not used. Null when the menu's
    // pictures are not loaded.
    static MenuView* create(View* parentView, MenuViewRoot* root, const LDictionary* parameters);
    virtual MenuView* init(View* parentView, MenuViewRoot* root, const LDictionary* parameters);

private:
    // The base class's initialiser stays out of reach: this class is set
    // up only through the one above.
    using View::init;

public:
    void dealloc() override;
    ~MenuView() override;  // where the cloud popups' class is known

    // The packs the menu needs.
    static const int* requiredPacks();
    static void enqueueRequiredResources();
    // Of the common pack and the menu's, what the first menu of a launch
    // does not show (popups and the veil behind them, the settings screen,
    // the game's shared pictures, the box-opened fanfare, the pictures of
    // the closed curtain, the buttons other than the top bar's): loaded once
    // the menu takes input, ended by -1.
    static const int* laterResources();
    // Of those, what a player can reach at once (the curtain's view: it can
    // be pulled down as soon as the menu takes input): queued first, ended
    // by -1.
    static const int* soonestLaterResources();
    // The launch's run: the common pack and the menu's, the later
    // resources put off; the boxes' atlas starts decoding ahead at once.
    static void enqueueLaunchResources();
    static void freeRequiredResources();

    // Rebuilds the coin count and refreshes every card.
    void refreshData();
    // After a round of the banner feed: the more-games list and the curtain
    // are made again.
    void recreateCrossPromo();
    // The application became active or inactive with the menu on screen.
    void tryForceCrossPromo();

    // ---- View ----
    void onActivated() override;
    void onDeactivated() override;
    void onChildDeactivated(int id) override;
    void update(float dt) override;

    // ---- ButtonDelegate: the top bar ----
    void onButtonPressed(int id) override;
    // ---- BoxViewElementDelegate ----
    void onBoxButtonPressed(BoxId id) override;
    void onBoxButtonDown(BoxId id) override;
    // ---- PurchaseMgrDelegate ----
    void boxPurchased(BoxId box) override;
    void boxPurchaseFailed(IapErrorCode code) override;
    void finishedRestoringPurchasedItems() override {}
    void failedRestoringPurchasedItems() override {}
    // ---- PopupDelegate ----
    void popupClosePressed(Popup* popup) override;
    // ---- ProcessingDelegate ----
    void handleUserProcessingInterrupt() override {}
    // ---- PromoBannerDelegate: nothing to do when the curtain moves ----
    void promoBannerOpen() override {}
    void promoBannerClose() override {}
    // ---- InterstitialBannerDelegate: the after-load promotion ----
    void interstitialActionPressed(BaseBanner* banner) override;
    void interstitialCancelPressed(BaseBanner* banner) override;
    void interstitialOpened(BaseBanner* banner) override;
    void interstitialClosed(BaseBanner* banner) override;
    Button* provideActionButton(BaseBanner* banner) override;
    Button* provideCloseButton(BaseBanner* banner) override;
    // ---- WYVCloudDelegate, BoxManager::Delegate ----
    void onProgressRestored() override { refreshData(); }
    void onPricesUpdated() override { refreshData(); }
    // ---- SettingsViewDelegate ----
    void onSettingsViewButtonPressed(int id) override;

    // The unlock offer of a locked box: the purchase popup, or the error
    // popup of why the box cannot be bought now.
    void showPurchasePackDialog(BoxId id);
    // Starts the game of the box; once per menu (later calls do nothing).
    void loadPack(BoxId id);
    bool isOpeningBox() const { return opening; }
    // A box became unlocked (with coins, or purchased).
    void boxOpened(BoxId id, bool purchased);

    // ---- what the menu shows, for the root view and tests ----
    BoxViewElement* getBoxElement(BoxId id) const;
    BaseElement* getCoinsGroup() const { return coinsGroup; }
    ScrollableContainer* getScroller() const { return scroller; }
    VBox* getBoxColumn() const { return boxColumn; }
    // The settings screen, made (hidden, over the menu) when first wanted.
    SettingsView* getSettings();
    PromoBanner* getCurtain() const { return curtain; }
    MoreGamesBanner* getMoreGames() const { return moreGames; }
    Processing* getStoreOverlay() const { return storeOverlay.get(); }
    bool isBoxHeld() const { return boxHeld; }
    // Whether a touch of the player's is under way: a finger on the
    // column, a touch or a tap waiting to reach a card, or a box being
    // opened.
    bool isTouchUnderway() const;
    // The count the coins group shows.
    int getShownCoins() const { return shownCoins; }
    // The text (string id) of the last error popup shown, or 0.
    int getLastErrorText() const { return lastErrorText; }
    // The game service's leaderboards (state 0) or achievements (state 1)
    // view, drawn over the menu.
    void showServiceView(int state);
    // Whether the after-load promotion was offered in this process.
    static bool crossPromoInterstitialOffered();
    static void resetForTesting();

private:
    // The column of cards in its scroller, under the title; the backdrop
    // pictures are what the cards fade into above the list.
    void initBoxSelect(std::initializer_list<Image*> backdrop);
    void initTopView();
    // Sets the scroller's points from the column as it is now.
    void updateScrollPoints();
    void addUpdateCoinsCount();
    LTPopup* createPurchasePopup(BoxId id);
    LTPopup* createExitPopup();
    float purchasePopupHeight() const;
    void showErrorPopup(int stringId);
    void hideStoreOverlay();
    void onReturnFromChild();
    void showCloudNoticeIfNeeded();
    // ---- the promotion layer's places ----
    void recreateCurtainBanner();
    void createMoreGamesList();
    void createComingSoon();
    void forceMoreGamesBanner();
    bool curtainOpen() const;
    void playMusic();

    std::map<BoxId, BoxViewElement*> boxElements;  // not retained (in the column)
    PromoBanner* curtain = nullptr;                          // child, or null
    BaseElement* coinsGroup = nullptr;                       // child
    VBox* boxColumn = nullptr;                               // in the scroller
    ScrollableContainer* scroller = nullptr;                 // child
    MoreGamesBanner* moreGames = nullptr;                    // in the column, or null
    SettingsView* settings = nullptr;                        // child once made, or null
    utility::shared<Image> coinPicture;                      // moved between coin rows
    utility::shared<Processing> storeOverlay;                // while shown
    bool boxHeld = false;
    bool opening = false;  // a box's game was asked for
    BoxId heldBox = BOX_ID_FIRST;
    int shownCoins = 0;
    // The column's height and number of children when the points were set.
    float pointsColumnHeight = -1;
    int pointsColumnChildren = -1;
    int lastErrorText = 0;
    MenuViewRoot* root = nullptr;  // not retained
    std::unique_ptr<CloudPopups> cloudPopups;
};
