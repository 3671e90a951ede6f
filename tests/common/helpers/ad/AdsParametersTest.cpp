/*
 * Checks how AdsParameters reads its switches from a configuration tree: the fixed order of the
 * switch names, the exact element shape and text that turn a switch on, lookup by the text of a
 * name rather than by the string object, and reading again through a config source whenever
 * onConfigChanged is called. With no source set, it reads the document stored by ConfigManager
 * instead. Several cases read the result through AdSystemManager::isInterstitialEnabled, whose
 * true argument follows the save-me video switch and whose false argument follows the interstitial
 * switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/helpers/ad/AdTestSupport.h"
#include "ios/XMLNode.h"

using gametest::parseXml;
using gametest::S;

namespace {

class AdsParametersTest : public adtest::AdFixture {};

// The order must match adSwitchName(i) index by index, and the array size is kAdSwitchCount, so a
// new switch needs a new entry here.
const char* const kNames[kAdSwitchCount] = {
    "ad_cross_afterload",      "ad_cross_bwlevels",       "ad_cross_resultcurtain",     "ad_cross_moregames",
    "ad_network_interstitials", "ad_network_resbanner",    "ad_network_revivebanner",    "ad_network_pausebanner",
    "ad_network_resnatbanner", "ad_network_revivenatbanner", "ad_network_pausenatbanner", "ad_network_savemevid",
};

TEST_F(AdsParametersTest, SwitchNamesInReadingOrder) {
    for (int i = 0; i < kAdSwitchCount; ++i) EXPECT_EQ(adSwitchName(i)->asUtf8(), kNames[i]) << i;
    // The index one past the last switch gives null rather than a name.
    EXPECT_EQ(adSwitchName(kAdSwitchCount), nullptr);
    EXPECT_EQ(TAG_CONFIGURATION->asUtf8(), "ad-configuration");
}

TEST_F(AdsParametersTest, EverySwitchReadFromItsOwnElement) {
    // Each switch alone: only that one is on.
    for (int i = 0; i < kAdSwitchCount; ++i) {
        // Each parse replaces the whole set of enabled switches, so the switch from the previous
        // iteration is off again.
        switchesOn({kNames[i]});
        for (int j = 0; j < kAdSwitchCount; ++j)
            EXPECT_EQ(AdsParameters::instance()->isAdShouldShowed(S(kNames[j])), i == j) << kNames[i] << " " << j;
    }
}

TEST_F(AdsParametersTest, OnlyTheWordTrueInADirectChildTurnsASwitchOn) {
    // Each case is a whole document, and videoOn says whether the save-me video switch should end
    // up on. The cases 1, TRUE, yes, false and the empty element show that only the lowercase text
    // true counts; the interstitials case shows that another switch does not turn this one on.
    struct Case {
        const char* xml;
        bool videoOn;
    } cases[] = {
        {"<c><ad-configuration><ad_network_savemevid>true</ad_network_savemevid></ad-configuration></c>", true},
        {"<c><ad-configuration><ad_network_savemevid>1</ad_network_savemevid></ad-configuration></c>", false},
        {"<c><ad-configuration><ad_network_savemevid>TRUE</ad_network_savemevid></ad-configuration></c>", false},
        {"<c><ad-configuration><ad_network_savemevid>yes</ad_network_savemevid></ad-configuration></c>", false},
        {"<c><ad-configuration><ad_network_savemevid>false</ad_network_savemevid></ad-configuration></c>", false},
        {"<c><ad-configuration><ad_network_savemevid/></ad-configuration></c>", false},
        {"<c><ad-configuration><ad_network_interstitials>true</ad_network_interstitials></ad-configuration></c>",
         false},
        // The switch must be a direct child of "ad-configuration"...
        {"<c><ad-configuration><g><ad_network_savemevid>true</ad_network_savemevid></g></ad-configuration></c>",
         false},
        // ... which must be a direct child of the root.
        {"<c><box><ad-configuration><ad_network_savemevid>true</ad_network_savemevid></ad-configuration></box></c>",
         false},
        // Outside "ad-configuration" the element means nothing.
        {"<c><ad_network_savemevid>true</ad_network_savemevid></c>", false},
        {"<c/>", false},
    };
    for (const Case& c : cases) {
        // Turning the switch on before each parse means an expected false proves that this parse
        // cleared it, not that it was never on.
        switchesOn({"ad_network_savemevid"});  // on before each parse
        AdsParameters::instance()->parse(parseXml(c.xml));
        EXPECT_EQ(AdsParameters::instance()->isAdShouldShowed(AD_NETWORK_SAVEMEVID), c.videoOn) << c.xml;
        // isInterstitialEnabled(true) follows the save-me video switch, so it has to agree with
        // the switch in every case.
        EXPECT_EQ(AdSystemManager::instance()->isInterstitialEnabled(true), c.videoOn) << c.xml;
    }
    AdsParameters::instance()->parse(nullptr);
    // Parsing no document leaves the enabled set empty, and a null name is never reported as on.
    EXPECT_EQ(AdsParameters::instance()->enabledSwitches()->count(), 0);
    EXPECT_FALSE(AdsParameters::instance()->isAdShouldShowed(nullptr));
}

TEST_F(AdsParametersTest, MixedDocumentAndLookupByEqualText) {
    XMLNode* root = parseXml(
        "<config><maps/><ad-configuration>"
        "<ad_cross_afterload>true</ad_cross_afterload>"
        "<ad_cross_bwlevels>false</ad_cross_bwlevels>"
        "<ad_network_pausebanner>true</ad_network_pausebanner>"
        "<unknown_switch>true</unknown_switch>"
        "</ad-configuration></config>");
    AdsParameters::instance()->parse(root);
    AdsParameters* p = AdsParameters::instance();
    // A different string object with the same text finds the switch.
    EXPECT_TRUE(p->isAdShouldShowed(S("ad_cross_afterload")));
    EXPECT_TRUE(p->isAdShouldShowed(AD_NETWORK_PAUSEBANNER));
    EXPECT_FALSE(p->isAdShouldShowed(AD_CROSS_BWLEVELS));
    EXPECT_FALSE(p->isAdShouldShowed(S("unknown_switch")));
    // Only the two elements reading true count; unknown_switch is left out even though it reads
    // true, and ad_cross_bwlevels reads false.
    EXPECT_EQ(p->enabledSwitches()->count(), 2);
    ASSERT_NE(p->configurationNode(), nullptr);
    // The node returned is the ad-configuration element itself, not the root of the document.
    EXPECT_EQ(p->configurationNode()->name->asUtf8(), "ad-configuration");
}

TEST_F(AdsParametersTest, ConfigurationChangeReadsTheCurrentDocumentAgain) {
    std::string current = adtest::configWith({"ad_network_interstitials"});
    // The lambda captures current by reference, so each onConfigChanged parses whatever text
    // current holds at that moment.
    AdsParameters::instance()->setConfigSource([&current] { return parseXml(current); });
    AdsParameters::instance()->onConfigChanged();
    EXPECT_TRUE(AdSystemManager::instance()->isInterstitialEnabled(false));
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialEnabled(true));

    current = adtest::configWith({"ad_network_savemevid"});
    AdsParameters::instance()->onConfigChanged();
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialEnabled(false));
    EXPECT_TRUE(AdSystemManager::instance()->isInterstitialEnabled(true));

    // A configuration without the element turns everything off.
    current = "<config/>";
    AdsParameters::instance()->onConfigChanged();
    EXPECT_FALSE(AdSystemManager::instance()->isInterstitialEnabled(true));
    // The source refers to a local variable and the fixture does not reset it, so it is cleared
    // before the test ends.
    AdsParameters::instance()->setConfigSource(nullptr);
}

}  // namespace

#include "classes/helpers/ConfigManager.h"
#include "native/FileManager.h"

namespace {

TEST_F(AdsParametersTest, ConfigurationManagerTellsTheSwitchesOfTheStoredDocument) {
    // Registered with the configuration manager, the switches read the
    // stored configuration document when it changes.
    std::string doc = adtest::configWith({"ad_network_revivebanner", "ad_cross_moregames"});
    ASSERT_TRUE(LNative::FileManager::writeBytes(ConfigManager::storedConfigPath(), doc.data(), doc.size()));
    // With no source set, onConfigChanged reads the document that was just written to the stored
    // configuration path.
    AdsParameters::instance()->setConfigSource(nullptr);
    AdsParameters::instance()->onConfigChanged();
    EXPECT_TRUE(AdsParameters::instance()->isAdShouldShowed(AD_NETWORK_REVIVEBANNER));
    EXPECT_TRUE(AdsParameters::instance()->isAdShouldShowed(AD_CROSS_MOREGAMES));
    EXPECT_FALSE(AdsParameters::instance()->isAdShouldShowed(AD_NETWORK_SAVEMEVID));
}

}  // namespace
