#include "classes/helpers/banners/PromoLinks.h"

#include "buildconfig/LBuildIdentifiers.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/BaseBanner.h"
#include "native/ApplicationFunctionality.h"

namespace PromoLinks {

bool isInternalLink(LString* link) {
    if (!link) return false;
    const std::string text = link->asUtf8();
    return text.rfind("lk:", 0) == 0 && text.rfind("lk:app:", 0) != 0;
}

bool openLink(LString* link) {
    if (!link || isInternalLink(link)) return false;
    // The opener itself refuses every scheme but the store links, http and
    // https, and starts the desktop's opener with an argument vector.
    return LNative::ApplicationFunctionality::openURL(link);
}

bool openOwnStorePage() {
    return LNative::ApplicationFunctionality::openStore(LString::createWithUtf8(LBuildConfig::OWN_STORE_ID));
}

void pictureMissing(BaseBanner* banner) {
    if (!banner || banner->imageId < 0) return;
    BannerSystemManager::sharedInstance()->refetchPicture(banner->imageId);
}

}  // namespace PromoLinks
