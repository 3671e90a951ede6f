#pragma once
// The Linux platform shell: one SDL window with an OpenGL ES 2.0 context and
// the frame loop that drives the program through the active application
// facade. It reports launching with the drawable size in pixels, each
// frame's clamped time step, the frame draw, every change of the drawable's
// size (in event order, so that touches after a resize use the new size),
// lifecycle events and numbered touches, and presents
// the colour buffer after each frame.
//
// Headless and test runs are set through environment variables only (see
// ShellOptions::fromEnvironment).
//
// The window and its GL context are made once per process and kept until it
// exits: destroying a context does not give back all the driver allocated
// for it. A later shell in the same process (tests) takes them over.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/FixedStepper.h"

union SDL_Event;
struct SDL_Window;

namespace LF::Linux {

struct ShellOptions {
    // Frames to draw before the program ends by itself; negative: no limit.
    int frameLimit = -1;
    // Fixed time step in seconds for every frame after the first; negative:
    // the monotonic clock decides. With a fixed step the loop does not wait
    // for the display.
    double fixedStep = -1.0;
    // Where the last drawn frame is written as PNG at the end; empty: none.
    std::string screenshotPath;
    // Window size in screen coordinates; 0: a portrait 2:3 default.
    int windowWidth = 0;
    int windowHeight = 0;
    // A file of scripted inputs (see InputScript); empty: none.
    std::string inputScriptPath;

    // LF_FRAMES, LF_FIXED_STEP, LF_SCREENSHOT, LF_WINDOW_SIZE ("WxH"),
    // LF_INPUT_SCRIPT. Malformed values are ignored.
    static ShellOptions fromEnvironment();
};

// Inputs played into the program at given frames, as if a person gave
// them: one per line, "FRAME ACTION [ARGS]", where FRAME counts the frames
// drawn before the input arrives (0: before the first frame after launch)
// and positions are fractions (0 to 1) of the drawable's width and height:
//
//   FRAME down X Y | move X Y | up X Y    the left mouse button
//   FRAME tap X Y                          down now, up one frame later
//   FRAME back                             the Escape key
//   FRAME size W H                         the window resized to W x H
//                                          screen coordinates, taken at
//                                          once; needs a window system
//                                          (refused under the offscreen
//                                          video driver, whose surface
//                                          keeps its first size)
//   FRAME shot PATH                        the frame drawn next as a PNG
//   FRAME quit                             the window's close button
//
// Blank lines and lines starting with '#' are ignored; a malformed line
// refuses the script with its line number.
struct ScriptedInput {
    enum Kind { DOWN, MOVE, UP, BACK, SHOT, QUIT, SIZE };
    int frame = 0;
    Kind kind = DOWN;
    float x = 0, y = 0;
    int width = 0, height = 0;
    std::string path;
};
bool parseInputScript(const std::string& text, std::vector<ScriptedInput>* out, std::string* error);

class Shell {
public:
    // Seconds from any fixed origin; must not go backwards.
    using Clock = std::function<double()>;

    // Without a clock the shell reads the monotonic clock.
    explicit Shell(ShellOptions options, Clock clock = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The shell that is running, or null.
    static Shell* current();

    // Everything in one call: start, frames until the limit or a quit
    // request, the screenshot (when asked for), then finish. Returns the
    // process exit status: 0, 1 when the window, the context or the
    // screenshot failed, or the status the game ended itself with
    // (ApplicationFunctionality::exitWithStatus).
    int run();

    // SIGTERM and SIGINT end the program through the shell (SDL turns them
    // into a quit request once it has started), and the shell takes them
    // only from the end of its start's window setup on; until then this
    // holds them (blocks them on the calling thread and on the threads it
    // starts from now on) so that one sent earlier is not lost and does not
    // kill the process, but ends the run once the shell can take it. A
    // program calls it as early as it can, before its other threads start
    // (the game's from its pre-initialiser, before the static
    // initialisers, and again in main); start calls it too.
    static void holdTerminationSignals();

    // Opens SDL, tells the facade the launch is coming (with the window's
    // size) before it makes the window and the context, reports launching
    // with the drawable size and draws the first frame, then reports
    // becoming active.
    // Without launch only the window and the context are made, for a driver
    // (the test harness's player) that reports launching and frames to the
    // facade itself; finish still ends the program as usual.
    bool start(bool launch = true);
    // Handles every pending event. False once a quit was requested.
    bool pumpEvents();
    // One frame: time step, surface check, the game's fixed steps (one
    // update of 0 when the frame completes no step), draw, present.
    void renderFrame();
    // Ends the program: resign (when active), background (when in the
    // foreground), terminate, then the application object is deleted and
    // the window hidden.
    void finish();

    // Translates one platform event into facade calls (keys go to an alert
    // instead while one is shown).
    void handleEvent(const SDL_Event& event);
    // Forgets every tracked touch without reporting anything.
    void cancelAllTouches();

    bool isActive() const { return active_; }
    bool isInForeground() const { return inForeground_; }
    bool quitRequested() const { return quitRequested_; }
    int framesDrawn() const { return framesDrawn_; }
    int nextTouchId() const { return nextTouchId_; }
    size_t trackedTouchCount() const { return touches_.size(); }
    SDL_Window* window() const { return window_; }
    // The size last reported to the facade (pixels).
    int surfaceWidth() const { return surfaceWidth_; }
    int surfaceHeight() const { return surfaceHeight_; }
    const ShellOptions& options() const { return options_; }

    // The time step handed to update for a raw clock difference.
    static float clampStep(double dt);
    // The screen's scale: drawable pixels per window coordinate (1 when
    // either size is unknown).
    static float screenScale(int windowWidth, int drawableWidth);

private:
    using TouchKey = std::pair<int64_t, int64_t>;

    void touchBegan(TouchKey key, float x, float y);
    void touchMoved(TouchKey key, float x, float y);
    void touchEnded(TouchKey key, float x, float y, bool cancelled);
    void cancelTouchesReporting();
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void mousePixels(int wx, int wy, float& x, float& y) const;
    void drawableSize(int& w, int& h) const;
    // Reports a drawable size of w x h pixels to the facade when it is new.
    void takeSurfaceSize(int w, int h);
    // The window became windowWidth x windowHeight screen coordinates: its
    // drawable size is taken at once, while the game is active.
    void takeResizedWindow(int windowWidth, int windowHeight);
    // Tells Device the window's current screen scale (its density follows).
    void reportScreenScale() const;
    void captureFrame();
    // While an alert is on the screen the keyboard answers the newest one:
    // Return presses its default button, Escape its first, typing edits its
    // text. True when the event went to an alert.
    bool answerAlert(const SDL_Event& event);
    void waitForDisplay(double frameStart);
    // Undoes holdTerminationSignals once SDL handles the signals.
    void takeTerminationSignals();
    // Delivers the scripted inputs due before the next frame.
    void playScript();
    bool writeShot(const std::string& path);

    ShellOptions options_;
    Clock clock_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool launched_ = false;
    bool active_ = false;
    bool inForeground_ = true;
    bool quitRequested_ = false;
    bool firstFrame_ = true;
    bool hasSurface_ = false;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    double previousTime_ = 0.0;
    int framesDrawn_ = 0;
    double framePeriod_ = 1.0 / 60.0;
    LF::FixedStepper stepper_;

    std::map<TouchKey, int> touches_;
    int nextTouchId_ = 0;

    std::vector<ScriptedInput> script_;
    size_t scriptPos_ = 0;
    std::vector<std::string> pendingShots_;
    bool shotsOk_ = true;

    std::vector<uint8_t> lastFrame_;
    int lastFrameWidth_ = 0;
    int lastFrameHeight_ = 0;
};

// The program's entry: installs the default facade (the arguments are not
// used), keeps what static initialisers autoreleased, installs the platform
// input manager and runs a shell configured from the environment.
int runMain(int argc, char** argv);

}  // namespace LF::Linux
