#pragma once
// The promotion interstitials of the banner feed as the ad facade sees
// them: the interstitial banner systems of the feed's manager pick the
// banner, an InterstitialBanner shows it. install() hands the one instance
// to AdSystemManager (the start-up sequence calls it once the banner
// systems are registered). Main thread.

#include "classes/helpers/ad/AdSystemManager.h"

class CrossPromoSource : public CrossPromoInterstitialSource {
public:
    // The process-wide source, made the ad facade's.
    static void install();

    bool hasInterstitialSystem(int location) override;
    int getInterstitialCPBannersPeriod() override;
    // The system's next banner within its caps, shown as an InterstitialBanner
    // added to the target; false when there is none or its picture cannot be
    // shown. The show counts against the caps once the picture, decoded on a
    // worker, is on the screen.
    bool placeInterstitial(int location, BaseElement* target, InterstitialBannerDelegate* delegate) override;
};
