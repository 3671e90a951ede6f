// Unlocking a locked box from the menu: which popup the press of a locked
// card brings (coins, network, store switched off, the store's products),
// and what the popup's OK does (spending coins, buying in the store with
// each outcome, a price tier the store has no product for).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MenuWorld.h"
#include "buildconfig/LBuildIdentifiers.h"
#include "classes/helpers/GameInfo.h"
#include "native/MainQueue.h"
#include "net/linux/LocalStore.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"

namespace menutest {
namespace {

// How setUpStore prepares the store for a case: Off writes no products file, so LF_STORE_PRODUCTS
// stays unset as SetUp left it; NotAsked writes the file but never requests products; Answered and
// AnsweredHardcoded both request products and settle, the latter with the currency code
// "hardcoded".
enum class Store { Off, NotAsked, Answered, AnsweredHardcoded };
// What offer() reads from the open purchase popup: Buy when it has a child named "price", Coins
// when it has one named "target", None when there is no popup or it has neither.
enum class Offer { None, Coins, Buy };

class MenuUnlockTest : public MenuWorldTest {
protected:
    void SetUp() override {
        MenuWorldTest::SetUp();
        // The local store is reset on both sides of the base fixture because the table tests call
        // TearDown and SetUp between cases, and products or journal lines from one case must not
        // reach the next.
        LStore::LocalStore::resetForTesting();
    }
    void TearDown() override {
        LStore::LocalStore::resetForTesting();
        MenuWorldTest::TearDown();
    }
    // A products file with the six box products, each payment ending as
    // `purchase`; the store is then on.
    void openStore(const std::string& purchase, const std::string& currency = "GBP") {
        // Two name prefixes with three numbered products each; every product id is the build's
        // APP_ID, a dot and one of these names.
        static const char* const names[] = {"secondpack1", "secondpack2", "secondpack3",
                                            "thirdpack1",  "thirdpack2",  "thirdpack3"};
        std::string json = "{\"products\": [";
        for (int i = 0; i < 6; ++i) {
            // A comma only before entries after the first, so the array has no trailing comma: i =
            // 0 adds none, i = 1 to 5 add one each.
            if (i) json += ",";
            json += std::string("{\"id\": \"") + LBuildConfig::APP_ID + "." + names[i] +
                    "\", \"price\": 2.99, \"locale\": \"en_GB\", \"currency_symbol\": \"£\", \"currency_code\": \"" +
                    currency + "\", \"purchase\": \"" + purchase + "\"}";
        }
        json += "]}";
        // The file goes in this case's own temporary folder, and the variable is overwritten
        // (third argument 1) so a later case points at its own file.
        lftest::writeFile(dir + "/products.json", json);
        setenv("LF_STORE_PRODUCTS", (dir + "/products.json").c_str(), 1);
    }
    void setUpStore(Store s, const std::string& purchase = "purchased") {
        // Returning before openStore leaves no products file and the variable unset.
        if (s == Store::Off) return;
        openStore(purchase, s == Store::AnsweredHardcoded ? "hardcoded" : "GBP");
        // NotAsked stops here: the products exist, but the store has never asked for them.
        if (s != Store::NotAsked) {
            store->requestProducts();
            // Without settling, the store's answer would still be queued when the menu opens.
            settle();
        }
    }
    void settle() {
        // Steps in 0.02 s slices, at most 50 of them (about one second), and stops early once the
        // main queue holds work after a step; the closing 0.1 s run then drains that work and lets
        // the menu react.
        for (int i = 0; i < 50 && LNative::MainQueue::pending() == 0; ++i) run(0.02f);
        run(0.1f);
    }
    BaseElement* purchasePopup() { return findNamed(menu, "purchasePopup"); }
    Offer offer() {
        BaseElement* p = purchasePopup();
        // No popup at all counts as no offer, the same as a popup with neither marker.
        if (!p) return Offer::None;
        if (findNamed(p, "price")) return Offer::Buy;
        if (findNamed(p, "target")) return Offer::Coins;
        return Offer::None;
    }
    // Counts only direct children of the menu, not deeper descendants. This lets a test see a
    // second popup stacked beside the first. A menu without a children list gives 0; the loop
    // bound is inclusive because lastIndex() is the last valid index.
    int popupsNamed(const char* name) {
        int n = 0;
        LArray<BaseElement>* children = menu->getChildren();
        for (int i = 0; children && i <= children->lastIndex(); ++i)
            if (BaseElement* c = children->safeObjectAtIndex(i); c && c->name && c->name->asUtf8() == name) ++n;
        return n;
    }
    // The OK press asserts that a button was found, so pressing with no purchase popup open fails
    // the test.
    void pressOk() { press(findLButton(purchasePopup(), MenuView::BUTTON_OK)); }
    bool purchaseAsked() {
        const auto j = LStore::LocalStore::journal();
        // rfind with position 0 only matches at the start, so this is a prefix test: any journal
        // line beginning "addPayment" counts as a purchase request.
        return std::any_of(j.begin(), j.end(), [](const std::string& l) { return l.rfind("addPayment", 0) == 0; });
    }
};

TEST_F(MenuUnlockTest, LockedCardOffersWhatThePlayerCanDo) {
    struct Case {
        const char* what;
        int coins;
        const char* network;
        Store store;
        Offer offer;
        int error;  // string of the error popup, 0 for none
    };
    // SetUp configures the first unlock at 100 coins. So 100 coins is exactly enough and 99 is one
    // short; with too few coins, only a store that has answered with real prices offers to buy.
    const Case cases[] = {
        {"coins exactly the price, offline, no store", 100, "down", Store::Off, Offer::Coins, 0},
        {"more coins than the price", 250, "up", Store::Answered, Offer::Coins, 0},
        {"too few coins, offline", 99, "down", Store::Answered, Offer::None, STR_STRINGS_NO_NETWORK},
        {"too few coins, store off", 0, "up", Store::Off, Offer::None, STR_STRINGS_PURCHASES_OFF},
        {"too few coins, products not known yet", 0, "up", Store::NotAsked, Offer::None, STR_STRINGS_STORE_NO_PRODUCTS},
        {"too few coins, store prices are placeholders", 0, "up", Store::AnsweredHardcoded, Offer::None,
         STR_STRINGS_STORE_NO_PRODUCTS},
        {"too few coins, store answered", 10, "up", Store::Answered, Offer::Buy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up again gives each case fresh preferences, coins, store and
        // menu.
        TearDown();
        SetUp();
        // Set before the store and menu are made, so both see this case's network.
        setenv("LF_NETWORK", c.network, 1);
        GameInfo::addTotalCoins(c.coins);
        setUpStore(c.store);
        ASSERT_NE(openMenu(), nullptr);
        BoxViewElement* card = menu->getBoxElement(BOX_ID_SECOND);
        const int tapsBefore = taps();
        press(card);
        // 0.6 s lets the popup finish appearing before it is looked up.
        run(0.6f);
        // The card reports at once (no press animation, nothing held).
        EXPECT_FALSE(menu->isBoxHeld());
        EXPECT_FALSE(card->isPressing());
        EXPECT_GE(taps(), tapsBefore + 1);
        EXPECT_EQ(offer(), c.offer);
        EXPECT_EQ(menu->getLastErrorText(), c.error);
        EXPECT_EQ(findNamed(menu, "errorPopup") != nullptr, c.error != 0);
        // A locked card never asks the root for a game, whatever popup it brings.
        EXPECT_TRUE(root->loads.empty());
        // shot writes nothing unless LF_MENU_SHOTS is set.
        if (c.offer == Offer::Coins) shot("menu_unlock_coins_640x960");
        if (c.offer == Offer::Buy) shot("menu_unlock_buy_640x960");
        if (c.error == STR_STRINGS_NO_NETWORK) shot("menu_error_offline_640x960");
    }
}

TEST_F(MenuUnlockTest, ASecondPressOfALockedCardAddsNoSecondPopup) {
    for (bool enoughCoins : {true, false}) {
        SCOPED_TRACE(enoughCoins ? "coins" : "store");
        TearDown();
        SetUp();
        // With 100 coins both locked cards cost exactly 100, so the coins popup is the one
        // offered; with 0 coins the answered store offers buying.
        GameInfo::addTotalCoins(enoughCoins ? 100 : 0);
        setUpStore(Store::Answered);
        ASSERT_NE(openMenu(), nullptr);
        press(menu->getBoxElement(BOX_ID_SECOND));
        press(menu->getBoxElement(BOX_ID_THIRD));
        // A third request, made directly, after presses of two different locked cards; the first
        // popup must stay the only one and no error popup may appear.
        menu->showPurchasePackDialog(BOX_ID_SECOND);
        run(0.6f);
        EXPECT_EQ(popupsNamed("purchasePopup"), 1);
        EXPECT_EQ(popupsNamed("errorPopup"), 0);
    }
}

TEST_F(MenuUnlockTest, CoinsSpentOnOkUnlockTheBoxAndRaiseTheNextPrice) {
    GameInfo::addTotalCoins(100);
    ASSERT_NE(openMenu(), nullptr);
    // The third box costs the first price, 100, so the player's 100 coins are enough and end at 0.
    press(menu->getBoxElement(BOX_ID_THIRD));
    run(0.6f);
    ASSERT_EQ(offer(), Offer::Coins);
    pressOk();
    run(1.5f);
    EXPECT_EQ(GameInfo::getTotalCoins(), 0);
    EXPECT_EQ(menu->getShownCoins(), 0);
    EXPECT_EQ(boxes->getBoxWithId(BOX_ID_THIRD)->getBoxStatus(), BOX_STATUS_UNLOCKED);
    EXPECT_TRUE(menu->getBoxElement(BOX_ID_THIRD)->isShownUnlocked());
    // One box is still locked: its price is now the middle one.
    EXPECT_EQ(menu->getBoxElement(BOX_ID_SECOND)->getShownTarget(), 300);
    EXPECT_EQ(count(sound->played, RES_SND_MENU_BOX_OPENED), 1);
    EXPECT_EQ(purchasePopup(), nullptr);
    // The opened box now starts its game.
    press(menu->getBoxElement(BOX_ID_THIRD));
    run(1.5f);
    ASSERT_EQ(root->loads.size(), 1u);
    EXPECT_EQ(root->loads[0].pack, 2);
}

TEST_F(MenuUnlockTest, CoinsThatWentAwayWhileThePopupWasOpenUnlockNothing) {
    GameInfo::addTotalCoins(100);
    ASSERT_NE(openMenu(), nullptr);
    press(menu->getBoxElement(BOX_ID_SECOND));
    run(0.6f);
    ASSERT_EQ(offer(), Offer::Coins);
    // The coins drop from 100 to 50 after the popup was offered, so OK finds too few coins.
    GameInfo::addTotalCoins(-50);
    pressOk();
    run(1.0f);
    EXPECT_EQ(GameInfo::getTotalCoins(), 50);
    EXPECT_EQ(boxes->getBoxWithId(BOX_ID_SECOND)->getBoxStatus(), BOX_STATUS_LOCKED);
}

TEST_F(MenuUnlockTest, BuyingEndsAsTheStoreAnswers) {
    struct Case {
        const char* purchase;
        const char* networkAfter;
        int tier;
        bool unlocked;
        int error;
        bool storeAsked;
    };
    const Case cases[] = {
        {"purchased", "up", 0, true, 0, true},
        {"cancelled", "up", 0, false, 0, true},
        {"failed", "up", 0, false, STR_STRINGS_PURCHASE_FAILED, true},
        {"failed", "down", 0, false, STR_STRINGS_NO_NETWORK, true},
        // The first box bought at tier 2 would be offered at tier 2; a tier
        // beyond the three products has no product: refused like a store
        // that takes no payments, and the store is never asked.
        {"purchased", "up", 3, false, STR_STRINGS_PURCHASES_OFF, false},
        {"purchased", "up", -1, false, STR_STRINGS_PURCHASES_OFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.purchase) + " network " + c.networkAfter + " tier " + std::to_string(c.tier));
        TearDown();
        SetUp();
        // Replaces the boxes and store made by SetUp with ones at this case's tier. The player has
        // no coins, so every case, even one with an unusable tier, still gets the buy popup.
        configure(100, 300, c.tier);
        setUpStore(Store::Answered, c.purchase);
        ASSERT_NE(openMenu(), nullptr);
        press(menu->getBoxElement(BOX_ID_SECOND));
        run(0.6f);
        ASSERT_EQ(offer(), Offer::Buy);
        // The network changes only after the popup is up, so the offer is the same in every case;
        // "down" only changes how a failed payment is reported.
        setenv("LF_NETWORK", c.networkAfter, 1);
        const int boughtBefore = GameInfo::getBoxesBought();
        pressOk();
        // The busy overlay covers the menu while the store works.
        if (c.storeAsked) {
            EXPECT_NE(menu->getStoreOverlay(), nullptr);
        }
        // Waits for the store's answer, then gives the popups and the unlock a second to finish.
        settle();
        run(1.0f);
        EXPECT_EQ(menu->getStoreOverlay(), nullptr);
        EXPECT_EQ(purchaseAsked(), c.storeAsked);
        EXPECT_EQ(boxes->getBoxWithId(BOX_ID_SECOND)->getBoxStatus() == BOX_STATUS_UNLOCKED, c.unlocked);
        EXPECT_EQ(menu->getBoxElement(BOX_ID_SECOND)->isShownUnlocked(), c.unlocked);
        EXPECT_EQ(menu->getLastErrorText(), c.error);
        EXPECT_EQ(count(sound->played, RES_SND_MENU_BOX_OPENED), c.unlocked ? 1 : 0);
        EXPECT_EQ(GameInfo::getBoxesBought() - boughtBefore, c.unlocked ? 1 : 0);
    }
}

}  // namespace
}  // namespace menutest
