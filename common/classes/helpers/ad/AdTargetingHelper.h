#pragma once
// Targeting parameters answered to the ad clients: an empty dictionary,
// plus "ADTYPE" ("DIRECT" or "NETWORK") for the bottom banners.

#include "ios/LDictionary.h"
#include "ios/LString.h"

class AdTargetingHelper {
public:
    // A new empty dictionary (autoreleased).
    static LDictionary* getAdTargetingParameters();
    // The dictionary with "ADTYPE": "NETWORK" for a non-zero banner type,
    // else "DIRECT" (autoreleased).
    static LDictionary* getBannerTargetingParameters(int bannerType);
    // A process-wide counter nothing reads yet.
    static void incAdsShownThisSession();
    static int getAdsShownThisSession();
    // The carrier's country and network codes; empty on this system,
    // which has no mobile carrier (autoreleased).
    static LString* getCarrierId();
};
