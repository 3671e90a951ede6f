#pragma once
// A game-state fixture with the game's services reset: the game service
// over a local client (optionally signed in), notices, analytics, cloud and
// reminders forgotten, a fixed time zone and an injected clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsLogger.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/WyvAchievementNotificationView.h"
#include "common/support/GameTestSupport.h"
#include "helpers/achievements/AchievementNotification.h"
#include "helpers/cloud/CloudStorage.h"
#include "helpers/gamecenter/GameCenter.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "helpers/gamecenter/linux/LocalGameService.h"
#include "native/DateTime.h"
#include "native/MainQueue.h"

namespace gametest {

class GameServicesFixture : public GamePrefsFixture {
protected:
    void SetUp() override {
        GamePrefsFixture::SetUp();
        if (const char* tz = getenv("TZ")) oldTz_ = tz;
        setTimeZone("UTC0");
        resetServices();
        launch();
    }
    void TearDown() override {
        resetServices();
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        GamePrefsFixture::TearDown();
    }

    // The game service, its network settings, achievements, analytics and
    // the achievement banner back to their state at start, nothing queued
    // for the main thread, no player named by the environment.
    static void resetServices() {
        unsetenv("LF_GAME_SERVICE_PLAYER");
        GameCenter::resetForTesting(nullptr);
        LNative::MainQueue::clear();
        SocialGamingNetwork::Type = 0;
        SocialGamingNetwork::Mode = 0;
        AchievementNotification::resetForTesting();
        AnalyticsEvents::resetForTesting(nullptr, nullptr);
        LF::Analytics::Logger::instance().resetForTesting();
        AnalyticsSupervisor::resetForTesting();
        WyvAchievementNotificationView::setStringSource(nullptr);
        WyvAchievementNotificationView::setBannerPresenter(nullptr);
    }
    static void setTimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Seconds since 1970 of a local date and time in the current zone.
    static double localTime(int year, int month, int day, int hour, int minute) {
        struct tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return double(mktime(&t));
    }
    static void setNow(double seconds) {
        LNative::DateTime::setClockForTesting([seconds] { return seconds; });
    }

    // The game service over a local client with a signed-in player; the
    // client keeps every call.
    LServices::LocalGameService* signIn(const std::string& player = "alice") {
        setenv("LF_GAME_SERVICE_PLAYER", player.c_str(), 1);
        auto client = std::make_unique<LServices::LocalGameService>();
        LServices::LocalGameService* raw = client.get();
        GameCenter::resetForTesting(std::move(client));
        GameCenter::instance();
        SocialGamingNetwork::Type = 1;
        drainAll();
        return raw;
    }
    static void drainAll() {
        for (int i = 0; i < 100 && LNative::MainQueue::pending() > 0; ++i) LNative::MainQueue::drain();
    }
    // Calls of the client that start with the prefix.
    static std::vector<std::string> callsStarting(LServices::LocalGameService* s, const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : s->calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

private:
    std::optional<std::string> oldTz_;
};

}  // namespace gametest
