#include "classes/LTApplication.h"

#include "classes/base/LTPreferences.h"
#include "classes/base/LTResourceMgr.h"
#include "classes/LoadingViews.h"
#include "classes/RootView.h"
#include "classes/helpers/Analytics2TestEventsBridge.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/LocalReminders.h"
#include "classes/helpers/WyvAchievements.h"
#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "native/ApplicationFunctionality.h"
#include "res_gen/Resources.h"

namespace {

// The reminder text of the strings file.
constexpr int kReminderString = 18;

// A resource manager whose "loader thread" is the calling thread: every
// asynchronous load completes inside loadAsync.
class InlineLoadingResourceMgr : public LTResourceMgr {
public:
    const char* className() const override { return "InlineLoadingResourceMgr"; }

protected:
    bool startLoaderThread(void (*task)(void*), void* args) override {
        (void)task;
        (void)args;
        return false;
    }
};

}  // namespace

void LTApplication::onApplicationWillFinishLaunching(float width, float height) {
    // The picture; the bar's small atlas is read as the screen is built.
    LTResourceMgr::decodeAhead(RES_IMG_LOADING_BACKGROUND, width, height);
}

void LTApplication::onApplicationDidFinishLaunching(float width, float height) {
    // The game service's eighteen achievements and three leaderboards exist
    // before anything can count progress, sign in or report a score; their
    // ids are made from the build configuration alone. Once per process.
    WyvAchievements::createAll();
    LeaderboardManager::instance().createLeaderboardIds();
    LF::Application::onApplicationDidFinishLaunching(width, height);
    LNative::ApplicationFunctionality::registerForRemoteNotifications();
    LocalReminders::cancelLocalNotifications();
}

void LTApplication::onApplicationWillResignActive() {
    scheduleLocalNotifications();
    LF::Application::onApplicationWillResignActive();
}

void LTApplication::onApplicationWillEnterForeground() {
    LF::Application::onApplicationWillEnterForeground();
    BannerSystemManager::sharedInstance()->fetchXml();
}

void LTApplication::onApplicationDidBecomeActive() {
    LocalReminders::cancelLocalNotifications();
    LF::Application::onApplicationDidBecomeActive();
}

void LTApplication::onApplicationWillRunInTestMode(const std::shared_ptr<LF::Autotest::TestManager>& testManager) {
    testMode_ = true;
    // One bridge per process, holding the first manager.
    static std::shared_ptr<Analytics2TestEventsBridge> bridge;
    if (bridge) return;
    bridge = std::make_shared<Analytics2TestEventsBridge>(testManager);
    LF::Analytics::Logger::instance().registerConsumer(bridge);
}

void LTApplication::onRebindingInitiated() {
    LF::Application::onRebindingInitiated();
    RootView* root = dynamic_cast<RootView*>(rootView_.get());
    auto* startup = root ? dynamic_cast<StartupView*>(root->getView(RootView::VIEW_STARTUP)) : nullptr;
    if (!startup || startup->areAllResourcesLoaded()) {
        if (root) root->restoreView();
    } else {
        Texture2D::rebindTexture(RES_IMG_LOADING_BACKGROUND, true);
        Texture2D::rebindTexture(RES_IMG_LOADING, true);
    }
}

int LTApplication::rebind() { return LF::Application::rebind(); }

View* LTApplication::createRootView() {
    RootView* root = LAlloc<RootView>();
    if (!root->init()) {
        root->release();
        return nullptr;
    }
    return root;
}

ResourceMgr* LTApplication::createResourceManager() {
    LTResourceMgr* res = testMode_ ? new InlineLoadingResourceMgr : new LTResourceMgr;
    if (!res->init()) {
        res->release();
        return nullptr;
    }
    return res;
}

Preferences* LTApplication::createPreferences() {
    LTPreferences* prefs = LTPreferences::alloc();
    if (prefs && !prefs->init()) {
        prefs->release();
        return nullptr;
    }
    return prefs;
}

void LTApplication::scheduleLocalNotifications() {
    ResourceMgr* res = getResourceMgr();
    if (!res || !res->hasResource(RES_STR_STRINGS)) return;
    LocalReminders::scheduleLocalNotifications(res->getString(RES_STR_STRINGS * 65536 + kReminderString));
}
