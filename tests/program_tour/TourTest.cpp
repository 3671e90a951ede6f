// The tour: the game's application run through the real platform shell,
// headless, as the program runs it (test mode record: resources load on the
// main thread, so the tour is the same frame by frame on any machine), by a
// scripted player who taps and drags through every screen. At every stop
// the screen is checked from the element tree (LayoutCheck.h: a button the
// screen offers covered or off the screen, a text outside its box), and
// with LF_TOUR_DIR set the frame is written there as <stop>.png.
//
// One test per window size: 640 x 960 and 1536 x 2304
// (scripts/tour.sh writes the pictures of both).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "autotest/AutotestFacade.h"
#include "autotest/TestManager.h"
#include "classes/LTApplication.h"
#include "classes/RootView.h"
#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameScene.h"
#include "classes/game/views/GameView.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/game/views/ResultScreen.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/menu/BoxViewElement.h"
#include "classes/menu/MenuView.h"
#include "classes/menu/SettingsView.h"
#include "common/support/ButtonSearch.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "core/linux/PlatformInputManager.h"
#include "core/linux/PngWriter.h"
#include "core/linux/Shell.h"
#include "gfx/GLFrame.h"
#include "gfx/ScreenSizeMgr.h"
#include "ios/LObject.h"
#include "support/TestDirs.h"
#include "visual/widgets/LButton.h"

LF::Application* LF::Application::create() { return new LTApplication; }

namespace {

struct Size {
    int width, height;
};

class Tour : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        lftest::setUpPrivateXdgDirs();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("LF_BUNDLE_DIR", LF_TOUR_BUNDLE_DIR, 1);
        setenv("LF_NETWORK", "down", 1);
        // A signed-in player, for the achievements and leaderboards.
        unsetenv("LF_GAME_SERVICE");
        setenv("LF_GAME_SERVICE_PLAYER", "tour", 1);
        setenv("LF_GAME_SERVICE_ONLINE", "0", 1);
        setenv("LF_CLOUD_STORE", "off", 1);
        setenv("LF_RANDOM_SEED", "20261215", 1);
        if (const char* dir = std::getenv("LF_TOUR_DIR")) shotDir = dir;
        size = GetParam();

        prepareApplicationFacade();
        LAutoReleasePool::instance()->clearPool(false);
        LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
        auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_RECORD);
        LF::Autotest::startTestMode(manager);
        LF::Linux::ShellOptions options;
        options.windowWidth = size.width;
        options.windowHeight = size.height;
        options.fixedStep = 1.0 / 60.0;
        shell = std::make_unique<LF::Linux::Shell>(options);
        ASSERT_TRUE(shell->start());
    }

    void TearDown() override {
        if (shell) shell->finish();
        shell.reset();
    }

    RootView* root() const { return RootView::current(); }
    LF::ApplicationFacade& facade() const { return *LF::ApplicationFacade::activeFacade_; }
    // Logic units to the surface's pixels.
    float scale() const { return float(shell->surfaceWidth()) / ScreenSizeMgr::SCREEN.x; }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) shell->renderFrame();
    }
    bool until(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    bool settledOn(int viewId) const {
        return root()->activeViewId() == viewId && !root()->transitionInProgress();
    }
    Vector pixels(float logicX, float logicY) const {
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        return Vector{(logicX + o.x) * scale(), (logicY + o.y) * scale()};
    }
    void tap(float logicX, float logicY) {
        const Vector p = pixels(logicX, logicY);
        facade().onTouchBegan(0, p.x, p.y);
        frame();
        facade().onTouchEnded(0, p.x, p.y);
        frame();
    }
    void tap(BaseElement* e) {
        ASSERT_NE(e, nullptr);
        tap(e->drawX + e->width / 2, e->drawY + e->height / 2);
    }
    void drag(float x, float y0, float y1, int steps = 20) {
        Vector p = pixels(x, y0);
        facade().onTouchBegan(0, p.x, p.y);
        frame();
        for (int i = 1; i <= steps; ++i) {
            p = pixels(x, y0 + (y1 - y0) * float(i) / float(steps));
            facade().onTouchMoved(0, p.x, p.y);
            frame();
        }
        facade().onTouchEnded(0, p.x, p.y);
        frame();
    }
    void back(int settle = 45) {
        facade().onHardwareBackButtonPressed();
        frame(settle);
    }

    // A stop of the tour: the screen as drawn now is checked and, when asked
    // for, written as a picture.
    void stop(const std::string& name) {
        frame();
        ++stops;
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        const Vector full = ScreenSizeMgr::FULL_SCREEN;
        const tour::Rect screen{-o.x, -o.y, full.x - o.x, full.y - o.y};
        const std::vector<tour::LayoutFault> faults = tour::checkLayout(root(), screen);
        for (const tour::LayoutFault& f : faults) ADD_FAILURE() << name << ": " << f.what;
        if (!faults.empty() && std::getenv("LF_TOUR_TREE")) std::printf("%s\n", tour::describeTree(root()).c_str());
        if (shotDir.empty()) return;
        std::vector<uint8_t> rgba;
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        ASSERT_TRUE(LF::GLFrame::readPixelsTopDown(w, h, rgba));
        const std::string path =
            shotDir + "/" + name + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png";
        EXPECT_TRUE(LF::Linux::writePngFile(path, rgba.data(), w, h)) << path;
    }

    MenuView* menu() const { return root()->getMenuView(); }
    GameView* game() const { return root()->getGameView(); }
    template <class T>
    T* button(BaseElement* in, int id) {
        return gametest::findButtonWithId<T>(in, id);
    }

    // A bubble on the field holding (or not holding) the character.
    Bubble* bubble(bool withCharacter) {
        GameScene* scene = game()->getScene();
        WYVBaseElement* layer = scene ? scene->getBubbleLayer() : nullptr;
        if (!layer || !layer->children) return nullptr;
        for (int i = 0; i <= layer->children->lastIndex(); ++i) {
            auto* b = dynamic_cast<Bubble*>(layer->getChild(i));
            if (!b) continue;
            const float y = b->drawY + b->height / 2;
            if ((b->getContent() == scene->getCharacter()) == withCharacter && y > 200 && y < 850) return b;
        }
        return nullptr;
    }
    // Plays the run: pops other bubbles for the given seconds (scoring
    // what falls onto the character), then the character's bubble until
    // the run is lost.
    bool playAndLose(int seconds) {
        int frames = 0;
        for (int i = 0; i < 60 * 150 && !game()->getActiveView(); ++i) {
            if (game()->getPauseScreen()->isShown()) {
                back(1);
                continue;
            }
            const bool late = frames > seconds * 60;
            Bubble* target = bubble(late);
            if (target && (late || i % 25 == 0)) {
                tap(target);
                frames += 2;
            } else {
                frame();
                ++frames;
            }
        }
        return game()->getActiveView() != nullptr;
    }
    bool startBox(BoxId id) {
        tap(menu()->getBoxElement(id));
        return until([&] { return settledOn(RootView::VIEW_GAME); });
    }
    bool toMenuFromGame() {
        back();
        if (!game()->getPauseScreen()->isShown()) back();
        if (LButton* home = button<LButton>(game()->getPauseScreen(), PauseScreen::MENU)) tap(home);
        return until([&] { return settledOn(RootView::VIEW_MENU); });
    }
    bool resultShown() {
        return until([&] { return game()->getActiveView() && game()->getActiveView() == game()->getResultScreen(); },
                     60 * 40);
    }

    std::unique_ptr<LF::Linux::Shell> shell;
    std::string shotDir;
    Size size{};
    int stops = 0;
};

TEST_P(Tour, EveryScreenOffersItsButtonsUncoveredOnTheScreenAndKeepsItsTextsInTheirBoxes) {
    // Start-up, then the menu of a new player: box 1 open, boxes 2 and 3
    // locked, no coins.
    stop("startup");
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    frame(90);
    stop("menu");
    drag(320, 800, 300);
    frame(60);
    stop("menu_scrolled");
    drag(320, 300, 900);
    frame(60);

    // Settings, then the exit question of the back button.
    tap(button<LButton>(menu(), MenuView::BUTTON_SETTINGS));
    frame(30);
    stop("settings");
    tap(button<LButton>(menu()->getSettings(), SettingsView::BUTTON_CLOSE));
    frame(30);
    back();
    stop("exit_popup");
    back();
    frame(30);

    // A locked box with too few coins offline: the store's error popup.
    tap(menu()->getBoxElement(BOX_ID_SECOND));
    frame(45);
    stop("popup_no_network");
    back();
    frame(30);
    // Enough coins: the card shows its price, the popup offers the unlock.
    GameInfo::addTotalCoins(5000);
    menu()->refreshData();
    frame(10);
    stop("menu_coins");
    tap(menu()->getBoxElement(BOX_ID_SECOND));
    frame(45);
    stop("popup_unlock");
    if (BaseElement* popup = menu()->getChildWithName(LString::createWithAscii("purchasePopup")))
        tap(button<LButton>(popup, MenuView::BUTTON_OK));
    frame(90);
    stop("menu_unlocked");
    // The cloud question.
    if (LTPopup* cloud = Factory::createCloudNotificationPopup()) menu()->addChild(cloud);
    frame(45);
    stop("popup_cloud");
    back();
    frame(30);

    // The game service's achievements and leaderboards.
    tap(button<LButton>(menu(), MenuView::BUTTON_ACHIEVEMENTS));
    frame(45);
    stop("achievements");
    back();
    frame(30);
    tap(button<LButton>(menu(), MenuView::BUTTON_LEADERBOARDS));
    frame(45);
    stop("leaderboards");
    back();
    frame(30);

    // Box 1: the loading screen, the run, the pause, fever time.
    tap(menu()->getBoxElement(BOX_ID_FIRST));
    frame(2);
    stop("loading");
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_GAME); }));
    frame(60 * 6);
    stop("box1");
    back();
    stop("pause");
    back();
    game()->getScene()->startFeverTime();
    frame(40);
    stop("fever_start");
    frame(60);
    stop("fever");
    // A first game of the box: no best score yet.
    ASSERT_TRUE(playAndLose(15));
    ASSERT_TRUE(resultShown());
    frame(120);
    stop("result_first_game");
    // A new record over an old best.
    tap(button<LButton>(game()->getResultScreen(), ResultScreen::REPLAY));
    ASSERT_TRUE(until([&] { return game()->getActiveView() == nullptr && settledOn(RootView::VIEW_GAME); }));
    frame(60);
    GameInfo::setLevelRecord(BOX_ID_FIRST, 1);
    ASSERT_TRUE(playAndLose(15));
    ASSERT_TRUE(resultShown());
    frame(120);
    stop("result_new_record");
    // A game under the best score.
    tap(button<LButton>(game()->getResultScreen(), ResultScreen::REPLAY));
    ASSERT_TRUE(until([&] { return game()->getActiveView() == nullptr && settledOn(RootView::VIEW_GAME); }));
    frame(60);
    GameInfo::setLevelRecord(BOX_ID_FIRST, 99999);
    ASSERT_TRUE(playAndLose(3));
    ASSERT_TRUE(resultShown());
    frame(120);
    stop("result");
    back();
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    frame(30);

    // Boxes 2 and 3 mid-run.
    if (BoxManager* boxes = root()->getBoxManager()) boxes->unlockBox(BOX_ID_THIRD);
    menu()->refreshData();
    frame(60);
    ASSERT_TRUE(startBox(BOX_ID_SECOND));
    frame(60 * 6);
    stop("box2");
    ASSERT_TRUE(toMenuFromGame());
    frame(30);
    drag(320, 800, 400);
    frame(60);
    ASSERT_TRUE(startBox(BOX_ID_THIRD));
    frame(60 * 6);
    stop("box3");
    EXPECT_GE(stops, 20);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Tour, ::testing::Values(Size{640, 960}, Size{1536, 2304}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
