#pragma once
// The game's facade for paid ads and the promotion interstitial: prepares
// the interstitial and the rewarded video on worker threads, shows them,
// forwards bottom-banner requests to the banner rotation, places the
// promotion interstitial of the maker's banner feed, and tells its view
// delegate (the game screen) when a full-screen ad closed.

#include <functional>

#include "ios/LString.h"

class BaseElement;
class InterstitialBannerDelegate;

// Told when a full-screen ad closed. The game screen records the report
// and acts on it at its next update.
class AdSystemViewDelegate {
public:
    virtual void onViewInterstitialClosed(bool isVideo) = 0;
    virtual void onGetAdFinished(bool) {}
    virtual ~AdSystemViewDelegate() = default;
};

// Places of the banner systems (the banner feed's numbering).
enum AdBannerSystemLocation : int {
    AD_LOCATION_MAIN_MENU = 0,
    AD_LOCATION_PAUSE_MENU = 1,
    AD_LOCATION_AFTER_LOAD = 2,
    AD_LOCATION_BETWEEN_LEVELS = 3,
};

// What the cross-promotion banner systems give the ad facade; the banner
// system manager supplies it (setCrossPromoSource).
class CrossPromoInterstitialSource {
public:
    // Whether a banner system of type interstitial exists at the location.
    virtual bool hasInterstitialSystem(int location) = 0;
    // The feed's period of promotion interstitials between levels.
    virtual int getInterstitialCPBannersPeriod() = 0;
    // Takes the system's next banner passing its caps and adds its
    // promotion interstitial to the target; false when there is none.
    virtual bool placeInterstitial(int location, BaseElement* target, InterstitialBannerDelegate* delegate) = 0;
    virtual ~CrossPromoInterstitialSource() = default;
};

class AdSystemManager {
public:
    static AdSystemManager* instance();

    // Starts the two preparation threads (interstitial, video) for the
    // placements that are switched on, and starts the fallback video
    // client when the video is switched on.
    void prepareAllAdsAsync();
    bool isInterstitialEnabled(bool video);
    bool isInterstitialAvailable(bool video);
    bool showInterstitialAd();
    bool showInterstitialVideoAd();

    void placeBannerOnTarget(BaseElement* target, LString* place);
    void hideBanner(bool animated);

    bool placeCrossPromoInterstitial(int location, BaseElement* target, InterstitialBannerDelegate* delegate,
                                     int counter);
    // The rule behind it: between levels every period-th counter (never
    // for a period below 1), after load on odd session numbers, nowhere
    // else.
    static bool shouldOfferCrossPromoInterstitial(int location, int counter, int period, int sessionNumber);

    void setCrossPromoSource(CrossPromoInterstitialSource* source) { crossPromo_ = source; }

    // Not retained; the last game screen built.
    AdSystemViewDelegate* delegate = nullptr;

    // Preparation threads still running (tests).
    static int runningWorkers();
    // Waits up to the given milliseconds for them to end; true when none
    // runs any more.
    static bool waitForWorkers(int milliseconds);

private:
    CrossPromoInterstitialSource* crossPromo_ = nullptr;
};
