#pragma once
// The three boxes, the coin prices of unlocking them (from the
// configuration document) and unlocking itself. Owned by the root view;
// created during start-up and registered with the configuration manager,
// which tells it when a new configuration was stored.

#include <functional>

#include "classes/helpers/Box.h"
#include "classes/helpers/ConfigManagerDelegate.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

// Configuration elements read here (direct children of the root).
extern LString* const TAG_BOX_UNLOCK_COINS_MIN;
extern LString* const TAG_BOX_UNLOCK_COINS_MIDDLE;

class BoxManager : public LObject, public ConfigManagerDelegate {
public:
    // Told when the unlock prices changed; implemented by the menu.
    class Delegate {
    public:
        virtual void onPricesUpdated() = 0;
        virtual ~Delegate() = default;
    };

    // Why an unlock for coins did not happen.
    enum UnlockResult : int {
        UNLOCK_DONE = 0,
        UNLOCK_NO_SUCH_BOX = 1,
        UNLOCK_ALREADY_UNLOCKED = 2,
        UNLOCK_NOT_ENOUGH_COINS = 3,
    };

    const char* className() const override { return "BoxManager"; }
    // Autoreleased manager with the prices of the configuration (null
    // leaves them 0); the boxes are made on first use.
    static BoxManager* createWithConfigXml(XMLNode* config);

    // Reads "box_unlock_coins_min" and "box_unlock_coins_middle"; an absent
    // element keeps the price it had, a text that is not a number reads 0,
    // and a negative price reads 0.
    void parseConfig(XMLNode* config);

    // The three boxes in id order (made on first call).
    LArray<Box>* getBoxes();
    // The box with that id, or null.
    Box* getBoxWithId(int id);
    int getLockedBoxesCount();
    // Unlocked boxes besides the first.
    int getUnlockedBoxesCount();
    // Coins the next unlock costs: with two boxes locked the minimum price,
    // with one locked the middle price (the box itself does not matter).
    int getTargetCoinsForUnlockBox(int id);

    // Unlocks the box (saved) and pushes the progress to the cloud copy.
    // Spends nothing: coins are the caller's business.
    void unlockBox(int id);
    // Unlocks a locked box when the player owns at least the current price:
    // spends the price, unlocks (saved, cloud copy updated) and tells the
    // delegate that the prices changed when the menu is on screen. Nothing
    // changes on any other result.
    UnlockResult unlockBoxForCoins(int id);

    // The menu, or null; not retained.
    void setDelegate(Delegate* delegate) { delegate_ = delegate; }
    Delegate* getDelegate() const { return delegate_; }

    // Where onConfigChanged reads the current configuration document;
    // without one, ConfigManager::getConfig (the stored download, else the
    // bundle's default). A source that gives null keeps the prices.
    void setConfigSource(std::function<XMLNode*()> source) { configSource_ = std::move(source); }
    // Whether the menu is the root view's active screen; the delegate is
    // only told while it is (it may be gone otherwise). Without one the
    // delegate is not told.
    void setMenuActiveCheck(std::function<bool()> check) { menuActive_ = std::move(check); }

    // ConfigManagerDelegate: re-reads the prices and tells the delegate
    // when the menu is on screen.
    void onConfigChanged() override;

    int getCoinsMin() const { return coinsMin_; }
    int getCoinsMiddle() const { return coinsMiddle_; }

private:
    void createBoxes();
    void tellPricesUpdated();

    utility::shared<LArray<Box>> boxes_;
    int oneLockedCount_;
    int twoLockedCount_;
    int coinsMiddle_;
    int coinsMin_;
    Delegate* delegate_;
    std::function<XMLNode*()> configSource_;
    std::function<bool()> menuActive_;
};
