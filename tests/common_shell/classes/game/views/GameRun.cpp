/*
 * Runs the game screen in a headless window for tests. The constructor points SDL, OpenAL and the
 * XDG data and cache folders at test settings, seeds the random generator and picks the audio
 * device. start() installs RunFacade and a RunApp factory, starts the shell, loads the packs,
 * configuration and first box, then has RunRoot open the game screen. Time advances only through
 * frames(), which moves a private clock by 1/60 s per rendered frame. The input helpers push SDL
 * events and then run frames. grabFrame and RunFacade::draw hand pixels over through file-scope
 * flags, and the destructor undoes the globals that start set.
 */
#include "GameRun.h"

#include <cstdlib>

#include "classes/base/LTPreferences.h"
#include "classes/base/LTResourceMgr.h"
#include "classes/common/AlertPopups.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "core/Application.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "shell/linux/PlatformInputManager.h"
#include "core/linux/PngWriter.h"
#include "prefs/linux/PreferencesFile.h"
#include "gfx/GLFrame.h"
#include "math/LRandom.h"
#include "ios/LDictionary.h"
#include "media/linux/AudioDevice.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"

namespace gamerun {

namespace {

// A copy of the run's options, kept so that RunFacade::draw, which cannot reach the GameRun, knows
// the frame size to read back.
RunOptions g_options;
BoxManager* g_boxes = nullptr;  // retained while a run is open
// Hand-over between grabFrame and the next draw: grabFrame sets the target and the flag, draw
// reads the pixels once and clears the flag, and g_grabbed carries the result back.
bool g_grab = false;
std::vector<uint8_t>* g_grabInto = nullptr;
bool g_grabbed = false;

// The run's application: the game's resource manager and preferences, the
// run root, and on launch the packs of a game and the game screen.
class RunApp : public LF::Application {
public:
    View* createRootView() override {
        RunRoot* r = new RunRoot;
        // On a failed init the view is released and null is returned, so start() later fails with
        // "no resource manager or root view".
        if (!r->init()) {
            r->release();
            return nullptr;
        }
        return r;
    }
    ResourceMgr* createResourceManager() override {
        LTResourceMgr* m = LTResourceMgr::create();
        if (m) m->retain();
        return m;
    }
    Preferences* createPreferences() override {
        LTPreferences* p = LTPreferences::alloc();
        if (p && !p->init()) {
            p->release();
            return nullptr;
        }
        return p;
    }
};

// The default facade, with the frame read back right after the draw when a
// test asked for it.
class RunFacade : public LF::DefaultApplicationFacade {
public:
    void draw() override {
        LF::DefaultApplicationFacade::draw();
        // The flag is cleared after one read, so only the first frame drawn after grabFrame is
        // captured.
        if (g_grab && g_grabInto) {
            g_grabbed = LF::GLFrame::readPixelsTopDown(g_options.width, g_options.height, *g_grabInto);
            g_grab = false;
        }
    }
};

void loadGamePacks(LTResourceMgr* res) {
    res->initLoading();
    // Each pack is an id array ended by a negative id; the startup pack is queued before the
    // common one.
    for (const int* pack : {PACK_STARTUP, PACK_COMMON})
        for (const int* id = pack; *id >= 0; ++id) res->addResourceToLoadQueue(*id);
    res->loadFonts();
    GameView::enqueueRequiredResources();
    // Fonts and the game view's required resources join the same queue, and the whole queue loads
    // here in one call.
    res->loadImmediately(true);
}

}  // namespace

void RunRoot::update(float dt) {
    View::update(dt);
    View* screen = getScreenView();
    // Passes null when the root itself is the screen view.
    AlertPopups::instance().update(screen != this ? screen : nullptr);
}

void RunRoot::setEnabled(bool enabled) {
    BaseElement::setEnabled(enabled);
    // Losing focus during a game pauses it; getting it back does not
    // resume (the player presses resume).
    if (!enabled && game && getActiveView() == game) game->setRootViewWasDisabled(true);
}

// Records the id only and loads nothing, so a test can check where the game asked to go (home
// gives {1}).
void RunRoot::loadView(int viewId, LDictionary*) { requestedViews.push_back(viewId); }

bool RunRoot::openGame() {
    game = GameView::create(this, this, LDictionary::create());
    if (!game) return false;
    addViewWithID(game, 2);
    showView(2);
    return true;
}

// Uses the position from the last draw; for example drawX 100 and width 40 give x = 120.
Vector centreOf(BaseElement* e) { return Vector{e->drawX + e->width / 2, e->drawY + e->height / 2}; }

GameRun::GameRun(RunOptions options) : options_(options) {
    g_options = options;
    // An overwrite flag of 0 keeps any value the caller set; the XDG variables below use 1 so each
    // run gets its own new temporary folders.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LF_BUNDLE_DIR", LF_RUN_BUNDLE_DIR, 0);
    dataHome_ = lftest::makeTempDir("game-run-data");
    cacheHome_ = lftest::makeTempDir("game-run-cache");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    setenv("XDG_CACHE_HOME", cacheHome_.c_str(), 1);
    LNative::PreferencesStore::instance().reset();
    // The same seed gives each run the same random sequence.
    LRandom::seed(options.seed);
    lf_audio::useLoopbackDevice(options.loopbackRate);
}

GameRun::~GameRun() {
    // The shell is finished before the application is destroyed; the globals start set are then
    // cleared so that a later GameRun in the same process starts from nothing.
    if (shell_) shell_->finish();
    shell_.reset();
    LF::Application::destroyInstance();
    if (g_boxes) g_boxes->release();
    g_boxes = nullptr;
    GameInfo::setCurrentBox(nullptr);
    GameInfo::setCurrentBoxParameters(nullptr);
    AlertPopups::instance().reset();
    AdsParameters::instance()->parse(nullptr);
    LAutoReleasePool::instance()->performAutorelease();
    LF::ApplicationFacade::activeFacade_.reset();
    LNative::PreferencesStore::instance().reset();
    lf_audio::useLoopbackDevice(0);
}

bool GameRun::start(std::string* why) {
    // Every failure path writes its reason through why, so it must not be null.
    if (!std::getenv("LF_BUNDLE_DIR")) {
        *why = "LF_BUNDLE_DIR is not set";
        return false;
    }
    // These must be installed before the shell starts, because the launch builds the application
    // through them.
    LF::ApplicationFacade::activeFacade_ = std::make_shared<RunFacade>();
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    LF::Application::setFactory([]() -> LF::Application* { return new RunApp; });
    LF::Linux::ShellOptions so;
    so.windowWidth = options_.width;
    so.windowHeight = options_.height;
    // The shell reads its clock from now_, so time moves only when frames() advances it, starting
    // at 10 s.
    shell_ = std::make_unique<LF::Linux::Shell>(so, [this] { return now_; });
    // The launch makes the application, its managers and the run root.
    if (!shell_->start()) {
        *why = std::string("the shell did not start: ") + SDL_GetError();
        return false;
    }
    LF::Application* app = LF::Application::existingInstance();
    auto* res = app ? dynamic_cast<LTResourceMgr*>(app->getResourceMgr()) : nullptr;
    auto* root = app ? dynamic_cast<RunRoot*>(app->getRootView()) : nullptr;
    if (!res || !root) {
        *why = "no resource manager or root view";
        return false;
    }
    loadGamePacks(res);
    // The first game-pack id that did not load is named in the reason.
    for (const int* id = PACK_GAME; *id >= 0; ++id)
        if (!res->hasResource(*id)) {
            *why = "resource " + std::to_string(*id) + " of the game pack did not load";
            return false;
        }

    // The bundle's configuration and box 1; a player past the tutorial with
    // a few games behind them.
    XMLNode* config = ConfigManager::getConfig();
    if (!config) {
        *why = "the bundle's configuration does not parse";
        return false;
    }
    // The ad switches read the same document (the game's start-up does so).
    AdsParameters::instance()->parse(config);
    // Retained for the life of the run and released in the destructor; id 0 is the box the
    // comments call box 1.
    g_boxes = BoxManager::createWithConfigXml(config);
    g_boxes->retain();
    GameInfo::setCurrentBox(g_boxes->getBoxWithId(0));
    // The box's own pictures (its background and side walls), which the
    // game's loading screen loads once the player has chosen the box.
    if (const int* pack = GameInfo::getCurrentBox()->getPackGameId()) {
        res->initLoading();
        res->loadPack(pack);
        res->loadImmediately(true);
        for (; *pack >= 0; ++pack)
            if (!res->hasResource(*pack)) {
                *why = "resource " + std::to_string(*pack) + " of box 1 did not load";
                return false;
            }
    }
    GameInfo::setTutorialNeededGlobal(false);
    GameInfo::setTutorialNeeded(false);
    // Stored before startGameWithReason, which counts the new game as played: gamesPlayed 4 makes
    // GameInfo report 5.
    Preferences::myInstance->setIntForKey(options_.gamesPlayed, props[PROPS_GAMES_PLAYED], true);
    GameInfo::startGameWithReason(START_GAME_REASON_START);

    if (!root->openGame()) {
        *why = "the game screen could not be built";
        return false;
    }
    // One frame, so that elements have draw positions before a test calls centreOf.
    frames(1);
    return true;
}

void GameRun::frames(int n) {
    for (int i = 0; i < n; ++i) {
        shell_->pumpEvents();
        // The clock moves between handling events and rendering, so 60 calls make one second of
        // game time.
        now_ += 1.0 / 60.0;
        shell_->renderFrame();
    }
}

// Press and release go out in separate frames, so the game sees them in two updates. The
// coordinates are truncated to whole pixels.
void GameRun::click(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(x);
    e.button.y = int(y);
    SDL_PushEvent(&e);
    frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    frames(1);
}

void GameRun::key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
    frames(1);
}

// Both events are handled in the same frame and carry no position, so they are at (0, 0).
void GameRun::mouseButton(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    frames(1);
}

void GameRun::window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    // The shell's window id is set so that SDL sends the event to that window.
    e.window.windowID = SDL_GetWindowID(shell_->window());
    SDL_PushEvent(&e);
    frames(1);
}

bool GameRun::grabFrame(std::vector<uint8_t>& rgba) {
    g_grabInto = &rgba;
    g_grab = true;
    g_grabbed = false;
    frames(1);
    // Cleared so that a later draw never writes into the caller's vector after this call returns.
    g_grabInto = nullptr;
    return g_grabbed;
}

bool GameRun::screenshot(const std::string& path) {
    std::vector<uint8_t> px;
    // Short-circuits: when the grab fails, no file is written.
    return grabFrame(px) && LF::Linux::writePngFile(path, px.data(), options_.width, options_.height);
}

// Null when there is no application or its root view is not a RunRoot.
GameView* GameRun::game() const { return root() ? root()->game : nullptr; }

RunRoot* GameRun::root() const {
    LF::Application* app = LF::Application::existingInstance();
    return app ? dynamic_cast<RunRoot*>(app->getRootView()) : nullptr;
}

}  // namespace gamerun
