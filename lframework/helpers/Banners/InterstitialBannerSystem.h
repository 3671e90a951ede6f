#pragma once
// The promotion interstitial's banner system: picks a banner by weight (the
// heaviest first, then at random in proportion to the weights) within caps
// per process session, per day and per banner. A show counts against the
// caps once its picture, decoded on a worker, is on the screen; a picture
// that does not decode counts nothing.

#include <memory>

#include "helpers/Banners/BaseBannerSystem.h"

class InterstitialBannerSystem : public BaseBannerSystem {
public:
    // A banner picked to be shown, on its way to the screen. Until its show
    // is counted (shown()) or it is dropped, it holds one place under the
    // session and day caps, so that no second interstitial passes the caps
    // while this one's picture is still decoding. Dropped without shown(),
    // it counts nothing. Main thread.
    class PendingShow {
    public:
        PendingShow(InterstitialBannerSystem* system, BaseBanner* banner);
        ~PendingShow();
        PendingShow(const PendingShow&) = delete;
        PendingShow& operator=(const PendingShow&) = delete;

        BaseBanner* banner() const { return banner_.get(); }
        // Counts the show against the session, day and lifetime caps; once.
        void shown();

    private:
        void release();

        utility::shared<InterstitialBannerSystem> system_;
        utility::shared<BaseBanner> banner_;
        bool holding_ = true;
    };

    const char* className() const override { return "InterstitialBannerSystem"; }
    // Autoreleased system of the location, or null for an unknown location.
    static InterstitialBannerSystem* createWithLocation(BannerSystemLocation location);
    // Caps: 1 per session, 2 per day, no lifetime cap (-1 = unlimited).
    virtual InterstitialBannerSystem* initWithLocation(BannerSystemLocation location);

    // The base caching, then the three caps from the feed, then
    // recalculateShowCounts().
    void cacheWithXMLNode(XMLNode* feedRoot) override;

    // The banner to show now, or null when none may be shown or the picked
    // one cannot (its picture missing, refused by its header or known not
    // to decode). Nothing is counted but the system's own pick: the show
    // counts by PendingShow::shown once its picture is on the screen.
    std::unique_ptr<PendingShow> pickBannerToShow();
    // The banner that a 32-bit random draw picks in proportion to the
    // weights (draw / 2^32 of the way through the sum of the weights), or
    // null when no banner has a weight. Every draw picks a banner then.
    BaseBanner* bannerForDraw(uint32_t draw) const;
    // Whether the day and session caps allow another one, the pending
    // shows included.
    bool canShow();
    // Opens a new day window when the last one is more than a day old, and
    // drops the banners that reached the lifetime cap.
    void recalculateShowCounts();

    // Shows of every interstitial system since the process started.
    static int showsThisSession;
    // Picked banners of every system whose pictures are not shown yet (the
    // PendingShow objects that hold a place).
    static int showsPending;

    int getPicks() const { return picks; }
    int getMaxPerSession() const { return maxPerSession; }
    int getMaxPerDay() const { return maxPerDay; }
    int getMaxLifetime() const { return maxLifetime; }

    // Preference keys of the counters.
    static const char* const kLastDayKey;
    static const char* const kShowsDayKey;
    static std::string timesShownKey(int bannerId, int type);

protected:
    // Counts a show of the banner against the three caps.
    void countShow(BaseBanner* banner);

    int picks;
    int maxPerSession;
    int maxPerDay;
    int maxLifetime;
};
