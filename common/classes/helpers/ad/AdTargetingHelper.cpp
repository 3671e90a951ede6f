/*
 * Builds the targeting dictionaries and keeps an atomic count of ads shown in this session; the
 * carrier id is always an empty string.
 */
#include "classes/helpers/ad/AdTargetingHelper.h"

#include <atomic>

namespace {
std::atomic<int> g_adsShown{0};
}

LDictionary* AdTargetingHelper::getAdTargetingParameters() { return LDictionary::dictionary(); }

LDictionary* AdTargetingHelper::getBannerTargetingParameters(int bannerType) {
    LDictionary* d = getAdTargetingParameters();
    // Any non-zero type is labelled NETWORK, not only 2; for example, 0 gives DIRECT and 2 gives
    // NETWORK.
    d->setObjectforKey(LString::createWithUtf8(bannerType != 0 ? "NETWORK" : "DIRECT"),
                       LString::createWithUtf8("ADTYPE"));
    return d;
}

// Atomic, so it can be counted from any thread without a lock.
void AdTargetingHelper::incAdsShownThisSession() { g_adsShown.fetch_add(1); }
int AdTargetingHelper::getAdsShownThisSession() { return g_adsShown.load(); }
LString* AdTargetingHelper::getCarrierId() { return LString::createWithUtf8(""); }
