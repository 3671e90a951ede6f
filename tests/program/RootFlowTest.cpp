// The root view's screen changes and its reactions to the application
// losing and regaining focus, with the real menu and game screens.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramSupport.h"
#include "classes/helpers/GameInfo.h"
#include "classes/menu/MenuView.h"
#include "ios/LDictionary.h"
#include "native/Paths.h"
#include "support/TestDirs.h"
#include "visual/ViewTransition.h"

using programtest::ProgramTest;

namespace {

// The tracked events of the event-analytics file with that name, in order.
std::vector<nlohmann::json> trackedEvents(const std::string& name) {
    std::vector<nlohmann::json> out;
    std::string text = lftest::readFile(LNative::Paths::dataPath("analytics_events.jsonl"));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        nlohmann::json line = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        start = end + 1;
        if (!line.is_discarded() && line.value("op", "") == "track" && line.value("event", "") == name)
            out.push_back(line);
    }
    return out;
}

}  // namespace

class RootFlowTest : public ProgramTest {
protected:
    // Asks for the view as the menu and the game screen do, then runs until
    // it is the settled active screen.
    bool goTo(int viewId) {
        root()->loadView(viewId, LDictionary::create());
        return runUntil([&] { return root()->activeViewId() == viewId && !root()->transitionInProgress(); });
    }
};

TEST_F(RootFlowTest, ScreensChangeThroughOneLoadingScreenAndTheLaunchIsReportedOnce) {
    const size_t sessionsBefore = trackedEvents("LAUNCH_SESSION_START").size();
    const int configsBefore = StartupView::loadConfigCount();
    ASSERT_TRUE(runUntilMenu());
    // The start-up screen is gone; the menu and the loading screen stay.
    EXPECT_EQ(root()->getView(RootView::VIEW_STARTUP), nullptr);
    ASSERT_NE(root()->getMenuView(), nullptr);
    EXPECT_EQ(root()->getView(RootView::VIEW_MENU), root()->getMenuView());
    LoadingView* loading = root()->getLoadingView();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(root()->getView(RootView::VIEW_LOADING), loading);
    EXPECT_NE(dynamic_cast<CrossfadeTransition*>(root()->getTransition()), nullptr);
    std::vector<nlohmann::json> sessions = trackedEvents("LAUNCH_SESSION_START");
    ASSERT_EQ(sessions.size(), sessionsBefore + 1);
    EXPECT_EQ(sessions.back()["properties"].value("push_id", "?"), "");

    // Menu -> game -> menu -> game -> menu: each change passes the one
    // loading screen; menu and game replace each other.
    const struct {
        int target;
        bool menu, game;
    } steps[] = {{RootView::VIEW_GAME, false, true},
                 {RootView::VIEW_MENU, true, false},
                 {RootView::VIEW_GAME, false, true},
                 {RootView::VIEW_MENU, true, false}};
    for (const auto& s : steps) {
        root()->loadView(s.target, LDictionary::create());
        EXPECT_EQ(loading->getNextViewId(), s.target);
        ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == s.target && !root()->transitionInProgress(); }))
            << s.target;
        EXPECT_EQ(root()->getMenuView() != nullptr, s.menu) << s.target;
        EXPECT_EQ(root()->getGameView() != nullptr, s.game) << s.target;
        EXPECT_EQ(root()->getView(RootView::VIEW_MENU) != nullptr, s.menu) << s.target;
        EXPECT_EQ(root()->getView(RootView::VIEW_GAME) != nullptr, s.game) << s.target;
        EXPECT_EQ(root()->getLoadingView(), loading);
        EXPECT_EQ(root()->getViewParameters(), nullptr);
    }
    EXPECT_EQ(StartupView::loadConfigCount(), configsBefore + 1);
    // Losing and regaining focus is not a new launch.
    app()->notifyWillResignActive();
    app()->notifyDidBecomeActive();
    frame();
    EXPECT_EQ(trackedEvents("LAUNCH_SESSION_START").size(), sessionsBefore + 1);
}

TEST_F(RootFlowTest, LosingFocusPausesTheGameOrTheGameOnItsWay) {
    ASSERT_TRUE(runUntilMenu());
    // Heading for the game while the focus goes and comes back: the game
    // arrives paused. Heading for the menu: nothing to pause.
    root()->loadView(RootView::VIEW_MENU, LDictionary::create());
    root()->setEnabled(false);
    root()->setEnabled(true);
    EXPECT_FALSE(root()->isPauseOnArrival());
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_MENU && !root()->transitionInProgress(); }));

    root()->loadView(RootView::VIEW_GAME, LDictionary::create());
    // The cross-fade ends on the loading screen while the game's packs load.
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_LOADING; }));
    root()->setEnabled(false);
    EXPECT_TRUE(root()->isPauseOnArrival());
    root()->setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }));
    GameView* game = root()->getGameView();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(root()->isPauseOnArrival());
    EXPECT_FALSE(game->isPlaying());

    // In the game: resume, then lose the focus. The game pauses; an ad
    // that closed just before is forgotten either way (the game screen
    // itself pauses on losing the focus, so the flag only spares the
    // root's own pause press).
    for (bool adJustClosed : {true, false}) {
        game->onPauseScreenButtonPressed(PauseScreen::RESUME);
        for (int i = 0; i < 60 && !game->isPlaying(); ++i) frame();
        ASSERT_TRUE(game->isPlaying());
        game->adJustClosed.store(adJustClosed);
        root()->setEnabled(false);
        EXPECT_FALSE(game->isPlaying()) << adJustClosed;
        EXPECT_FALSE(game->adJustClosed.load()) << adJustClosed;
        root()->setEnabled(true);
        EXPECT_FALSE(game->isPlaying()) << "regaining the focus does not resume";
    }
}
