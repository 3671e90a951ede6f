/*
 * Builds an achievement banner: a plate with the title and description and a four-frame slide
 * timeline. The two texts are also handed to the registered presenter, or appended as one JSON
 * line to the banner file. Three process-wide hooks (strings, presenter and host element) are set
 * through static setters and read by every view. Views wait in AchievementNotification's queue.
 * playNext places a view under the host and plays its slide, and timelineFinished removes it and
 * starts the view at the head of the queue, so banners play one after another.
 */
#include "classes/helpers/WyvAchievementNotificationView.h"

#include <utility>

#include "classes/helpers/WyvAchievements.h"
#include "gfx/ScreenSizeMgr.h"
#include "visual/Timeline.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/text/Text.h"
#include "resources/ResourceMgr.h"
#include "helpers/achievements/Achievement.h"
#include "helpers/servicefiles/ServiceFiles.h"
#include "native/Paths.h"

namespace {

WyvAchievementNotificationView::StringSource g_strings;
WyvAchievementNotificationView::BannerPresenter g_presenter;
WyvAchievementNotificationView::HostSource g_host;

constexpr float kBannerWidth = 600;
constexpr float kBannerHeight = 120;
// The hidden position sits entirely above the top edge: the banner's height plus a margin of 20.
constexpr float kHiddenY = -kBannerHeight - 20;
constexpr float kShownY = 12;


void addLine(BaseElement* banner, int font, LString* text, float y) {
    if (!text) return;
    Text* t = Text::createWithFontandString(font, text);
    if (!t) return;
    t->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    t->setPos(Vector{0, y});
    // Text wider than the banner minus 30 is scaled down to fit. Example: a 714-wide title gets a
    // scale of 570/714, about 0.8.
    if (t->width > kBannerWidth - 30) t->setScale((kBannerWidth - 30) / t->width);
    banner->addChild(t);
}

std::string utf8(LString* s) { return s ? s->asUtf8() : std::string(); }

}  // namespace

void WyvAchievementNotificationView::setStringSource(StringSource source) { g_strings = std::move(source); }

LString* WyvAchievementNotificationView::stringForId(int stringId) {
    // A registered source wins. Otherwise the current ResourceMgr is used, and the result is null
    // when neither exists.
    if (g_strings) return g_strings(stringId);
    ResourceMgr* res = ResourceMgr::current();
    return res ? res->getString(stringId) : nullptr;
}

void WyvAchievementNotificationView::setHostSource(HostSource source) { g_host = std::move(source); }

void WyvAchievementNotificationView::setBannerPresenter(BannerPresenter presenter) {
    g_presenter = std::move(presenter);
}

std::string WyvAchievementNotificationView::bannerFilePath() {
    return LNative::Paths::dataPath("notice_banners.jsonl");
}

WyvAchievementNotificationView* WyvAchievementNotificationView::initWithAchievement(const Achievement* achievement) {
    if (!AchievementNotificationView::initWithAchievement(achievement)) return nullptr;
    // Descriptions are mapped only for wyvStringId(20) through wyvStringId(37); any other title
    // has no description.
    for (int entry = 20; entry <= 37; ++entry)
        descriptions_[wyvStringId(entry)] = WyvAchievements::descriptionStringIdForTitle(wyvStringId(entry));
    // A null achievement gets a base-initialised view with no plate, text or timeline.
    if (!achievement) return this;
    LString* titleText = stringForId(achievement->stringId());
    LString* messageText = getDescriptionForAchievement(achievement);
    std::string title = utf8(titleText);
    std::string message = utf8(messageText);

    // The banner: a dark plate with the title (big font) over the
    // description (small font), hidden above the top edge.
    setSize(Vector{kBannerWidth, kBannerHeight});
    setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    setPos(Vector{0, kHiddenY});
    RectangleElement* plate = RectangleElement::create();
    plate->setSize(getSize());
    plate->color = RGBAColor{0.38f, 0.0f, 0.27f, 0.92f};
    addChild(plate);
    addLine(this, 2, titleText, 10);
    addLine(this, 3, messageText, 70);
    Timeline* slide = Timeline::createWithMaxKeyFramesOnTrack(4);
    slide->addKeyFrame(KeyFrame::makePosition(0, 0, kHiddenY));
    slide->addKeyFrame(KeyFrame::makePosition(kSlideSeconds, 0, kShownY, FRAME_TRANSITION_EASE_OUT));
    slide->addKeyFrame(KeyFrame::makePosition(kStaySeconds, 0, kShownY));
    slide->addKeyFrame(KeyFrame::makePosition(kSlideSeconds, 0, kHiddenY, FRAME_TRANSITION_EASE_IN));
    // The view listens to its own timeline, so timelineFinished runs when the last frame ends.
    slide->setDelegate(this);
    addTimelinewithID(slide, kSlideTimeline);

    // The texts are recorded once per view when it is created, not when it is shown.
    if (g_presenter) {
        g_presenter(title, message);
    } else {
        LServices::appendJsonLine(bannerFilePath(), nlohmann::json{{"title", title}, {"message", message}});
    }
    return this;
}

LString* WyvAchievementNotificationView::getDescriptionForAchievement(const Achievement* achievement) {
    if (!achievement) return nullptr;
    auto it = descriptions_.find(achievement->stringId());
    if (it == descriptions_.end()) return nullptr;
    LString* format = stringForId(it->second);
    if (!format) return nullptr;
    // The description string is used as a format, with the achievement's target as its argument.
    return LString::format(format, achievement->target());
}

void WyvAchievementNotificationView::playNext() {
    BaseElement* host = g_host ? g_host() : nullptr;
    if (!host) return;
    // A view under some other parent is moved to the host; a view already under the host stays
    // there and only replays.
    if (parent && parent != host) parent->removeChild(this);
    if (!parent) host->addChild(this);
    playTimeline(kSlideTimeline);
}

void WyvAchievementNotificationView::timelineFinished(Timeline*) {
    // Kept alive until the next pool drain: the caller may still be running
    // this view's timeline.
    retain();
    autorelease();
    AchievementNotification::removeElementQueue(this);
    if (parent) parent->removeChild(this);
    // The next notice of the queue starts now.
    LArray<AchievementNotificationView>* queue = AchievementNotification::queue();
    // Only the head of the queue is started, and an empty queue ends the chain.
    if (queue && queue->count() > 0) queue->objectAtIndex(0)->playNext();
}

// Returns null when init fails, and otherwise the autoreleased view.
AchievementNotificationView* WyvAchievementsNotificationFabric::createWithAchievement(const Achievement* achievement) {
    WyvAchievementNotificationView* view = new WyvAchievementNotificationView;
    if (!view->initWithAchievement(achievement)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}
