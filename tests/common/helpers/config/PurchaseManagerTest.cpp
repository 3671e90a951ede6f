// The box store over the local store layer: product ids by tier and locked
// boxes, placeholder and store prices, purchases with their outcomes and
// error codes, restores, and the tier from a new configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ConfigTestServer.h"
#include "buildconfig/LBuildIdentifiers.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/PurchaseManager.h"
#include "common/support/GameTestSupport.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "net/linux/LocalStore.h"
#include "support/TestDirs.h"

using gametest::parseXml;
using gametest::S;

namespace {

// Builds a full store product id by putting the build's app id and a dot before the bare name. For
// example, pid("thirdpack2") gives APP_ID + ".thirdpack2". Every expected id in these tests is
// built this way.
std::string pid(const std::string& name) { return std::string(LBuildConfig::APP_ID) + "." + name; }
// Maps a null LString to the text "<null>" so a missing product id or price can be compared like
// any other string.
std::string str(LString* s) { return s ? s->asUtf8() : std::string("<null>"); }

// The six product names in the order the products file lists them, which is also the order
// getProductIds must return. Indices 0 to 2 belong to the second box and 3 to 5 to the third.
const char* const kNames[6] = {"secondpack1", "secondpack2", "secondpack3", "thirdpack1", "thirdpack2", "thirdpack3"};

// Notes every report of the box store.
class Screen : public PurchaseMgrDelegate {
public:
    // Each callback appends one line of text, so a test compares the whole ordered sequence of
    // reports, such as {"bought 2", "restored"}. Box ids and error codes are written as their
    // integer values.
    void boxPurchased(BoxId box) override { events.push_back("bought " + std::to_string(box)); }
    void boxPurchaseFailed(IapErrorCode code) override { events.push_back("failed " + std::to_string(code)); }
    void finishedRestoringPurchasedItems() override { events.push_back("restored"); }
    void failedRestoringPurchasedItems() override { events.push_back("restore failed"); }
    std::vector<std::string> events;
};

// tierConfig(1) gives a config whose only element is box_unlock_price_tariff set to 1.
// PurchaseManager reads its price tier from that element.
std::string tierConfig(int tier) {
    return "<config><box_unlock_price_tariff>" + std::to_string(tier) + "</box_unlock_price_tariff></config>";
}

// Every test starts with an emptied main queue, a reset local store, no products file, no network
// override, a new temporary folder and one retained BoxManager. That box manager is shared by
// every PurchaseManager the test creates.
class PurchaseManagerTest : public gametest::GamePrefsFixture {
protected:
    void SetUp() override {
        GamePrefsFixture::SetUp();
        // The queue is emptied and the store reset before anything is created, so nothing left
        // from an earlier test reaches this one.
        LNative::MainQueue::clear();
        LStore::LocalStore::resetForTesting();
        // With LF_STORE_PRODUCTS unset the store is off; the "store off" purchase row depends on
        // this. Tests that want a store call useStore.
        unsetenv("LF_STORE_PRODUCTS");
        unsetenv("LF_NETWORK");
        dir_ = lftest::makeTempDir("box-store");
        launch();
        // The box manager is made without a config and retained for the whole test. getIapId needs
        // it, because the product sold for a box depends on which boxes are locked.
        boxes_ = BoxManager::createWithConfigXml(nullptr);
        boxes_->retain();
    }
    void TearDown() override {
        // Draining before the release lets store answers still on the queue run while boxes_ is
        // alive. Otherwise they would run in a later test or after the box manager is gone.
        LNative::MainQueue::drain();
        if (boxes_) boxes_->release();
        boxes_ = nullptr;
        // Removes the purchase records and the stored configuration some tests write. This keeps a
        // later test from restoring purchases or reading a stored tier.
        LNative::FileManager::remove(LStore::LocalStore::purchasesFile());
        LNative::FileManager::remove(ConfigManager::storedConfigPath());
        unsetenv("LF_STORE_PRODUCTS");
        unsetenv("LF_NETWORK");
        unsetenv("LF_BUNDLE_DIR");
        GamePrefsFixture::TearDown();
    }

    // A products file with the six products at 1.99 in the given currency
    // code, each purchase ending as `purchase`.
    void useStore(const std::string& purchase, const std::string& currencyCode = "GBP",
                  const std::string& restore = "finished") {
        // The "restore" field decides how a restore ends ("finished", "failed" and "cancelled" are
        // used below). Every product gets the price 1.99 and the same purchase outcome.
        std::string json = "{\"restore\": \"" + restore + "\", \"products\": [";
        for (int i = 0; i < 6; ++i) {
            if (i) json += ",";
            json += "{\"id\": \"" + pid(kNames[i]) + "\", \"price\": 1.99, \"locale\": \"en_GB\", " +
                    "\"currency_symbol\": \"£\", \"currency_code\": \"" + currencyCode + "\", \"purchase\": \"" +
                    purchase + "\"}";
        }
        json += "]}";
        // The path is exported and not the content, so overwriting this file changes what the next
        // products request reads without calling useStore again.
        lftest::writeFile(dir_ + "/products.json", json);
        setenv("LF_STORE_PRODUCTS", (dir_ + "/products.json").c_str(), 1);
    }
    PurchaseManager* manager(int tier) {
        // Each call creates a new manager whose tier comes from tierConfig and which is attached
        // to the fixture's box manager.
        PurchaseManager* m = PurchaseManager::createWithConfigXml(parseXml(tierConfig(tier)));
        m->setBoxManager(boxes_);
        return m;
    }
    void settle() {
        // The local store answers through the main-thread queue.
        configtest::drainUntil([] { return LNative::MainQueue::pending() == 0; });
        // Then drains once more so every callback has run before the test asserts.
        LNative::MainQueue::drain();
    }

    std::string dir_;
    BoxManager* boxes_ = nullptr;
};

// The rows encode one rule. The pack number is tier + 1, plus one more when exactly one of the two
// boxes is locked; a number outside 1 to 3 means no product. For example, tier 0 with only the
// second box locked sells secondpack2, and tier 2 with one box locked gives 2 + 1 + 1 = 4, so
// nothing. Both boxes unlocked (row {0, 3}) is priced like both locked.
TEST_F(PurchaseManagerTest, ProductOfABoxFollowsTierAndLockedBoxes) {
    struct Case {
        int tier;
        int unlockedBox;  // 0: both boxes locked; 3: both unlocked
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {0, 0, "secondpack1", "thirdpack1"}, {0, 2, "secondpack2", nullptr},   {0, 1, nullptr, "thirdpack2"},
        {1, 0, "secondpack2", "thirdpack2"}, {1, 2, "secondpack3", nullptr},   {1, 1, nullptr, "thirdpack3"},
        {2, 0, "secondpack3", "thirdpack3"}, {2, 1, nullptr, nullptr},         {-1, 0, nullptr, nullptr},
        {0, 3, "secondpack1", "thirdpack1"}, {-1, 2, "secondpack1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tier " + std::to_string(c.tier) + " unlocked " + std::to_string(c.unlockedBox));
        for (int id = 1; id <= 2; ++id) {
            // unlockedBox 3 opens both ids. A value of 0 matches neither id, so both boxes stay
            // locked.
            const bool open = c.unlockedBox == id || c.unlockedBox == 3;
            boxes_->getBoxWithId(id)->changeBoxStatus(open ? BOX_STATUS_UNLOCKED : BOX_STATUS_LOCKED);
        }
        PurchaseManager* m = manager(c.tier);
        EXPECT_EQ(m->getPriceTier(), c.tier);
        // Only the still-locked box is asked about in the one-locked rows.
        if (c.unlockedBox != 1) {
            EXPECT_EQ(str(m->getIapId(BOX_ID_SECOND)), c.second ? pid(c.second) : "<null>");
        }
        if (c.unlockedBox != 2) {
            EXPECT_EQ(str(m->getIapId(BOX_ID_THIRD)), c.third ? pid(c.third) : "<null>");
        }
        // The first box and an unknown id get no product at any tier.
        EXPECT_EQ(m->getIapId(BOX_ID_FIRST), nullptr);
        EXPECT_EQ(m->getIapId(BoxId(7)), nullptr);
        // A box without a product has no price.
        if (c.unlockedBox == 0 && !c.second) {
            // Only the tier -1 row with both boxes locked reaches this check. No products file is
            // set here, and the price reads "$0.00", not the "$" placeholder.
            EXPECT_EQ(str(m->getPriceForBox(BOX_ID_SECOND)), "$0.00");
        }
    }
}

// The product id list holds all six ids in kNames order at tier 0. Three lookups fall back to
// BOX_ID_FIRST: a bare name without the app prefix, another app's prefix and a pack number outside
// 1 to 3. The empty string and null do too, so BOX_ID_FIRST also means no box.
TEST_F(PurchaseManagerTest, ProductIdsMapToTheirBoxes) {
    PurchaseManager* m = manager(0);
    ASSERT_EQ(m->getProductIds()->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(str(m->getProductIds()->objectAtIndex(i)), pid(kNames[i]));
        EXPECT_EQ(m->getBoxId(S(pid(kNames[i]).c_str())), i < 3 ? BOX_ID_SECOND : BOX_ID_THIRD);
    }
    for (const char* other : {"secondpack1", "com.example.other.thirdpack1", "", "secondpack4"}) {
        EXPECT_EQ(m->getBoxId(S(other)), BOX_ID_FIRST) << other;
    }
    EXPECT_EQ(m->getBoxId(nullptr), BOX_ID_FIRST);
}

// Before the store answers, the manager reports the fallback state and a "$" price for both boxes.
// It already counts six products.
TEST_F(PurchaseManagerTest, PlaceholderPricesUntilTheStoreAnswers) {
    useStore("purchased");
    PurchaseManager* m = manager(0);
    EXPECT_TRUE(m->isFallbackActive());
    EXPECT_EQ(m->productsCount(), 6);
    EXPECT_EQ(str(m->getPriceForBox(BOX_ID_SECOND)), "$");
    EXPECT_EQ(str(m->getPriceForBox(BOX_ID_THIRD)), "$");

    m->requestProducts();
    settle();
    EXPECT_FALSE(m->isFallbackActive());
    EXPECT_EQ(m->productsCount(), 6);
    const std::string price = str(m->getPriceForBox(BOX_ID_SECOND));
    EXPECT_NE(price, "$");
    // After the answer, the price text is built from the store's 1.99; only its digits are
    // checked.
    EXPECT_NE(price.find("1.99"), std::string::npos) << price;

    // A failed request brings the placeholders back.
    lftest::writeFile(dir_ + "/products.json", "{ broken");
    // The same manager asks again after the file was overwritten with invalid JSON.
    m->requestProducts();
    settle();
    EXPECT_TRUE(m->isFallbackActive());
    EXPECT_EQ(m->productsCount(), 6);
    EXPECT_EQ(str(m->getPriceForBox(BOX_ID_THIRD)), "$");
}

TEST_F(PurchaseManagerTest, HardcodedCurrencyKeepsThePlaceholders) {
    // The store answers with the currency code "hardcoded". The placeholders stay in use even
    // after the answer.
    useStore("purchased", "hardcoded");
    PurchaseManager* m = manager(0);
    m->requestProducts();
    settle();
    EXPECT_TRUE(m->isFallbackActive());
    EXPECT_EQ(str(m->getPriceForBox(BOX_ID_SECOND)), "$");
}

// Purchase outcomes map to error codes: cancelled gives 0, failed with the network up gives 4,
// failed with it down gives 1, and no store gives 2. Only a completed purchase unlocks the box and
// adds one to the boxes-bought count.
TEST_F(PurchaseManagerTest, PurchaseOutcomesReachTheScreen) {
    struct Case {
        const char* name;
        const char* outcome;  // null: the store is off
        const char* network;
        std::vector<std::string> events;
        bool unlocked;
    };
    const Case cases[] = {
        {"bought", "purchased", "up", {"bought 1"}, true},
        {"cancelled", "cancelled", "up", {"failed 0"}, false},
        {"failed online", "failed", "up", {"failed 4"}, false},
        {"failed offline", "failed", "down", {"failed 1"}, false},
        {"store off", nullptr, "up", {"failed 2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row relocks the second box and clears the store's records and state, so no row sees
        // an earlier row's purchase.
        boxes_->getBoxWithId(BOX_ID_SECOND)->changeBoxStatus(BOX_STATUS_LOCKED);
        LNative::FileManager::remove(LStore::LocalStore::purchasesFile());
        LStore::LocalStore::resetForTesting();
        if (c.outcome) {
            useStore(c.outcome);
        } else {
            unsetenv("LF_STORE_PRODUCTS");
        }
        // LF_NETWORK is set in every row. It alone separates the two failed rows (codes 4 and 1).
        setenv("LF_NETWORK", c.network, 1);
        const int boughtBefore = GameInfo::getBoxesBought();
        PurchaseManager* m = manager(0);
        Screen screen;
        m->purchaseBoxWithDelegate(BOX_ID_SECOND, &screen);
        settle();
        EXPECT_EQ(screen.events, c.events);
        // After reporting, success or failure, the manager no longer holds the delegate.
        EXPECT_EQ(m->getDelegate(), nullptr);
        EXPECT_EQ(boxes_->getBoxWithId(BOX_ID_SECOND)->getBoxStatus() == BOX_STATUS_UNLOCKED, c.unlocked);
        EXPECT_EQ(GameInfo::getBoxesBought() - boughtBefore, c.unlocked ? 1 : 0);
        // Whenever a products file exists, the payment for secondpack1 reached the store, even
        // when it was then cancelled or failed.
        if (c.outcome) {
            const auto journal = LStore::LocalStore::journal();
            EXPECT_NE(std::find(journal.begin(), journal.end(), "addPayment " + pid("secondpack1")), journal.end());
        }
        // Runs pending autoreleases between rows, before the next row creates another manager.
        LAutoReleasePool::instance()->performAutorelease();
    }
}

// At tier 0 with both boxes locked, the third box sells thirdpack1. After that, the second box is
// the only locked one and is sold one pack higher, as secondpack2. The recorded purchases keep
// that order.
TEST_F(PurchaseManagerTest, SecondBoxIsSoldOneTierHigherAndANoProductTierIsRefused) {
    useStore("purchased");
    PurchaseManager* m = manager(0);
    Screen screen;
    m->purchaseBoxWithDelegate(BOX_ID_THIRD, &screen);
    settle();
    m->purchaseBoxWithDelegate(BOX_ID_SECOND, &screen);
    settle();
    EXPECT_EQ(screen.events, (std::vector<std::string>{"bought 2", "bought 1"}));
    EXPECT_EQ(LStore::LocalStore::recordedPurchases(),
              (std::vector<std::string>{pid("thirdpack1"), pid("secondpack2")}));
    EXPECT_EQ(GameInfo::getBoxesBought(), 2);

    // Tier 2 with one box locked has no product: refused without the store.
    boxes_->getBoxWithId(BOX_ID_SECOND)->changeBoxStatus(BOX_STATUS_LOCKED);
    PurchaseManager* high = manager(2);
    Screen refused;
    // Resets the store so its journal holds only what the refused purchase did. The loop below
    // then finds no addPayment.
    LStore::LocalStore::resetForTesting();
    high->purchaseBoxWithDelegate(BOX_ID_SECOND, &refused);
    settle();
    EXPECT_EQ(refused.events, (std::vector<std::string>{"failed 2"}));
    for (const std::string& line : LStore::LocalStore::journal()) EXPECT_EQ(line.find("addPayment"), std::string::npos);
}

// Restore reports a recorded box only if it is still locked. Each report counts as a bought box
// and unlocks it, and the delegate receives "restored" last.
TEST_F(PurchaseManagerTest, RestoreReportsOnlyBoxesStillLockedThenFinishes) {
    useStore("purchased");
    // Both boxes were bought earlier; the second is locked again (a new
    // installation that kept the store's records).
    const std::string records = "{\"purchases\": [{\"id\": \"" + pid("secondpack1") + "\", \"transaction\": 1}, {\"id\": \"" +
                                pid("thirdpack2") + "\", \"transaction\": 2}]}";
    ASSERT_TRUE(LNative::FileManager::writeBytes(LStore::LocalStore::purchasesFile(), records.data(), records.size()));
    boxes_->getBoxWithId(BOX_ID_SECOND)->changeBoxStatus(BOX_STATUS_UNLOCKED);
    boxes_->getBoxWithId(BOX_ID_THIRD)->changeBoxStatus(BOX_STATUS_LOCKED);

    PurchaseManager* m = manager(0);
    Screen screen;
    m->restorePurchasesWithDelegate(&screen);
    // The manager is already restoring right after the call, before any queued answer has run.
    EXPECT_TRUE(m->isRestoring());
    settle();
    // secondpack1's record is ignored because the second box is unlocked. The thirdpack2 record
    // unlocks the third box, so the bought count is 1 and no box is left locked.
    EXPECT_EQ(screen.events, (std::vector<std::string>{"bought 2", "restored"}));
    EXPECT_FALSE(m->isRestoring());
    EXPECT_EQ(m->getDelegate(), nullptr);
    EXPECT_EQ(GameInfo::getBoxesBought(), 1);
    EXPECT_EQ(boxes_->getLockedBoxesCount(), 0);

    // Both locked: both reported to the same screen.
    boxes_->getBoxWithId(BOX_ID_SECOND)->changeBoxStatus(BOX_STATUS_LOCKED);
    boxes_->getBoxWithId(BOX_ID_THIRD)->changeBoxStatus(BOX_STATUS_LOCKED);
    Screen both;
    m->restorePurchasesWithDelegate(&both);
    settle();
    // When both boxes are locked again, the same manager reports both before "restored".
    EXPECT_EQ(both.events, (std::vector<std::string>{"bought 1", "bought 2", "restored"}));

    // A failed or cancelled restore is a failure for the screen.
    for (const char* outcome : {"failed", "cancelled"}) {
        // Only the restore field of the products file changes. The manager from above is reused,
        // and only the last event is checked.
        useStore("purchased", "GBP", outcome);
        Screen failed;
        m->restorePurchasesWithDelegate(&failed);
        settle();
        EXPECT_EQ(failed.events.back(), "restore failed") << outcome;
        EXPECT_FALSE(m->isRestoring());
    }
}

// The bundle's maps/config.xml, found through LF_BUNDLE_DIR, sets tier 0. A stored config then
// overrides it once onConfigChanged reads it again. At tier 1 with both boxes locked the second
// box sells secondpack2, which matches the table above.
TEST_F(PurchaseManagerTest, NewConfigurationChangesTheTierAndAbsentTierKeepsIt) {
    const std::string bundle = lftest::makeTempDir("store-bundle");
    std::filesystem::create_directories(bundle + "/maps");
    setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
    lftest::writeFile(bundle + "/maps/config.xml", tierConfig(0));
    PurchaseManager* m = PurchaseManager::createWithConfigXml(ConfigManager::getConfig());
    m->setBoxManager(boxes_);
    EXPECT_EQ(m->getPriceTier(), 0);

    const std::string stored = tierConfig(1);
    ASSERT_TRUE(LNative::FileManager::writeBytes(ConfigManager::storedConfigPath(), stored.data(), stored.size()));
    m->onConfigChanged();
    EXPECT_EQ(m->getPriceTier(), 1);
    EXPECT_EQ(str(m->getIapId(BOX_ID_SECOND)), pid("secondpack2"));

    // A stored config without the tariff element leaves the tier at 1 and does not reset it.
    const std::string without = "<config><revive_count>2</revive_count></config>";
    ASSERT_TRUE(LNative::FileManager::writeBytes(ConfigManager::storedConfigPath(), without.data(), without.size()));
    m->onConfigChanged();
    EXPECT_EQ(m->getPriceTier(), 1);

    // Not a number reads 0.
    EXPECT_EQ(PurchaseManager::createWithConfigXml(parseXml(
                  "<config><box_unlock_price_tariff>cheap</box_unlock_price_tariff></config>"))->getPriceTier(),
              0);
}

}  // namespace
