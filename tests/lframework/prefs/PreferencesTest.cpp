/*
 * Checks Preferences from two sides: the in-process object, through the fixture's `launch` and
 * `quit`, and separate probe processes started by `runProbe`. The probes show what actually
 * reached the preferences file. Where a probe command list starts with "launch", its first output
 * line is a launch count. "peek-" commands read the file without launching. Numbers come back as
 * plain text, and strings come back as "=text" or "null". Together the tests cover launch
 * counting, deferred and batched saves, key equality under hash collisions, crash and kill safety
 * of the file, caching rules, deletion, damaged files and reporting of failed saves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <limits>
#include <thread>

#include "PrefsTestSupport.h"
#include "prefs/NativePreferences.h"
#include "prefs/Preferences.h"
#include "native/AlertPresenter.h"

using prefstest::ProbeResult;
using prefstest::runProbe;

namespace {

class PreferencesTest : public prefstest::PrefsFixture {
protected:
    // `rfind(prefix, 0) == 0` is a prefix test: it is true for any file whose name starts with
    // "preferences.tmp", whatever suffix follows.
    bool hasTemporaryFile() const {
        for (auto& e : std::filesystem::directory_iterator(dataHome_ + "/nibblo"))
            if (e.path().filename().string().rfind("preferences.tmp", 0) == 0) return true;
        return false;
    }
};

const char kNonAscii[] = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\x88";

// Each process that launches adds one to the count. The fixture's launch is 1, the two probe
// launches are 2 and 3, and the in-process launch at the end is 4.
TEST_F(PreferencesTest, LaunchCounterCountsEveryProcessFromOne) {
    Preferences* p = launch();
    EXPECT_EQ(p->getTimesPlayed(), 1);
    EXPECT_EQ(Preferences::myInstance, p);
    // The first ad session is seeded from the launch count.
    EXPECT_EQ(p->getCurrentAdSession(), 1);
    // The count of 1 has to be in the file for the first probe to report 2.
    p->savePreferences();
    quit();
    EXPECT_EQ(Preferences::myInstance, nullptr);

    for (int expected = 2; expected <= 3; ++expected) {
        ProbeResult r = runProbe({"launch", "ad-session"});
        ASSERT_TRUE(r.exited && r.exitCode == 0);
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(r.lines[0], std::to_string(expected));
        EXPECT_EQ(r.lines[1], "1");  // once seeded, the session number stays
    }
    EXPECT_EQ(launch()->getTimesPlayed(), 4);
}

TEST_F(PreferencesTest, UnsavedValueIsVisibleInProcessOnlyUntilSaved) {
    Preferences* p = launch();
    // A false third argument changes only the in-process cache; neither the platform store nor the
    // file sees the value until a save.
    p->setIntForKey(42, S("SCORE"), false);
    p->setStringForKey(S(kNonAscii), S("NAME"), false);
    EXPECT_EQ(p->getIntForKey(S("SCORE")), 42);
    EXPECT_EQ(p->getStringForKey(S("NAME"))->asUtf8(), kNonAscii);
    // The platform store has not been given the values yet.
    EXPECT_EQ(NativePreferences::_getIntForKey(S("SCORE")), 0);

    ProbeResult before = runProbe({"peek-int", "SCORE", "peek-string", "NAME"});
    // "0" and "null" are what a probe reads for keys that are not in the file.
    ASSERT_EQ(before.lines, (std::vector<std::string>{"0", "null"}));

    p->savePreferences();
    ASSERT_TRUE(p->lastSaveSucceeded());
    ProbeResult after = runProbe({"peek-int", "SCORE", "peek-string", "NAME"});
    ASSERT_EQ(after.lines, (std::vector<std::string>{"42", std::string("=") + kNonAscii}));
}

TEST_F(PreferencesTest, ChildWritesReachThisProcessOnlyWhenSaved) {
    launch();
    quit();
    // A save writes every cached value. So A, set without saving, reaches the file with B's save,
    // while C, set after the last save, is lost when the probe exits.
    ProbeResult r = runProbe({"launch", "set-int", "A", "1", "nosave", "set-int", "B", "2", "save",
                              "set-int", "C", "3", "nosave"});
    ASSERT_TRUE(r.exited && r.exitCode == 0);
    Preferences* p = launch();
    EXPECT_EQ(p->getIntForKey(S("A")), 1);  // saved along with B
    EXPECT_EQ(p->getIntForKey(S("B")), 2);
    EXPECT_EQ(p->getIntForKey(S("C")), 0);  // set after the last save
}

// The first set saves, so 100 is on disk before the batch opens. This is why the mid-batch probe
// still reads 100 for COINS.
TEST_F(PreferencesTest, ABatchWritesItsStepOnceWhenItEnds) {
    Preferences* p = launch();
    p->setIntForKey(100, S("COINS"), true);
    {
        Preferences::SaveBatch step(p);
        p->setIntForKey(40, S("COINS"), true);
        {
            // The inner batch ends before the probe runs, yet the disk is unchanged. Only the
            // outermost batch's end performs the deferred save.
            Preferences::SaveBatch inner(p);  // batches nest
            p->setIntForKey(2, S("BOX"), true);
        }
        // An explicit save inside a batch is deferred like the saving setters.
        p->savePreferences();
        // Nothing of the step is on the disk yet.
        ProbeResult during = runProbe({"peek-int", "COINS", "peek-int", "BOX"});
        EXPECT_EQ(during.lines, (std::vector<std::string>{"100", "0"}));
        EXPECT_EQ(p->getIntForKey(S("COINS")), 40);  // the values themselves changed
    }
    ProbeResult after = runProbe({"peek-int", "COINS", "peek-int", "BOX"});
    EXPECT_EQ(after.lines, (std::vector<std::string>{"40", "2"}));

    // A batch in which nothing asked for a save writes nothing.
    p->setIntForKey(7, S("LATER"), false);
    { Preferences::SaveBatch idle(p); }
    EXPECT_EQ(runProbe({"peek-int", "LATER"}).lines, (std::vector<std::string>{"0"}));
    // A batch over no preferences does nothing.
    { Preferences::SaveBatch none(nullptr); }
}

// Both keys must share a hash but differ in text. The cache therefore has to compare whole keys,
// or one record would overwrite the other and the count would rise by only 1.
TEST_F(PreferencesTest, KeysSharingAHashKeepSeparateRecords) {
    LString* k1 = S("K_FQNQX");
    LString* k2 = S("K_PAORB");
    ASSERT_EQ(k1->hash(), k2->hash());  // the premise of this test
    ASSERT_FALSE(k1->isEqualToString(k2));

    Preferences* p = launch();
    int before = p->cachedCount();
    p->setIntForKey(11, k1, false);
    p->setStringForKey(S("second"), k2, false);
    EXPECT_EQ(p->cachedCount(), before + 2);
    EXPECT_EQ(p->getIntForKey(k1), 11);
    EXPECT_EQ(p->getStringForKey(k2)->asUtf8(), "second");
    // An equal key made separately finds the same record.
    p->setIntForKey(12, S("K_FQNQX"), true);
    EXPECT_EQ(p->getIntForKey(k1), 12);
    EXPECT_EQ(p->cachedCount(), before + 2);

    ProbeResult r = runProbe({"launch", "get-int", "K_FQNQX", "get-string", "K_PAORB"});
    // "2" is this probe's launch count: the fixture launch was 1. The saving set of K_FQNQX also
    // wrote the unsaved string record.
    ASSERT_EQ(r.lines, (std::vector<std::string>{"2", "12", "=second"}));

    p->deleteKey(k1, true);
    EXPECT_EQ(p->getIntForKey(k1), 0);
    EXPECT_EQ(p->getStringForKey(k2)->asUtf8(), "second");
}

// The probe arms a kill just before the rename that would replace the file. The launch's own save
// then dies after writing the temporary file, which leaves the old file byte for byte.
TEST_F(PreferencesTest, ProcessKilledBeforeRenameLeavesPreviousFileIntact) {
    Preferences* p = launch();
    p->setIntForKey(1, S("LEVEL"), true);
    quit();
    const std::string previous = lftest::readFile(prefsPath());
    ASSERT_FALSE(previous.empty());

    ProbeResult killed = runProbe({"kill-before-rename", "launch", "set-int", "LEVEL", "2", "save"});
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_TRUE(killed.lines.empty());  // died inside init's save, before printing
    EXPECT_TRUE(hasTemporaryFile());  // the write had got that far
    EXPECT_EQ(lftest::readFile(prefsPath()), previous);

    ProbeResult next = runProbe({"launch", "get-int", "LEVEL", "load-result"});
    ASSERT_TRUE(next.exited && next.exitCode == 0);
    ASSERT_EQ(next.lines.size(), 3u);
    // The probe's count is 2, not 3. The killed launch never saved its increment, so the next
    // process continues from the fixture's 1.
    EXPECT_EQ(next.lines[0], "2");  // the killed launch never counted
    EXPECT_EQ(next.lines[1], "1");
    EXPECT_EQ(next.lines[2], std::to_string(int(LNative::PreferencesFile::LoadResult::Loaded)));
}

TEST_F(PreferencesTest, KilledAfterALaterChangeKeepsTheLastCompletedSave) {
    launch();
    quit();
    // "kill-before-rename" comes after the first save, so LEVEL 5 and the killed probe's launch
    // count are saved. Only the LEVEL 6 save dies. That makes the next launch count 3.
    ProbeResult killed =
        runProbe({"launch", "set-int", "LEVEL", "5", "save", "kill-before-rename", "set-int", "LEVEL", "6", "save"});
    EXPECT_EQ(killed.signal, SIGKILL);
    ProbeResult next = runProbe({"launch", "get-int", "LEVEL"});
    ASSERT_EQ(next.lines, (std::vector<std::string>{"3", "5"}));
}

TEST_F(PreferencesTest, WideIntegersAndNonAsciiTextRoundTripThroughAnotherProcess) {
    Preferences* p = launch();
    // The extreme values show that 64-bit integers are stored without narrowing. 0.1 and -2.5f are
    // later compared exactly, so doubles and floats must also come back bit for bit.
    const long long big = std::numeric_limits<long long>::max();
    const long long small = std::numeric_limits<long long>::min();
    p->setInt64ForKey(big, S("BIG"), false);
    p->setInt64ForKey(small, S("SMALL"), false);
    p->setDoubleForKey(0.1, S("RATIO"), false);
    p->setFloatForKey(-2.5f, S("F"), false);
    p->setBooleanForKey(true, S("FLAG"), false);
    // This final saving call writes all the unsaved records above as well. The probe reads them
    // although they were set with false.
    p->setStringForKey(S(kNonAscii), S(kNonAscii), true);  // non-ASCII key as well

    ProbeResult r = runProbe({"launch", "get-int64", "BIG", "get-int64", "SMALL", "get-string", kNonAscii});
    ASSERT_EQ(r.lines, (std::vector<std::string>{"2", std::to_string(big), std::to_string(small),
                                                 std::string("=") + kNonAscii}));
    quit();
    Preferences* q = launch();
    EXPECT_EQ(q->getInt64ForKey(S("BIG")), big);
    EXPECT_EQ(q->getDoubleForKey(S("RATIO")), 0.1);
    EXPECT_EQ(q->getFloatForKey(S("F")), -2.5f);
    EXPECT_TRUE(q->getBooleanForKey(S("FLAG")));
}

// A missing string is not cached, so a later direct write to the store is seen. A missing number
// is cached as 0, so the store's 9 stays hidden.
TEST_F(PreferencesTest, MissingStringIsNotCachedAndIsAskedForAgain) {
    Preferences* p = launch();
    int before = p->cachedCount();
    EXPECT_EQ(p->getStringForKey(S("NICK")), nullptr);
    EXPECT_EQ(p->cachedCount(), before);
    NativePreferences::_setStringForKey(S("later"), S("NICK"), false);
    ASSERT_NE(p->getStringForKey(S("NICK")), nullptr);
    EXPECT_EQ(p->getStringForKey(S("NICK"))->asUtf8(), "later");

    // A missing number reads 0 and is cached, so a store change is not seen.
    EXPECT_EQ(p->getIntForKey(S("COUNT")), 0);
    NativePreferences::_setIntForKey(9, S("COUNT"), false);
    EXPECT_EQ(p->getIntForKey(S("COUNT")), 0);
}

// Y was saved by its own setter. The deleting call saves as well, so the probe reads X as 0 and Y
// as 4.
TEST_F(PreferencesTest, DeleteReachesTheStoreAndDeleteAllEmptiesIt) {
    Preferences* p = launch();
    p->setIntForKey(3, S("X"), false);
    p->setIntForKey(4, S("Y"), true);
    p->deleteKey(S("X"), true);
    EXPECT_EQ(p->getIntForKey(S("X")), 0);
    ProbeResult r = runProbe({"peek-int", "X", "peek-int", "Y"});
    ASSERT_EQ(r.lines, (std::vector<std::string>{"0", "4"}));

    // Deleting everything also clears the launch counter. The probe reads 0 for
    // PREFS_LAUNCHES_COUNT, not the fixture's 1.
    p->deleteAllKeys(true);
    EXPECT_EQ(p->cachedCount(), 0);
    ProbeResult empty = runProbe({"peek-int", "Y", "peek-int", "PREFS_LAUNCHES_COUNT"});
    ASSERT_EQ(empty.lines, (std::vector<std::string>{"0", "0"}));
}

// The store already holds 3 before any save, so incrementing writes through to NativePreferences.
// The probe then reads 3 from the file after the synchronous save.
TEST_F(PreferencesTest, AdSessionNumberIsKeptInTheStoreAndIncremented) {
    Preferences* p = launch();
    EXPECT_EQ(p->getCurrentAdSession(), 1);
    p->incrementAdSessionNumber();
    p->incrementAdSessionNumber();
    EXPECT_EQ(p->getCurrentAdSession(), 3);
    EXPECT_EQ(NativePreferences::_getIntForKey(PREFS_ADS_SESSION_NUMBER), 3);
    p->savePreferencesSync();
    ProbeResult r = runProbe({"launch", "ad-session"});
    ASSERT_EQ(r.lines, (std::vector<std::string>{"2", "3"}));
}

// Had this file been accepted, the count would read 8. Reading 1, together with MovedAside and
// exactly one "preferences.corrupt-" file, shows it was rejected and kept aside.
TEST_F(PreferencesTest, DamagedFileAtLaunchStartsCountingAgainAndKeepsTheOldBytes) {
    std::filesystem::create_directories(dataHome_ + "/nibblo");
    lftest::writeFile(prefsPath(), "NIBBLO-PREFERENCES 1\ni 20:PREFS_LAUNCHES_COUNT 1:7\n");  // no trailer
    Preferences* p = launch();
    EXPECT_EQ(p->getTimesPlayed(), 1);
    EXPECT_EQ(LNative::PreferencesStore::instance().loadResult(), LNative::PreferencesFile::LoadResult::MovedAside);
    int asideFiles = 0;
    for (auto& e : std::filesystem::directory_iterator(dataHome_ + "/nibblo"))
        if (e.path().filename().string().find("preferences.corrupt-") == 0) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
}

TEST_F(PreferencesTest, StringSetterKeepsTheValueWhenGivenItsOwnString) {
    Preferences* p = launch();
    LString* s = LString::createWithUtf8("same");
    p->setStringForKey(s, S("K"), false);
    LString* cached = p->getStringForKey(S("K"));
    p->setStringForKey(cached, S("K"), false);  // must not free it first
    ASSERT_NE(p->getStringForKey(S("K")), nullptr);
    EXPECT_EQ(p->getStringForKey(S("K"))->asUtf8(), "same");
    p->setIntForKey(5, S("K"), false);  // a string record turned into a number releases the string
    EXPECT_EQ(p->getIntForKey(S("K")), 5);
}

// Four threads each write 100 keys. Key "Tt_i" holds t*1000+i, so T2_37 holds 2037. Every 25th set
// (i = 0, 25, 50, 75) saves, which makes saves run alongside other threads' setters. All 400
// values must survive one last save and a relaunch.
TEST_F(PreferencesTest, ConcurrentSettersAndSavesLoseNothing) {
    Preferences* p = launch();
    constexpr int kThreads = 4;
    constexpr int kKeys = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([p, t] {
            for (int i = 0; i < kKeys; ++i) {
                std::string key = "T" + std::to_string(t) + "_" + std::to_string(i);
                p->setIntForKey(t * 1000 + i, LString::createWithUtf8(key.c_str()), i % 25 == 0);
                (void)p->getIntForKey(PREFS_LAUNCHES_COUNT);
            }
            LAutoReleasePool::instance()->performAutorelease();
        });
    }
    for (auto& th : threads) th.join();
    p->savePreferences();
    quit();
    Preferences* q = launch();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeys; ++i) {
            std::string key = "T" + std::to_string(t) + "_" + std::to_string(i);
            ASSERT_EQ(q->getIntForKey(S(key.c_str())), t * 1000 + i) << key;
        }
}

// Two copies of the game saving at once, killed at any moment: every save
// that is not killed succeeds, and the file left behind is always a whole
// save of one of them.
TEST_F(PreferencesTest, TwoProcessesSavingAtOnceWhileKilledLeaveAWholeFile) {
    launch();
    quit();
    {
        ProbeResult a, b;
        // Each probe's second line is expected to be "0", its count of failed saves. In the probe
        // that loads afterwards, lines[1] and lines[2] are A and B, and one of them must hold the
        // final 150.
        std::thread ta([&] { a = runProbe({"launch", "save-loop", "A", "150"}); });
        std::thread tb([&] { b = runProbe({"launch", "save-loop", "B", "150"}); });
        ta.join();
        tb.join();
        ASSERT_TRUE(a.exited && b.exited);
        ASSERT_EQ(a.lines.size(), 2u);
        ASSERT_EQ(b.lines.size(), 2u);
        EXPECT_EQ(a.lines[1], "0") << "saves of the first process failed";
        EXPECT_EQ(b.lines[1], "0") << "saves of the second process failed";
        ProbeResult after = runProbe({"launch", "get-int", "A", "get-int", "B", "load-result"});
        ASSERT_EQ(after.lines.size(), 4u);
        EXPECT_EQ(after.lines[3], std::to_string(int(LNative::PreferencesFile::LoadResult::Loaded)));
        // The last save to finish was a process's final one.
        EXPECT_TRUE(after.lines[1] == "150" || after.lines[2] == "150");
    }
    // Each round kills both writers at a different moment. The first kill comes after
    // 5+(round*7)%40 ms (round 6 gives 5+2 = 7 ms) and the second follows round%3 ms later. The
    // file must load as Loaded every time.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int a = prefstest::startProbe({"launch", "save-loop", "A", "1000000"});
        const int b = prefstest::startProbe({"launch", "save-loop", "B", "1000000"});
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + (round * 7) % 40));
        ::kill(a, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
        ::kill(b, SIGKILL);
        EXPECT_EQ(prefstest::finishProbe(a).signal, SIGKILL);
        EXPECT_EQ(prefstest::finishProbe(b).signal, SIGKILL);
        ProbeResult check = runProbe({"load-result"});
        ASSERT_EQ(check.lines.size(), 1u);
        ASSERT_EQ(check.lines[0], std::to_string(int(LNative::PreferencesFile::LoadResult::Loaded)));
    }
    // Temporary files of killed writers are cleared by the next save.
    launch()->savePreferences();
    EXPECT_FALSE(hasTemporaryFile());
}

TEST_F(PreferencesTest, FailedSaveIsToldToTheNextLaunch) {
    Preferences* p = launch();
    p->setIntForKey(3, S("LEVEL"), true);
    ASSERT_TRUE(p->lastSaveSucceeded());
    ASSERT_EQ(p->previousSaveFailure(), nullptr);
    // A folder where the lock file belongs makes every save fail.
    const std::string lock = prefsPath() + ".lock";
    // Any existing lock file is removed first, so the directory can be created at its path.
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    p->setIntForKey(4, S("LEVEL"), true);
    EXPECT_FALSE(p->lastSaveSucceeded());
    quit();
    // Without removing the folder, the next launch could not save either, and its failure report
    // would be its own.
    std::filesystem::remove(lock);

    const int alertsBefore = AlertPresenter::shownCount();
    // The next launch reports the earlier failure once: the message names the lock and one alert
    // is shown. LEVEL reads 3 because the failed save of 4 never replaced the file.
    p = launch();
    ASSERT_NE(p->previousSaveFailure(), nullptr);
    EXPECT_NE(p->previousSaveFailure()->asUtf8().find("lock"), std::string::npos);
    EXPECT_EQ(AlertPresenter::shownCount(), alertsBefore + 1);
    EXPECT_EQ(p->getIntForKey(S("LEVEL")), 3);  // the last whole save
    AlertPresenter::hideAllAlerts();

    // Told once: this launch saved successfully.
    ProbeResult next = runProbe({"launch", "save-failure"});
    ASSERT_EQ(next.lines.size(), 2u);
    EXPECT_EQ(next.lines[1], "none");
}

// The expected strings show `ID_GAME_SERVICE` joining the "wyv" prefix and `ID_STORE_PRODUCT`
// joining the "nibblo" prefix. A retain count of 1 means the caller owns each result and must
// release it.
TEST(PreferencesIds, OutsideIdentifiersJoinTheBuildPrefixes) {
    LString* ach = Preferences::_makeid(LString::createWithUtf8("floater1"), Preferences::ID_GAME_SERVICE);
    LString* product = Preferences::_makeid(LString::createWithUtf8("box2"), Preferences::ID_STORE_PRODUCT);
    EXPECT_EQ(ach->asUtf8(), "com.example.wyv.floater1");
    EXPECT_EQ(product->asUtf8(), "com.example.nibblo.box2");
    EXPECT_EQ(ach->retainCount(), 1);  // owned by the caller, not autoreleased
    ach->release();
    product->release();
    LAutoReleasePool::instance()->performAutorelease();
}

}  // namespace
