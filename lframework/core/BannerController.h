#pragma once
// The framework's hook for an application banner-rotation controller. The
// application creates one at launch; the default controller shows nothing:
// its hooks are empty and its table of banners by type stays empty unless a
// subclass fills it.

#include <map>

#include "ios/LObject.h"

class BannerController : public LObject {
public:
    typedef int BannerType;
    struct Banner {
        bool invalid = false;
    };

    const char* className() const override { return "BannerController"; }
    // Disabled until a subclass enables banners.
    LObject* init() override;

    virtual void bannerEvent(int event);
    // Hides the current banner, then disables banners.
    virtual void disableBanners();
    virtual void hideCurrentBanner(bool animated, bool force);
    virtual BannerType nextBannerType(BannerType type);
    virtual bool tryShowBanner(BannerType type);
    // Clears the invalid flag of the type's record, when there is one.
    virtual void setBannerLoaded(BannerType type);
    virtual void setBannerNotLoaded(BannerType type);
    // True when the table has a record for the type that is not invalid.
    virtual bool getIsBannerLoaded(BannerType type);
    // Marks the type's record invalid, when there is one; the current
    // banner type goes back to 0 when it is this type.
    virtual void invalidateBanner(BannerType type);
    virtual void requestBanner(BannerType type);

    bool isDisabled() const { return disabled_; }
    BannerType getCurrentBannerType() const { return currentType_; }

protected:
    bool disabled_;
    bool flag_;
    int counter_;
    BannerType currentType_;
    int reserved_;
    std::map<BannerType, Banner> banners_;
};
