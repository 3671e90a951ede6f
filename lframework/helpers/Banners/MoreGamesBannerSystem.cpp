/*
 * Creates the more-games banner system and keeps its banners sorted by weight after each caching,
 * with lookups by validity and by id.
 */
#include "helpers/Banners/MoreGamesBannerSystem.h"

MoreGamesBannerSystem* MoreGamesBannerSystem::createWithLocation(BannerSystemLocation location) {
    MoreGamesBannerSystem* s = new MoreGamesBannerSystem;
    if (!s->initWithLocation(location)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

MoreGamesBannerSystem* MoreGamesBannerSystem::initWithLocation(BannerSystemLocation l) {
    if (!initWithTypeLocation(BANNER_SYSTEM_MORE_GAMES, l)) return nullptr;
    return this;
}

void MoreGamesBannerSystem::cacheWithXMLNode(XMLNode* root) {
    BaseBannerSystem::cacheWithXMLNode(root);
    // Insertion sort: equal weights keep their document order. The slots
    // are permuted in place, so no banner changes hands.
    BaseBanner** items = banners->begin();
    const int n = bannerCount();
    for (int i = 1; i < n; ++i) {
        BaseBanner* b = items[i];
        int j = i - 1;
        // Strict > leaves equal weights in their order: weights 5, 2, 5 become 2, 5, 5, with the
        // first 5 still ahead.
        while (j >= 0 && items[j]->weight > b->weight) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = b;
    }
}

bool MoreGamesBannerSystem::hasBannersToShow() {
    bool any = false;
    // Does not stop early, so checkValid is called on every banner.
    for (int i = 0; i < bannerCount(); ++i)
        if (banners->objectAtIndex(i)->checkValid()) any = true;
    return any;
}

BaseBanner* MoreGamesBannerSystem::getBannerWithId(int id) {
    for (int i = 0; i < bannerCount(); ++i)
        if (banners->objectAtIndex(i)->id == id) return banners->objectAtIndex(i);
    return nullptr;
}
