/*
 * Implements the ad facade over the platform controllers. prepareAllAdsAsync reads the switches
 * and creates the controllers on the calling thread, then runs each enabled preparation on a
 * worker thread tracked by g_workers. The show methods attach one of three static close delegates
 * before showing, and each of those forwards the close to AdSystemManager::delegate. Banner calls
 * pass straight to BannerManager, and the promotion interstitial is gated by
 * shouldOfferCrossPromoInterstitial and the crossPromo_ source. Each full-screen ad that shows
 * adds one to GameInfo's count of full ads seen.
 */
#include "classes/helpers/ad/AdSystemManager.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdClients.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/ad/BannerManager.h"
#include "native/Device.h"
#include "native/Threads.h"

namespace {

// Launched preparation tasks that have not finished yet; raised before the launch, so
// waitForWorkers cannot see zero while a task is still pending.
std::atomic<int> g_workers{0};

// The three close reports: each only tells the view delegate.
class InterstitialAdsControllerDelegateImpl : public InterstitialAdsControllerDelegate {
public:
    // false marks the plain interstitial; the video and fallback delegates report true.
    void interstitialAdsControllerWillCloseAd() override {
        if (auto* d = AdSystemManager::instance()->delegate) d->onViewInterstitialClosed(false);
    }
};

class InterstitialVideoAdsControllerDelegateImpl : public InterstitialVideoAdsControllerDelegate {
public:
    void videoAdsControllerWillCloseAd() override {
        if (auto* d = AdSystemManager::instance()->delegate) d->onViewInterstitialClosed(true);
    }
};

class RewardedVideoAdsControllerDelegateImpl : public RewardedVideoAdsControllerDelegate {
public:
    void rewardedVideoAdsControllerWillCloseAd() override {
        if (auto* d = AdSystemManager::instance()->delegate) d->onViewInterstitialClosed(true);
    }
};

// Each delegate is a function-local static: the controllers do not retain delegates, so the
// pointer they hold must stay valid for the whole process.
InterstitialAdsControllerDelegateImpl* interstitialCloseDelegate() {
    static InterstitialAdsControllerDelegateImpl d;
    return &d;
}
InterstitialVideoAdsControllerDelegateImpl* videoCloseDelegate() {
    static InterstitialVideoAdsControllerDelegateImpl d;
    return &d;
}
RewardedVideoAdsControllerDelegateImpl* fallbackCloseDelegate() {
    static RewardedVideoAdsControllerDelegateImpl d;
    return &d;
}

void prepareInterstitialAd() {
    InterstitialAdsController* c = InterstitialAdsController::instance();
    // A load starts only when no ad is ready; a ready ad is left as it is, along with whatever
    // delegate it has.
    if (!c->isAdAvailable()) {
        c->setDelegate(interstitialCloseDelegate());
        c->prepareInterstitials();
    }
}

void prepareInterstitialVideoAd() {
    InterstitialVideoAdsController* c = InterstitialVideoAdsController::instance();
    if (!c->isAdAvailable()) {
        c->setDelegate(videoCloseDelegate());
        c->prepareVideoInterstitials();
    }
}

// The count drops only after work() returns and the LThread scope has ended. If the launch fails,
// the task never runs, so the increment is undone at once.
void launchWorker(void (*work)()) {
    g_workers.fetch_add(1);
    bool started = LNative::Threads::launchTask([work] {
        {
            LNative::Threads::LThread scope;
            work();
        }
        g_workers.fetch_sub(1);
    });
    if (!started) g_workers.fetch_sub(1);
}

}  // namespace

AdSystemManager* AdSystemManager::instance() {
    static AdSystemManager manager;
    return &manager;
}

int AdSystemManager::runningWorkers() { return g_workers.load(); }

// Polls once a millisecond. It returns false at the deadline; with zero or negative milliseconds
// it answers true only when no worker is running at the first check.
bool AdSystemManager::waitForWorkers(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (g_workers.load() > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void AdSystemManager::prepareAllAdsAsync() {
    // The switches are read here, on the main thread, so that the workers
    // never touch the switch list while a configuration change rebuilds it.
    AdsParameters* params = AdsParameters::instance();
    const bool interstitials = params->isAdShouldShowed(AD_NETWORK_INTERSTITIALS);
    const bool video = params->isAdShouldShowed(AD_NETWORK_SAVEMEVID);
    // The controllers are made here too (each once), not raced for.
    InterstitialAdsController::instance();
    InterstitialVideoAdsController::instance();
    if (interstitials) launchWorker(&prepareInterstitialAd);
    if (video) launchWorker(&prepareInterstitialVideoAd);
    // Only creates the fallback controller here; by the controller's contract, that first use
    // starts its client.
    if (video) RewardedVideoAdsController::instance();
}

bool AdSystemManager::isInterstitialEnabled(bool video) {
    return AdsParameters::instance()->isAdShouldShowed(video ? AD_NETWORK_SAVEMEVID : AD_NETWORK_INTERSTITIALS);
}

bool AdSystemManager::isInterstitialAvailable(bool video) {
    // Without a network connection this answers false even if an ad was loaded earlier.
    if (!Device::connectedToNetwork()) return false;
    // A video counts as available when either the mediation video or the fallback is ready,
    // matching the fallback path in showInterstitialVideoAd.
    if (video)
        return InterstitialVideoAdsController::instance()->isAdAvailable() ||
               RewardedVideoAdsController::instance()->isAdAvailable();
    return InterstitialAdsController::instance()->isAdAvailable();
}

bool AdSystemManager::showInterstitialAd() {
    InterstitialAdsController* c = InterstitialAdsController::instance();
    // The delegate is set again on every show, because prepareInterstitialAd sets it only when it
    // starts a load.
    c->setDelegate(interstitialCloseDelegate());
    bool shown = c->showInterstitial();
    if (shown) GameInfo::incrementFullAdsSeen();
    return shown;
}

bool AdSystemManager::showInterstitialVideoAd() {
    // The fallback's delegate is set first, so an immediate close report from an unavailable
    // fallback still reaches the view delegate.
    RewardedVideoAdsController* fallback = RewardedVideoAdsController::instance();
    fallback->setDelegate(fallbackCloseDelegate());
    InterstitialVideoAdsController* mediation = InterstitialVideoAdsController::instance();
    bool shown = false;
    if (mediation->isAdAvailable()) {
        mediation->setDelegate(videoCloseDelegate());
        shown = mediation->showVideoInterstitial();
    }
    // Also when the mediation video said it was ready but did not display:
    // the fallback either shows its video or reports the close at once, so
    // every request ends in exactly one close report.
    if (!shown) shown = fallback->show();
    if (shown) GameInfo::incrementFullAdsSeen();
    return shown;
}

void AdSystemManager::placeBannerOnTarget(BaseElement* target, LString* place) {
    BannerManager::instance().placeBannerOnTarget(target, place, GameInfo::isNeedReloadBanner());
}

void AdSystemManager::hideBanner(bool animated) { BannerManager::instance().hideBanner(animated); }

bool AdSystemManager::shouldOfferCrossPromoInterstitial(int location, int counter, int period, int sessionNumber) {
    switch (location) {
        case AD_LOCATION_BETWEEN_LEVELS:
            // Example: with period 3, counters 0, 3 and 6 answer true. The period >= 1 test comes
            // first, so a period of 0 answers false without a division by zero.
            return period >= 1 && counter % period == 0;
        case AD_LOCATION_AFTER_LOAD:
            // Example: session 3 answers true and session 4 answers false.
            return sessionNumber % 2 != 0;
        default:
            return false;
    }
}

bool AdSystemManager::placeCrossPromoInterstitial(int location, BaseElement* target,
                                                  InterstitialBannerDelegate* bannerDelegate, int counter) {
    // A missing source, a null target or no interstitial system at the location all end here
    // without asking for a period.
    if (!crossPromo_ || !target || !crossPromo_->hasInterstitialSystem(location)) return false;
    // The period is asked for only between levels; after load it is not used, so 0 is passed.
    const int period = location == AD_LOCATION_BETWEEN_LEVELS ? crossPromo_->getInterstitialCPBannersPeriod() : 0;
    if (!shouldOfferCrossPromoInterstitial(location, counter, period, GameInfo::getSessionNumber())) return false;
    // The full-ads count rises only after the source actually placed a banner.
    if (!crossPromo_->placeInterstitial(location, target, bannerDelegate)) return false;
    GameInfo::incrementFullAdsSeen();
    return true;
}
