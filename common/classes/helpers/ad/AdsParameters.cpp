/*
 * Holds the switch names as process-lifetime strings, plus the single AdsParameters object. parse
 * replaces the enabled list with a new one and fills it with each name whose element under
 * "ad-configuration" has a true text. isAdShouldShowed searches that list by string equality.
 * onConfigChanged reruns parse on the current document, so a switch left out of a new document
 * turns off.
 */
#include "classes/helpers/ad/AdsParameters.h"

#include "classes/helpers/ConfigManager.h"
#include "ios/XMLNode.h"

namespace {
// Process-lifetime strings (count 1, never released).
LString* makeName(const char* text) {
    // Built during this file's static initialisation and never released, so the name constants
    // stay valid for the process.
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;
}

// Each call gives a new empty array owned by the returned holder.
utility::shared<LArray<LString>> emptyList() {
    utility::shared<LArray<LString>> list;
    list.adopt(new LArray<LString>);
    list->init();
    return list;
}
}  // namespace

LString* const AD_CROSS_AFTERLOAD = makeName("ad_cross_afterload");
LString* const AD_CROSS_BWLEVELS = makeName("ad_cross_bwlevels");
LString* const AD_CROSS_RESULTCURTAIN = makeName("ad_cross_resultcurtain");
LString* const AD_CROSS_MOREGAMES = makeName("ad_cross_moregames");
LString* const AD_NETWORK_INTERSTITIALS = makeName("ad_network_interstitials");
LString* const AD_NETWORK_RESBANNER = makeName("ad_network_resbanner");
LString* const AD_NETWORK_REVIVEBANNER = makeName("ad_network_revivebanner");
LString* const AD_NETWORK_PAUSEBANNER = makeName("ad_network_pausebanner");
LString* const AD_NETWORK_RESNATBANNER = makeName("ad_network_resnatbanner");
LString* const AD_NETWORK_REVIVENATBANNER = makeName("ad_network_revivenatbanner");
LString* const AD_NETWORK_PAUSENATBANNER = makeName("ad_network_pausenatbanner");
LString* const AD_NETWORK_SAVEMEVID = makeName("ad_network_savemevid");
LString* const TAG_CONFIGURATION = makeName("ad-configuration");

LString* adSwitchName(int index) {
    // Same order as the header's declarations; indexes outside 0..11 give null.
    LString* const names[kAdSwitchCount] = {
        AD_CROSS_AFTERLOAD,       AD_CROSS_BWLEVELS,          AD_CROSS_RESULTCURTAIN,    AD_CROSS_MOREGAMES,
        AD_NETWORK_INTERSTITIALS, AD_NETWORK_RESBANNER,       AD_NETWORK_REVIVEBANNER,   AD_NETWORK_PAUSEBANNER,
        AD_NETWORK_RESNATBANNER,  AD_NETWORK_REVIVENATBANNER, AD_NETWORK_PAUSENATBANNER, AD_NETWORK_SAVEMEVID,
    };
    return (index >= 0 && index < kAdSwitchCount) ? names[index] : nullptr;
}

AdsParameters* AdsParameters::instance() {
    // Function-local, kept for the process (count 1).
    static AdsParameters* object = [] {
        AdsParameters* p = new AdsParameters;
        p->init();
        p->enabled_ = emptyList();
        return p;
    }();
    return object;
}

void AdsParameters::parse(XMLNode* root) {
    // Both are reset first, so a null root or a document without "ad-configuration" turns every
    // switch off and forgets the earlier element.
    enabled_ = emptyList();
    configNode_ = nullptr;
    if (!root) return;
    XMLNode* config = root->findChildWithTagNameRecursively(TAG_CONFIGURATION, false);
    configNode_ = config;
    if (!config) return;
    for (int i = 0; i < kAdSwitchCount; ++i) {
        LString* name = adSwitchName(i);
        XMLNode* node = config->findChildWithTagNameRecursively(name, false);
        // The element must exist and have a text whose boolValue is true. Each name is read once
        // per parse, so the list holds no duplicates.
        if (node && node->text && node->text->boolValue()) enabled_->addObject(name);
    }
}

bool AdsParameters::isAdShouldShowed(LString* name) {
    // A null name, or no list yet, answers false.
    if (!name || !enabled_) return false;
    for (LString* s : *enabled_)
        if (s && s->isEquals(name)) return true;
    return false;
}

// An empty configSource_ falls back to ConfigManager::getConfig.
void AdsParameters::onConfigChanged() { parse(configSource_ ? configSource_() : ConfigManager::getConfig()); }
