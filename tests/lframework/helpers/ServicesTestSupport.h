#pragma once
// A fresh world for each services test: a new data folder, new preferences,
// no game service, cloud store or analytics clients left from an earlier
// test, the service settings cleared, and an empty main-thread queue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/Preferences.h"
#include "helpers/achievements/Achievement.h"
#include "helpers/achievements/AchievementNotification.h"
#include "ios/LString.h"

namespace servicestest {

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the main-thread queue until it is empty (bounded).
    static void drainAll();
    static LString* S(const std::string& utf8) { return LString::createFromStdString(utf8); }
    // A new registered achievement whose name is unique in the process
    // (the registry keeps every achievement for good).
    static Achievement* makeAchievement(const std::string& base, AchievementType type, int target);
    // Lines of a text file.
    static std::vector<std::string> lines(const std::string& path);

    std::string dataHome_;
    Preferences* prefs_ = nullptr;
};

// A notice factory that counts what it makes and what was started.
class CountingFabric : public AchievementNotificationFabric {
public:
    AchievementNotificationView* createWithAchievement(const Achievement* achievement) override;
    std::vector<std::string> created;  // names of the achievements
    int started = 0;
};

}  // namespace servicestest
