/*
 * Gives the ad facade the feed's promotion interstitials: a location maps to its registered
 * interstitial banner system, which picks a banner within its caps, and an InterstitialBanner
 * added to the target shows it. The pending show is handed to the banner, which counts it once the
 * picture is displayed.
 */
#include "classes/helpers/banners/CrossPromoSource.h"

#include <memory>
#include <utility>

#include "classes/helpers/banners/InterstitialBanner.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/InterstitialBannerSystem.h"

namespace {

InterstitialBannerSystem* systemAt(int location) {
    // Invalid locations, or systems of another type, give null.
    if (!Banners::isValidLocation(location)) return nullptr;
    return dynamic_cast<InterstitialBannerSystem*>(BannerSystemManager::sharedInstance()->getBannerSystemWithTypeLocation(
        InterstitialWrapper, static_cast<BannerSystemLocation>(location)));
}

}  // namespace

void CrossPromoSource::install() {
    // Function-local static, so every call installs the same source.
    static CrossPromoSource source;
    AdSystemManager::instance()->setCrossPromoSource(&source);
}

bool CrossPromoSource::hasInterstitialSystem(int location) { return systemAt(location) != nullptr; }

int CrossPromoSource::getInterstitialCPBannersPeriod() {
    return BannerSystemManager::sharedInstance()->getInterstitialCPBannersPeriod();
}

bool CrossPromoSource::placeInterstitial(int location, BaseElement* target, InterstitialBannerDelegate* delegate) {
    InterstitialBannerSystem* system = systemAt(location);
    if (!system || !target) return false;
    std::unique_ptr<InterstitialBannerSystem::PendingShow> show = system->pickBannerToShow();
    if (!show) return false;
    // Counted when its picture is shown; a picture that does not decode
    // counts nothing.
    InterstitialBanner* interstitial = InterstitialBanner::create(show->banner(), delegate);
    // A failed create destroys the pending show, counting nothing.
    if (!interstitial) return false;
    interstitial->countShowWhenShown(std::move(show));
    target->addChild(interstitial);
    return true;
}
