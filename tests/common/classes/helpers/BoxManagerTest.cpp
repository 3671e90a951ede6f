/*
 * Tests the box manager against the game's preferences: statuses on first run, reading and
 * correcting stored statuses, resources per box, unlock prices, unlocking for coins, pushing
 * progress to the cloud, and reloading prices when the configuration changes. Each test starts
 * with launch() from GamePrefsFixture. A second launch() partway through a test reloads the
 * preferences, so the checks after it test what was saved. Small test classes record what the
 * manager reports: a delegate counting price notices, an in-memory cloud store, an accessor
 * counting progress reads and a resource manager that names boxes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "common/support/GameTestSupport.h"
#include "resources/ResourceMgr.h"
#include "helpers/cloud/CloudStorage.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "support/TestDirs.h"

using gametest::parseXml;
using gametest::S;

namespace {

// Counts onPricesUpdated calls, so tests can tell whether the menu was told, depending on the
// menu-visibility check.
class MenuProbe : public BoxManager::Delegate {
public:
    void onPricesUpdated() override { ++told; }
    int told = 0;
};

// A cloud store in memory that is always available.
class MemoryCloudStore : public LServices::CloudKeyValueStore {
public:
    bool isAvailable() override { return true; }
    void setDictionary(const std::string& key, const nlohmann::json& d) override { values[key] = d; }
    // An absent key gives nullopt, so a test can see whether anything was pushed under a key.
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool synchronize() override { return true; }
    void setExternalChangeHandler(std::function<void()>) override {}
    std::map<std::string, nlohmann::json> values;
};

// Uploads the boxes' statuses as its progress.
class StatusAccessor : public CloudAccessor {
public:
    // Each call counts one read and builds a new dictionary of every box's stored status, keyed by
    // the preference keys, so the pushed progress holds entries such as BOX_1_STATUS.
    LDictionary* getLocalProgress() override {
        ++reads;
        LDictionary* d = LDictionary::create();
        for (int i = 0; i < kBoxCount; ++i) {
            LString* key = propKeyForBox(PROPS_BOX_STATUS, i);
            d->setObjectforKey(LNumber::numberWithInt(Preferences::myInstance->getIntForKey(key)), key);
        }
        return d;
    }
    // Returns the local progress unchanged; the remaining hooks do nothing.
    LDictionary* mergeProgresses(LDictionary* local, LDictionary*, bool) override { return local; }
    void applyProgress(LDictionary*) override {}
    void tryToRestorePurchases() override {}
    void showRestorePopup(bool) override {}
    void updatePurchases() override {}
    void showCloudNotificationPopup() override {}
    void onCloudDataChanged() override {}
    int reads = 0;
};

// Answers string lookups of the strings resource with "name <index>".
class NamesResourceMgr : public ResourceMgr {
public:
    LString* getString(int stringId) override {
        // Ids whose upper 16 bits are not 53 give null; for example, (53 << 16) | 2 gives "name
        // 2".
        if ((stringId >> 16) != 53) return nullptr;
        return LString::createFromStdString("name " + std::to_string(stringId & 0xFFFF));
    }
};

// prices(100, 250) gives a root whose two price elements are direct children, the shape
// parseConfig reads.
std::string prices(int min, int middle) {
    return "<config><box_unlock_coins_min>" + std::to_string(min) + "</box_unlock_coins_min><box_unlock_coins_middle>" +
           std::to_string(middle) + "</box_unlock_coins_middle></config>";
}

class BoxManagerTest : public gametest::GamePrefsFixture {
protected:
    BoxManager* manager(const std::string& config = prices(100, 250)) {
        // Each call builds a new manager from freshly parsed XML; the default prices are 100 and
        // 250.
        return BoxManager::createWithConfigXml(parseXml(config));
    }
};

TEST_F(BoxManagerTest, FreshInstallationOnlyTheFirstBoxIsOpen) {
    launch();
    BoxManager* m = manager();
    EXPECT_EQ(m->getBoxWithId(0)->getBoxStatus(), BOX_STATUS_UNLOCKED);
    EXPECT_EQ(m->getBoxWithId(1)->getBoxStatus(), BOX_STATUS_LOCKED);
    EXPECT_EQ(m->getBoxWithId(2)->getBoxStatus(), BOX_STATUS_LOCKED);
    EXPECT_EQ(m->getLockedBoxesCount(), 2);
    // Box 0 is open yet the unlocked count is 0, so the count covers only boxes opened beyond the
    // first.
    EXPECT_EQ(m->getUnlockedBoxesCount(), 0);
    // The first box's status was written and saved when first read.
    launch();
    // Box 0 reads back 2, the value stored for an open box; box 1 reads 0, which loads as locked.
    EXPECT_EQ(prefs_->getIntForKey(S("BOX_0_STATUS")), 2);
    EXPECT_EQ(prefs_->getIntForKey(S("BOX_1_STATUS")), 0);
}

TEST_F(BoxManagerTest, StoredStatusesAreReadOnceAndCorrected) {
    launch();
    // Box 0 always reads unlocked, and a stored 1 or 5 is rewritten as 2. For boxes 1 and 2 only 2
    // reads unlocked; other values read locked and stay as stored.
    struct Case {
        int box;
        int stored;
        BoxStatus reads;
        int storedAfter;
    } cases[] = {
        {0, 1, BOX_STATUS_UNLOCKED, 2},  // the first box is always open
        {0, 5, BOX_STATUS_UNLOCKED, 2},
        {1, 2, BOX_STATUS_UNLOCKED, 2},
        {1, 1, BOX_STATUS_LOCKED, 1},
        {2, 7, BOX_STATUS_LOCKED, 7},    // not a status: locked
        {2, -3, BOX_STATUS_LOCKED, -3},
    };
    for (const Case& c : cases) {
        LString* key = propKeyForBox(PROPS_BOX_STATUS, c.box);
        prefs_->setIntForKey(c.stored, key, true);
        Box* box = Box::createWithParams(BoxId(c.box));
        EXPECT_EQ(box->getStatusKey()->asUtf8(), key->asUtf8());
        EXPECT_EQ(box->getBoxStatus(), c.reads) << c.box << " " << c.stored;
        EXPECT_EQ(prefs_->getIntForKey(key), c.storedAfter) << c.box << " " << c.stored;
        // Cached: a later change of the stored value is not read again.
        prefs_->setIntForKey(c.reads == BOX_STATUS_LOCKED ? 2 : 1, key, false);
        EXPECT_EQ(box->getBoxStatus(), c.reads);
    }
}

TEST_F(BoxManagerTest, BoxesCarryTheirResources) {
    launch();
    // After init, box names come from this resource manager: box i is named "name i".
    NamesResourceMgr* resources = new NamesResourceMgr;
    ASSERT_TRUE(resources->init());
    BoxManager* m = manager();
    LArray<Box>* boxes = m->getBoxes();
    ASSERT_EQ(boxes->count(), 3);
    struct Expect {
        int menuQuad, bgrQuad, wallsAtlas, pack0, pack1;
    } expect[] = {
        {73 * 65536 + 2, 70 * 65536 + 1, 67, 70, 67},
        {73 * 65536 + 1, 71 * 65536 + 1, 68, 71, 68},
        {73 * 65536 + 0, 72 * 65536 + 1, 69, 72, 69},
    };
    // The same quad order serves every box; each tile id is the box's walls atlas times 65536 plus
    // one of these quads.
    const int tileQuads[8] = {5, 4, 1, 0, 7, 6, 3, 2};
    for (int i = 0; i < 3; ++i) {
        Box* box = boxes->objectAtIndex(i);
        EXPECT_EQ(box, m->getBoxWithId(i));
        EXPECT_EQ(int(box->getBoxId()), i);
        ASSERT_TRUE(box->getBoxName());
        EXPECT_EQ(box->getBoxName()->asUtf8(), "name " + std::to_string(i));
        EXPECT_EQ(box->getMenuImageQuadId(), expect[i].menuQuad);
        EXPECT_EQ(box->getGameBgrImageQuadId(), expect[i].bgrQuad);
        std::vector<int> tiles = box->getGameBgrTiles();
        ASSERT_EQ(tiles.size(), 8u);
        for (int t = 0; t < 8; ++t) EXPECT_EQ(tiles[t], expect[i].wallsAtlas * 65536 + tileQuads[t]);
        const int* pack = box->getPackGameId();
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack[0], expect[i].pack0);
        EXPECT_EQ(pack[1], expect[i].pack1);
        // Two pack ids, then -1.
        EXPECT_EQ(pack[2], -1);
    }
    // Ids outside 0..2 give null, -1 included.
    EXPECT_EQ(m->getBoxWithId(-1), nullptr);
    EXPECT_EQ(m->getBoxWithId(3), nullptr);
    resources->release();
}

TEST_F(BoxManagerTest, PriceFollowsTheNumberOfLockedBoxesNotTheBox) {
    // Both unlock orders run from a fresh install. With two boxes locked either box costs min
    // (100); with one locked the other costs middle (250), whichever box it is.
    for (int first : {1, 2}) {
        freshInstall();
        launch();
        BoxManager* m = manager(prices(100, 250));
        EXPECT_EQ(m->getTargetCoinsForUnlockBox(1), 100);
        EXPECT_EQ(m->getTargetCoinsForUnlockBox(2), 100);
        m->unlockBox(first);
        EXPECT_EQ(m->getLockedBoxesCount(), 1);
        EXPECT_EQ(m->getUnlockedBoxesCount(), 1);
        EXPECT_EQ(m->getTargetCoinsForUnlockBox(3 - first), 250);
        m->unlockBox(3 - first);
        EXPECT_EQ(m->getTargetCoinsForUnlockBox(0), 100);
        EXPECT_EQ(m->getUnlockedBoxesCount(), 2);
        // The unlocks were saved.
        launch();
        EXPECT_EQ(manager()->getLockedBoxesCount(), 0);
    }
}

TEST_F(BoxManagerTest, PricesFromTheConfiguration) {
    launch();
    // An empty root leaves both prices at 0.
    BoxManager* m = manager("<config/>");
    EXPECT_EQ(m->getCoinsMin(), 0);
    EXPECT_EQ(m->getCoinsMiddle(), 0);
    struct Step {
        const char* config;
        int min, middle;
    } steps[] = {
        {"<config><box_unlock_coins_min>300</box_unlock_coins_min>"
         "<box_unlock_coins_middle>700</box_unlock_coins_middle></config>",
         300, 700},
        // An absent element keeps its price.
        {"<config><box_unlock_coins_middle>800</box_unlock_coins_middle></config>", 300, 800},
        // Only direct children of the root count.
        {"<config><x><box_unlock_coins_min>5</box_unlock_coins_min></x></config>", 300, 800},
        // Not a number reads 0; a negative price reads 0.
        {"<config><box_unlock_coins_min>cheap</box_unlock_coins_min>"
         "<box_unlock_coins_middle>-50</box_unlock_coins_middle></config>",
         0, 0},
    };
    // One manager parses every step in turn, so each expectation includes what the earlier steps
    // left.
    for (const Step& s : steps) {
        m->parseConfig(parseXml(s.config));
        EXPECT_EQ(m->getCoinsMin(), s.min) << s.config;
        EXPECT_EQ(m->getCoinsMiddle(), s.middle) << s.config;
    }
    // A null document is accepted, and min reads 0 afterwards.
    m->parseConfig(nullptr);
    EXPECT_EQ(m->getCoinsMin(), 0);
}

TEST_F(BoxManagerTest, UnlockForCoinsOnTheThreshold) {
    // Each case runs on a fresh install with prices 100/250 and two boxes locked, so the price is
    // 100: 99 coins fail and stay 99, 100 leave 0, and 180 leave 80.
    struct Case {
        const char* name;
        int coins;
        int box;
        BoxManager::UnlockResult result;
        int coinsAfter;
        bool told;
    } cases[] = {
        {"one coin short", 99, 1, BoxManager::UNLOCK_NOT_ENOUGH_COINS, 99, false},
        {"exactly the price", 100, 1, BoxManager::UNLOCK_DONE, 0, true},
        {"more than the price", 180, 2, BoxManager::UNLOCK_DONE, 80, true},
        {"first box is open", 500, 0, BoxManager::UNLOCK_ALREADY_UNLOCKED, 500, false},
        {"no such box", 500, 3, BoxManager::UNLOCK_NO_SUCH_BOX, 500, false},
    };
    for (const Case& c : cases) {
        freshInstall();
        launch();
        GameInfo::addTotalCoins(c.coins);
        BoxManager* m = manager(prices(100, 250));
        MenuProbe menu;
        m->setDelegate(&menu);
        // The menu counts as on screen, so each successful unlock tells the delegate exactly once.
        m->setMenuActiveCheck([] { return true; });
        EXPECT_EQ(m->unlockBoxForCoins(c.box), c.result) << c.name;
        EXPECT_EQ(GameInfo::getTotalCoins(), c.coinsAfter) << c.name;
        EXPECT_EQ(menu.told, c.told ? 1 : 0) << c.name;
        bool unlocked = c.result == BoxManager::UNLOCK_DONE;
        // Boxes 0 and 3 are skipped here: box 0 is always open and box 3 does not exist.
        if (c.box == 1 || c.box == 2) {
            EXPECT_EQ(m->getBoxWithId(c.box)->getBoxStatus(), unlocked ? BOX_STATUS_UNLOCKED : BOX_STATUS_LOCKED)
                << c.name;
        }
        // Coins and status were both saved.
        launch();
        EXPECT_EQ(GameInfo::getTotalCoins(), c.coinsAfter) << c.name;
        // A successful unlock leaves one locked box; otherwise two stay locked.
        EXPECT_EQ(manager()->getLockedBoxesCount(), unlocked ? 1 : 2) << c.name;
    }
}

TEST_F(BoxManagerTest, SecondUnlockCostsTheMiddlePriceAndAnUnseenMenuIsNotTold) {
    launch();
    // 349 coins pay 100 for the first unlock and leave 249, one short of the middle price 250. One
    // more coin makes the second unlock exact.
    GameInfo::addTotalCoins(349);
    BoxManager* m = manager(prices(100, 250));
    MenuProbe menu;
    m->setDelegate(&menu);
    bool menuOnScreen = false;
    m->setMenuActiveCheck([&] { return menuOnScreen; });
    ASSERT_EQ(m->unlockBoxForCoins(2), BoxManager::UNLOCK_DONE);
    // The menu check returns false, so this unlock tells no one.
    EXPECT_EQ(menu.told, 0);
    EXPECT_EQ(GameInfo::getTotalCoins(), 249);
    EXPECT_EQ(m->unlockBoxForCoins(1), BoxManager::UNLOCK_NOT_ENOUGH_COINS);
    GameInfo::addTotalCoins(1);
    menuOnScreen = true;
    EXPECT_EQ(m->unlockBoxForCoins(1), BoxManager::UNLOCK_DONE);
    EXPECT_EQ(menu.told, 1);
    EXPECT_EQ(GameInfo::getTotalCoins(), 0);
    // The collected total keeps every added coin (349 + 1) even after both unlocks spent them all.
    EXPECT_EQ(GameInfo::getTotalCollectedCoins(), 350);
}

TEST_F(BoxManagerTest, UnlockPushesTheProgressToTheCloud) {
    launch();
    auto store = std::make_unique<MemoryCloudStore>();
    MemoryCloudStore* cloud = store.get();
    // cloud keeps a raw pointer to the store, so the test can read what gets pushed.
    CloudStorage::resetForTesting(std::move(store));
    StatusAccessor* accessor = new StatusAccessor;
    CloudAccessor::setup(accessor, true);
    accessor->release();  // the registry keeps it

    BoxManager* m = manager();
    GameInfo::addTotalCoins(100);
    ASSERT_EQ(m->unlockBoxForCoins(1), BoxManager::UNLOCK_DONE);
    // One successful unlock reads the local progress once and pushes it under the progress key.
    EXPECT_EQ(accessor->reads, 1);
    ASSERT_TRUE(cloud->values.count(CloudStorage::kProgressKey));
    // The pushed progress shows box 1 as 2 (open) and box 2 as 0 (locked).
    EXPECT_EQ(cloud->values[CloudStorage::kProgressKey]["BOX_1_STATUS"], 2);
    EXPECT_EQ(cloud->values[CloudStorage::kProgressKey]["BOX_2_STATUS"], 0);
    // A failed unlock pushes nothing.
    EXPECT_EQ(m->unlockBoxForCoins(2), BoxManager::UNLOCK_NOT_ENOUGH_COINS);
    EXPECT_EQ(accessor->reads, 1);
    // Without a registered accessor an unlock still works.
    CloudAccessor::resetForTesting();
    m->unlockBox(2);
    EXPECT_EQ(m->getLockedBoxesCount(), 0);
}

TEST_F(BoxManagerTest, ConfigurationChangeUpdatesPricesAndTellsAVisibleMenu) {
    launch();
    BoxManager* m = manager(prices(100, 250));
    std::string current = prices(400, 900);
    // The source re-parses current on each call, so changing the string changes what the next
    // onConfigChanged reads.
    m->setConfigSource([&] { return parseXml(current); });
    MenuProbe menu;
    bool menuOnScreen = false;
    m->setMenuActiveCheck([&] { return menuOnScreen; });

    // No delegate yet: prices change, nobody is told.
    ConfigManagerDelegate* listener = m;
    listener->onConfigChanged();
    EXPECT_EQ(m->getTargetCoinsForUnlockBox(1), 400);

    m->setDelegate(&menu);
    current = prices(150, 300);
    listener->onConfigChanged();
    EXPECT_EQ(menu.told, 0);  // the menu is not on screen: silent update
    EXPECT_EQ(m->getTargetCoinsForUnlockBox(1), 150);

    menuOnScreen = true;
    // Only min is given, so middle keeps 300 from the previous change.
    current = "<config><box_unlock_coins_min>120</box_unlock_coins_min></config>";
    listener->onConfigChanged();
    EXPECT_EQ(menu.told, 1);
    EXPECT_EQ(m->getCoinsMin(), 120);
    EXPECT_EQ(m->getCoinsMiddle(), 300);

    // A configuration that cannot be read keeps the prices.
    current.clear();
    // A null document keeps both prices, yet the visible menu is still told, so told rises to 2.
    m->setConfigSource([] { return nullptr; });
    listener->onConfigChanged();
    EXPECT_EQ(menu.told, 2);
    EXPECT_EQ(m->getCoinsMin(), 120);
}

TEST_F(BoxManagerTest, WithoutASourceTheCurrentConfigurationIsRead) {
    launch();
    // A temporary bundle with its own maps/config.xml, pointed to by LF_BUNDLE_DIR; the old value
    // is kept to restore at the end.
    std::string bundle = lftest::makeTempDir("game-bundle");
    std::filesystem::create_directories(bundle + "/maps");
    lftest::writeFile(bundle + "/maps/config.xml", prices(10, 20));
    const char* oldBundle = std::getenv("LF_BUNDLE_DIR");
    std::string savedBundle = oldBundle ? oldBundle : "";
    setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);

    const std::string stored = ConfigManager::storedConfigPath();
    ASSERT_FALSE(stored.empty());
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    // While this file exists at the stored configuration path, its prices are read instead of the
    // bundle's.
    lftest::writeFile(stored, prices(400, 900));

    BoxManager* m = manager(prices(100, 250));
    ConfigManagerDelegate* listener = m;
    listener->onConfigChanged();  // the stored download
    EXPECT_EQ(m->getCoinsMin(), 400);
    EXPECT_EQ(m->getCoinsMiddle(), 900);
    // Once the stored file is removed, the next change falls back to the bundle's prices, 10 and
    // 20.
    std::remove(stored.c_str());
    listener->onConfigChanged();  // back to the bundle's default
    EXPECT_EQ(m->getCoinsMin(), 10);
    EXPECT_EQ(m->getCoinsMiddle(), 20);

    // Restores LF_BUNDLE_DIR, or unsets it if it was unset, so later tests see the environment as
    // before.
    if (oldBundle)
        setenv("LF_BUNDLE_DIR", savedBundle.c_str(), 1);
    else
        unsetenv("LF_BUNDLE_DIR");
}

}  // namespace
