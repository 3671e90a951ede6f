#pragma once
// The platform side of the paid ads: one glue object per bottom-banner kind
// and three process-wide controllers of full-screen ads. The portable ad
// code only calls these; each platform implements them over its ad clients
// (on this system: the game's own house ads, see linux/HouseAdClient.h).
//
// Delegates are not retained. Client callbacks arrive on the main thread.

#include "ios/LObject.h"
#include "ios/LString.h"

class BannerObserver;
class BaseElement;

// The build's ad identifiers (settings of the ad clients).
namespace AdNetworkConstants {
LString* kAdPartnerID();
LString* kAdBannerID(bool pad);
LString* kAdInterstitialID(bool pad);
LString* kAdInterstitialVideoID(bool pad);
LString* kAdNativeID(bool pad);
LString* kRewardedVideoGameID();
inline constexpr float kAdBannerShowDuration = 2.0f;
inline constexpr float kAdBannerHideDuration = 0.5f;
}  // namespace AdNetworkConstants

class InterstitialAdsControllerDelegate {
public:
    virtual void interstitialAdsControllerWillShowAd() {}
    virtual void interstitialAdsControllerWillCloseAd() {}
    virtual ~InterstitialAdsControllerDelegate() = default;
};

class InterstitialVideoAdsControllerDelegate {
public:
    virtual void videoAdsControllerWillShowAd() {}
    virtual void videoAdsControllerWillCloseAd() {}
    virtual ~InterstitialVideoAdsControllerDelegate() = default;
};

class RewardedVideoAdsControllerDelegate {
public:
    virtual void rewardedVideoAdsControllerWillCloseAd() {}
    virtual ~RewardedVideoAdsControllerDelegate() = default;
};

// The paid interstitial of the ad-mediation client.
class InterstitialAdsController {
public:
    static InterstitialAdsController* instance();
    virtual void setDelegate(InterstitialAdsControllerDelegate* d) = 0;
    // Starts a load unless one runs (any thread).
    virtual void prepareInterstitials() = 0;
    virtual bool isAdAvailable() = 0;
    // Shows a ready ad; otherwise starts a load and answers false.
    virtual bool showInterstitial() = 0;
    virtual ~InterstitialAdsController() = default;
};

// The video interstitial of the ad-mediation client.
class InterstitialVideoAdsController {
public:
    static InterstitialVideoAdsController* instance();
    virtual void setDelegate(InterstitialVideoAdsControllerDelegate* d) = 0;
    virtual void prepareVideoInterstitials() = 0;
    virtual bool isAdAvailable() = 0;
    virtual bool showVideoInterstitial() = 0;
    virtual ~InterstitialVideoAdsController() = default;
};

// The fallback rewarded video; its first use starts the client.
class RewardedVideoAdsController {
public:
    static RewardedVideoAdsController* instance();
    virtual void setDelegate(RewardedVideoAdsControllerDelegate* d) = 0;
    virtual bool isAdAvailable() = 0;
    // Not available: the delegate hears the close at once and the answer
    // is false.
    virtual bool show() = 0;
    virtual ~RewardedVideoAdsController() = default;
};

// Glue of a direct or network bottom banner.
class DirectBannerImpl {
public:
    // type: BannerType (0 direct, 2 network).
    static DirectBannerImpl* create(int type, BannerObserver* observer);
    virtual void preload() = 0;
    virtual void showBannerAnimated(bool animated) = 0;
    virtual void hideBannerAnimated(bool animated) = 0;
    virtual bool isRichMedia() = 0;
    virtual ~DirectBannerImpl() = default;
};

// Glue of a native bottom banner.
class NativeBannerImpl {
public:
    static NativeBannerImpl* create(BannerObserver* observer);
    virtual void preload() = 0;
    // Null when the valid ad has none (autoreleased).
    virtual LString* getTitleString() = 0;
    virtual LString* getActionTitleString() = 0;
    // Whether the valid ad has an icon, and the icon as an element (a new
    // autoreleased element, or null).
    virtual bool hasIconImage() = 0;
    virtual BaseElement* createIconElement() = 0;
    virtual void handleImpression() = 0;
    virtual void handleClick() = 0;
    virtual void handleNoticeClick() = 0;
    virtual void showTouchView() = 0;
    virtual void hideTouchView() = 0;
    virtual ~NativeBannerImpl() = default;
};
