#include "classes/helpers/WyvAchievementNotificationView.h"

#include <utility>

#include "classes/helpers/WyvAchievements.h"
#include "core/resources/ResourceMgr.h"
#include "helpers/achievements/Achievement.h"
#include "helpers/servicefiles/ServiceFiles.h"
#include "native/Paths.h"

namespace {

WyvAchievementNotificationView::StringSource g_strings;
WyvAchievementNotificationView::BannerPresenter g_presenter;

std::string utf8(LString* s) { return s ? s->asUtf8() : std::string(); }

}  // namespace

void WyvAchievementNotificationView::setStringSource(StringSource source) { g_strings = std::move(source); }

LString* WyvAchievementNotificationView::stringForId(int stringId) {
    if (g_strings) return g_strings(stringId);
    ResourceMgr* res = ResourceMgr::current();
    return res ? res->getString(stringId) : nullptr;
}

void WyvAchievementNotificationView::setBannerPresenter(BannerPresenter presenter) {
    g_presenter = std::move(presenter);
}

std::string WyvAchievementNotificationView::bannerFilePath() {
    return LNative::Paths::dataPath("notice_banners.jsonl");
}

WyvAchievementNotificationView* WyvAchievementNotificationView::initWithAchievement(const Achievement* achievement) {
    if (!AchievementNotificationView::initWithAchievement(achievement)) return nullptr;
    descriptions_ = new std::map<int, int>;
    for (int entry = 20; entry <= 37; ++entry)
        (*descriptions_)[wyvStringId(entry)] = WyvAchievements::descriptionStringIdForTitle(wyvStringId(entry));
    if (!achievement) return this;
    std::string title = utf8(stringForId(achievement->stringId()));
    std::string message = utf8(getDescriptionForAchievement(achievement));
    if (g_presenter) {
        g_presenter(title, message);
    } else {
        LServices::appendJsonLine(bannerFilePath(), nlohmann::json{{"title", title}, {"message", message}});
    }
    return this;
}

void WyvAchievementNotificationView::dealloc() {
    delete descriptions_;
    descriptions_ = nullptr;
    AchievementNotificationView::dealloc();
}

LString* WyvAchievementNotificationView::getDescriptionForAchievement(const Achievement* achievement) {
    if (!achievement || !descriptions_) return nullptr;
    auto it = descriptions_->find(achievement->stringId());
    if (it == descriptions_->end()) return nullptr;
    LString* format = stringForId(it->second);
    if (!format) return nullptr;
    return LString::format(format, achievement->target());
}

void WyvAchievementNotificationView::timelineFinished(Timeline*) {
    // Kept alive until the next pool drain: the caller may still be running
    // this view's timeline.
    retain();
    autorelease();
    AchievementNotification::removeElementQueue(this);
    playNext();
    if (parent) parent->removeChild(this);
}

AchievementNotificationView* WyvAchievementsNotificationFabric::createWithAchievement(const Achievement* achievement) {
    WyvAchievementNotificationView* view = new WyvAchievementNotificationView;
    if (!view->initWithAchievement(achievement)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}
