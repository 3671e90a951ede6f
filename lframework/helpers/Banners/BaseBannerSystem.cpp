/*
 * Holds the common part of a banner system: a checked type and location, and a banner list that
 * cacheWithXMLNode rebuilds from the feed root on each call. The new list is filled in a fresh
 * array and swapped in only at the end, so a failed allocation keeps the old list.
 * getPossibleBannerNodeNames and hasBannersToShow are virtual; the curtain system replaces
 * hasBannersToShow.
 */
#include "helpers/Banners/BaseBannerSystem.h"

#include "helpers/Banners/BannerFeed.h"

namespace {

// An empty banner list: room for 10, growing by 10.
utility::shared<LArray<BaseBanner>> newBannerList() {
    utility::shared<LArray<BaseBanner>> list;
    list.adopt(LAlloc<LArray<BaseBanner>>());
    // On failure an empty pointer is returned. initWithTypeLocation then fails its init, and
    // cacheWithXMLNode keeps its current list.
    if (!list->initWithCapacity(10)) return nullptr;
    list->setGrowthStep(10);
    return list;
}

}  // namespace

BaseBannerSystem* BaseBannerSystem::initWithTypeLocation(BannerSystemType t, BannerSystemLocation l) {
    if (!LObject::init()) return nullptr;
    // type and location later index typeStrings and locationStrings in cacheWithXMLNode, so
    // out-of-range values are refused here.
    if (!Banners::isValidType(t) || !Banners::isValidLocation(l)) return nullptr;
    type = t;
    location = l;
    utility::shared<LArray<BaseBanner>> list = newBannerList();
    if (!list) return nullptr;
    banners = std::move(list);
    return this;
}

void BaseBannerSystem::dealloc() {
    // Dropping the list releases its banners before the base dealloc runs.
    banners = nullptr;
    LObject::dealloc();
}

void BaseBannerSystem::onNewSession() {}

LArray<LString>* BaseBannerSystem::getPossibleBannerNodeNames() {
    LArray<LString>* names = LArray<LString>::create();
    names->addObject(LString::createWithUtf8("banner"));
    return names;
}

bool BaseBannerSystem::hasBannersToShow() { return bannerCount() > 0; }

namespace {

bool listHasPart(LString* list, const std::string& wanted) {
    const std::string text = list->asUtf8();
    size_t start = 0;
    // Splits on commas and matches whole parts only. For "main_menu,pause_menu" the parts are
    // "main_menu" and "pause_menu", so "menu" does not match. Spaces are not trimmed, so "
    // pause_menu" would not match either. The <= lets the last part be checked; an empty text
    // gives one empty part.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (text.compare(start, comma - start, wanted) == 0) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

void BaseBannerSystem::cacheWithXMLNode(XMLNode* root) {
    utility::shared<LArray<BaseBanner>> list = newBannerList();
    if (!list) return;
    LArray<XMLNode>* children = root ? root->children() : nullptr;
    LArray<LString>* names = getPossibleBannerNodeNames();
    LString* typeName = LString::createWithUtf8(typeStrings[type]);
    const std::string locationName = locationStrings[location];
    // Stops once Banners::kMaxBannersPerSystem banners are kept. Elements that fail the name, type
    // or location tests, or that give no banner, do not count toward the cap.
    for (int i = 0; children && i < children->count() && list->count() < Banners::kMaxBannersPerSystem; ++i) {
        XMLNode* c = children->objectAtIndex(i);
        if (!c || !c->name) continue;
        bool named = false;
        for (int n = 0; names && n < names->count() && !named; ++n)
            named = names->objectAtIndex(n) && c->name->isEqualToString(names->objectAtIndex(n));
        if (!named) continue;
        LString* t = Banners::attribute(c, "type");
        LString* l = Banners::attribute(c, "location");
        if (!t || !l || !t->isEqualToString(typeName) || !listHasPart(l, locationName)) continue;
        if (BaseBanner* b = BaseBanner::createWithNode(c)) {
            // slotType makes the banner use this system's slot limit when it checks or decodes its
            // picture.
            b->slotType = type;
            list->addObject(b);
        }
    }
    banners = std::move(list);
}
