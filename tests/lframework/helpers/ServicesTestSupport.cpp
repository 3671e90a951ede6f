/*
 * Fixture code for the services tests. SetUp and TearDown clear the service environment variables
 * and reset each static service singleton, so no state crosses from one test to the next. SetUp
 * also points XDG_DATA_HOME at a new temporary folder before resetting the preferences store and
 * creating fresh preferences. CountingFabric makes notification views whose playNext only counts.
 * makeAchievement and lines are small helpers for building test data and reading files.
 */
#include "lframework/helpers/ServicesTestSupport.h"

#include <cstdlib>
#include <fstream>

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsLogger.h"
#include "prefs/linux/PreferencesFile.h"
#include "helpers/cloud/CloudStorage.h"
#include "helpers/gamecenter/GameCenter.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"

namespace servicestest {

namespace {
// Each of these is unset in both SetUp and TearDown, so a value one test sets never reaches the
// next.
const char* const kVariables[] = {"LF_GAME_SERVICE",        "LF_GAME_SERVICE_PLAYER",   "LF_GAME_SERVICE_ONLINE",
                                  "LF_CLOUD_STORE",         "LF_USAGE_ANALYTICS_KEY",   "LF_EVENT_ANALYTICS_TOKEN"};

// Starting a notice only bumps a count on the factory that made it; owner is set right after
// construction.
class CountingView : public AchievementNotificationView {
public:
    CountingFabric* owner = nullptr;
    void playNext() override { ++owner->started; }
};
}  // namespace

AchievementNotificationView* CountingFabric::createWithAchievement(const Achievement* achievement) {
    CountingView* v = new CountingView;
    v->owner = this;
    v->initWithAchievement(achievement);
    created.push_back(achievement->name()->asUtf8());
    // The view is handed back autoreleased, so a caller must retain it to keep it past the next
    // drain.
    return LAutorelease(v);
}

void ServicesFixture::SetUp() {
    for (const char* v : kVariables) unsetenv(v);
    dataHome_ = lftest::makeTempDir("services-data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    LNative::MainQueue::clear();
    LNative::PreferencesStore::instance().reset();
    prefs_ = Preferences::alloc();
    prefs_->init();
    GameCenter::resetForTesting(nullptr);
    GameCenter::setResourcesReadyCheck(nullptr);
    // These plain statics are reset to 0 by hand here.
    SocialGamingNetwork::Type = 0;
    SocialGamingNetwork::Mode = 0;
    AchievementNotification::resetForTesting();
    CloudStorage::resetForTesting(nullptr);
    CloudAccessor::resetForTesting();
    AnalyticsEvents::resetForTesting(nullptr, nullptr);
    LF::Analytics::Logger::instance().resetForTesting();
}

void ServicesFixture::TearDown() {
    GameCenter::resetForTesting(nullptr);
    AchievementNotification::resetForTesting();
    CloudStorage::resetForTesting(nullptr);
    CloudAccessor::resetForTesting();
    AnalyticsEvents::resetForTesting(nullptr, nullptr);
    LF::Analytics::Logger::instance().resetForTesting();
    LNative::MainQueue::clear();
    if (prefs_) prefs_->release();
    prefs_ = nullptr;
    LNative::PreferencesStore::instance().reset();
    LAutoReleasePool::instance()->performAutorelease();
    for (const char* v : kVariables) unsetenv(v);
}

void ServicesFixture::drainAll() {
    // Capped at 100 passes because draining can queue more work; a queue that keeps refilling is
    // left non-empty instead of hanging the test.
    for (int i = 0; i < 100 && LNative::MainQueue::pending() > 0; ++i) LNative::MainQueue::drain();
}

Achievement* ServicesFixture::makeAchievement(const std::string& base, AchievementType type, int target) {
    // The counter is never reset, so names stay unique across all tests in the process: two calls
    // with "acN" give names such as "acN7" and "acN8".
    static int counter = 0;
    std::string name = base + std::to_string(++counter);
    Achievement* a = new Achievement;
    a->initWith(S(name), 0, type, target, 0);
    // Returned unowned, so callers must not release it.
    a->release();  // the registry keeps it
    return a;
}

// A missing file gives an empty vector.
std::vector<std::string> ServicesFixture::lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) out.push_back(line);
    return out;
}

}  // namespace servicestest
