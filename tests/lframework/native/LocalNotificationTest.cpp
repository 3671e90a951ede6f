/*
 * Tests the local-notification store: scheduling filtered by the user's notification settings,
 * cancelling and replacing by id, the JSON file kept in the data folder, and recovery from
 * unreadable contents. Before each test the fixture removes the store and pins the clock, so fire
 * times are exact. After each test it restores the default settings, deletes the store and its
 * set-aside copy, and drains the autorelease pool. scheduled() reads entries back in stored order,
 * which the cases use to check what each change kept.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ios/LString.h"
#include "native/DateTime.h"
#include "native/FileManager.h"
#include "native/LocalNotification.h"
#include "support/TestDirs.h"

using LNative::LocalNotification;

namespace {

class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        LNative::FileManager::remove(LocalNotification::storePath());
        // The clock is fixed at 1000000 seconds, so a reminder due in 3600 seconds must fire at
        // 1003600.
        LNative::DateTime::setClockForTesting([] { return 1000000.0; });
    }
    void TearDown() override {
        LNative::DateTime::setClockForTesting(nullptr);
        // Settings are process-wide, so a test that narrows them would otherwise change the next
        // test.
        LocalNotification::setUserSettings(LocalNotification::SETTING_ALL);
        LNative::FileManager::remove(LocalNotification::storePath());
        LNative::FileManager::remove(LocalNotification::storePath() + ".corrupt");
        LAutoReleasePool::instance()->performAutorelease();
    }
    static LString* text(const char* s) { return LString::createWithUtf8(s); }
};

// The alert flag and the text follow SETTING_ALERT, and the badge follows SETTING_BADGE. Sound
// needs both SETTING_SOUND and withSound. With nothing allowed, the entry is still stored, just
// with every part off.
TEST_F(LocalNotificationTest, WhatTheUserAllowsDecidesWhatIsScheduled) {
    using N = LocalNotification;
    struct Case {
        const char* what;
        unsigned settings;
        bool withSound;
        bool alert;
        const char* text;
        bool sound;
        int badge;
    } cases[] = {
        {"only alerts", N::SETTING_ALERT, true, true, "Come back!", false, 0},
        {"everything", N::SETTING_ALL, true, true, "Come back!", true, 1},
        {"everything, no sound asked", N::SETTING_ALL, false, true, "Come back!", false, 1},
        {"sound and badge", N::SETTING_SOUND | N::SETTING_BADGE, true, false, "", true, 1},
        {"nothing", 0, true, false, "", false, 0},
    };
    for (const Case& c : cases) {
        // The store is cleared for each case, so each schedule call leaves exactly one entry.
        LNative::FileManager::remove(N::storePath());
        N::setUserSettings(c.settings);
        ASSERT_TRUE(N::schedule(2, text("Come back!"), 3600, c.withSound)) << c.what;
        std::vector<N::Scheduled> list = N::scheduled();
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(list[0].id, 2) << c.what;
        EXPECT_EQ(list[0].alert, c.alert) << c.what;
        EXPECT_EQ(list[0].text, c.text) << c.what;
        EXPECT_EQ(list[0].alertAction, "") << c.what;
        EXPECT_EQ(list[0].sound, c.sound) << c.what;
        EXPECT_EQ(list[0].badge, c.badge) << c.what;
        EXPECT_DOUBLE_EQ(list[0].fireTime, 1000000.0 + 3600) << c.what;
    }
}

TEST_F(LocalNotificationTest, CancelRemovesEveryEntryOfItsIdOnly) {
    ASSERT_TRUE(LocalNotification::schedule(0, text("one day"), 86400, false));
    ASSERT_TRUE(LocalNotification::schedule(2, text("seven days"), 604800, true));
    ASSERT_TRUE(LocalNotification::schedule(1, text("three days"), 259200, false));
    // A second entry for id 2: ids are not unique, and cancel has to handle that.
    ASSERT_TRUE(LocalNotification::schedule(2, text("again"), 10, false));
    ASSERT_EQ(LocalNotification::scheduled().size(), 4u);

    // Both id-2 entries go, and the remaining entries keep their order, 0 before 1.
    EXPECT_TRUE(LocalNotification::cancel(2));
    std::vector<LocalNotification::Scheduled> list = LocalNotification::scheduled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 0);
    EXPECT_EQ(list[0].text, "one day");
    EXPECT_EQ(list[1].id, 1);
    EXPECT_EQ(list[1].text, "three days");

    // An id with no entries still reports success.
    EXPECT_TRUE(LocalNotification::cancel(7));  // nothing to cancel
    EXPECT_EQ(LocalNotification::scheduled().size(), 2u);
    EXPECT_TRUE(LocalNotification::cancel(0));
    EXPECT_TRUE(LocalNotification::cancel(1));
    EXPECT_TRUE(LocalNotification::scheduled().empty());
}

TEST_F(LocalNotificationTest, ABatchCancelsOrReplacesSeveralIdsInOneWriteOfTheStore) {
    ASSERT_TRUE(LocalNotification::schedule(0, text("old one"), 86400, false));
    ASSERT_TRUE(LocalNotification::schedule(9, text("other"), 60, false));
    ASSERT_TRUE(LocalNotification::schedule(1, text("old two"), 259200, false));

    // Nothing of these ids is there: the store is not written again.
    const std::string path = LocalNotification::storePath();
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_TRUE(LocalNotification::cancel(std::vector<int>{4, 5}));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode shows the file was not replaced by a newly written one.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // The earlier reminders of the ids go, the new ones come after the rest.
    ASSERT_TRUE(LocalNotification::replace({{0, text("new one"), 10, false}, {1, text("new two"), 20, true}, {2, text("new three"), 30, false}},
                                           {0, 1, 2}));
    // Id 2 had no earlier entry, so only the entries for ids 0 and 1 were removed. The three new
    // entries follow the untouched id 9 in the order given.
    std::vector<LocalNotification::Scheduled> list = LocalNotification::scheduled();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].text, "other");
    EXPECT_EQ(list[1].text, "new one");
    EXPECT_EQ(list[2].text, "new two");
    EXPECT_EQ(list[3].text, "new three");

    // A batch cancel of the three ids leaves only the id 9 entry.
    EXPECT_TRUE(LocalNotification::cancel(std::vector<int>{0, 1, 2}));
    list = LocalNotification::scheduled();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 9);
}

TEST_F(LocalNotificationTest, StoreIsAFileInTheDataFolder) {
    // The harness points the data folder at tempRoot()/data, and the store lives in the program's
    // folder under it.
    EXPECT_EQ(LocalNotification::storePath(), lftest::tempRoot() + "/data/nibblo/notifications.json");
    ASSERT_TRUE(LocalNotification::schedule(5, text("Grüße \"quoted\""), 60, true));
    std::string stored = lftest::readFile(LocalNotification::storePath());
    // The text is stored with its double quotes escaped as in JSON and its non-ASCII letters as
    // they are, and it reads back unchanged.
    EXPECT_NE(stored.find("\"id\": 5"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Grüße \\\"quoted\\\""), std::string::npos) << stored;
    EXPECT_EQ(LocalNotification::scheduled().at(0).text, "Grüße \"quoted\"");
}

TEST_F(LocalNotificationTest, UnreadableStoreIsMovedAsideNotLost) {
    const std::string path = LocalNotification::storePath();
    // This is not valid JSON: reading finds no entries and moves the file to the .corrupt name
    // with its bytes unchanged.
    lftest::writeFile(path, "{ not json");
    EXPECT_TRUE(LocalNotification::scheduled().empty());
    EXPECT_EQ(lftest::readFile(path + ".corrupt"), "{ not json");
    // The store starts fresh once the damaged file has been moved aside.
    ASSERT_TRUE(LocalNotification::schedule(1, text("fresh"), 1, false));
    EXPECT_EQ(LocalNotification::scheduled().size(), 1u);

    // Entries of the wrong shape are skipped, the others kept.
    lftest::writeFile(path, R"({"notifications":[{"id":"x","fireTime":1},{"id":3,"fireTime":5,"text":7},)"
                            R"({"id":4,"fireTime":6,"text":"ok","alert":true,"badge":1}, 12]})");
    // Entry by entry: the string id is dropped, the numeric text 7 leaves id 3 with empty text,
    // and the bare number 12 is dropped.
    std::vector<LocalNotification::Scheduled> list = LocalNotification::scheduled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[0].text, "");
    EXPECT_EQ(list[1].id, 4);
    EXPECT_EQ(list[1].text, "ok");

    // A store nested far deeper than any real one counts as unreadable.
    const std::string deep = R"({"notifications": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    lftest::writeFile(path, deep);
    EXPECT_TRUE(LocalNotification::scheduled().empty());
    // The deep file is set aside byte for byte, just like the damaged one above.
    EXPECT_EQ(lftest::readFile(path + ".corrupt"), deep);
}

}  // namespace
