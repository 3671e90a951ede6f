#pragma once
// A banner system: the banners of the feed that belong to one kind of
// placement (BannerSystemType) at one place of the game
// (BannerSystemLocation), and the choice of which to show. The systems are
// owned by BannerSystemManager and used on the main thread, except for the
// reads the curtain's worker makes of its current banner.

#include <functional>

#include "helpers/Banners/BannerTypes.h"
#include "helpers/Banners/BaseBanner.h"
#include "ios/LObject.h"
#include "ios/XMLNode.h"

class BaseBannerSystem : public LObject {
public:
    const char* className() const override { return "BaseBannerSystem"; }

    // Base set-up: the type and location (each must be one of the known
    // values, else null) and an empty banner list.
    BaseBannerSystem* initWithTypeLocation(BannerSystemType type, BannerSystemLocation location);
    void dealloc() override;

    // Called when the application opens a new ad session. Base: nothing.
    virtual void onNewSession();
    // Replaces the banner list with the banners of the feed root's direct
    // children whose names are getPossibleBannerNodeNames(), whose "type"
    // is this system's type name and one of whose comma-separated
    // "location" parts is this system's location name, in document order
    // (at most Banners::kMaxBannersPerSystem). A null root empties it.
    virtual void cacheWithXMLNode(XMLNode* feedRoot);
    // Element names that make banners (autoreleased). Base: ["banner"].
    virtual LArray<LString>* getPossibleBannerNodeNames();
    // Base: the list is not empty.
    virtual bool hasBannersToShow();

    BannerSystemType getType() const { return type; }
    BannerSystemLocation getLocation() const { return location; }
    // The banner list (never null after init); replaced by each caching.
    LArray<BaseBanner>* getBanners() const { return banners.get(); }
    int bannerCount() const { return banners ? banners->count() : 0; }

protected:
    BannerSystemType type;
    BannerSystemLocation location;
    utility::shared<LArray<BaseBanner>> banners;
};
