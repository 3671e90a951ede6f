// Saves that keep failing (here the save lock's file cannot be made, as in a
// data folder that cannot be written) are told to the player once a run: an
// alert drawn as the game's popup over the screen, and no second one for
// the many failing saves after it.
#include <filesystem>
#include <string>

#include "ProgramSupport.h"
#include "classes/common/AlertPopups.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "native/AlertPresenter.h"
#include "native/Paths.h"

namespace {

class SavesFailing : public programtest::ProgramTest {
protected:
    // A folder where the lock's file goes (replacing the file an earlier
    // run in this process left); it goes again after the test, so that
    // later tests in the process can save.
    void SetUp() override {
        std::filesystem::remove_all(lockPath());
        EXPECT_TRUE(std::filesystem::create_directory(lockPath()));
        ProgramTest::SetUp();
    }
    void TearDown() override {
        AlertPresenter::hideAllAlerts();
        ProgramTest::TearDown();
        std::filesystem::remove_all(lockPath());
    }
    static std::string lockPath() { return LNative::Paths::dataDir() + "/preferences.lock"; }
};

TEST_F(SavesFailing, ThePlayerIsToldOnceARun) {
    ASSERT_TRUE(runUntilMenu());
    Preferences* prefs = Preferences::myInstance;
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->lastSaveSucceeded());
    ASSERT_EQ(AlertPresenter::shownCount(), 1);
    AlertPresenter* alert = AlertPresenter::shownAlertAt(0);
    EXPECT_EQ(alert->title()->asUtf8(), "Progress not saved");
    EXPECT_NE(alert->message()->asUtf8().find("cannot save your progress"), std::string::npos);
    frame();
    LTPopup* popup = AlertPopups::instance().popupFor(alert);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent, root()->getMenuView());

    // Every later save fails too; the player is not told again.
    for (int i = 0; i < 5; ++i) {
        GameInfo::addTotalCoins(10);
        frame();
    }
    EXPECT_FALSE(prefs->lastSaveSucceeded());
    EXPECT_EQ(AlertPresenter::shownCount(), 1);
    ASSERT_TRUE(alert->pressButton(0));
    frame();
    GameInfo::addTotalCoins(10);
    frame();
    EXPECT_EQ(AlertPresenter::shownCount(), 0);
}

}  // namespace
