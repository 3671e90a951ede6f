#include "shell/linux/Shell.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "buildconfig/LBuildConfig.h"
#include "core/Application.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "shell/linux/PlatformInputManager.h"
#include "core/linux/PngWriter.h"
#include "gfx/GLFrame.h"
#include "gfx/Texture2D.h"
#include "gfx/linux/DriverCache.h"
#include "gfx/linux/GLSurface.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "native/AlertPresenter.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/Device.h"
#include "native/MainQueue.h"
#include "native/Threads.h"
#include "sys/Memory.h"
#include "sys/Thread.h"

namespace LF::Linux {

namespace {

Shell* gCurrentShell = nullptr;

// The left mouse button is one more finger with a key no touch device uses.
constexpr std::pair<int64_t, int64_t> kMouseKey{INT64_MIN, 0};

// How long the end of the program waits for worker threads (downloads are
// told to give up, which takes them well under a second).
constexpr double kWorkerWaitSeconds = 3.0;
// The scheduling slice the frame thread asks for (see start()).
constexpr unsigned kFrameSchedulingSliceMicroseconds = 1000;

ApplicationFacade* facade() { return ApplicationFacade::activeFacade_.get(); }

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool parseInt(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

ShellOptions ShellOptions::fromEnvironment() {
    ShellOptions o;
    long v = 0;
    if (parseInt(std::getenv("LF_FRAMES"), 0, INT_MAX, v)) o.frameLimit = int(v);
    if (const char* step = std::getenv("LF_FIXED_STEP"); step && *step) {
        errno = 0;
        char* end = nullptr;
        double d = std::strtod(step, &end);
        if (errno == 0 && end != step && *end == '\0' && d >= 0.0 && d <= 3600.0) o.fixedStep = d;
    }
    if (const char* shot = std::getenv("LF_SCREENSHOT"); shot && *shot) o.screenshotPath = shot;
    if (const char* size = std::getenv("LF_WINDOW_SIZE"); size && *size) {
        std::string s(size);
        size_t x = s.find('x');
        long w = 0, h = 0;
        if (x != std::string::npos && parseInt(s.substr(0, x).c_str(), 1, 16384, w) &&
            parseInt(s.substr(x + 1).c_str(), 1, 16384, h)) {
            o.windowWidth = int(w);
            o.windowHeight = int(h);
        }
    }
    if (const char* script = std::getenv("LF_INPUT_SCRIPT"); script && *script) o.inputScriptPath = script;
    return o;
}

bool parseInputScript(const std::string& text, std::vector<ScriptedInput>* out, std::string* error) {
    // A script is outside data: bounded in size and in entries.
    constexpr size_t kMaxBytes = 1u << 20;
    if (!out) return false;
    out->clear();
    auto refuse = [&](const std::string& why) {
        out->clear();
        if (error) *error = why;
        return false;
    };
    if (text.size() > kMaxBytes) return refuse("input script over 1 MiB");
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream in(line);
        std::string frameText, action;
        if (!(in >> frameText) || frameText[0] == '#') continue;
        auto bad = [&](const std::string& why) { return refuse("line " + std::to_string(lineNo) + ": " + why); };
        long frame = 0;
        if (!parseInt(frameText.c_str(), 0, INT_MAX - 1, frame)) return bad("the frame must be a whole number");
        if (!(in >> action)) return bad("no action");
        ScriptedInput e;
        e.frame = int(frame);
        auto position = [&]() {
            std::string xs, ys, rest;
            if (!(in >> xs >> ys) || (in >> rest)) return false;
            char* end = nullptr;
            e.x = std::strtof(xs.c_str(), &end);
            if (*end || !(e.x >= 0.0f && e.x <= 1.0f)) return false;
            e.y = std::strtof(ys.c_str(), &end);
            return !*end && e.y >= 0.0f && e.y <= 1.0f;
        };
        std::string rest;
        if (action == "down" || action == "move" || action == "up" || action == "tap") {
            if (!position()) return bad("expected X Y, fractions from 0 to 1");
            e.kind = action == "down" ? ScriptedInput::DOWN
                     : action == "move" ? ScriptedInput::MOVE
                                        : action == "up" ? ScriptedInput::UP : ScriptedInput::DOWN;
            out->push_back(e);
            if (action == "tap") {
                e.kind = ScriptedInput::UP;
                e.frame += 1;
                out->push_back(e);
            }
        } else if (action == "back" || action == "quit") {
            if (in >> rest) return bad("\"" + action + "\" takes nothing");
            e.kind = action == "back" ? ScriptedInput::BACK : ScriptedInput::QUIT;
            out->push_back(e);
        } else if (action == "size") {
            std::string ws, hs;
            long w = 0, h = 0;
            if (!(in >> ws >> hs) || (in >> rest) || !parseInt(ws.c_str(), 1, 16384, w) ||
                !parseInt(hs.c_str(), 1, 16384, h))
                return bad("expected W H, whole numbers from 1 to 16384");
            e.kind = ScriptedInput::SIZE;
            e.width = int(w);
            e.height = int(h);
            out->push_back(e);
        } else if (action == "shot") {
            if (!(in >> e.path) || (in >> rest)) return bad("expected one path");
            e.kind = ScriptedInput::SHOT;
            out->push_back(e);
        } else {
            return bad("unknown action \"" + action + "\"");
        }
        if (out->size() > 100000) return refuse("more than 100000 scripted inputs");
    }
    std::stable_sort(out->begin(), out->end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
    if (error) error->clear();
    return true;
}

Shell::Shell(ShellOptions options, Clock clock) : options_(std::move(options)), clock_(std::move(clock)) {
    if (!clock_) clock_ = monotonicSeconds;
}

Shell::~Shell() { finish(); }

Shell* Shell::current() { return gCurrentShell; }

float Shell::clampStep(double dt) { return FixedStepper::clampStep(dt); }

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void Shell::holdTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Shell::takeTerminationSignals() {
    // SDL's handlers (installed by SDL_Init) turn a signal held meanwhile
    // into a quit request at the next event pump.
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool Shell::start(bool launch) {
    if (started_) return window_ != nullptr;
    started_ = true;
    // Until the events made before the window are flushed below, a quit
    // request would be flushed with them.
    holdTerminationSignals();
    gCurrentShell = this;
    // The GL driver reads its settings when it loads; its disk cache is
    // turned off now, before any other thread runs, when its folder cannot
    // take it (a full disk would make the driver fault).
    driver_cache::prepare();
    // Decoded pictures are let go after their upload: their memory must
    // leave the process then, not stay in the heap.
    LSys::returnLargeBlocksToTheSystem();
    // Memory freed by the loader thread serves the main thread's next needs.
    LSys::shareOneHeapBetweenThreads();
    // A frame's work is short and comes once per display period. On a
    // loaded machine the kernel's default slice (3 ms) lets every busy task
    // ahead finish its slice before a woken frame thread runs; a 1 ms
    // request puts the frame and the GL driver's threads (started later,
    // they inherit it) ahead sooner, with no more processor time than their
    // share. See docs/architecture.md, "Frames on a loaded machine".
    LSys::askShortSchedulingSlice(kFrameSchedulingSliceMicroseconds);
    LNative::ApplicationFunctionality::clearRequestedExit();
    if (!options_.inputScriptPath.empty()) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!LNative::FileManager::readBytes(options_.inputScriptPath, bytes, 1u << 20) ||
            !parseInputScript(std::string(bytes.begin(), bytes.end()), &script_, &error)) {
            std::fprintf(stderr, "The input script %s cannot be used: %s\n", options_.inputScriptPath.c_str(),
                         error.empty() ? "it cannot be read" : error.c_str());
            return false;
        }
    }

    // Fingers and the mouse stay apart: no synthetic events either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // The offscreen driver's drawing surface keeps the size it was made
    // with while the window reports a new one: a resized frame would be
    // drawn cut. A script that resizes the window needs a window system.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0 &&
        std::any_of(script_.begin(), script_.end(),
                    [](const ScriptedInput& e) { return e.kind == ScriptedInput::SIZE; })) {
        std::fprintf(stderr,
                     "The input script %s cannot be used: its size steps need a window system (the offscreen video "
                     "driver keeps the window's first size); run it with a display, e.g. under Xvfb with "
                     "SDL_VIDEODRIVER=x11\n",
                     options_.inputScriptPath.c_str());
        return false;
    }

    int w = options_.windowWidth, h = options_.windowHeight;
    if (w <= 0 || h <= 0) {
        // Portrait 2:3, as tall as the screen comfortably allows.
        h = 960;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::min(h, usable.h * 9 / 10);
        if (h < 150) h = 150;
        w = h * 2 / 3;
    }
    // What the first frame needs and can make without a GL context starts
    // now, on other threads, while the driver loads and the window is made.
    // The window's size is the drawable size expected.
    if (launch)
        if (ApplicationFacade* f = facade()) f->onApplicationWillFinishLaunching(float(w), float(h));
    GLSurfaceRequest request;
    request.title = "Nibblo";
    request.width = w;
    request.height = h;
    request.windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    request.depthBits = LBuildConfig::depthBufferBits;
    request.stencilBits = LBuildConfig::stencilBufferBits;
    GLSurface surface;
    std::string error;
    if (!processGLSurface(request, &surface, &error)) {
        std::fprintf(stderr, "No window with an OpenGL ES 2.0 context: %s\n", error.c_str());
        return false;
    }
    // A later shell in the same process takes over the window (made at this
    // size and shown when it is new).
    SDL_SetWindowSize(surface.window, w, h);
    SDL_ShowWindow(surface.window);
    window_ = surface.window;
    context_ = surface.context;
    // What happened to the window before this shell took it is not news.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    takeTerminationSignals();
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        framePeriod_ = 1.0 / mode.refresh_rate;

    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    reportScreenScale();
    launched_ = true;
    active_ = true;
    inForeground_ = true;
    firstFrame_ = true;
    if (!launch) return true;
    if (ApplicationFacade* f = facade()) f->onApplicationDidFinishLaunching(float(dw), float(dh));
    // The first frame is drawn before launching is over.
    renderFrame();
    becomeActive();
    return true;
}

void Shell::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

float Shell::screenScale(int windowWidth, int drawableWidth) {
    if (windowWidth <= 0 || drawableWidth <= 0) return 1.0f;
    return float(drawableWidth) / float(windowWidth);
}

void Shell::reportScreenScale() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    Device::setScreenScale(screenScale(ww, dw));
}

void Shell::mousePixels(int wx, int wy, float& x, float& y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    float sx = (ww > 0 && dw > 0) ? float(dw) / float(ww) : 1.0f;
    float sy = (wh > 0 && dh > 0) ? float(dh) / float(wh) : 1.0f;
    x = float(wx) * sx;
    y = float(wy) * sy;
}

void Shell::renderFrame() {
    if (!window_ || !context_) return;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));

    double now = clock_();
    double dt = firstFrame_ ? 0.0 : now - previousTime_;
    previousTime_ = now;
    if (options_.fixedStep >= 0.0 && !firstFrame_) dt = options_.fixedStep;

    int w = 0, h = 0;
    drawableSize(w, h);
    takeSurfaceSize(w, h);

    // Work handed over by other threads, and answers to alerts, reach the
    // game on this thread before the frame's update.
    LNative::MainQueue::drain();
    AlertPresenter::deliverPendingAnswers();
    if (firstFrame_) stepper_.reset();
    int steps = stepper_.advance(dt);
    if (ApplicationFacade* f = facade()) {
        if (steps == 0) f->update(0.0f);
        for (int i = 0; i < steps; ++i) f->update(float(LF::FixedStepper::kStep));
        f->draw();
    }
    if (!options_.screenshotPath.empty()) captureFrame();
    if (!pendingShots_.empty()) {
        captureFrame();
        for (const std::string& path : pendingShots_) shotsOk_ = writeShot(path) && shotsOk_;
        pendingShots_.clear();
    }
    SDL_GL_SwapWindow(window_);
    firstFrame_ = false;
    ++framesDrawn_;
}

void Shell::takeSurfaceSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    // Every new size is reported, whatever its shape: a desktop window is
    // resized and maximised at will, and the game shows its picture scaled
    // into it between bars rather than cut or stale.
    if (hasSurface_ && w == surfaceWidth_ && h == surfaceHeight_) return;
    hasSurface_ = true;
    surfaceWidth_ = w;
    surfaceHeight_ = h;
    // The window may have moved to a screen of another scale.
    reportScreenScale();
    if (ApplicationFacade* f = facade()) f->onPhysicalSizeChanged(float(w), float(h));
}

void Shell::takeResizedWindow(int windowWidth, int windowHeight) {
    // Only while the game runs frames: an inactive game is told the size
    // by its next frame anyway.
    if (!active_ || !launched_) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    // The event's window size in drawable pixels (HiDPI), at the window's
    // current scale.
    const int w = ww > 0 && dw > 0 ? int(std::lround(double(windowWidth) * dw / ww)) : windowWidth;
    const int h = wh > 0 && dh > 0 ? int(std::lround(double(windowHeight) * dh / wh)) : windowHeight;
    takeSurfaceSize(w, h);
}

void Shell::captureFrame() {
    int w = 0, h = 0;
    drawableSize(w, h);
    if (GLFrame::readPixelsTopDown(w, h, lastFrame_)) {
        lastFrameWidth_ = w;
        lastFrameHeight_ = h;
    }
}

bool Shell::writeShot(const std::string& path) {
    if (lastFrame_.empty() || writePngFile(path, lastFrame_.data(), lastFrameWidth_, lastFrameHeight_)) return true;
    std::fprintf(stderr, "The screenshot could not be written to %s\n", path.c_str());
    return false;
}

void Shell::playScript() {
    while (scriptPos_ < script_.size() && script_[scriptPos_].frame <= framesDrawn_) {
        const ScriptedInput& e = script_[scriptPos_++];
        int dw = 0, dh = 0;
        drawableSize(dw, dh);
        float x = e.x * float(dw), y = e.y * float(dh);
        switch (e.kind) {
            case ScriptedInput::DOWN:
                touchBegan(kMouseKey, x, y);
                break;
            case ScriptedInput::MOVE:
                touchMoved(kMouseKey, x, y);
                break;
            case ScriptedInput::UP:
                touchEnded(kMouseKey, x, y, false);
                break;
            case ScriptedInput::BACK:
                if (ApplicationFacade* f = facade()) f->onHardwareBackButtonPressed();
                break;
            case ScriptedInput::SHOT:
                pendingShots_.push_back(e.path);
                break;
            case ScriptedInput::SIZE:
                // As a window manager would: the window takes the new size
                // at once, and the inputs after it in the same frame land on
                // the layout drawn for it.
                if (window_) {
                    SDL_SetWindowSize(window_, e.width, e.height);
                    int w = 0, h = 0;
                    drawableSize(w, h);
                    takeSurfaceSize(w, h);
                }
                break;
            case ScriptedInput::QUIT:
                quitRequested_ = true;
                break;
        }
    }
}

bool Shell::pumpEvents() {
    if (!sdlStarted_) return !quitRequested_;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    return !quitRequested_;
}

void Shell::waitForDisplay(double frameStart) {
    // Where the swap already waited for the display this sleeps for nothing;
    // where it does not (offscreen), it keeps the loop at the display rate.
    double left = framePeriod_ - (monotonicSeconds() - frameStart);
    if (left > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

int Shell::run() {
    if (!start()) {
        finish();
        return 1;
    }
    while (!quitRequested_) {
        if (options_.frameLimit >= 0 && framesDrawn_ >= options_.frameLimit) break;
        double frameStart = monotonicSeconds();
        if (!pumpEvents()) break;
        if (active_) playScript();
        // The game asked to end (its exit popup).
        if (quitRequested_ || LNative::ApplicationFunctionality::isExitRequested()) break;
        if (active_) {
            renderFrame();
            if (options_.fixedStep < 0.0) waitForDisplay(frameStart);
        } else {
            SDL_WaitEventTimeout(nullptr, 100);
        }
    }
    bool shotOk = true;
    if (!options_.screenshotPath.empty()) {
        shotOk = !lastFrame_.empty() &&
                 writePngFile(options_.screenshotPath, lastFrame_.data(), lastFrameWidth_, lastFrameHeight_);
        if (!shotOk) std::fprintf(stderr, "The screenshot could not be written to %s\n", options_.screenshotPath.c_str());
    }
    finish();
    if (!shotOk || !shotsOk_) return 1;
    // The game may have ended itself because it cannot go on.
    return LNative::ApplicationFunctionality::isExitRequested() ? LNative::ApplicationFunctionality::requestedExitStatus()
                                                               : 0;
}

void Shell::finish() {
    if (finished_) return;
    finished_ = true;
    if (launched_) {
        if (active_) resignActive();
        if (inForeground_) enterBackground();
        if (ApplicationFacade* f = facade()) f->onApplicationWillTerminate();
        // Downloads and other workers are told to stop and waited for, so
        // that none of them posts into an application being taken down.
        if (!LNative::Threads::shutdown(kWorkerWaitSeconds))
            std::fprintf(stderr, "%d worker threads still running at exit\n", LNative::Threads::runningTasks());
        Application::destroyInstance();
        // Whatever the application released on its way out.
        LAutoReleasePool::instance()->performAutorelease();
        LNative::Threads::resume();
    }
    // A picture still decoding ahead (the launch was cut short, or never
    // got as far as taking it) is waited for: its thread must not run on
    // while the process ends.
    Texture2D::dropDecodedAhead();
    // A start that failed after SDL started still left the signals held.
    if (sdlStarted_) takeTerminationSignals();
    // The window and its context stay for the process (see Shell.h); the
    // window is only hidden.
    if (window_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_HideWindow(window_);
    }
    window_ = nullptr;
    context_ = nullptr;
    touches_.clear();
    nextTouchId_ = 0;
    if (gCurrentShell == this) gCurrentShell = nullptr;
}

// ---- lifecycle ----

void Shell::resignActive() {
    cancelTouchesReporting();
    active_ = false;
    if (ApplicationFacade* f = facade()) f->onApplicationWillResignActive();
    // The surface is given up: the next frame starts afresh and reports
    // the size again.
    hasSurface_ = false;
    firstFrame_ = true;
}

void Shell::becomeActive() {
    active_ = true;
    if (ApplicationFacade* f = facade()) f->onApplicationDidBecomeActive();
    firstFrame_ = true;
}

void Shell::enterBackground() {
    inForeground_ = false;
    if (ApplicationFacade* f = facade()) f->onApplicationDidEnterBackground();
}

void Shell::enterForeground() {
    inForeground_ = true;
    if (ApplicationFacade* f = facade()) f->onApplicationWillEnterForeground();
}

// ---- touches ----

void Shell::touchBegan(TouchKey key, float x, float y) {
    auto it = touches_.find(key);
    int id;
    if (it == touches_.end()) {
        id = nextTouchId_++;
        touches_.emplace(key, id);
    } else {
        id = it->second;
    }
    if (ApplicationFacade* f = facade()) f->onTouchBegan(id, x, y);
}

void Shell::touchMoved(TouchKey key, float x, float y) {
    auto it = touches_.find(key);
    if (it == touches_.end()) return;
    if (ApplicationFacade* f = facade()) f->onTouchMoved(it->second, x, y);
}

void Shell::touchEnded(TouchKey key, float x, float y, bool cancelled) {
    auto it = touches_.find(key);
    if (it == touches_.end()) return;
    int id = it->second;
    touches_.erase(it);
    if (ApplicationFacade* f = facade()) {
        if (cancelled)
            f->onTouchCancelled(id, x, y);
        else
            f->onTouchEnded(id, x, y);
    }
    if (touches_.empty()) nextTouchId_ = 0;
}

void Shell::cancelAllTouches() {
    touches_.clear();
    nextTouchId_ = 0;
}

void Shell::cancelTouchesReporting() {
    if (touches_.empty()) return;
    // Where each finger is now; the mouse from its current position.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    float px = 0, py = 0;
    mousePixels(mx, my, px, py);
    std::vector<std::pair<TouchKey, int>> live(touches_.begin(), touches_.end());
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [key, id] : live) {
        float x = px, y = py;
        if (key != kMouseKey) {
            int n = SDL_GetNumTouchFingers(key.first);
            int dw = 0, dh = 0;
            drawableSize(dw, dh);
            for (int i = 0; i < n; ++i) {
                SDL_Finger* finger = SDL_GetTouchFinger(key.first, i);
                if (finger && finger->id == key.second) {
                    x = finger->x * float(dw);
                    y = finger->y * float(dh);
                }
            }
        }
        touchEnded(key, x, y, true);
    }
}

// ---- events ----

void Shell::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quitRequested_ = true;
            break;
        case SDL_APP_LOWMEMORY:
            if (ApplicationFacade* f = facade()) f->onApplicationDidReceiveMemoryWarning();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (active_) resignActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!inForeground_) enterForeground();
                    if (!active_) becomeActive();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (active_) resignActive();
                    if (inForeground_) enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (!inForeground_) enterForeground();
                    if (!active_) becomeActive();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quitRequested_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Taken in the order of the events: a touch that follows
                    // in the same pump is converted, and tested against the
                    // bars, with the new drawn area.
                    takeResizedWindow(event.window.data1, event.window.data2);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            if (answerAlert(event)) break;
            if (ApplicationFacade* f = facade()) {
                SDL_Keycode k = event.key.keysym.sym;
                if (k == SDLK_ESCAPE || k == SDLK_AC_BACK)
                    f->onHardwareBackButtonPressed();
                else if (k == SDLK_MENU || k == SDLK_APPLICATION)
                    f->onHardwareMenuButtonPressed();
            }
            break;
        case SDL_TEXTINPUT:
            answerAlert(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            // A mouse's back button is the hardware back button (on press).
            if (event.button.button == SDL_BUTTON_X1) {
                if (event.type == SDL_MOUSEBUTTONDOWN && AlertPresenter::shownCount() <= 0)
                    if (ApplicationFacade* f = facade()) f->onHardwareBackButtonPressed();
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT) break;
            {
                float x, y;
                mousePixels(event.button.x, event.button.y, x, y);
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    touchBegan(kMouseKey, x, y);
                else
                    touchEnded(kMouseKey, x, y, false);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            {
                float x, y;
                mousePixels(event.motion.x, event.motion.y, x, y);
                touchMoved(kMouseKey, x, y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int dw = 0, dh = 0;
            drawableSize(dw, dh);
            float x = event.tfinger.x * float(dw);
            float y = event.tfinger.y * float(dh);
            TouchKey key{int64_t(event.tfinger.touchId), int64_t(event.tfinger.fingerId)};
            if (event.type == SDL_FINGERDOWN)
                touchBegan(key, x, y);
            else if (event.type == SDL_FINGERMOTION)
                touchMoved(key, x, y);
            else
                touchEnded(key, x, y, false);
            break;
        }
        default:
            break;
    }
}

bool Shell::answerAlert(const SDL_Event& event) {
    int shown = AlertPresenter::shownCount();
    if (shown <= 0) return false;
    // The newest alert is on top and takes the keyboard.
    AlertPresenter* alert = AlertPresenter::shownAlertAt(shown - 1);
    if (!alert) return false;
    bool textInput = alert->kind() == AlertPresenter::KIND_TEXT_INPUT;
    int length = alert->text() ? alert->text()->length() : 0;
    if (event.type == SDL_TEXTINPUT) {
        if (textInput) alert->changeText(length, 0, LString::createWithUtf8(event.text.text));
        return true;
    }
    switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            alert->pressReturn();
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            // The first button: cancel, or the only one.
            alert->pressButton(0);
            break;
        case SDLK_BACKSPACE:
            if (textInput && length > 0) alert->changeText(length - 1, 1, LString::createWithAscii(""));
            break;
        default:
            break;
    }
    return true;
}

// ---- entry ----

int runMain(int argc, char** argv) {
    Shell::holdTerminationSignals();
    prepareApplicationFacadeWithArguments(argc, argv);
    // Objects that static initialisers autoreleased live for the process.
    LAutoReleasePool::instance()->clearPool(false);
    InputManager::setPlatformFactory(&PlatformInputManager::make);
    Shell shell(ShellOptions::fromEnvironment());
    return shell.run();
}

}  // namespace LF::Linux
