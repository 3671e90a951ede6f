#pragma once
// The notice of an earned achievement: the platform's notice banner with
// the achievement's title and its family's description. The element itself
// draws nothing; it lives in the framework's notice queue until its
// timeline ends.

#include <functional>
#include <map>
#include <string>

#include "helpers/achievements/AchievementNotification.h"

class WyvAchievementNotificationView : public AchievementNotificationView {
public:
    const char* className() const override { return "WyvAchievementNotificationView"; }

    WyvAchievementNotificationView* initWithAchievement(const Achievement* achievement) override;
    void dealloc() override;
    void playNext() override {}
    void timelineFinished(Timeline* timeline) override;

    // The family's description string formatted with the target; null when
    // the title string belongs to no family or the strings are missing.
    LString* getDescriptionForAchievement(const Achievement* achievement);

    // Where texts of the strings file come from (default: the application's
    // resource manager, ResourceMgr::current(); null when there is none).
    using StringSource = std::function<LString*(int stringId)>;
    static void setStringSource(StringSource source);
    static LString* stringForId(int stringId);

    // The notice banner. Default: one JSON line {"title", "message"} in
    // "notice_banners.jsonl" under the data folder, for the shell and tests
    // to show or read.
    using BannerPresenter = std::function<void(const std::string& title, const std::string& message)>;
    static void setBannerPresenter(BannerPresenter presenter);
    static std::string bannerFilePath();

private:
    // Title string id -> description string id, by family.
    std::map<int, int>* descriptions_;
};

class WyvAchievementsNotificationFabric : public AchievementNotificationFabric {
public:
    AchievementNotificationView* createWithAchievement(const Achievement* achievement) override;
};
