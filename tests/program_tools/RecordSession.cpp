// Records the sessions the end-to-end test replays: the game itself records
// (test mode, record) while a scripted player goes through it headless.
//   box1          the menu, box 1, popping bubbles for a while, then the
//                 character's bubble until the run is lost, the result
//                 screen, back to the menu, the exit popup's quit;
//   relaunch      a second launch in the same data folder that quits from
//                 the menu;
//   achievements  as box1, signed in to the game service, and back on the
//                 menu its achievements view opened and closed before the
//                 quit;
//   interstitial  box 1 restarted three times from the pause screen, each
//                 restart offering the promotion picture of the cached
//                 banner feed: closed by its close button, by the back
//                 button, and after its action by its close button; then
//                 the run is played to its loss as in box1;
//   unlock        from seeded progress (program/SeededProgress.h, written
//                 into XDG_DATA_HOME by this tool): the second box opened
//                 with coins, a short run of box 1 that feeds the
//                 character candies to the result screen, back to the
//                 menu.
//
//   nibblo_record_session box1|relaunch|achievements|interstitial|unlock FILE
//
// writes the session to FILE. Run it with the environment the test replays
// with (scripts/record-session.sh does: fresh data folders, LF_RANDOM_SEED,
// offline, the outside services the session needs, the data a session
// starts from). One session per process: the game hands its events to the
// first test manager of the process.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "autotest/AutotestFacade.h"
#include "autotest/RecordText.h"
#include "autotest/TestManager.h"
#include "classes/LTApplication.h"
#include "classes/RootView.h"
#include "classes/game/GameScene.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/helpers/banners/InterstitialBanner.h"
#include "classes/helpers/BoxManager.h"
#include "classes/menu/MenuView.h"
#include "common/support/ButtonSearch.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "shell/linux/PlatformInputManager.h"
#include "shell/linux/Shell.h"
#include "ios/LObject.h"
#include "native/ApplicationFunctionality.h"
#include "native/linux/UrlLauncher.h"
#include "program/SeededProgress.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/Popup.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// Logic screen 640 x 960 on a 320 x 480 surface.
constexpr float kScale = 0.5f;

struct Player {
    LF::Linux::Shell* shell = nullptr;
    int frames = 0;

    RootView* root() const { return RootView::current(); }
    LF::ApplicationFacade& facade() const { return *LF::ApplicationFacade::activeFacade_; }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            shell->renderFrame();
            ++frames;
        }
    }
    // Frames until the condition holds; false after the limit.
    bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void click(float logicX, float logicY) {
        facade().onTouchBegan(0, logicX * kScale, logicY * kScale);
        frame();
        facade().onTouchEnded(0, logicX * kScale, logicY * kScale);
        frame();
    }
    void click(BaseElement* e) { click(e->drawX + e->width / 2, e->drawY + e->height / 2); }
    void back() {
        facade().onHardwareBackButtonPressed();
        frame();
    }
    bool settledOn(int viewId) const {
        return root()->activeViewId() == viewId && !root()->transitionInProgress();
    }
};

// A bubble on the field holding (or not holding) the content.
Bubble* bubble(GameScene* scene, BubbleContent* content, bool holding) {
    WYVBaseElement* layer = scene->getBubbleLayer();
    if (!layer || !layer->children) return nullptr;
    for (int i = 0; i <= layer->children->lastIndex(); ++i) {
        auto* b = dynamic_cast<Bubble*>(layer->getChild(i));
        if (!b) continue;
        const float y = b->drawY + b->height / 2;
        if ((b->getContent() == content) == holding && y > 150 && y < 900) return b;
    }
    return nullptr;
}

bool quitFromMenu(Player& p) {
    if (!p.until([&] { return p.settledOn(RootView::VIEW_MENU); }, 3000)) return false;
    p.frame(60);
    p.back();
    p.frame(45);
    BaseElement* popup = p.root()->getMenuView()->getChildWithName(LString::createWithAscii("exitPopup"));
    LButton* quit = gametest::findButtonWithId<LButton>(popup, MenuView::BUTTON_QUIT);
    if (!quit) return false;
    p.click(quit);
    return LNative::ApplicationFunctionality::isExitRequested();
}

// Tells why the scripted player stopped; false.
bool stuck(const char* why) {
    std::fprintf(stderr, "the scripted player is stuck: %s\n", why);
    return false;
}

// A button of the screen's own kit (LButton) with that id under the
// element, else a framework button (the promotion elements' kind).
BaseElement* findButton(BaseElement* e, int id) {
    if (LButton* b = gametest::findButtonWithId<LButton>(e, id)) return b;
    return gametest::findButtonWithId<Button>(e, id);
}

// A way of playing before the character's bubble is popped: the bubble
// to tap at step i of the run, or null for a frame without a tap.
using Picker = std::function<Bubble*(GameScene* scene, int i)>;

// Another bubble than the character's every 25 frames.
Bubble* popOthers(GameScene* scene, int i) {
    return i % 25 == 0 ? bubble(scene, scene->getCharacter(), false) : nullptr;
}

// Feeds the character: every 10 frames, when a bubble with a candy floats
// below the character's bubble and near it across, the character's bubble
// is popped, so that it falls on the candy and eats it.
Bubble* feedTheCharacter(GameScene* scene, int i) {
    if (i % 10 != 0) return nullptr;
    Bubble* home = bubble(scene, scene->getCharacter(), true);
    WYVBaseElement* layer = scene->getBubbleLayer();
    if (!home || !layer || !layer->children) return nullptr;
    const float homeX = home->drawX + home->width / 2;
    for (int k = 0; k <= layer->children->lastIndex(); ++k) {
        auto* b = dynamic_cast<Bubble*>(layer->getChild(k));
        BubbleContent* content = b ? b->getContent() : nullptr;
        if (!b || b == home || !content || content->getContentType() != CONTENT_CANDY) continue;
        const float x = b->drawX + b->width / 2;
        // Bubbles rise about 70 apart and are placed by their centres.
        if (b->drawY > home->drawY && b->drawY < home->drawY + 250 && b->drawY < 750 &&
            std::fabs(x - homeX) < 45)
            return home;
    }
    return nullptr;
}

// Plays with pick for popSeconds, then pops the character's bubble until
// the run is lost; the revive offer runs out by itself; the result screen
// goes home by the back button after resultFrames.
bool loseTheRun(Player& p, GameView* game, int popSeconds = 20, const Picker& pick = popOthers,
                int resultFrames = 90) {
    const int popUntil = p.frames + popSeconds * 60;
    for (int i = 0; i < 60 * 120 && !game->getActiveView(); ++i) {
        if (game->getPauseScreen()->isShown()) {
            p.back();
            continue;
        }
        GameScene* scene = game->getScene();
        Bubble* target = p.frames > popUntil ? bubble(scene, scene->getCharacter(), true) : pick(scene, i);
        if (target)
            p.click(target);
        else
            p.frame();
    }
    if (!game->getActiveView()) return false;
    if (!p.until([&] { return game->getActiveView() == game->getResultScreen(); }, 60 * 30)) return false;
    p.frame(resultFrames);
    p.back();
    return true;
}

GameView* openBoxOne(Player& p) {
    if (!p.until([&] { return p.settledOn(RootView::VIEW_MENU); }, 3000)) return nullptr;
    p.frame(60);
    p.click(p.root()->getMenuView()->getBoxElement(BOX_ID_FIRST));
    if (!p.until([&] { return p.settledOn(RootView::VIEW_GAME); }, 3000)) return nullptr;
    return p.root()->getGameView();
}

bool playBoxOne(Player& p) {
    GameView* game = openBoxOne(p);
    return game && loseTheRun(p, game) && quitFromMenu(p);
}

bool playAndOpenAchievements(Player& p) {
    GameView* game = openBoxOne(p);
    if (!game || !loseTheRun(p, game)) return stuck("box 1 was not played to its end");
    if (!p.until([&] { return p.settledOn(RootView::VIEW_MENU); }, 3000)) return stuck("no menu after the game");
    p.frame(60);
    MenuView* menu = p.root()->getMenuView();
    // The top bar's button (the hidden settings screen has buttons of the
    // same id).
    BaseElement* button = nullptr;
    for (int i = 0; i < menu->getChildren()->count() && !button; ++i)
        if (auto* b = dynamic_cast<LButton*>(menu->getChildren()->safeObjectAtIndex(i)))
            if (b->buttonID == MenuView::BUTTON_ACHIEVEMENTS) button = b;
    if (!button) return stuck("no achievements button");
    p.click(button);
    BaseElement* view = nullptr;
    if (!p.until([&] { return (view = menu->getChildWithName(LString::createWithAscii("achievementsView"))); }, 120))
        return stuck("no achievements view");
    p.frame(60);
    BaseElement* close = findButton(view, Popup::kCloseButtonID);
    if (!close) return stuck("no close button on the achievements view");
    p.click(close);
    p.frame(60);
    return quitFromMenu(p);
}

// From the seeded progress: the second box opened with the coins, a short
// run of box 1 to its result screen, back to the menu.
bool unlockAndPlay(Player& p) {
    if (!p.until([&] { return p.settledOn(RootView::VIEW_MENU); }, 3000)) return stuck("no menu");
    p.frame(20);
    MenuView* menu = p.root()->getMenuView();
    p.click(menu->getBoxElement(BOX_ID_SECOND));
    // The purchase popup opens.
    p.frame(90);
    BaseElement* popup = menu->getChildWithName(LString::createWithAscii("purchasePopup"));
    LButton* ok = gametest::findButtonWithId<LButton>(popup, MenuView::BUTTON_OK);
    if (!ok) return stuck("no purchase popup");
    p.click(ok);
    p.frame(30);
    if (p.root()->getBoxManager()->getBoxWithId(BOX_ID_SECOND)->getBoxStatus() != BOX_STATUS_UNLOCKED)
        return stuck("the second box did not open");
    p.click(menu->getBoxElement(BOX_ID_FIRST));
    if (!p.until([&] { return p.settledOn(RootView::VIEW_GAME); }, 3000)) return stuck("box 1 did not open");
    if (!loseTheRun(p, p.root()->getGameView(), 20, feedTheCharacter, 30))
        return stuck("the run did not reach its result");
    // The session ends on the menu, as with the window's close button.
    return p.until([&] { return p.settledOn(RootView::VIEW_MENU); }, 3000) || stuck("no menu after the game");
}

bool playWithInterstitials(Player& p) {
    GameView* game = openBoxOne(p);
    if (!game) return stuck("box 1 did not open");
    enum { BY_CLOSE_BUTTON, BY_BACK_BUTTON, AFTER_THE_ACTION };
    for (int round : {BY_CLOSE_BUTTON, BY_BACK_BUTTON, AFTER_THE_ACTION}) {
        p.frame(60);
        p.back();
        if (!game->getPauseScreen()->isShown()) return stuck("back did not pause");
        p.frame(30);
        BaseElement* restart = findButton(game->getPauseScreen(), PauseScreen::RESTART);
        if (!restart) return stuck("no restart button");
        p.click(restart);
        InterstitialBanner* shown = game->getInterstitial();
        // Grown in: its buttons take touches.
        if (!shown || !p.until([&] { return shown->getTouchModeValue(TOUCHABLE); }, 120))
            return stuck("no promotion picture grew in");
        if (!shown->getActionButton() || !shown->getCloseButton()) return stuck("the picture has no buttons");
        p.frame(20);
        if (game->isPlaying()) return stuck("the run goes on under the picture");
        if (round == AFTER_THE_ACTION) {
            p.click(shown->getActionButton());
            p.frame(20);
        }
        if (round == BY_BACK_BUTTON)
            p.back();
        else
            p.click(shown->getCloseButton());
        if (!p.until([&] { return !game->getInterstitial() && game->isPlaying(); }, 120))
            return stuck("the run did not go on after the picture");
    }
    return loseTheRun(p, game) && quitFromMenu(p);
}

bool record(const std::string& path, const std::function<bool(Player&)>& script) {
    auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_RECORD);
    LF::Autotest::startTestMode(manager);
    LF::Linux::ShellOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.fixedStep = 1.0 / 60.0;
    LF::Linux::Shell shell(options);
    if (!shell.start()) return false;
    Player p;
    p.shell = &shell;
    bool ok = script(p);
    shell.finish();
    LF::Autotest::Proto::Record empty;
    const LF::Autotest::Record* rec = manager->record();
    if (!ok) std::fprintf(stderr, "the scripted player did not get through (%s)\n", path.c_str());
    return ok && LF::Autotest::writeRecordTextFile(rec ? rec->message() : empty, path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 3 ? argv[1] : "";
    std::function<bool(Player&)> script;
    if (which == "box1")
        script = playBoxOne;
    else if (which == "relaunch")
        script = quitFromMenu;
    else if (which == "achievements")
        script = playAndOpenAchievements;
    else if (which == "interstitial")
        script = playWithInterstitials;
    else if (which == "unlock")
        script = unlockAndPlay;
    if (!script) {
        std::fprintf(stderr, "usage: %s box1|relaunch|achievements|interstitial|unlock FILE\n", argv[0]);
        return 2;
    }
    if (which == "unlock") {
        const char* bundle = std::getenv("LF_BUNDLE_DIR");
        const char* data = std::getenv("XDG_DATA_HOME");
        const int price = bundle ? programtest::seededUnlockPrice(bundle) : -1;
        if (price < 0 || !data || !programtest::writeSeededProgress(data, price)) {
            std::fprintf(stderr, "the seeded progress could not be written (LF_BUNDLE_DIR, XDG_DATA_HOME)\n");
            return 1;
        }
    }
    prepareApplicationFacade();
    LAutoReleasePool::instance()->clearPool(false);
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    LF::Application::setFactory([]() -> LF::Application* { return new LTApplication; });
    // A link the player opens starts no browser while recording; the
    // replay has its own stand-in opener.
    LNative::linux_impl::setSpawnFunction([](const char*, char* const*) { return pid_t(1); });
    if (!record(argv[2], script)) return 1;
    std::printf("recorded %s\n", argv[2]);
    return 0;
}
