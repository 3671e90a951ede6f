#pragma once
// A whole game screen in a headless window: the real shell (SDL offscreen,
// OpenGL ES on Mesa) drives a small application whose root view holds the
// game screen, with the built bundle loaded through the game's resource
// manager, the bundle's configuration and box 1. Tests advance it frame by
// frame at 60 frames a second, give it mouse clicks, keys and window events
// as a person would, and read back what the screen drew.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classes/game/views/GameView.h"
#include "core/View.h"
#include "shell/linux/Shell.h"

class BoxManager;

namespace gamerun {

// The root view of the run: it opens the game screen as its child view 2
// and records where the game screen asked to go next. Once per frame it
// draws the queued system alerts on the current screen, as the game's
// own root view does.
class RunRoot : public View, public GameViewRoot {
public:
    const char* className() const override { return "RunRoot"; }
    void update(float dt) override;
    void setEnabled(bool enabled) override;
    void loadView(int viewId, LDictionary* parameters) override;
    // Builds the game screen and shows it; false when it could not be made.
    bool openGame();
    GameView* game = nullptr;  // child view 2
    std::vector<int> requestedViews;
};

struct RunOptions {
    int width = 640;
    int height = 960;
    // Sample rate of a loopback audio device (0: OpenAL's default device).
    int loopbackRate = 0;
    // Games already played before this one (the revive gate reads it).
    int gamesPlayed = 5;
    uint32_t seed = 12345;
};

class GameRun {
public:
    explicit GameRun(RunOptions options = {});
    ~GameRun();

    // Starts the shell, loads the packs of a game and opens the game
    // screen. False (with a reason) when something is missing.
    bool start(std::string* why);

    // n frames of 1/60 s, the pending events handled before each.
    void frames(int n);
    // Frames until the predicate holds; false when it did not within
    // the limit.
    template <class P>
    bool framesUntil(P pred, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            frames(1);
        }
        return pred();
    }

    // Input as a person gives it (logic units are surface pixels here).
    void click(float x, float y);
    void key(SDL_Keycode key);
    void mouseButton(Uint8 button);
    void window(Uint8 event);

    // The next frame's picture, top row first (RGBA); false when reading
    // back failed.
    bool grabFrame(std::vector<uint8_t>& rgba);
    bool screenshot(const std::string& path);

    GameView* game() const;
    RunRoot* root() const;
    LF::Linux::Shell* shell() const { return shell_.get(); }
    int width() const { return options_.width; }
    int height() const { return options_.height; }

private:
    RunOptions options_;
    std::unique_ptr<LF::Linux::Shell> shell_;
    double now_ = 10.0;
    std::string dataHome_, cacheHome_;
};

// The centre of an element on the surface, from its last draw.
Vector centreOf(BaseElement* e);

}  // namespace gamerun
