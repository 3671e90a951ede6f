// Resource manager: entry choice, packs, progress, and the loader thread
// (reports, lock, abort, release, a thread that cannot start).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resources/ResourceMgr.h"
#include "ios/LData.h"
#include "ios/LString.h"
#include "support/TestDirs.h"
#include "support/HangTimeout.h"

namespace {

using namespace std::chrono_literals;

LString* S(const char* s) {
    LString* str = LString::createWithUtf8(s);
    str->retain();  // the test tables live for the process
    return str;
}

// Whether another thread finds resource_mgr::mutex taken.
bool mutexHeldByCaller() {
    bool gotIt = false;
    std::thread probe([&gotIt] {
        gotIt = resource_mgr::mutex.try_lock();
        if (gotIt) resource_mgr::mutex.unlock();
    });
    probe.join();
    return !gotIt;
}

// A loaded resource that records when it is freed.
class Probe : public LObject {
public:
    int id = -1;
    std::vector<int>* freed = nullptr;
    void dealloc() override {
        if (freed) freed->push_back(id);
        LObject::dealloc();
    }
};

// Records every delegate call: which id, which thread, whether the lock
// was held.
class Recorder : public ResourceMgrDelegate {
public:
    // Called inside resourceLoaded, after recording.
    std::function<void(int)> onLoaded;

    void resourceLoaded(int id) override {
        {
            std::lock_guard<std::mutex> g(m);
            loaded.push_back(id);
            threads.push_back(std::this_thread::get_id());
            locked.push_back(mutexHeldByCaller());
        }
        if (onLoaded) onLoaded(id);
    }
    void allResourcesLoaded() override {
        std::lock_guard<std::mutex> g(m);
        ++allCount;
        allThread = std::this_thread::get_id();
        allLocked = mutexHeldByCaller();
        cv.notify_all();
    }
    bool waitAll(std::chrono::milliseconds limit = std::chrono::milliseconds(lftest::kHangTimeoutMs)) {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, limit, [this] { return allCount > 0; });
    }

    std::mutex m;
    std::condition_variable cv;
    std::vector<int> loaded;
    std::vector<std::thread::id> threads;
    std::vector<bool> locked;
    int allCount = 0;
    std::thread::id allThread;
    bool allLocked = false;
};

// Binary resources are files of the test bundle; this manager can make
// them Probe objects, hold the loader at one id until told to go on, and
// start its loader on a thread the test joins (or refuse to start one).
class TestMgr : public ResourceMgr {
public:
    static TestMgr* make() {
        TestMgr* m = new TestMgr;
        if (!m->init()) {
            m->release();
            return nullptr;
        }
        return m;
    }

    enum class Start { Platform, Joinable, Refuse } start = Start::Platform;
    std::thread* joinable = nullptr;  // owned by the test
    std::vector<int>* freed = nullptr;
    bool probes = false;

    // Gate: loading gateId waits until open.
    int gateId = -1;
    std::mutex gm;
    std::condition_variable gcv;
    bool gateReached = false, gateOpen = false;

    void openGate() {
        std::lock_guard<std::mutex> g(gm);
        gateOpen = true;
        gcv.notify_all();
    }
    bool waitGateReached() {
        std::unique_lock<std::mutex> g(gm);
        return gcv.wait_for(g, std::chrono::milliseconds(lftest::kHangTimeoutMs), [this] { return gateReached; });
    }

    LObject* loadBinaryInfo(LString* path, const void* info) override {
        LObject* r = ResourceMgr::loadBinaryInfo(path, info);
        int id = getResourceIDFromPath(path);
        if (id == gateId) {
            std::unique_lock<std::mutex> g(gm);
            gateReached = true;
            gcv.notify_all();
            gcv.wait_for(g, std::chrono::milliseconds(lftest::kHangTimeoutMs), [this] { return gateOpen; });
        }
        if (r && probes) {
            Probe* p = new Probe;
            p->id = id;
            p->freed = freed;
            return LAutorelease(p);
        }
        return r;
    }

protected:
    bool startLoaderThread(void (*task)(void*), void* args) override {
        switch (start) {
            case Start::Refuse:
                return false;
            case Start::Joinable: {
                // Nothing of the manager is read once the thread runs: a
                // test may free the manager from the loader thread.
                std::thread* slot = joinable;
                *slot = std::thread([task, args] { task(args); });
                return true;
            }
            default:
                return ResourceMgr::startLoaderThread(task, args);
        }
    }
};

class ResourceMgrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bundle = lftest::makeTempDir("bundle");
        setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
        for (int i = 0; i < kFiles; ++i)
            lftest::writeFile(bundle + "/file" + std::to_string(i) + ".bin", "bytes of " + std::to_string(i));
        // ids 0..kFiles-1: one binary file each; id kFiles: a missing file.
        static ResEntry entries[kFiles + 1];
        static ResRecord records[kFiles + 1];
        for (int i = 0; i <= kFiles; ++i) {
            std::string name = (i < kFiles ? "file" : "missing") + std::to_string(i) + ".bin";
            entries[i] = ResEntry{S(name.c_str()), RES_TYPE_BINARY, 0, nullptr};
            records[i] = ResRecord{&entries[i], 1};
        }
        table = records;
    }

    void SetUp() override {
        mgr = TestMgr::make();
        ASSERT_NE(mgr, nullptr);
        mgr->setResList(table, kTableCount);
    }
    void TearDown() override {
        if (mgr) mgr->release();
        if (loader.joinable()) loader.join();
        LAutoReleasePool::instance()->performAutorelease();
    }

    // Queues ids, sets the recorder and starts an asynchronous run whose
    // thread the test joins.
    void startJoinable(std::initializer_list<int> ids) {
        mgr->initLoading();
        for (int id : ids) mgr->addResourceToLoadQueue(id);
        mgr->delegate = &rec;
        mgr->start = TestMgr::Start::Joinable;
        mgr->joinable = &loader;
        mgr->loadAsync();
    }

    static constexpr int kFiles = 6;
    static constexpr int kMissing = kFiles;
    static constexpr int kTableCount = kFiles + 1;
    static inline std::string bundle;
    static inline const ResRecord* table = nullptr;

    TestMgr* mgr = nullptr;
    Recorder rec;
    std::thread loader;
};

TEST_F(ResourceMgrTest, EntryChoiceByResolutionAndFallbacks) {
    static ResEntry twoEntries[] = {{S("two_r2"), RES_TYPE_BINARY, 2, nullptr},
                                    {S("two_r5"), RES_TYPE_BINARY, 5, nullptr}};
    static ResEntry oneEntry[] = {{S("one_r5"), RES_TYPE_BINARY, 5, nullptr}};
    static ResEntry anyEntries[] = {{S("first_r4"), RES_TYPE_BINARY, 4, nullptr},
                                    {S("second_r6"), RES_TYPE_BINARY, 6, nullptr}};
    static ResRecord records[] = {{twoEntries, 2}, {oneEntry, 1}, {anyEntries, 2}};
    mgr->setResList(records);
    EXPECT_EQ(mgr->getResourceCount(), 3);

    struct Case {
        int current;
        std::vector<Resolution> fallbacks;
        int id;
        Resolution asked;
        const char* path;
    } cases[] = {
        {3, {2, 1}, 0, 0, "two_r2"},    // no resolution-3 file: first fallback
        {5, {2, 1}, 0, 0, "two_r5"},    // exact match
        {1, {5, 2}, 0, 0, "two_r5"},    // fallbacks in their order
        {3, {2, 1}, 0, 5, "two_r5"},    // an explicit resolution wins
        {3, {2, 1}, 1, 0, "one_r5"},    // one entry: whatever its resolution
        {1, {}, 1, 0, "one_r5"},
        {3, {1}, 2, 0, "first_r4"},     // nothing matches: the first entry
        {6, {}, 2, 0, "second_r6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " id " << c.id);
        mgr->setResolution(c.current);
        mgr->setFallbackResolutions(c.fallbacks.data(), c.fallbacks.size());
        LString* path = mgr->getResPath(c.id, c.asked);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->asUtf8(), c.path);
    }
}

TEST_F(ResourceMgrTest, IdsAndPathsOutsideTheTableGiveNothing) {
    for (int id : {-1, kTableCount, kTableCount + 1, 1 << 20}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(mgr->getResPath(id, 0), nullptr);
        EXPECT_EQ(mgr->getPathFromResourceID(id), nullptr);
        EXPECT_EQ(mgr->getResourceEntry(id, 0).type, -1);
        EXPECT_EQ(mgr->getResource(id), nullptr);
        EXPECT_FALSE(mgr->hasResource(id));
        EXPECT_EQ(mgr->loadResource(id, false), nullptr);
    }
    EXPECT_EQ(mgr->getResourceIDFromPath(LString::createWithUtf8("nowhere.bin")), -1);
    EXPECT_EQ(mgr->getResourceIDFromPath(LString::createWithUtf8("file3.bin")), 3);
    EXPECT_EQ(mgr->getResourceID(LString::createWithUtf8("not loaded")), -1);
}

TEST_F(ResourceMgrTest, NormalScaleFollowsTheEntryResolution) {
    mgr->setNormalScale(2, 1.0f);
    mgr->setNormalScale(5, 2.0f);
    mgr->setResolution(5);
    EXPECT_FLOAT_EQ(mgr->getNormalScaleX(ResEntry{nullptr, 0, 2, nullptr}), 1.0f);
    EXPECT_FLOAT_EQ(mgr->getNormalScaleY(ResEntry{nullptr, 0, 5, nullptr}), 2.0f);
    // Resolution 0 takes the current resolution's scale.
    EXPECT_FLOAT_EQ(mgr->getNormalScaleX(ResEntry{nullptr, 0, 0, nullptr}), 2.0f);
}

TEST_F(ResourceMgrTest, ProgressCountsLoadedAgainstQueued) {
    mgr->initLoading();
    EXPECT_FLOAT_EQ(mgr->getPercentLoaded(), 100.0f);
    EXPECT_TRUE(mgr->isAllLoaded());
    for (int id : {0, 1, kMissing, 2}) mgr->addResourceToLoadQueue(id);
    EXPECT_FLOAT_EQ(mgr->getPercentLoaded(), 0.0f);
    mgr->delegate = &rec;
    mgr->loadImmediately(false);
    EXPECT_FLOAT_EQ(mgr->getPercentLoaded(), 75.0f);
    EXPECT_TRUE(mgr->isBusy());
    EXPECT_FALSE(mgr->isAllLoaded());
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rec.allCount, 1);
    EXPECT_FALSE(mgr->hasResource(kMissing));
    LData* data = dynamic_cast<LData*>(mgr->getResource(2));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->bytes()), data->length()), "bytes of 2");
    EXPECT_EQ(mgr->getResourceID(data), 2);
}

TEST_F(ResourceMgrTest, PacksQueueOnlyWhatIsMissingAndFreeInReverse) {
    std::vector<int> freed;
    mgr->probes = true;
    mgr->freed = &freed;
    mgr->initLoading();
    mgr->addResourceToLoadQueue(1);
    mgr->loadImmediately(false);
    ASSERT_TRUE(mgr->hasResource(1));

    const int pack[] = {0, 1, 2, 3, -1};
    mgr->initLoading();
    mgr->loadPack(pack);
    EXPECT_EQ(mgr->getQueuedCount(), 3);  // 1 was already loaded
    mgr->loadImmediately(false);
    EXPECT_TRUE(mgr->isAllLoaded());
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_TRUE(freed.empty());

    mgr->freePack(pack);
    EXPECT_EQ(freed, (std::vector<int>{3, 2, 1, 0}));
    for (int id : {0, 1, 2, 3}) EXPECT_FALSE(mgr->hasResource(id));
    mgr->freeResource(kTableCount + 3);  // outside the table: nothing
}

// A launch puts off what its first screen does not show: a later run loads
// it, and a resource wanted before that run came to it loads at once and is
// not loaded (nor replaced) again by the run that queued it.
TEST_F(ResourceMgrTest, PutOffResourcesLoadInALaterRunOrWhenWanted) {
    std::vector<int> freed;
    mgr->probes = true;
    mgr->freed = &freed;
    const int pack[] = {0, 1, 2, 3, -1};
    const int later[] = {2, 3, 4, -1};
    mgr->deferPack(later);
    mgr->initLoading();
    mgr->loadPackExceptDeferred(pack);
    EXPECT_EQ(mgr->getQueuedCount(), 2);
    mgr->loadImmediately(false);
    for (int id : {0, 1}) EXPECT_TRUE(mgr->hasResource(id)) << id;
    for (int id : {2, 3, 4}) {
        EXPECT_FALSE(mgr->hasResource(id)) << id;
        EXPECT_TRUE(mgr->isDeferred(id)) << id;
    }

    // Wanted early: loaded on the spot.
    LObject* three = mgr->getResource(3);
    ASSERT_NE(three, nullptr);
    EXPECT_FALSE(mgr->isDeferred(3));

    // The later run loads what is still missing.
    mgr->initLoading();
    mgr->delegate = &rec;
    mgr->loadPack(pack);
    EXPECT_EQ(mgr->getQueuedCount(), 1);
    // Queued, then wanted before the run reaches it.
    const int justFour[] = {4, -1};
    mgr->loadPack(justFour);
    EXPECT_EQ(mgr->getQueuedCount(), 2);
    LObject* four = mgr->getResource(4);
    ASSERT_NE(four, nullptr);
    mgr->loadImmediately(false);
    EXPECT_EQ(rec.loaded, (std::vector<int>{2, 4}));
    EXPECT_TRUE(mgr->isAllLoaded());
    EXPECT_EQ(mgr->getResource(4), four);
    EXPECT_EQ(mgr->getResource(3), three);
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_TRUE(freed.empty());  // nothing loaded twice
    for (int id : {2, 3, 4}) EXPECT_FALSE(mgr->isDeferred(id)) << id;
    // Each was made once: freeing them frees five objects.
    mgr->freePack(pack);
    mgr->freeResource(4);
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ResourceMgrTest, StringIdsAddressTheStringsResource) {
    lftest::writeFile(bundle + "/strings.xml",
                      "<strings locales='en'><e><en>zero</en></e><e><en>one</en></e><e><en>two</en></e>"
                      "<e><en>three</en></e></strings>");
    static ResEntry stringsEntry[] = {{S("strings.xml"), RES_TYPE_STRINGS, 0, nullptr}};
    static ResRecord records[54] = {};
    records[53] = ResRecord{stringsEntry, 1};
    mgr->setResList(records, 54);
    EXPECT_EQ(mgr->getString(0x00350003), nullptr);  // not loaded yet
    mgr->initLoading();
    mgr->addResourceToLoadQueue(53);
    mgr->loadImmediately(false);
    ASSERT_TRUE(mgr->hasResource(53));
    LString* s = mgr->getString(0x00350003);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->asUtf8(), "three");
    EXPECT_EQ(mgr->getString(0x00350000)->asUtf8(), "zero");
    EXPECT_EQ(mgr->getString(0x00350009), nullptr);  // no such entry
    EXPECT_EQ(mgr->getString(0x00120001), nullptr);  // an empty row
    EXPECT_EQ(mgr->getString(0x7fff0001), nullptr);  // outside the table
}

TEST_F(ResourceMgrTest, AsyncReportsEveryResourceOnTheLoaderThreadWithTheLock) {
    mgr->initLoading();
    for (int id : {0, 1, 2, 3, 4, 5}) mgr->addResourceToLoadQueue(id);
    mgr->delegate = &rec;
    mgr->loadAsync();  // the platform's detached thread
    ASSERT_TRUE(rec.waitAll());
    std::this_thread::sleep_for(50ms);  // a second report would arrive now
    std::lock_guard<std::mutex> g(rec.m);
    EXPECT_EQ(rec.allCount, 1);
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t i = 0; i < rec.loaded.size(); ++i) {
        EXPECT_NE(rec.threads[i], std::this_thread::get_id());
        EXPECT_EQ(rec.threads[i], rec.allThread);
        EXPECT_TRUE(rec.locked[i]);
    }
    EXPECT_NE(rec.allThread, std::this_thread::get_id());
    EXPECT_TRUE(rec.allLocked);
    EXPECT_TRUE(mgr->isAllLoaded());
    EXPECT_FLOAT_EQ(mgr->getPercentLoaded(), 100.0f);
}

TEST_F(ResourceMgrTest, MissingFileStillEndsTheRun) {
    startJoinable({0, kMissing, 1});
    ASSERT_TRUE(rec.waitAll());
    loader.join();
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1}));
    EXPECT_EQ(rec.allCount, 1);
    EXPECT_FALSE(mgr->isAllLoaded());
    EXPECT_NEAR(mgr->getPercentLoaded(), 200.0f / 3.0f, 1e-3);
}

TEST_F(ResourceMgrTest, AbortFromTheDelegateStopsAtTheNextPosition) {
    std::vector<int> freed;
    mgr->probes = true;
    mgr->freed = &freed;
    rec.onLoaded = [this](int id) {
        if (id == 1) mgr->abortLoading();  // the mutex is recursive
    };
    startJoinable({0, 1, 2, 3});
    ASSERT_TRUE(rec.waitAll());
    loader.join();
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1}));
    EXPECT_EQ(rec.allCount, 1);
    // Everything queued was freed, loaded or not; the counts stay.
    for (int id : {0, 1, 2, 3}) EXPECT_FALSE(mgr->hasResource(id));
    EXPECT_EQ(mgr->getQueuedCount(), 4);
    EXPECT_EQ(mgr->getLoadedCount(), 2);
}

TEST_F(ResourceMgrTest, AbortFromTheMainThreadWaitsForTheResourceInProgress) {
    mgr->gateId = 1;
    startJoinable({0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(mgr->waitGateReached());
    std::thread opener([this] {
        std::this_thread::sleep_for(30ms);
        mgr->openGate();
    });
    mgr->abortLoading();  // blocks until resource 1 is done
    opener.join();
    ASSERT_TRUE(rec.waitAll());
    loader.join();
    EXPECT_EQ(rec.allCount, 1);
    std::vector<int> expectedPrefix = {0, 1};
    ASSERT_GE(rec.loaded.size(), 2u);
    EXPECT_TRUE(std::equal(expectedPrefix.begin(), expectedPrefix.end(), rec.loaded.begin()));
    // Whatever the loader finished before the abort took the lock, nothing
    // queued stays loaded.
    for (int id = 0; id < kFiles; ++id) EXPECT_FALSE(mgr->hasResource(id)) << id;
}

// The check that must not hold up a frame: while the loader thread loads
// (under the lock) it answers "not yet" at once, even for a resource that
// is in; once the loader is done it tells what is loaded.
TEST_F(ResourceMgrTest, TheCheckWithoutWaitingSaysNotYetWhileTheLoaderHoldsTheLock) {
    mgr->gateId = 1;
    startJoinable({0, 1, 2});
    ASSERT_TRUE(mgr->waitGateReached());
    EXPECT_TRUE(mgr->hasResource(0));
    EXPECT_FALSE(mgr->hasResourceWithoutWaiting(0));
    EXPECT_FALSE(mgr->hasResourceWithoutWaiting(2));
    mgr->openGate();
    ASSERT_TRUE(rec.waitAll());
    loader.join();
    for (int id : {0, 1, 2}) EXPECT_TRUE(mgr->hasResourceWithoutWaiting(id)) << id;
    for (int id : {3, kMissing, -1, kTableCount + 5}) EXPECT_FALSE(mgr->hasResourceWithoutWaiting(id)) << id;
}

// A new run (initLoading) while a loader thread still works on an earlier
// one, as when a box is opened while the game's packs load in the
// background: the earlier thread stops after its resource in progress and
// reports to nobody, so the new run's delegate hears the end of its own run
// only; what the earlier run loaded stays and is not queued again.
TEST_F(ResourceMgrTest, ANewRunStopsTheEarlierLoaderWithoutItsReports) {
    // The new run is set up right after resource 1 (from its report, which
    // holds the lock as any caller of initLoading would): its queue holds
    // what is missing and its delegate listens before its thread starts.
    Recorder second;
    const int ids[] = {0, 1, 2, 3, -1};
    rec.onLoaded = [&](int id) {
        if (id != 1) return;
        mgr->initLoading();
        mgr->loadPack(ids);
        mgr->delegate = &second;
    };
    startJoinable({0, 1, 2, 3});
    loader.join();
    EXPECT_EQ(rec.allCount, 0) << "the earlier run reported its end";
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1}));
    EXPECT_TRUE(second.loaded.empty()) << "the earlier thread loaded for the new run";
    EXPECT_EQ(second.allCount, 0) << "the earlier thread ended the new run";
    EXPECT_FALSE(mgr->hasResource(2));
    EXPECT_EQ(mgr->getQueuedCount(), 2);

    mgr->joinable = &loader;
    mgr->loadAsync();
    ASSERT_TRUE(second.waitAll());
    loader.join();
    EXPECT_EQ(second.loaded, (std::vector<int>{2, 3}));
    EXPECT_EQ(second.allCount, 1);
    EXPECT_TRUE(mgr->isAllLoaded());
    EXPECT_EQ(rec.allCount, 0);
}

TEST_F(ResourceMgrTest, ReleaseFromTheDelegateStopsWithoutFurtherCalls) {
    std::vector<int> freed;
    mgr->probes = true;
    mgr->freed = &freed;
    rec.onLoaded = [this](int id) {
        if (id == 1) {
            mgr->release();  // the last reference, on the loader thread
            mgr = nullptr;
        }
    };
    startJoinable({0, 1, 2, 3});
    loader.join();
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1}));
    EXPECT_EQ(rec.allCount, 0);
    EXPECT_FALSE(resource_mgr::valid.load());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{0, 1}));
}

TEST_F(ResourceMgrTest, ReleaseFromTheMainThreadMidRunStopsTheLoader) {
    std::atomic<bool> released{false};
    rec.onLoaded = [&released](int) { EXPECT_FALSE(released.load()) << "a report after the release"; };
    mgr->gateId = 1;
    startJoinable({0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(mgr->waitGateReached());
    TestMgr* dying = mgr;
    mgr = nullptr;
    // The manager cannot be freed before the gate opens: its deallocation
    // waits for the resource in progress, which holds the lock.
    std::thread opener([dying] {
        std::this_thread::sleep_for(30ms);
        dying->openGate();
    });
    dying->release();
    released = true;
    opener.join();
    loader.join();  // the loader ends at its next check
    EXPECT_FALSE(resource_mgr::valid.load());
    std::lock_guard<std::mutex> g(rec.m);
    ASSERT_GE(rec.loaded.size(), 2u);
    // Unless the loader won every race for the lock and finished first, the
    // run ends without its final report.
    if (rec.loaded.size() < 6u) {
        EXPECT_EQ(rec.allCount, 0);
    }
    EXPECT_LE(rec.allCount, 1);
}

TEST_F(ResourceMgrTest, ALoaderThreadThatCannotStartLoadsSynchronously) {
    mgr->initLoading();
    for (int id : {0, 1}) mgr->addResourceToLoadQueue(id);
    mgr->delegate = &rec;
    mgr->start = TestMgr::Start::Refuse;
    mgr->loadAsync();
    // Everything happened before loadAsync returned, on this thread.
    EXPECT_EQ(rec.allCount, 1);
    EXPECT_EQ(rec.allThread, std::this_thread::get_id());
    EXPECT_EQ(rec.loaded, (std::vector<int>{0, 1}));
    EXPECT_TRUE(mgr->isAllLoaded());
}

TEST_F(ResourceMgrTest, ANewManagerLoadsAgainAfterAnotherWasFreed) {
    mgr->release();
    mgr = TestMgr::make();
    mgr->setResList(table, kTableCount);
    EXPECT_TRUE(resource_mgr::valid.load());
    startJoinable({4});
    ASSERT_TRUE(rec.waitAll());
    loader.join();
    EXPECT_EQ(rec.loaded, (std::vector<int>{4}));
    EXPECT_EQ(ResourceMgr::current(), mgr);
}

}  // namespace
