#pragma once
// The curtain's banner system: a weighted rotation (each banner is handed
// out `weight` times in a row before the next one), a filter the curtain
// view sets, and a forced banner that the feed can name for one showing per
// ad session.

#include <functional>

#include "helpers/Banners/BaseBannerSystem.h"

// The curtain view, told when the banner list changes.
class CurtainBannerSystemDelegate {
public:
    virtual void bannerSystemUpdated(bool canChangeBanner) = 0;

protected:
    ~CurtainBannerSystemDelegate() = default;
};

class CurtainBannerSystem : public BaseBannerSystem {
public:
    using Filter = std::function<bool(BaseBanner*)>;

    const char* className() const override { return "CurtainBannerSystem"; }
    // Autoreleased system of the location, or null for an unknown location.
    static CurtainBannerSystem* createWithLocation(BannerSystemLocation location);
    // Reads the stored rotation position, runs one rotation step and clears
    // the forced banner.
    virtual CurtainBannerSystem* initWithLocation(BannerSystemLocation location);

    void onNewSession() override;
    // The base caching; then the delegate hears bannerSystemUpdated, and
    // "bms_game_parameter_curtain_sessions" and "forceshow" are read.
    void cacheWithXMLNode(XMLNode* feedRoot) override;
    // At least one banner passes the filter.
    bool hasBannersToShow() override;

    // The banner at the rotation index (which also becomes the current
    // banner), or null when there is none.
    BaseBanner* getCurrentBanner();
    // The forced banner (marked forced) when one is named, still present and
    // not yet shown this session; else null.
    BaseBanner* getForcedBanner();
    // Step forward / backward (wrapping) to the next banner the filter
    // accepts, at most once round.
    void showNextBanner();
    void showPrevBanner();
    // Restarts the weight count and moves on to the next banner with a
    // weight above 0 that passes the filter.
    void skipBanner();
    // More than one banner passes the filter.
    bool canChangeBanner();
    // Whether the forced banner is due in this ad session.
    bool shouldForce();
    void setForceShowed();
    // An empty filter accepts every banner.
    void setFilter(Filter filter);
    // The weighted rotation step; the position is stored in the preferences
    // (not saved at once).
    void iterateBanner();

    // Not retained; written by the curtain view.
    CurtainBannerSystemDelegate* delegate;

    // ---- state, for the curtain view and tests ----
    int getCurrentIndex() const { return currentIndex; }
    int getWeightCount() const { return weightCount; }
    int getCurtainSessions() const { return curtainSessions; }
    int getForcedCampaignId() const { return forcedCampaignId; }
    int getForcedBannerId() const { return forcedBannerId; }
    bool isForceShown() const { return forceShown; }
    BaseBanner* peekCurrentBanner() const { return currentBanner.get(); }

protected:
    bool accepts(BaseBanner* b) const;
    void setCurrent(BaseBanner* b);
    void storePosition();

    int forcedCampaignId;
    int forcedBannerId;
    int currentIndex;
    int weightCount;
    // Held, so that a new banner list never leaves it dangling.
    utility::shared<BaseBanner> currentBanner;
    int curtainSessions;
    bool forceShown;
    Filter filter;
};
