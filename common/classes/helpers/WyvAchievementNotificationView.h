#pragma once
// The notice of an earned achievement: a banner with the achievement's
// title and its family's description that slides in at the top of the
// current screen, stays a moment and slides out. It lives in the
// framework's notice queue until its timeline ends; then the next queued
// notice starts.

#include <functional>
#include <map>
#include <string>

#include "helpers/achievements/AchievementNotification.h"

class WyvAchievementNotificationView : public AchievementNotificationView {
public:
    const char* className() const override { return "WyvAchievementNotificationView"; }

    WyvAchievementNotificationView* initWithAchievement(const Achievement* achievement) override;
    // Adds the banner to the host and plays its slide; without a host the
    // notice stays queued.
    void playNext() override;
    void timelineFinished(Timeline* timeline) override;

    // Seconds of the slide in, the stay and the slide out.
    static constexpr float kSlideSeconds = 0.35f;
    static constexpr float kStaySeconds = 2.5f;
    static constexpr int kSlideTimeline = 0;

    // Where banners are shown: the game's root view sets it (the current
    // screen). Unset or null: notices wait in the queue.
    using HostSource = std::function<BaseElement*()>;
    static void setHostSource(HostSource source);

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
    std::map<int, int> descriptions_;
};

class WyvAchievementsNotificationFabric : public AchievementNotificationFabric {
public:
    AchievementNotificationView* createWithAchievement(const Achievement* achievement) override;
};
