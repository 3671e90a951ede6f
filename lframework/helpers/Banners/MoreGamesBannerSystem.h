#pragma once
// The more-games list's banner system: the banners sorted by ascending
// weight.

#include "helpers/Banners/BaseBannerSystem.h"

class MoreGamesBannerSystem : public BaseBannerSystem {
public:
    const char* className() const override { return "MoreGamesBannerSystem"; }
    // Autoreleased system of the location, or null for an unknown location.
    static MoreGamesBannerSystem* createWithLocation(BannerSystemLocation location);
    virtual MoreGamesBannerSystem* initWithLocation(BannerSystemLocation location);

    // The base caching, then a stable sort by ascending weight.
    void cacheWithXMLNode(XMLNode* feedRoot) override;
    // Some banner has a valid picture.
    bool hasBannersToShow() override;
    // The first banner with that id, or null.
    BaseBanner* getBannerWithId(int id);
};
