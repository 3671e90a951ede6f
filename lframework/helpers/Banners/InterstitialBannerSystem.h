#pragma once
// The promotion interstitial's banner system: picks a banner by weight (the
// heaviest first, then at random in proportion to the weights) within caps
// per process session, per day and per banner.

#include "helpers/Banners/BaseBannerSystem.h"

class InterstitialBannerSystem : public BaseBannerSystem {
public:
    const char* className() const override { return "InterstitialBannerSystem"; }
    // Autoreleased system of the location, or null for an unknown location.
    static InterstitialBannerSystem* createWithLocation(BannerSystemLocation location);
    // Caps: 1 per session, 2 per day, no lifetime cap (-1 = unlimited).
    virtual InterstitialBannerSystem* initWithLocation(BannerSystemLocation location);

    // The base caching, then the three caps from the feed, then
    // recalculateShowCounts().
    void cacheWithXMLNode(XMLNode* feedRoot) override;

    // The banner to show now, counted as shown, or null (nothing counted
    // but the session's pick) when none may or can be shown.
    BaseBanner* getBannerToShow();
    // The banner that a 32-bit random draw picks in proportion to the
    // weights (draw / 2^32 of the way through the sum of the weights), or
    // null when no banner has a weight. Every draw picks a banner then.
    BaseBanner* bannerForDraw(uint32_t draw) const;
    // Whether the day and session caps allow another one.
    bool canShow();
    // Opens a new day window when the last one is more than a day old, and
    // drops the banners that reached the lifetime cap.
    void recalculateShowCounts();

    // Picks of every interstitial system since the process started.
    static int showsThisSession;

    int getPicks() const { return picks; }
    int getMaxPerSession() const { return maxPerSession; }
    int getMaxPerDay() const { return maxPerDay; }
    int getMaxLifetime() const { return maxLifetime; }

    // Preference keys of the counters.
    static const char* const kLastDayKey;
    static const char* const kShowsDayKey;
    static std::string timesShownKey(int bannerId, int type);

protected:
    int picks;
    int maxPerSession;
    int maxPerDay;
    int maxLifetime;
};
