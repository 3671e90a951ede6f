#include "classes/helpers/banners/CrossPromoSource.h"

#include "classes/helpers/banners/InterstitialBanner.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/InterstitialBannerSystem.h"

namespace {

InterstitialBannerSystem* systemAt(int location) {
    if (!Banners::isValidLocation(location)) return nullptr;
    return dynamic_cast<InterstitialBannerSystem*>(BannerSystemManager::sharedInstance()->getBannerSystemWithTypeLocation(
        InterstitialWrapper, static_cast<BannerSystemLocation>(location)));
}

}  // namespace

void CrossPromoSource::install() {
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
    BaseBanner* banner = system->getBannerToShow();
    if (!banner) return false;
    InterstitialBanner* interstitial = InterstitialBanner::create(banner, delegate);
    if (!interstitial) return false;
    target->addChild(interstitial);
    return true;
}
