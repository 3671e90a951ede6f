// The banner feed comes from the network and its cache file from the disk:
// whatever bytes arrive, reading them must not fault, the picture ids must
// be distinct valid numbers within the cap, every banner system must keep
// its list bounded with weights in range, and the rotation and picks must
// only ever hand out banners of their own list. The same bytes are also
// read as the pending-removal list, which must read back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "ios/XMLDocument.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkList(BaseBannerSystem* s) {
    check(s->bannerCount() <= Banners::kMaxBannersPerSystem);
    for (int i = 0; i < s->bannerCount(); ++i) {
        BaseBanner* b = s->getBanners()->objectAtIndex(i);
        check(b != nullptr);
        check(b->weight >= 0 && b->weight <= Banners::kMaxWeight);
        check(b->imageId >= -1);
        if (b->imageId >= 0) check(Banners::pictureFileName(b->imageId).find_first_of("/.") == std::string::npos);
    }
}

bool inList(BaseBannerSystem* s, BaseBanner* b) { return !b || s->getBanners()->indexOfObject(b) >= 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Picture checks look into the internal folder: a private one.
    char dir[] = "/tmp/lf_fuzz_banners_XXXXXX";
    if (mkdtemp(dir)) setenv("XDG_CACHE_HOME", dir, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::set<int> pending = Banners::parseIdList(bytes);
    check(int(pending.size()) <= Banners::kMaxPendingIds);
    check(Banners::parseIdList(Banners::formatIdList(pending)) == pending);

    XMLDocument* doc = XMLDocument::create();
    if (size <= Banners::kMaxFeedBytes && doc && doc->parseBytes(bytes.data(), size)) {
        XMLNode* root = doc->root();
        (void)Banners::isChangeAnswer(root);
        (void)Banners::readParameters(root);
        bool present = false;
        check(int(Banners::readAppList(root, &present).size()) <= Banners::kMaxAppListEntries);
        const std::vector<int> ids = Banners::readImageIds(root);
        check(int(ids.size()) <= Banners::kMaxPictureIds);
        check(std::set<int>(ids.begin(), ids.end()).size() == ids.size());
        for (int id : ids) check(id >= 0);
        const std::string hash = Banners::readHash(root);
        check(!hash.empty() && int(hash.size()) <= Banners::kMaxHashLength);

        for (int location = 0; location < Banners::kLocationCount; ++location) {
            const BannerSystemLocation l = BannerSystemLocation(location);
            CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(l);
            curtain->cacheWithXMLNode(root);
            checkList(curtain);
            for (int i = 0; i < 8; ++i) {
                curtain->iterateBanner();
                check(inList(curtain, curtain->getCurrentBanner()));
                if (i % 2) curtain->skipBanner();
                if (i % 3 == 0) curtain->showNextBanner();
                if (i % 3 == 1) curtain->showPrevBanner();
                check(inList(curtain, curtain->getCurrentBanner()));
            }
            check(inList(curtain, curtain->getForcedBanner()));
            (void)curtain->shouldForce();
            curtain->setFilter([](BaseBanner* b) { return b->id % 2 == 0; });
            check(inList(curtain, curtain->getCurrentBanner()));

            InterstitialBannerSystem* inter = InterstitialBannerSystem::createWithLocation(l);
            inter->cacheWithXMLNode(root);
            checkList(inter);
            for (int i = 0; i < 4; ++i) {
                InterstitialBannerSystem::showsThisSession = 0;
                std::unique_ptr<InterstitialBannerSystem::PendingShow> show = inter->pickBannerToShow();
                check(inList(inter, show ? show->banner() : nullptr));
                if (show) show->shown();
            }

            MoreGamesBannerSystem* more = MoreGamesBannerSystem::createWithLocation(l);
            more->cacheWithXMLNode(root);
            checkList(more);
            for (int i = 1; i < more->bannerCount(); ++i)
                check(more->getBanners()->objectAtIndex(i - 1)->weight <= more->getBanners()->objectAtIndex(i)->weight);
        }
    }
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
