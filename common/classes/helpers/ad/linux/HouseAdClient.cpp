/*
 * Implements the full-screen and banner ad controllers with house ads drawn as plain coloured
 * rectangles, deciding each load from Settings read once from a file or set by tests. Loads and
 * closes are answered through posted main-queue tasks: the interstitial and video keep
 * loading/ready flags, the rewarded kind asks the settings at every call, and both banner glues
 * share BannerLoads for one load at a time. Every full-screen kind goes through presentFullScreen
 * and openOverlay, which keep at most one overlay on the host held by screen(), and
 * closeFullScreenAd ends it and runs its pending close once. Every call is appended to a
 * mutex-guarded log that tests read back.
 */
#include "classes/helpers/ad/linux/HouseAdClient.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "buildconfig/LBuildConfig.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/ad/AdClients.h"
#include "classes/helpers/ad/AdTargetingHelper.h"
#include "classes/helpers/ad/BannerManager.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "visual/BaseElement.h"
#include "visual/primitives/RectangleElement.h"

namespace HouseAdClient {
namespace {

// Guards g_loaded, g_settings and g_calls; the screen state and g_overlayClose are left to the
// main thread.
std::mutex g_mutex;
// False until the settings were first read or set; once true, the environment is not read again.
bool g_loaded = false;
Settings g_settings;
// The call log, in order; record() stops appending at kMaxCalls, so later calls go unlogged until
// clearCalls().
std::vector<std::string> g_calls;
// The element the house ads draw on and the full-screen ad shown on it;
// main thread. Never destroyed: what is still held at exit is not let go
// after the renderer and the object system have gone.
struct Screen {
    utility::shared<BaseElement> host;
    utility::shared<BaseElement> overlay;
};
Screen& screen() {
    static Screen& s = *new Screen;
    return s;
}
// The close of the open full-screen ad, or of an untimed ad with no host; run once by
// closeFullScreenAd, dropped unrun by removeOverlay.
std::function<void()> g_overlayClose;

// Read limit handed to FileManager::readBytes for the settings file.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
constexpr size_t kMaxCalls = 10000;

// Strips spaces, tabs and carriage returns at both ends, e.g. "  on \r" gives "on"; a blank string
// gives an empty one.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

void record(const std::string& call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_calls.size() < kMaxCalls) g_calls.push_back(call);
}

// Unset or empty variable, or a failed read: the defaults.
Settings loadFromEnvironment() {
    const char* path = std::getenv("LF_ADS_SETTINGS");
    if (!path || !*path) return Settings();
    std::vector<uint8_t> bytes;
    if (!LNative::FileManager::readBytes(path, bytes, kMaxSettingsBytes)) return Settings();
    return parseSettings(std::string(bytes.begin(), bytes.end()));
}

// Takes an element off the screen.
void detach(BaseElement* e) {
    // An element with no parent is left as it is, so a second detach does nothing.
    if (e->parent) e->parent->removeChild(e);
}

// Drops the pending close without running it, so an overlay replaced by another never reports its
// close.
void removeOverlay() {
    utility::shared<BaseElement>& overlay = screen().overlay;
    if (!overlay) return;
    detach(overlay.get());
    overlay = nullptr;
    g_overlayClose = nullptr;
}

// A full-screen house ad: a dark veil with a coloured card. A tap closes
// it unless it is a video, which closes itself after `seconds`.
void openOverlay(RGBAColor card, float seconds, std::function<void()> onClose) {
    // Only one overlay at a time: the previous one goes, and its close is dropped.
    removeOverlay();
    BaseElement* host = screen().host.get();
    if (!host) {
        // Nothing to draw on: the ad still runs its course.
        if (seconds > 0) {
            LNative::MainQueue::post(onClose);
        } else {
            // An untimed ad with no host has nothing to tap; it waits for closeFullScreenAd.
            g_overlayClose = onClose;
        }
        return;
    }
    // Sized to the preferred screen, not the host: at 800 by 600 the veil is 800 by 600 and the
    // card 640 by 360.
    const float w = float(LBuildConfig::preferredScreenWidth);
    const float h = float(LBuildConfig::preferredScreenHeight);
    RectangleElement* veil = RectangleElement::create();
    veil->setSize(Vector{w, h});
    veil->rectColor = RGBAColor{0.0f, 0.0f, 0.0f, 1.0f};
    veil->setName(LString::createWithUtf8("house_ad_overlay"));
    RectangleElement* cardElement = RectangleElement::create();
    cardElement->setSize(Vector{w * 0.8f, h * 0.6f});
    cardElement->rectColor = card;
    cardElement->setAnchors(ANCHOR_CENTER);
    veil->addChild(cardElement);
    // Set before the timer or touch handler is attached, so whichever fires first finds the close
    // to run.
    g_overlayClose = onClose;
    if (seconds > 0) {
        // The timer ends the ad through closeFullScreenAd, the same path as a tap.
        veil->scheduleCommand(seconds, [] { closeFullScreenAd(); });
    } else {
        // Touch zone everywhere: a tap anywhere on the screen reaches the veil.
        veil->setTouchMode(TOUCHABLE | TOUCH_ZONE | TOUCH_ZONE_EVERYWHERE, true);
        veil->addTouchHandler(BASE_EVENT_UP, [](float, float, int) {
            closeFullScreenAd();
            return true;
        });
        veil->addTouchHandler(BASE_EVENT_DOWN, [](float, float, int) { return true; });
    }
    screen().overlay = veil;
    host->addChild(veil);
}

// ---- full-screen controllers ----

// What tells one kind of full-screen ad from another.
struct FullScreenKind {
    const char* name;  // prefix of the recorded calls
    // The Settings flag read when a load is answered (or, for the rewarded kind, when asked) to
    // decide whether an ad came.
    bool Settings::*fill;
    // Tests only: a loaded ad that then fails to display (null: never).
    bool Settings::*displayFails;
    RGBAColor card;
    bool timed;  // closes itself after video_seconds; otherwise on a tap
    // Type and place passed to AdAnalyticsHelper::logShowEvent on each show.
    const char* analyticsType;
    const char* analyticsPlace;
    const char* loadedLog;  // what a load prints (preloaded kinds)
    const char* failedLog;
};

const FullScreenKind kInterstitialKind{"interstitial",
                                       &Settings::interstitialFill,
                                       nullptr,
                                       RGBAColor{0.2f, 0.6f, 1.0f, 1.0f},
                                       false,
                                       "FULLSCREEN",
                                       "BETWEEN_LEVELS",
                                       "Successfully loaded interstitial.\n",
                                       "Failed to load interstitial\n"};
const FullScreenKind kVideoKind{"video",
                                &Settings::videoFill,
                                &Settings::videoDisplayFails,
                                RGBAColor{1.0f, 0.8f, 0.1f, 1.0f},
                                true,
                                "MOTIVATED_VIDEO",
                                "REVIVE_VIEW",
                                "Successfully loaded interstitial video.\n",
                                "Failed to load interstitial video\n"};
// Its log texts stay empty: the rewarded kind is never preloaded, so they are not printed.
const FullScreenKind kRewardedKind{"rewarded",
                                   &Settings::rewardedFill,
                                   nullptr,
                                   RGBAColor{0.3f, 0.9f, 0.3f, 1.0f},
                                   true,
                                   "MOTIVATED_VIDEO",
                                   "REVIVE_VIEW",
                                   "",
                                   ""};

// Builds "kind.what", e.g. "video" and "loaded" give "video.loaded".
void record(const FullScreenKind& kind, const char* what) { record(std::string(kind.name) + "." + what); }

// Shows an ad of the kind: records and logs the show, tells willShow (may
// be empty), opens the overlay; closed runs once it has closed.
void presentFullScreen(const FullScreenKind& kind, const std::function<void()>& willShow,
                       std::function<void()> closed) {
    record(kind, "show");
    AdAnalyticsHelper::logShowEvent(LString::createWithUtf8(kind.analyticsType),
                                    LString::createWithUtf8(kind.analyticsPlace));
    if (willShow) willShow();
    // Timed kinds use the video_seconds in force at this show; untimed ones get 0 and close on a
    // tap. kind is captured by reference, which holds because every kind is a namespace-level
    // constant.
    openOverlay(kind.card, kind.timed ? settings().videoSeconds : 0.0f, [&kind, closed = std::move(closed)] {
        record(kind, "closed");
        closed();
    });
}

// A full-screen ad that is loaded before it is shown (the interstitial and
// the video): one load at a time, answered on the main queue; a show takes
// the loaded ad and the next load starts when it closes. The delegate's
// will-show and will-close operations are given as member pointers.
template <class Controller, class Delegate>
class PreloadedFullScreen : public Controller {
public:
    using Hook = void (Delegate::*)();
    // kind is kept by reference; the constructors pass the namespace-level kinds.
    PreloadedFullScreen(const FullScreenKind& kind, Hook willShow, Hook willClose)
        : kind_(kind), willShow_(willShow), willClose_(willClose) {}

    // Atomic, as are the flags, so the delegate and availability can be read from any thread while
    // the answer lands on the main queue.
    void setDelegate(Delegate* d) override { delegate_.store(d); }
    bool isAdAvailable() override { return ready_.load(); }
    // Clears both flags for tests; the delegate is kept.
    void reset() {
        loading_ = false;
        ready_ = false;
    }

protected:
    void prepare() {
        // A prepare while a load is pending is dropped, so repeated calls post one answer.
        if (loading_.exchange(true)) return;
        record(kind_, "prepare");
        // Captures this; the controllers are function-local statics, so they outlive the posted
        // task.
        LNative::MainQueue::post([this] {
            loading_ = false;
            // Settings are read at answer time, so setSettings before the queue drains decides the
            // outcome.
            bool fill = settings().*kind_.fill;
            ready_ = fill;
            record(kind_, fill ? "loaded" : "failed");
            std::fputs(fill ? kind_.loadedLog : kind_.failedLog, stderr);
        });
    }

    bool showLoaded() {
        // Takes the loaded ad (ready goes false); with none, the show is refused and a load starts
        // so a later show can succeed.
        if (!ready_.exchange(false)) {
            record(kind_, "show.none");
            prepare();
            return false;
        }
        // Only the video kind names this flag; the loaded ad is already used up, no close is
        // reported and no load starts here.
        if (kind_.displayFails && settings().*kind_.displayFails) {
            record(kind_, "show.failed");
            return false;
        }
        // The close hook tells willClose and then starts the next load, so the controller is
        // preloading again after each shown ad.
        presentFullScreen(kind_, [this] { tell(willShow_); }, [this] {
            tell(willClose_);
            prepare();
        });
        return true;
    }

private:
    // With no delegate set the hook is skipped.
    void tell(Hook hook) {
        if (Delegate* d = delegate_.load()) (d->*hook)();
    }

    const FullScreenKind& kind_;
    const Hook willShow_;
    const Hook willClose_;
    std::atomic<bool> loading_{false};
    std::atomic<bool> ready_{false};
    std::atomic<Delegate*> delegate_{nullptr};
};

class InterstitialLinux : public PreloadedFullScreen<InterstitialAdsController, InterstitialAdsControllerDelegate> {
public:
    InterstitialLinux()
        : PreloadedFullScreen(kInterstitialKind, &InterstitialAdsControllerDelegate::interstitialAdsControllerWillShowAd,
                              &InterstitialAdsControllerDelegate::interstitialAdsControllerWillCloseAd) {}
    void prepareInterstitials() override { prepare(); }
    bool showInterstitial() override { return showLoaded(); }
};

class VideoLinux
    : public PreloadedFullScreen<InterstitialVideoAdsController, InterstitialVideoAdsControllerDelegate> {
public:
    VideoLinux()
        : PreloadedFullScreen(kVideoKind, &InterstitialVideoAdsControllerDelegate::videoAdsControllerWillShowAd,
                              &InterstitialVideoAdsControllerDelegate::videoAdsControllerWillCloseAd) {}
    void prepareVideoInterstitials() override { prepare(); }
    bool showVideoInterstitial() override { return showLoaded(); }
};

// The rewarded video is not loaded ahead: whether one is there is asked
// at each call.
class RewardedLinux : public RewardedVideoAdsController {
public:
    // Built on first instance() call, so the id logged is the one in force then.
    RewardedLinux() { record("rewarded.start " + settings().rewardedGameId); }
    void setDelegate(RewardedVideoAdsControllerDelegate* d) override { delegate_ = d; }
    // Reads the fill every time and logs each ask; show() calls it too, so a show logs an
    // "available" or "unavailable" first.
    bool isAdAvailable() override {
        bool can = settings().*kRewardedKind.fill;
        record(kRewardedKind, can ? "available" : "unavailable");
        return can;
    }
    bool show() override {
        if (!isAdAvailable()) {
            record(kRewardedKind, "show.none");
            // The delegate still hears a close when there is nothing to show.
            willClose();
            return false;
        }
        presentFullScreen(kRewardedKind, nullptr, [this] { willClose(); });
        return true;
    }

private:
    void willClose() {
        if (delegate_) delegate_->rewardedVideoAdsControllerWillCloseAd();
    }
    RewardedVideoAdsControllerDelegate* delegate_ = nullptr;
};

// Function-local statics: instance() and resetForTesting reach the same controllers.
InterstitialLinux& interstitial() {
    static InterstitialLinux c;
    return c;
}
VideoLinux& video() {
    static VideoLinux c;
    return c;
}

// ---- bottom-banner glue ----

// A banner glue's loads: one at a time, answered on the main queue, where
// whether the ad came is worked out from the settings in force and told to
// the observer. Answers reach the glue only while it lives.
class BannerLoads {
public:
    // alive_ is owned here only; when the glue and its BannerLoads die, the weak pointers in
    // posted answers expire.
    explicit BannerLoads(BannerObserver* observer) : observer_(observer), alive_(std::make_shared<bool>(true)) {}

    // Starts a load; false while one runs.
    bool start() {
        // One load at a time: a preload while loading returns at once without logging.
        if (loading_) return false;
        loading_ = true;
        return true;
    }
    // Posts the load's answer: filled(settings) says whether the ad came.
    void answer(std::function<bool(const Settings&)> filled) {
        std::weak_ptr<bool> alive = alive_;
        LNative::MainQueue::post([this, alive, filled = std::move(filled)] {
            // The glue is gone: neither this nor filled's captured glue is touched.
            if (alive.expired()) return;
            // Cleared before filled runs, so a new preload may start from the observer's callback.
            loading_ = false;
            const bool ok = filled(settings());
            // filled has already run and logged; only the report is skipped with no observer.
            if (!observer_) return;
            if (ok)
                observer_->onBannerLoadingSuccess(nullptr);
            else
                observer_->onBannerLoadingFail(nullptr);
        });
    }

private:
    BannerObserver* observer_;
    std::shared_ptr<bool> alive_;
    bool loading_ = false;
};

class DirectBannerLinux : public DirectBannerImpl {
public:
    DirectBannerLinux(int type, BannerObserver* observer) : type_(type), loads_(observer) {
        record(std::string("banner.create ") + kind());
    }
    ~DirectBannerLinux() override {
        if (view_) detach(view_.get());
    }
    // Any type other than BANNER_TYPE_DIRECT counts as a network banner.
    const char* kind() const { return type_ != BANNER_TYPE_DIRECT ? "network" : "direct"; }
    void preload() override {
        if (!loads_.start()) return;
        // Rich media stays false until this load is answered.
        richMedia_ = false;
        record(std::string("banner.preload ") + kind());
        // What the mediation client is asked with.
        LDictionary* targeting = AdTargetingHelper::getBannerTargetingParameters(type_);
        // A missing key or a value that is not an LString logs an empty ad type.
        auto* adType = dynamic_cast<LString*>(targeting->objectForKey(LString::createWithUtf8("ADTYPE")));
        record("banner.targeting " + (adType ? adType->asUtf8() : std::string()));
        loads_.answer([this](const Settings& s) {
            bool fill = type_ != BANNER_TYPE_DIRECT ? s.networkFill : s.directFill;
            // Rich media needs both a fill and rich_media, e.g. direct=1, rich_media=0 gives
            // false.
            richMedia_ = fill && s.richMedia;
            record(std::string(fill ? "banner.loaded " : "banner.failed ") + kind());
            return fill;
        });
    }
    void showBannerAnimated(bool animated) override {
        record(std::string("banner.show ") + kind() + (animated ? " animated" : ""));
        BaseElement* host = screen().host.get();
        // With no host the show is logged but nothing is drawn.
        if (!host) return;
        // Made once and reused, so repeated shows and hides keep one element.
        if (!view_) {
            view_ = RectangleElement::create();
            view_->setName(LString::createWithUtf8("house_ad_banner"));
        }
        // Banner height 90 on a pad, 50 otherwise, across the full preferred width.
        const float h = adDeviceIsPad() ? 90.0f : 50.0f;
        view_->setSize(Vector{float(LBuildConfig::preferredScreenWidth), h});
        view_->rectColor = type_ != BANNER_TYPE_DIRECT ? RGBAColor{0.1f, 0.7f, 0.4f, 1.0f}
                                                       : RGBAColor{0.9f, 0.5f, 0.1f, 1.0f};
        view_->setAnchors(ANCHOR_HCENTER | ANCHOR_BOTTOM);
        view_->setPos(Vector{0.0f, 0.0f});
        // Added only when not already on screen, so a second show does not add it twice.
        if (!view_->parent) host->addChild(view_.get());
    }
    void hideBannerAnimated(bool animated) override {
        record(std::string("banner.hide ") + kind() + (animated ? " animated" : ""));
        // Removes the view but keeps it for the next show; animated only changes the logged text.
        if (view_ && view_->parent) view_->parent->removeChild(view_.get());
    }
    bool isRichMedia() override { return richMedia_; }

private:
    int type_;
    bool richMedia_ = false;
    utility::shared<RectangleElement> view_;
    BannerLoads loads_;
};

class NativeBannerLinux : public NativeBannerImpl {
public:
    explicit NativeBannerLinux(BannerObserver* observer) : loads_(observer) { record("native.create"); }
    void preload() override {
        if (!loads_.start()) return;
        record("native.preload");
        loads_.answer([this](const Settings& s) {
            // An ad without an icon counts as a failed load.
            bool ok = s.nativeFill && s.nativeIcon;
            record(ok ? "native.loaded" : "native.failed");
            // Texts are copied from the settings at answer time, so later setSettings calls do not
            // change a loaded ad.
            if (ok) {
                valid_ = true;
                title_ = s.nativeTitle;
                action_ = s.nativeAction;
            }
            return ok;
        });
    }
    LString* getTitleString() override { return valid_ ? LString::createFromStdString(title_) : nullptr; }
    LString* getActionTitleString() override {
        // An empty action text answers null.
        return valid_ && !action_.empty() ? LString::createFromStdString(action_) : nullptr;
    }
    bool hasIconImage() override { return valid_; }
    BaseElement* createIconElement() override {
        if (!valid_) return nullptr;
        RectangleElement* icon = RectangleElement::create();
        icon->setSize(Vector{64.0f, 64.0f});
        icon->rectColor = RGBAColor{0.38f, 0.0f, 0.27f, 1.0f};
        return icon;
    }
    void handleImpression() override { record("native.impression"); }
    void handleClick() override { record("native.click"); }
    void handleNoticeClick() override { record("native.notice"); }
    void showTouchView() override {}
    void hideTouchView() override {}

private:
    bool valid_ = false;
    std::string title_, action_;
    BannerLoads loads_;
};

}  // namespace

// Line by line: text after '#' is cut, lines without '=' are skipped, and key and value are
// trimmed. Flags take only 1/true/0/false; anything else keeps the previous value. A later line
// with the same key wins.
Settings parseSettings(const std::string& text) {
    Settings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        auto flag = [&](bool& out) {
            if (value == "1" || value == "true") out = true;
            else if (value == "0" || value == "false") out = false;
        };
        if (key == "interstitial") flag(s.interstitialFill);
        else if (key == "video") flag(s.videoFill);
        else if (key == "rewarded") flag(s.rewardedFill);
        else if (key == "direct") flag(s.directFill);
        else if (key == "network") flag(s.networkFill);
        else if (key == "native") flag(s.nativeFill);
        else if (key == "native_icon") flag(s.nativeIcon);
        else if (key == "rich_media") flag(s.richMedia);
        else if (key == "native_title") s.nativeTitle = value.substr(0, 200);
        else if (key == "native_action") s.nativeAction = value.substr(0, 100);
        else if (key == "partner_id") s.partnerId = value.substr(0, 64);
        else if (key == "rewarded_game_id") s.rewardedGameId = value.substr(0, 64);
        else if (key == "video_seconds") {
            char* end = nullptr;
            float v = std::strtof(value.c_str(), &end);
            // The whole value must parse and lie in 0.1 to 120: "2.5" is taken; "5s", "abc" and
            // "200" leave the default.
            if (end && end != value.c_str() && *end == '\0' && v >= 0.1f && v <= 120.0f) s.videoSeconds = v;
        }
    }
    return s;
}

// Returns a copy, so a caller's snapshot does not change under a later setSettings.
Settings settings() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_loaded) {
        // Read under the lock, so two first callers cannot both read the file.
        g_settings = loadFromEnvironment();
        g_loaded = true;
    }
    return g_settings;
}

// Marks the settings loaded: the environment is never read after this.
void setSettings(const Settings& s) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = s;
    g_loaded = true;
}

// Any open overlay is removed first, and its close is dropped unrun.
void setOverlayHost(BaseElement* host) {
    removeOverlay();
    screen().host = host;
}

BaseElement* overlayHost() { return screen().host.get(); }
BaseElement* currentOverlay() { return screen().overlay.get(); }

void closeFullScreenAd() {
    // Taken out before posting, so a second call (tap and timer both firing) finds nothing and the
    // close runs at most once.
    std::function<void()> close = std::move(g_overlayClose);
    g_overlayClose = nullptr;
    if (screen().overlay) {
        // Removal is deferred to the queue: this may run inside the
        // overlay's own update or touch handler. The task holds the
        // overlay until it is done with.
        utility::shared<BaseElement> overlay = std::move(screen().overlay);
        LNative::MainQueue::post([overlay] { detach(overlay.get()); });
    }
    // The close is posted rather than run, so delegates hear it on the next queue drain, outside
    // the overlay's handler.
    if (close) LNative::MainQueue::post(close);
}

// A copy taken under the lock.
std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void clearCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

// Counts exact matches only: "video.show" does not count "video.show.none".
int callCount(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const std::string& c : g_calls)
        if (c == name) ++n;
    return n;
}

void resetForTesting() {
    removeOverlay();
    screen().host = nullptr;
    interstitial().reset();
    video().reset();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_settings = Settings();
        // Loaded stays true so the defaults are used and the environment is not read again.
        g_loaded = true;
        g_calls.clear();
    }
}

}  // namespace HouseAdClient

// ---- the portable side's entry points ----

InterstitialAdsController* InterstitialAdsController::instance() { return &HouseAdClient::interstitial(); }
InterstitialVideoAdsController* InterstitialVideoAdsController::instance() { return &HouseAdClient::video(); }
RewardedVideoAdsController* RewardedVideoAdsController::instance() {
    static HouseAdClient::RewardedLinux c;
    return &c;
}
DirectBannerImpl* DirectBannerImpl::create(int type, BannerObserver* observer) {
    return new HouseAdClient::DirectBannerLinux(type, observer);
}
NativeBannerImpl* NativeBannerImpl::create(BannerObserver* observer) {
    return new HouseAdClient::NativeBannerLinux(observer);
}

namespace AdNetworkConstants {
// Partner and rewarded ids come from the settings in force at each call.
LString* kAdPartnerID() { return LString::createFromStdString(HouseAdClient::settings().partnerId); }
// The pad flag picks one of two fixed identifiers.
LString* kAdBannerID(bool pad) { return LString::createWithUtf8(pad ? "100001" : "100002"); }
LString* kAdInterstitialID(bool pad) { return LString::createWithUtf8(pad ? "100003" : "100004"); }
LString* kAdInterstitialVideoID(bool pad) { return LString::createWithUtf8(pad ? "100005" : "100006"); }
LString* kAdNativeID(bool pad) { return LString::createWithUtf8(pad ? "100007" : "100008"); }
LString* kRewardedVideoGameID() { return LString::createFromStdString(HouseAdClient::settings().rewardedGameId); }
}  // namespace AdNetworkConstants
