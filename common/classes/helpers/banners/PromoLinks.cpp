/*
 * Sorts a banner's link and acts on it: "lk:" links other than "lk:app:" are left to the caller,
 * while http, https and "lk:app:" links go to the installed opener or else the application's URL
 * opener. Other schemes only fire the installed refusal notice. Both hooks live in function-local
 * statics, which are built on first use.
 */
#include "classes/helpers/banners/PromoLinks.h"

#include <cctype>
#include <string>

#include "buildconfig/LBuildIdentifiers.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/Banners/BaseBanner.h"
#include "native/ApplicationFunctionality.h"

namespace PromoLinks {

namespace {
Opener& installedOpener() {
    static Opener opener;
    return opener;
}
RefusalNotice& installedNotice() {
    static RefusalNotice notice;
    return notice;
}
}  // namespace

bool isInternalLink(LString* link) {
    if (!link) return false;
    const std::string text = link->asUtf8();
    // rfind from position 0 tests only the prefix, case-sensitively: "lk:shop" is internal,
    // "lk:app:12" is not.
    return text.rfind("lk:", 0) == 0 && text.rfind("lk:app:", 0) != 0;
}

bool openLink(LString* link) {
    if (!link || isInternalLink(link)) return false;
    const std::string text = link->asUtf8();
    auto startsWith = [&text](const char* prefix) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (text.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
        return true;
    };
    // Feed links of any other scheme are never handed on; the player
    // hears that the link cannot be opened.
    if (!startsWith("http://") && !startsWith("https://") && !startsWith("lk:app:")) {
        if (RefusalNotice& notice = installedNotice()) notice();
        return false;
    }
    // The opener starts the desktop's opener with an argument vector,
    // never through a shell.
    if (Opener& opener = installedOpener()) return opener(link);
    return LNative::ApplicationFunctionality::openURL(link);
}

void setOpener(Opener opener) { installedOpener() = std::move(opener); }

void setRefusalNotice(RefusalNotice notice) { installedNotice() = std::move(notice); }

bool openOwnStorePage() {
    return LNative::ApplicationFunctionality::openStore(LString::createWithUtf8(LBuildConfig::OWN_STORE_ID));
}

void pictureMissing(BaseBanner* banner) {
    // A negative imageId means there is no picture to fetch again.
    if (!banner || banner->imageId < 0) return;
    BannerSystemManager::sharedInstance()->refetchPicture(banner->imageId);
}

}  // namespace PromoLinks
