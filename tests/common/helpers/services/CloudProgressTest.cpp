/*
 * Tests the cloud progress accessor against an in-memory key-value store. The cases cover reading
 * the local progress, merging a local and a cloud copy, applying a copy to the game state, raising
 * the change notice, and the menu question with its answers. SetUp moves a MemoryCloudStore into
 * CloudStorage and keeps a raw pointer, so tests can write the cloud copy directly and count
 * writes. The accessor reaches the box manager through a lambda, shows popups through a recorder
 * and reports restores to a counting delegate. Table-driven tests start each case with
 * freshInstall and launch, then re-create GameInfo and a box manager so no case sees another's
 * state; a later launch shows only what was saved.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameServicesFixture.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/WYVCloudAccessor.h"
#include "ios/LNumber.h"

using gametest::parseXml;
using gametest::S;

namespace {

// A cloud store in memory that is always available.
class MemoryCloudStore : public LServices::CloudKeyValueStore {
public:
    bool isAvailable() override { return available; }
    // Every write is counted, so a test can prove that a step wrote nothing to the cloud.
    void setDictionary(const std::string& key, const nlohmann::json& d) override {
        values[key] = d;
        ++writes;
    }
    // Hands back a copy of the stored JSON, or nullopt for a key never set.
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    // Synchronizing always succeeds, and the change handler is dropped, so tests call
    // onCloudDataChanged themselves.
    bool synchronize() override { return true; }
    void setExternalChangeHandler(std::function<void()>) override {}
    // Keyed like the real store; tests put the cloud copy under CloudStorage::kProgressKey by
    // hand.
    std::map<std::string, nlohmann::json> values;
    bool available = true;
    int writes = 0;
};

// Keeps the popups in the order shown: "question", "loaded" or "not loaded".
class RecordingPopups : public WYVCloudPopups {
public:
    void showCloudQuestion() override { shown.push_back("question"); }
    void showCloudLoaded(bool success) override { shown.push_back(success ? "loaded" : "not loaded"); }
    std::vector<std::string> shown;
};

// Counts onProgressRestored calls; tests compare the count before and after an action.
class RestoreProbe : public WYVCloudDelegate {
public:
    void onProgressRestored() override { ++restored; }
    int restored = 0;
};

// A progress dictionary from JSON; absent keys stay absent. Flags travel as
// the numbers 0 and 1, as the cloud copy stores them.
LDictionary* progress(const nlohmann::json& j) { return LDictionary::dictionaryWithNSDictionary(j); }

class CloudProgressTest : public gametest::GameServicesFixture {
protected:
    void SetUp() override {
        GameServicesFixture::SetUp();
        GameInfo::initGameInfo();
        // Ownership of the store passes to CloudStorage; cloud_ stays usable until
        // GamePrefsFixture::TearDown resets CloudStorage to null.
        auto store = std::make_unique<MemoryCloudStore>();
        cloud_ = store.get();
        CloudStorage::resetForTesting(std::move(store));
        // The configuration gives the box unlock coin thresholds 100 and 250.
        boxes_ = BoxManager::createWithConfigXml(parseXml(
            "<config><box_unlock_coins_min>100</box_unlock_coins_min>"
            "<box_unlock_coins_middle>250</box_unlock_coins_middle></config>"));
        // Balanced by the release in TearDown.
        boxes_->retain();
        accessor_ = WYVCloudAccessor::create();
        // Read through a lambda so table cases can point the accessor at a box manager of their
        // own.
        accessor_->setBoxManagerSource([this] { return boxes_; });
        accessor_->setPopups(&popups_);
        accessor_->setDelegate(&probe_);
        CloudAccessor::setup(accessor_, true);
    }
    void TearDown() override {
        // The last test installs a tap sound that captures a local counter by reference; it must
        // not outlive that test.
        WYVCloudPopupListener::setTapSound(nullptr);
        boxes_->release();
        GameServicesFixture::TearDown();
    }

    // std::map::operator[] inserts a null JSON value when no copy was written.
    nlohmann::json cloudCopy() { return cloud_->values[CloudStorage::kProgressKey]; }
    bool pref(LString* key) { return Preferences::myInstance->getBooleanForKey(key); }
    void setPref(LString* key, bool v) { Preferences::myInstance->setBooleanForKey(v, key, false); }

    MemoryCloudStore* cloud_ = nullptr;
    BoxManager* boxes_ = nullptr;
    WYVCloudAccessor* accessor_ = nullptr;
    RecordingPopups popups_;
    RestoreProbe probe_;
};

// Box 0 reads 2 although only box 2 was unlocked, and box 1 reads 1. The beginner flag is 1 on a
// new installation.
TEST_F(CloudProgressTest, LocalProgressHoldsBoxesCoinsAndTheBeginnerFlag) {
    GameInfo::addTotalCoins(120);
    boxes_->unlockBox(2);
    LDictionary* local = accessor_->getLocalProgress();
    EXPECT_EQ(local->getNSDictionary(), (nlohmann::json{{"BOX_0_STATUS", 2},
                                                         {"BOX_1_STATUS", 1},
                                                         {"BOX_2_STATUS", 2},
                                                         {"PREFS_TOTAL_COINS", 120},
                                                         {"IS_TUTORIAL_NEEDED_GLOBAL", 1}}));
}

// Each key takes the better value. Box statuses and coins take the maximum, and a cleared beginner
// flag (0) wins over 1. In "cloud ahead", box 1 comes from the cloud (2) and box 2 from the local
// copy (2), giving coins 800 and flag 0. Entries of the wrong type, nulls and unknown keys are
// dropped. Two missing copies give an empty object, not null.
TEST_F(CloudProgressTest, MergeKeepsTheBestOfBothCopies) {
    const nlohmann::json local = {{"BOX_0_STATUS", 2},      {"BOX_1_STATUS", 1}, {"BOX_2_STATUS", 2},
                                  {"PREFS_TOTAL_COINS", 500}, {"IS_TUTORIAL_NEEDED_GLOBAL", 1}};
    struct Case {
        const char* what;
        std::optional<nlohmann::json> local, cloud, merged;
    } cases[] = {
        {"both missing", std::nullopt, std::nullopt, nlohmann::json::object()},
        {"no cloud copy", local, std::nullopt, local},
        {"no local copy", std::nullopt, nlohmann::json{{"PREFS_TOTAL_COINS", 3}}, nlohmann::json{{"PREFS_TOTAL_COINS", 3}}},
        {"cloud ahead",
         local,
         nlohmann::json{{"BOX_0_STATUS", 2},
                        {"BOX_1_STATUS", 2},
                        {"BOX_2_STATUS", 1},
                        {"PREFS_TOTAL_COINS", 800},
                        {"IS_TUTORIAL_NEEDED_GLOBAL", 0}},
         nlohmann::json{{"BOX_0_STATUS", 2},
                        {"BOX_1_STATUS", 2},
                        {"BOX_2_STATUS", 2},
                        {"PREFS_TOTAL_COINS", 800},
                        {"IS_TUTORIAL_NEEDED_GLOBAL", 0}}},
        {"cloud behind",
         local,
         nlohmann::json{{"BOX_0_STATUS", 1},
                        {"BOX_1_STATUS", 1},
                        {"BOX_2_STATUS", 1},
                        {"PREFS_TOTAL_COINS", 20},
                        {"IS_TUTORIAL_NEEDED_GLOBAL", 1}},
         local},
        {"cloud missing entries and holding junk", local,
         nlohmann::json{{"BOX_1_STATUS", "2"}, {"PREFS_TOTAL_COINS", nullptr}, {"OTHER", 5}}, local},
        {"coins beyond 32 bits", local, nlohmann::json{{"PREFS_TOTAL_COINS", 5000000000LL}},
         nlohmann::json{{"BOX_0_STATUS", 2},
                        {"BOX_1_STATUS", 1},
                        {"BOX_2_STATUS", 2},
                        {"PREFS_TOTAL_COINS", 5000000000LL},
                        {"IS_TUTORIAL_NEEDED_GLOBAL", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without a copy passes null for that side.
        LDictionary* merged = accessor_->mergeProgresses(c.local ? progress(*c.local) : nullptr,
                                                         c.cloud ? progress(*c.cloud) : nullptr, false);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->getNSDictionary(), *c.merged);
    }
}

// Applying only raises the progress. Coins go to the higher value, and the collected total grows
// by the difference: 800 - 500 = 300. A box locked in the cloud stays unlocked, and a beginner
// flag of 1 does not set the flag again. Wrong types change nothing. 5000000000 coins saturate to
// 2147483647, which is growth 2147483647 - 10 = 2147483637.
TEST_F(CloudProgressTest, ApplyingRaisesButNeverLowersTheProgress) {
    struct Case {
        const char* what;
        int coins;           // local coins before
        bool box1Unlocked;   // local box 1 before
        bool beginner;       // local flag before
        nlohmann::json progress;
        int coinsAfter, collectedGrowth;
        BoxStatus box1After, box2After;
        bool beginnerAfter;
    } cases[] = {
        {"cloud richer", 500, false, true, {{"PREFS_TOTAL_COINS", 800}}, 800, 300, BOX_STATUS_LOCKED,
         BOX_STATUS_LOCKED, true},
        {"cloud poorer", 800, false, true, {{"PREFS_TOTAL_COINS", 500}}, 800, 0, BOX_STATUS_LOCKED,
         BOX_STATUS_LOCKED, true},
        {"box unlocked in the cloud", 0, false, true, {{"BOX_1_STATUS", 2}, {"BOX_2_STATUS", 1}}, 0, 0,
         BOX_STATUS_UNLOCKED, BOX_STATUS_LOCKED, true},
        {"box locked in the cloud", 0, true, true, {{"BOX_1_STATUS", 1}}, 0, 0, BOX_STATUS_UNLOCKED,
         BOX_STATUS_LOCKED, true},
        {"beginner cleared in the cloud", 0, false, true, {{"IS_TUTORIAL_NEEDED_GLOBAL", 0}}, 0, 0,
         BOX_STATUS_LOCKED, BOX_STATUS_LOCKED, false},
        {"beginner set in the cloud", 0, false, false, {{"IS_TUTORIAL_NEEDED_GLOBAL", 1}}, 0, 0,
         BOX_STATUS_LOCKED, BOX_STATUS_LOCKED, false},
        {"entries of the wrong type", 10, false, true,
         {{"PREFS_TOTAL_COINS", "900"}, {"BOX_1_STATUS", "2"}, {"IS_TUTORIAL_NEEDED_GLOBAL", "no"}}, 10, 0,
         BOX_STATUS_LOCKED, BOX_STATUS_LOCKED, true},
        {"coins beyond 32 bits", 10, false, true, {{"PREFS_TOTAL_COINS", 5000000000LL}}, 2147483647,
         2147483637, BOX_STATUS_LOCKED, BOX_STATUS_LOCKED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new installation per case, so coins, boxes and flags from earlier cases do not leak
        // in.
        freshInstall();
        launch();
        GameInfo::initGameInfo();
        // With an empty configuration, boxes 1 and 2 start locked.
        BoxManager* m = BoxManager::createWithConfigXml(parseXml("<config/>"));
        accessor_->setBoxManagerSource([m] { return m; });
        GameInfo::addTotalCoins(c.coins);
        if (c.box1Unlocked) m->unlockBox(1);
        GameInfo::setTutorialNeededGlobal(c.beginner);
        const int collected = GameInfo::getTotalCollectedCoins();
        const int restoredBefore = probe_.restored;

        accessor_->applyProgress(progress(c.progress));
        // The delegate is told once per apply, even when nothing was raised ("cloud poorer").
        EXPECT_EQ(probe_.restored, restoredBefore + 1);
        // What the game state holds after a new launch (all of it saved).
        launch();
        EXPECT_EQ(GameInfo::getTotalCoins(), c.coinsAfter);
        EXPECT_EQ(GameInfo::getTotalCollectedCoins() - collected, c.collectedGrowth);
        // A new box manager after the relaunch reads the statuses back from the saved preferences.
        BoxManager* again = BoxManager::createWithConfigXml(parseXml("<config/>"));
        EXPECT_EQ(again->getBoxWithId(1)->getBoxStatus(), c.box1After);
        EXPECT_EQ(again->getBoxWithId(2)->getBoxStatus(), c.box2After);
        EXPECT_EQ(GameInfo::isTutorialNeededGlobal(), c.beginnerAfter);
    }
    // Nothing to apply: the delegate is not told.
    const int restored = probe_.restored;
    accessor_->applyProgress(nullptr);
    EXPECT_EQ(probe_.restored, restored);
}

// The first check reads the preference in memory; the second one relaunches to prove the notice
// was saved.
TEST_F(CloudProgressTest, ChangeNoticeIsRaisedOnlyWithTheCloudOn) {
    setPref(PREFS_CLOUD_STORAGE_ON, false);
    accessor_->onCloudDataChanged();
    EXPECT_FALSE(pref(PREFS_CLOUD_NOTIFICATION));
    setPref(PREFS_CLOUD_STORAGE_ON, true);
    accessor_->onCloudDataChanged();
    launch();  // saved
    EXPECT_TRUE(pref(PREFS_CLOUD_NOTIFICATION));
}

// The steps share state and run in order; each one depends on the preferences and the cloud copy
// left by the one before.
TEST_F(CloudProgressTest, MenuQuestionAndSilentRestores) {
    const nlohmann::json same = {{"BOX_0_STATUS", 2},     {"BOX_1_STATUS", 1}, {"BOX_2_STATUS", 1},
                                 {"PREFS_TOTAL_COINS", 0}, {"IS_TUTORIAL_NEEDED_GLOBAL", 1}};
    nlohmann::json richer = same;
    richer["PREFS_TOTAL_COINS"] = 400;

    // No notice: nothing.
    cloud_->values[CloudStorage::kProgressKey] = richer;
    // No notice raised, so nothing happens even though the cloud holds more coins.
    EXPECT_FALSE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_TRUE(popups_.shown.empty());

    // Notice with identical progress, not yet answered: no popup, the
    // question counts as answered, the progress is stored, the notice
    // cleared.
    cloud_->values[CloudStorage::kProgressKey] = same;
    setPref(PREFS_CLOUD_NOTIFICATION, true);
    EXPECT_FALSE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_TRUE(popups_.shown.empty());
    EXPECT_TRUE(pref(PREFS_CLOUD_NOTIFICATION_SHOWED));
    EXPECT_FALSE(pref(PREFS_CLOUD_NOTIFICATION));

    // Identical again, already answered: the notice is cleared, nothing else.
    setPref(PREFS_CLOUD_NOTIFICATION, true);
    // Saved to compare after the call: identical progress with the question already answered must
    // not write to the cloud.
    int writes = cloud_->writes;
    EXPECT_FALSE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_FALSE(pref(PREFS_CLOUD_NOTIFICATION));
    EXPECT_EQ(cloud_->writes, writes);

    // Answered, the cloud is richer: merged and applied silently.
    const int restored = probe_.restored;
    // Because the question was answered earlier, the richer copy is merged and applied without a
    // popup, and the coins go from 0 to 400.
    cloud_->values[CloudStorage::kProgressKey] = richer;
    setPref(PREFS_CLOUD_NOTIFICATION, true);
    EXPECT_FALSE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_TRUE(popups_.shown.empty());
    EXPECT_EQ(GameInfo::getTotalCoins(), 400);
    EXPECT_EQ(probe_.restored, restored + 1);

    // The settings screen asked for the success notice.
    richer["PREFS_TOTAL_COINS"] = 450;
    cloud_->values[CloudStorage::kProgressKey] = richer;
    setPref(PREFS_CLOUD_NOTIFICATION, true);
    // With this flag set, the call shows "loaded", returns true and clears the flag. The merged
    // copy of 450 coins is also written back to the cloud.
    setPref(props[PROPS_SHOW_CLOUD_SUCCESS], true);
    EXPECT_TRUE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_EQ(popups_.shown, std::vector<std::string>{"loaded"});
    EXPECT_FALSE(pref(props[PROPS_SHOW_CLOUD_SUCCESS]));
    EXPECT_EQ(GameInfo::getTotalCoins(), 450);
    EXPECT_EQ(cloudCopy()["PREFS_TOTAL_COINS"], 450);

    // With the cloud off, nothing at all.
    richer["PREFS_TOTAL_COINS"] = 900;
    cloud_->values[CloudStorage::kProgressKey] = richer;
    setPref(PREFS_CLOUD_NOTIFICATION, true);
    // Notice set but cloud storage off: the coins stay at 450 although the cloud holds 900.
    setPref(PREFS_CLOUD_STORAGE_ON, false);
    EXPECT_FALSE(accessor_->showCloudNotificationPopupIfNessesary());
    EXPECT_EQ(GameInfo::getTotalCoins(), 450);
}

// Only button 1 accepts. It turns cloud storage on, applies the 300 coins and unlocks box 1.
// Buttons 0 and 2 and the close button decline. Every answer plays the tap sound once, and only
// the close button leaves the question unmarked as shown.
TEST_F(CloudProgressTest, TheQuestionIsAskedWhenTheCloudDiffersAndItsAnswerDecides) {
    nlohmann::json cloud = {{"BOX_1_STATUS", 2}, {"PREFS_TOTAL_COINS", 300}};
    int taps = 0;
    WYVCloudPopupListener::setTapSound([&] { ++taps; });
    struct Case {
        const char* what;
        int button;  // -1: the close button
        bool cloudOn;
        int coinsAfter;
    } cases[] = {
        {"accepted", 1, true, 300},
        {"declined", 0, false, 0},
        {"other button", 2, false, 0},
        {"closed", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstall();
        launch();
        GameInfo::initGameInfo();
        BoxManager* m = BoxManager::createWithConfigXml(parseXml("<config/>"));
        accessor_->setBoxManagerSource([m] { return m; });
        // Set up again against the fresh installation's preferences.
        CloudAccessor::setup(accessor_, true);
        cloud_->values[CloudStorage::kProgressKey] = cloud;
        popups_.shown.clear();
        setPref(PREFS_CLOUD_NOTIFICATION, true);

        // The cloud differs from the new local state (300 coins against 0, box 1 unlocked), so the
        // question is shown and the call returns true.
        EXPECT_TRUE(accessor_->showCloudNotificationPopupIfNessesary());
        EXPECT_EQ(popups_.shown, std::vector<std::string>{"question"});
        EXPECT_EQ(GameInfo::getTotalCoins(), 0);  // nothing applied before the answer

        const int tapsBefore = taps;
        if (c.button < 0)
            WYVCloudPopupListener::instance().popupClosePressed();
        else
            WYVCloudPopupListener::instance().popupCustomButtonPressed(c.button);
        EXPECT_EQ(taps, tapsBefore + 1);
        EXPECT_EQ(pref(PREFS_CLOUD_STORAGE_ON), c.cloudOn);
        EXPECT_EQ(pref(PREFS_CLOUD_NOTIFICATION_SHOWED), c.button >= 0);
        EXPECT_EQ(GameInfo::getTotalCoins(), c.coinsAfter);
        EXPECT_EQ(m->getBoxWithId(1)->getBoxStatus(), c.cloudOn ? BOX_STATUS_UNLOCKED : BOX_STATUS_LOCKED);
    }
}

}  // namespace
