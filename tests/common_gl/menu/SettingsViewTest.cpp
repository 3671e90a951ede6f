// The settings screen inside the menu: showing and closing it (button and
// back button), the music and sound switches, restoring purchases (offline,
// store off, a restore that runs), the cloud button and the version label.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MenuWorld.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "helpers/cloud/CloudStorage.h"
#include "native/ApplicationFunctionality.h"
#include "native/MainQueue.h"
#include "net/linux/LocalStore.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "visual/text/Text.h"
#include "visual/widgets/ToggleButton.h"

namespace menutest {
namespace {

// Fixture that resets the local store around each test, so a journal or product list from one case
// never reaches the next; the reset runs after the base set-up and before the base tear-down.
class SettingsViewTest : public MenuWorldTest {
protected:
    void SetUp() override {
        MenuWorldTest::SetUp();
        LStore::LocalStore::resetForTesting();
    }
    void TearDown() override {
        LStore::LocalStore::resetForTesting();
        MenuWorldTest::TearDown();
    }
    // Opens the menu, presses its settings button and runs a tenth of a second so the settings
    // appear; returns nullptr when the menu cannot open.
    SettingsView* openSettings() {
        if (!openMenu()) return nullptr;
        menu->onButtonPressed(MenuView::BUTTON_SETTINGS);
        run(0.1f);
        return menu->getSettings();
    }
    // Looks only at the direct children of e (lastIndex is inclusive) for one whose class name is
    // "LTPopup"; an element with no children list gives false.
    static bool hasPopup(BaseElement* e) {
        LArray<BaseElement>* ch = e->getChildren();
        for (int i = 0; ch && i <= ch->lastIndex(); ++i)
            if (BaseElement* c = ch->safeObjectAtIndex(i); c && std::string(c->className()) == "LTPopup") return true;
        return false;
    }
    // A restore counts as asked when any line of the local store's journal contains "restore".
    bool restoreAsked() {
        const auto j = LStore::LocalStore::journal();
        return std::any_of(j.begin(), j.end(), [](const std::string& l) { return l.find("restore") != std::string::npos; });
    }
};

TEST_F(SettingsViewTest, BackButtonClosesTheShownSettingsAndOnlyThen) {
    SettingsView* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isShown());
    shot("settings_640x960");
    // The first back press must be taken by the settings and make exactly one tap; the second,
    // with the settings hidden, must reach the menu and bring up its exit popup.
    const int tapsBefore = taps();
    EXPECT_TRUE(root->processButtonDown(BASE_BUTTON_BACK));
    run(0.7f);
    EXPECT_FALSE(settings->isShown());
    EXPECT_EQ(taps(), tapsBefore + 1);
    // Closing the settings is not leaving the game.
    EXPECT_EQ(findNamed(menu, "exitPopup"), nullptr);
    // Hidden, the settings leave the back button to the menu.
    EXPECT_TRUE(root->processButtonDown(BASE_BUTTON_BACK));
    run(0.7f);
    EXPECT_FALSE(settings->isShown());
    EXPECT_NE(findNamed(menu, "exitPopup"), nullptr);
}

TEST_F(SettingsViewTest, CloseButtonHidesTheSettingsAndRefreshesTheMenu) {
    SettingsView* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // The coins are added after the settings opened, so the 55 shown afterwards can only come from
    // the menu refreshing when the settings close.
    GameInfo::addTotalCoins(55);
    press(settings->getCloseButton());
    EXPECT_FALSE(settings->isShown());
    EXPECT_EQ(menu->getShownCoins(), 55);
}

TEST_F(SettingsViewTest, SwitchesStartInTheStoredStateAndFlipIt) {
    ASSERT_NE(sound, nullptr);
    struct Case {
        bool musicOn, effectsOn;
    };
    // Each case turns off the sounds it wants off on fresh state, then checks that both switches
    // start at the stored state and that one press flips state and look together.
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.musicOn) + std::to_string(c.effectsOn));
        // Tear-down then set-up gives each case new preferences and a reset store.
        TearDown();
        SetUp();
        if (!c.musicOn) sound->turnOff(AUDIO_STATE_MUSIC);
        if (!c.effectsOn) sound->turnOff(AUDIO_STATE_EFFECTS);
        SettingsView* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        // The switch shows its second look (on() true) while the sound is off.
        EXPECT_EQ(settings->getMusicToggle()->on(), !c.musicOn);
        EXPECT_EQ(settings->getSoundToggle()->on(), !c.effectsOn);
        settings->getMusicToggle()->onButtonPressed(0);
        settings->getSoundToggle()->onButtonPressed(0);
        EXPECT_EQ(sound->isEnabled(AUDIO_STATE_MUSIC), !c.musicOn);
        EXPECT_EQ(sound->isEnabled(AUDIO_STATE_EFFECTS), !c.effectsOn);
        EXPECT_EQ(settings->getMusicToggle()->on(), c.musicOn);
        EXPECT_EQ(settings->getSoundToggle()->on(), c.effectsOn);
    }
}

TEST_F(SettingsViewTest, RestoreNeedsNetworkAndAStore) {
    struct Case {
        const char* what;
        const char* network;
        bool store;
        bool restores;
    };
    for (const Case& c : {Case{"offline", "down", true, false}, Case{"store off", "up", false, false},
                          Case{"store on", "up", true, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Each case picks the network with LF_NETWORK; the product file, with no products and a
        // restore that reports "finished", is written and pointed to only when the store is on.
        setenv("LF_NETWORK", c.network, 1);
        if (c.store) {
            lftest::writeFile(dir + "/products.json", "{\"products\": [], \"restore\": \"finished\"}");
            setenv("LF_STORE_PRODUCTS", (dir + "/products.json").c_str(), 1);
        }
        SettingsView* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        press(settings->getRestoreButton());
        // The overlay is checked straight after the press, before any time runs, since the restore
        // ends within the following second.
        if (c.restores) {
            EXPECT_NE(settings->getRestoreOverlay(), nullptr);
        }
        run(1.0f);
        EXPECT_EQ(restoreAsked(), c.restores);
        // The overlay goes when the restore ends; an error popup only when
        // none could start.
        EXPECT_EQ(settings->getRestoreOverlay(), nullptr);
        EXPECT_EQ(hasPopup(settings), !c.restores);
        // Only the offline case is pictured.
        if (!c.restores && std::string(c.network) == "down") shot("settings_restore_offline_640x960");
    }
}

TEST_F(SettingsViewTest, CloudButtonWorksOnlyAfterTheCloudCopyChanged) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        TearDown();
        SetUp();
        // A set cloud notification marks a changed cloud copy; cloud storage starts off so the
        // press can be seen turning it on.
        prefs->setBooleanForKey(changed, PREFS_CLOUD_NOTIFICATION, true);
        prefs->setBooleanForKey(false, PREFS_CLOUD_STORAGE_ON, true);
        SettingsView* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        LButton* cloud = settings->getCloudButton();
        // The button is touchable only when the copy changed; the unchanged case stops after this
        // check.
        EXPECT_EQ(cloud->getTouchModeValue(TOUCHABLE), changed);
        if (!changed) continue;
        press(cloud);
        // The press both asks for the success message and switches cloud storage on.
        EXPECT_TRUE(prefs->getBooleanForKey(props[PROPS_SHOW_CLOUD_SUCCESS]));
        EXPECT_TRUE(prefs->getBooleanForKey(PREFS_CLOUD_STORAGE_ON));
        // Reported to the menu, which closes the settings.
        EXPECT_FALSE(settings->isShown());
    }
}

TEST_F(SettingsViewTest, VersionLabelShowsTheApplicationVersion) {
    SettingsView* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    Text* label = settings->getVersionLabel();
    ASSERT_NE(label, nullptr);
    const std::string text = label->getString()->asUtf8();
    const std::string version = LNative::ApplicationFunctionality::getVersion(true)->asUtf8();
    // The label holds the version but also more text around it, so it cannot equal the bare
    // version.
    EXPECT_NE(text.find(version), std::string::npos) << text;
    EXPECT_NE(text, version);
}

}  // namespace
}  // namespace menutest
