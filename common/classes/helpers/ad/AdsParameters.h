#pragma once
// The remote on/off switches of every ad and cross-promotion placement,
// read from the "ad-configuration" element of the configuration document.
// A switch is on only when its element is a direct child of
// "ad-configuration" and its text is the word "true"; anything else (no
// element, "1", "yes", an empty text) leaves it off.
//
// One process-wide object. It listens to the configuration manager: on a
// configuration change it reads the current document again through the
// configuration source (ConfigManager::getConfig in the game).

#include <functional>

#include "classes/helpers/ConfigManagerDelegate.h"
#include "ios/LObject.h"
#include "ios/LString.h"

class XMLNode;

// The switch names, in the order they are read.
extern LString* const AD_CROSS_AFTERLOAD;           // "ad_cross_afterload"
extern LString* const AD_CROSS_BWLEVELS;            // "ad_cross_bwlevels"
extern LString* const AD_CROSS_RESULTCURTAIN;       // "ad_cross_resultcurtain"
extern LString* const AD_CROSS_MOREGAMES;           // "ad_cross_moregames"
extern LString* const AD_NETWORK_INTERSTITIALS;     // "ad_network_interstitials"
extern LString* const AD_NETWORK_RESBANNER;         // "ad_network_resbanner"
extern LString* const AD_NETWORK_REVIVEBANNER;      // "ad_network_revivebanner"
extern LString* const AD_NETWORK_PAUSEBANNER;       // "ad_network_pausebanner"
extern LString* const AD_NETWORK_RESNATBANNER;      // "ad_network_resnatbanner"
extern LString* const AD_NETWORK_REVIVENATBANNER;   // "ad_network_revivenatbanner"
extern LString* const AD_NETWORK_PAUSENATBANNER;    // "ad_network_pausenatbanner"
extern LString* const AD_NETWORK_SAVEMEVID;         // "ad_network_savemevid"
// "ad-configuration"
extern LString* const TAG_CONFIGURATION;

// Number of switches and the switch names in reading order.
inline constexpr int kAdSwitchCount = 12;
LString* adSwitchName(int index);

class AdsParameters : public LObject, public ConfigManagerDelegate {
public:
    // Where onConfigChanged reads the current configuration root from.
    using ConfigSource = std::function<XMLNode*()>;

    const char* className() const override { return "AdsParameters"; }

    static AdsParameters* instance();

    // Rebuilds the enabled list from the configuration root (null: every
    // switch off). Main thread.
    void parse(XMLNode* root);
    // True when the named switch is on.
    bool isAdShouldShowed(LString* name);
    // parse() of the configuration source's current root.
    void onConfigChanged() override;

    // Replaces ConfigManager::getConfig as the source (tests); an empty
    // function restores it.
    void setConfigSource(ConfigSource source) { configSource_ = std::move(source); }
    // The enabled names (tests, diagnostics).
    LArray<LString>* enabledSwitches() const { return enabled_.get(); }
    // The last "ad-configuration" element seen (not retained).
    XMLNode* configurationNode() const { return configNode_; }

private:
    utility::shared<LArray<LString>> enabled_;
    XMLNode* configNode_;  // not retained
    ConfigSource configSource_;
};
