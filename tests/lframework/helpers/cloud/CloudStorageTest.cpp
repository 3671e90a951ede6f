/*
 * Drives the cloud progress path end to end. CloudAccessor::setup decides whether the cloud is on,
 * and updateProgress reads the game's progress through the accessor, merges it with the copy in
 * CloudStorage's key-value store, uploads the result and applies it. Changes seen in the shared
 * file reach onCloudDataChanged only when drainAll runs the main-thread queue. TestAccessor counts
 * each callback, so a test can check which steps ran. A second FileKeyValueStore opened on the
 * same file plays the other device and reads or writes the "GAME_PROGRESS" key directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "lframework/helpers/ServicesTestSupport.h"
#include "helpers/cloud/CloudStorage.h"
#include "helpers/cloud/linux/FileKeyValueStore.h"
#include "ios/LNumber.h"
#include "native/Paths.h"
#include "support/TestDirs.h"
#include "support/HangTimeout.h"

using LServices::FileKeyValueStore;

namespace {

// The game's side of the cloud: progress is one "COINS" number; the merge
// keeps the larger.
class TestAccessor : public CloudAccessor {
public:
    // Counting reads lets the off and no-store tests prove that local progress is never asked for.
    LDictionary* getLocalProgress() override {
        ++reads;
        LDictionary* d = LDictionary::dictionary();
        d->setObjectforKey(LNumber::numberWithInt(localCoins), LString::createWithUtf8("COINS"));
        return d;
    }
    // Keeps the larger COINS value, and a missing cloud COINS counts as 0; local must carry COINS.
    // For example, local 50 and cloud 90 give 90. The flag is kept so a test can check what the
    // caller passed.
    LDictionary* mergeProgresses(LDictionary* local, LDictionary* cloud, bool flag) override {
        ++merges;
        mergeFlag = flag;
        if (duringMerge) {
            // The callback is moved out and cleared before it runs, so a merge started from inside
            // it, or any later merge, does not run it again.
            auto once = std::move(duringMerge);
            duringMerge = nullptr;
            once();
        }
        int a = local->numberForKey(LString::createWithUtf8("COINS"))->intValue();
        LNumber* c = cloud->numberForKey(LString::createWithUtf8("COINS"));
        LDictionary* d = LDictionary::dictionary();
        d->setObjectforKey(LNumber::numberWithInt(std::max(a, c ? c->intValue() : 0)), LString::createWithUtf8("COINS"));
        return d;
    }
    void applyProgress(LDictionary* progress) override {
        applied.push_back(progress->numberForKey(LString::createWithUtf8("COINS"))->intValue());
    }
    void tryToRestorePurchases() override { ++restores; }
    void showRestorePopup(bool) override {}
    void updatePurchases() override {}
    void showCloudNotificationPopup() override {}
    void onCloudDataChanged() override { ++changes; }

    int localCoins = 0;
    int reads = 0, merges = 0, restores = 0, changes = 0;
    // Starts true so that a recorded false can only come from a merge call.
    bool mergeFlag = true;
    std::vector<int> applied;
    std::function<void()> duringMerge;  // runs once inside the next merge
};

class CloudStorageTest : public servicestest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        accessor_ = new TestAccessor;
    }
    void TearDown() override {
        // The accessor is unregistered before it is released, so no shared instance is left
        // pointing at it for the next test.
        CloudAccessor::resetForTesting();
        accessor_->release();
        ServicesFixture::TearDown();
    }
    static int cloudCoins() {
        LDictionary* d = CloudStorage::getCloudProgress();
        // -1 means there is no cloud copy or no COINS key, which keeps that case apart from a
        // stored 0.
        if (!d) return -1;
        LNumber* n = d->numberForKey(LString::createWithUtf8("COINS"));
        return n ? n->intValue() : -1;
    }
    // CloudStorage's own store and each store a test opens to act as another device all use this
    // path.
    static std::string storePath() { return LNative::Paths::dataPath("cloud_store.json"); }

    TestAccessor* accessor_ = nullptr;
};

TEST_F(CloudStorageTest, FirstLaunchTurnsTheCloudOnAndLaterLaunchesKeepTheChoice) {
    EXPECT_FALSE(CloudAccessor::isTurnedOn());
    CloudAccessor::setup(accessor_, true);
    EXPECT_EQ(CloudAccessor::sharedInstance(), accessor_);
    EXPECT_TRUE(CloudAccessor::isTurnedOn());
    // The player turns it off; the next launch is not a first one.
    prefs_->setBooleanForKey(false, PREFS_CLOUD_STORAGE_ON, true);
    CloudAccessor::setup(accessor_, false);
    EXPECT_FALSE(CloudAccessor::isTurnedOn());
}

TEST_F(CloudStorageTest, OffMeansNoReadNoWriteNoApply) {
    CloudAccessor::setup(accessor_, false);
    // Even updateProgress(true) while off touches neither the accessor nor the shared file.
    accessor_->updateProgress(true);
    EXPECT_EQ(accessor_->reads, 0);
    EXPECT_EQ(accessor_->restores, 0);
    EXPECT_TRUE(accessor_->applied.empty());
    EXPECT_FALSE(std::filesystem::exists(storePath()));
}

TEST_F(CloudStorageTest, EmptyStoreGetsTheLocalProgressUnmerged) {
    CloudAccessor::setup(accessor_, true);
    accessor_->localCoins = 40;
    EXPECT_EQ(cloudCoins(), -1);
    // With nothing in the store there is nothing to merge: the local 40 is uploaded as it is,
    // purchases are restored once, and no progress is applied back to the game.
    accessor_->updateProgress(false);
    EXPECT_EQ(accessor_->merges, 0);
    EXPECT_EQ(accessor_->restores, 1);
    EXPECT_TRUE(accessor_->applied.empty());
    EXPECT_EQ(cloudCoins(), 40);
    // The value reached the shared file.
    FileKeyValueStore other(storePath());
    auto d = other.dictionaryForKey("GAME_PROGRESS");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ((*d)["COINS"], 40);
}

TEST_F(CloudStorageTest, CloudCopyIsMergedUploadedAndApplied) {
    CloudAccessor::setup(accessor_, true);
    FileKeyValueStore otherDevice(storePath());
    otherDevice.setDictionary("GAME_PROGRESS", {{"COINS", 90}});
    ASSERT_TRUE(otherDevice.synchronize());

    accessor_->localCoins = 50;
    // Local 50 against cloud 90 merges to 90, which is applied and uploaded; the merge is told
    // false although updateProgress got true.
    accessor_->updateProgress(true);
    EXPECT_EQ(accessor_->merges, 1);
    EXPECT_FALSE(accessor_->mergeFlag);
    EXPECT_EQ(accessor_->applied, std::vector<int>{90});
    EXPECT_EQ(cloudCoins(), 90);
}

TEST_F(CloudStorageTest, ChangeFromAnotherDeviceReachesTheDelegateOnTheMainThread) {
    CloudAccessor::setup(accessor_, true);
    accessor_->localCoins = 10;
    accessor_->updateProgress(false);
    auto* store = dynamic_cast<FileKeyValueStore*>(CloudStorage::store());
    ASSERT_NE(store, nullptr);

    ASSERT_TRUE(store->simulateExternalChange("GAME_PROGRESS", {{"COINS", 77}}));
    EXPECT_EQ(accessor_->changes, 0);  // not inside the call
    // Draining delivers the queued notice, and the cloud copy already shows 77.
    drainAll();
    EXPECT_EQ(accessor_->changes, 1);
    EXPECT_EQ(cloudCoins(), 77);

    // Another device writing the shared file is seen at the next sync.
    FileKeyValueStore otherDevice(storePath());
    otherDevice.setDictionary("GAME_PROGRESS", {{"COINS", 120}});
    ASSERT_TRUE(otherDevice.synchronize());
    // This side's synchronize reads the other device's write, which counts as a second outside
    // change.
    EXPECT_TRUE(store->synchronize());
    drainAll();
    EXPECT_EQ(accessor_->changes, 2);
    EXPECT_EQ(cloudCoins(), 120);
    // Its own writes are not changes from outside.
    accessor_->localCoins = 500;
    accessor_->updateProgress(false);
    drainAll();
    EXPECT_EQ(accessor_->changes, 2);
    EXPECT_EQ(cloudCoins(), 500);
}

TEST_F(CloudStorageTest, WriteByAnotherDeviceIsNoticedWithoutSynchronisingAndToldOnce) {
    // The store is rebuilt with a 10 ms duration; the test relies on it to notice the file
    // changing without any synchronize or read from this side.
    CloudStorage::resetForTesting(std::make_unique<FileKeyValueStore>(storePath(), std::chrono::milliseconds(10)));
    CloudAccessor::setup(accessor_, true);
    accessor_->localCoins = 10;
    accessor_->updateProgress(false);
    drainAll();
    ASSERT_EQ(accessor_->changes, 0);

    // Another device (its own store on the same file) writes; this side
    // neither synchronises nor reads, it only runs its main-thread queue.
    FileKeyValueStore otherDevice(storePath());
    otherDevice.setDictionary("GAME_PROGRESS", {{"COINS", 120}});
    ASSERT_TRUE(otherDevice.synchronize());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    // Polls in 5 ms steps and drains each time, until the notice arrives or the hang timeout
    // passes, so a lost notice fails the test instead of hanging it.
    while (accessor_->changes == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        drainAll();
    }
    EXPECT_EQ(accessor_->changes, 1);
    // The same change is not told again, whoever looks at the file next.
    EXPECT_EQ(cloudCoins(), 120);
    // 60 ms is six times the 10 ms given at construction; the count staying at 1 afterwards shows
    // that later checks do not report the same write again.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    drainAll();
    EXPECT_EQ(accessor_->changes, 1);
}

TEST_F(CloudStorageTest, UploadKeepsTheLargerProgressOfAnotherDevice) {
    // The other device writes before the upload starts, or while this side
    // is merging (between its read and its write).
    for (bool whileMerging : {false, true}) {
        SCOPED_TRACE(whileMerging);
        // Removing the file and resetting the store gives each pass an empty cloud, so the first
        // update uploads 10 unmerged.
        std::filesystem::remove(storePath());
        CloudStorage::resetForTesting(nullptr);
        CloudAccessor::setup(accessor_, true);
        accessor_->applied.clear();
        accessor_->localCoins = 10;
        accessor_->updateProgress(false);
        ASSERT_EQ(cloudCoins(), 10);

        auto otherWrites = [this] {
            FileKeyValueStore otherDevice(storePath());
            otherDevice.setDictionary("GAME_PROGRESS", {{"COINS", 120}});
            ASSERT_TRUE(otherDevice.synchronize());
        };
        // When merging, the write lands after this side has read cloud 10 and while it merges
        // local 50 with it. The file still ends at 120, so the upload does not overwrite the other
        // device's larger value.
        if (whileMerging)
            accessor_->duringMerge = otherWrites;
        else
            otherWrites();
        accessor_->localCoins = 50;
        accessor_->updateProgress(true);
        EXPECT_EQ(accessor_->applied, std::vector<int>{120});
        FileKeyValueStore reader(storePath());
        auto d = reader.dictionaryForKey("GAME_PROGRESS");
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ((*d)["COINS"], 120);
        EXPECT_EQ(cloudCoins(), 120);
        drainAll();
        // At least one outside change is reported per pass; the count is reset so the next pass
        // starts from zero.
        EXPECT_GE(accessor_->changes, 1);
        accessor_->changes = 0;
    }
}

TEST_F(CloudStorageTest, WithoutAStoreEverythingIsInert) {
    // With LF_CLOUD_STORE set to off there is no store, so the cloud reports off even on a first
    // launch, and the update, save and read below all do nothing.
    setenv("LF_CLOUD_STORE", "off", 1);
    CloudAccessor::setup(accessor_, true);
    EXPECT_FALSE(CloudStorage::isAvailable());
    EXPECT_FALSE(CloudAccessor::isTurnedOn());
    accessor_->updateProgress(true);
    EXPECT_EQ(accessor_->reads, 0);
    LDictionary* d = LDictionary::dictionary();
    CloudStorage::saveProgressInCloud(d);
    EXPECT_EQ(CloudStorage::getCloudProgress(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(storePath()));
}

TEST_F(CloudStorageTest, DamagedSharedFileIsIgnoredAndReplacedByTheNextUpload) {
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // Each of these is refused in turn: text that is not JSON, a progress value that is not an
    // object, version 2, arrays nested 100 deep, and a file one byte over kMaxFileBytes.
    const std::string bad[] = {
        "not json",
        R"({"format":"nibblo-cloud-store","version":1,"values":{"GAME_PROGRESS":[1,2]}})",
        R"({"format":"nibblo-cloud-store","version":2,"values":{}})",
        R"({"format":"nibblo-cloud-store","version":1,"values":{"GAME_PROGRESS":{"x":)" + deep + "}}}",
        std::string(FileKeyValueStore::kMaxFileBytes + 1, ' '),
    };
    for (const std::string& text : bad) {
        // Each pass starts a fresh store, so the damaged file is what it reads.
        CloudStorage::resetForTesting(nullptr);
        lftest::writeFile(storePath(), text);
        CloudAccessor::setup(accessor_, true);
        EXPECT_EQ(CloudStorage::getCloudProgress(), nullptr) << text.substr(0, 60);
        EXPECT_TRUE(dynamic_cast<FileKeyValueStore*>(CloudStorage::store())->lastReadRefused());
        accessor_->localCoins = 5;
        // After the refusal, the next upload replaces the file with one that a fresh store can
        // read.
        accessor_->updateProgress(false);
        EXPECT_EQ(cloudCoins(), 5);
        FileKeyValueStore fresh(storePath());
        EXPECT_TRUE(fresh.dictionaryForKey("GAME_PROGRESS").has_value());
    }
}

}  // namespace
