#pragma once
// Bottom ad banners of the pause, revive and result screens. Three banners
// of three kinds (direct, native, network) live for the process; the
// manager decides from the remote switches which kinds a screen allows,
// loads one banner at a time, shows it on the screen's element, keeps a
// loaded banner for 30 seconds (not counting time spent in its full-screen
// view), and falls over to the next allowed kind when a load fails.
//
// The ad itself comes from the platform glue (AdClients.h); the banner
// draws a bar of its own as an element of the screen. Main thread only.

#include <cstdint>
#include <memory>

#include "ios/LObject.h"
#include "ios/LString.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/widgets/Button.h"

class DirectBannerImpl;
class NativeBannerImpl;
class LTimer;

enum BannerType : int {
    BANNER_TYPE_DIRECT = 0,
    BANNER_TYPE_NATIVE = 1,
    BANNER_TYPE_NETWORK = 2,
};

class CommonBanner;

// What a banner reports to. The bodies do nothing.
class BannerObserver {
public:
    virtual void onBannerClosed(CommonBanner* b) { (void)b; }
    virtual void onBannerClicked(CommonBanner* b) { (void)b; }
    virtual void onBannerInvalidated(CommonBanner* b) { (void)b; }
    virtual void onBannerLoadingSuccess(CommonBanner* b) { (void)b; }
    virtual void onBannerLoadingFail(CommonBanner* b) { (void)b; }
    virtual void onBannerOpenedFullscreen(CommonBanner* b) { (void)b; }
    virtual void onBannerClosedFullscreen(CommonBanner* b) { (void)b; }
    virtual ~BannerObserver() = default;
};

// The portable base of a bottom banner. The platform glue reports to it
// through BannerObserver; it reports on to its own observer (the manager).
class CommonBanner : public BannerObserver {
public:
    CommonBanner(BannerObserver* observer, BannerType type) : observer_(observer), type_(type) {}
    ~CommonBanner() override = default;

    virtual void preload() = 0;
    virtual void hide(bool animated) = 0;
    // Adds getBanner()'s element to the target (anchored bottom right at
    // (0, 0)), counts a banner ad seen, then show(animated).
    void show(BaseElement* target, bool animated);
    // The element the banner shows (kept by the banner), or null.
    virtual BaseElement* getBanner() = 0;
    virtual LString* getBannerTypeString() = 0;
    virtual void show(bool animated) = 0;

    // A valid banner loaded more than maxSeconds ago becomes invalid and
    // the observer hears onBannerInvalidated.
    void updateLifeTime(float maxSeconds);
    bool isValid() const { return valid_; }
    void setValid(bool v) { valid_ = v; }
    BannerType getType() const { return type_; }
    uint64_t getLoadTime() const { return loadTime_; }

    void onBannerLoadingSuccess(CommonBanner* b) override;
    void onBannerLoadingFail(CommonBanner* b) override;
    void onBannerClosed(CommonBanner* b) override;
    void onBannerClicked(CommonBanner* b) override;
    void onBannerOpenedFullscreen(CommonBanner* b) override;
    void onBannerClosedFullscreen(CommonBanner* b) override;

    // The fixed name of a shown banner element.
    static LString* bannerElementName();

protected:
    BannerObserver* observer_;
    BannerType type_;
    bool valid_ = false;
    uint64_t loadTime_ = 0;  // microseconds of the timer clock
};

// A banner drawn as one element of ours (kept by the banner) that comes in
// with its timeline 0 and goes with timeline 1, over the platform glue
// Impl. The element is unhooked (its timelines stop reporting, it leaves
// its parent) when a new one replaces it, when it is dropped and when the
// banner dies.
template <class Impl>
class ElementBanner : public CommonBanner, public ButtonDelegate, public TimelineDelegate {
public:
    ~ElementBanner() override { unhook(element_.get()); }
    ElementBanner(const ElementBanner&) = delete;
    ElementBanner& operator=(const ElementBanner&) = delete;

    void preload() override {
        if (impl_) impl_->preload();
    }
    // Timeline 1 finished: the element leaves the screen.
    void timelineFinished(Timeline* t) override {
        if (!element_ || t != element_->getTimeline(1)) return;
        if (element_->parent) element_->parent->removeChild(element_.get());
    }

    Impl* glue() const { return impl_.get(); }

protected:
    ElementBanner(BannerObserver* observer, BannerType type, Impl* impl) : CommonBanner(observer, type), impl_(impl) {}

    // The previous element (which may still be fading out) is unhooked;
    // e is kept. Returns e.
    BaseElement* replaceElement(BaseElement* e) {
        unhook(element_.get());
        element_ = e;
        return element_.get();
    }
    void dropElement() {
        unhook(element_.get());
        element_ = nullptr;
    }

    std::unique_ptr<Impl> impl_;
    utility::shared<BaseElement> element_;

private:
    static void unhook(BaseElement* e) {
        if (!e) return;
        for (Timeline* t : *e->getTimelines())
            if (t) t->setDelegate(nullptr);
        if (e->parent) e->parent->removeChild(e);
    }
};

// Direct and network banners: the mediation client's banner view with a
// lining bar (close button) of our own.
class DirectBanner : public ElementBanner<DirectBannerImpl> {
public:
    DirectBanner(BannerObserver* observer, BannerType type);
    ~DirectBanner() override;

    void hide(bool animated) override;
    using CommonBanner::show;
    BaseElement* getBanner() override;
    LString* getBannerTypeString() override;
    void show(bool animated) override;

    void onButtonPressed(int id) override;

    BaseElement* lining() const { return element_.get(); }
};

// The native banner: a whole bar of our own showing the ad's texts.
class NativeBanner : public ElementBanner<NativeBannerImpl> {
public:
    explicit NativeBanner(BannerObserver* observer);
    ~NativeBanner() override;

    void hide(bool animated) override;
    using CommonBanner::show;
    BaseElement* getBanner() override;
    LString* getBannerTypeString() override;
    void show(bool animated) override;

    void onButtonPressed(int id) override;

    BaseElement* container() const { return element_.get(); }
};

// Text cut to at most max characters: at the last space or one of
// ( ) - ? [ ] _ within the first max characters (max when none), that
// character dropped, "..." appended. Autoreleased.
LString* cutTextToMaxLength(LString* text, int max);
// 75 / 18 on a tablet, 35 / 16 otherwise.
int getMaxCaptionTextLength();
int getMaxButtonTextLength();
// Whether the device counts as a tablet (LF_DEVICE_IDIOM=pad).
bool adDeviceIsPad();

class BannerFactory {
public:
    // Height of the bars drawn over the bottom edge.
    static constexpr float kBarHeight = 10.0f;
    // A bar of full-screen width anchored bottom centre: the lining's two
    // ends with its middle repeated between them, and a close button (id
    // buttonId) on the right end. Plain shapes when the art is not loaded.
    static BaseElement* createBannerBar(int buttonId, ButtonDelegate* delegate);
    // The native bar: its card with a peeking decoration drawn at random,
    // the info sign, the icon, the title, an action button (the action
    // text, else string 50) and a close button. Plain shapes when the art
    // is not loaded.
    static BaseElement* createNativeBannerBar(BaseElement* icon, LString* title, LString* action, int actionId,
                                              int closeId, ButtonDelegate* delegate);

private:
    static BaseElement* createPlainBannerBar(int buttonId, ButtonDelegate* delegate);
    static BaseElement* createPlainNativeBannerBar(BaseElement* icon, LString* title, LString* action, int actionId,
                                                   int closeId, ButtonDelegate* delegate);
};

class BannerManager : public BannerObserver {
public:
    // Seconds a loaded banner stays valid.
    static constexpr float kBannerLifeTime = 30.0f;

    static BannerManager& instance();

    // A manager of its own (tests); instance() is the game's.
    BannerManager();
    ~BannerManager() override;
    BannerManager(const BannerManager&) = delete;
    BannerManager& operator=(const BannerManager&) = delete;

    void placeBannerOnTarget(BaseElement* target, LString* place, bool forceReload);
    void hideBanner(bool animated);
    // Every second: ages the banners unless a full-screen view is open.
    void update();

    void onBannerClosed(CommonBanner* b) override;
    void onBannerClicked(CommonBanner* b) override;
    void onBannerInvalidated(CommonBanner* b) override;
    void onBannerLoadingSuccess(CommonBanner* b) override;
    void onBannerLoadingFail(CommonBanner* b) override;
    void onBannerOpenedFullscreen(CommonBanner* b) override;
    void onBannerClosedFullscreen(CommonBanner* b) override;

    // Inspection (tests).
    CommonBanner* banner(BannerType type) const { return banners_[type].get(); }
    CommonBanner* loadingBanner() const { return loading_; }
    CommonBanner* preloadedBanner() const { return preloaded_; }
    CommonBanner* shownBanner() const { return shown_; }
    BaseElement* target() const { return target_.get(); }
    int fullScreenCounter() const { return fullScreenCounter_; }
    bool isPossible(CommonBanner* b) const;
    LTimer* timer() const { return timer_; }

private:
    void updatePossibleBannerTypes(LString* place);
    CommonBanner* getNextBanner(CommonBanner* after) const;
    void preloadBanner();
    void showPreloadedBanner();

    int fullScreenCounter_ = 0;
    utility::shared<BaseElement> target_;
    LTimer* timer_ = nullptr;  // owned
    utility::shared<LString> place_;
    CommonBanner* loading_ = nullptr;
    CommonBanner* preloaded_ = nullptr;
    CommonBanner* shown_ = nullptr;
    std::unique_ptr<CommonBanner> banners_[3];
    bool possible_[3] = {};
};
