/*
 * Tracks whether each banner type is loaded, through an invalid flag on its entry in banners_. The
 * load-state calls change only entries already in the map and never add any, so an unknown type
 * always reads as not loaded. init starts the controller disabled, with current type 0.
 */
#include "core/BannerController.h"

LObject* BannerController::init() {
    disabled_ = true;
    flag_ = false;
    counter_ = 0;
    currentType_ = 0;
    reserved_ = 0;
    return this;
}

void BannerController::bannerEvent(int) {}

void BannerController::disableBanners() {
    // The banner is hidden before the disabled flag is set.
    hideCurrentBanner(false, true);
    disabled_ = true;
}

void BannerController::hideCurrentBanner(bool, bool) {}

BannerController::BannerType BannerController::nextBannerType(BannerType) { return 0; }

bool BannerController::tryShowBanner(BannerType) { return false; }

void BannerController::setBannerLoaded(BannerType type) {
    auto it = banners_.find(type);
    if (it != banners_.end()) it->second.invalid = false;
}

void BannerController::setBannerNotLoaded(BannerType type) { invalidateBanner(type); }

bool BannerController::getIsBannerLoaded(BannerType type) {
    auto it = banners_.find(type);
    return it != banners_.end() && !it->second.invalid;
}

void BannerController::invalidateBanner(BannerType type) {
    auto it = banners_.find(type);
    if (it != banners_.end()) it->second.invalid = true;
    // When the invalidated type is the current one, current resets to 0, the same value init sets.
    if (type == currentType_) currentType_ = 0;
}

void BannerController::requestBanner(BannerType) {}
