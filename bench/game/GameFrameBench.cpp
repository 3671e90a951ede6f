// A game played in real time through the real shell, as a player would:
// the program starts, the benchmark taps box 1 on the menu 0.3 s after the
// menu takes input, then taps across the play field every 0.4 s; a lost
// run goes back to the menu (the back key) and box 1 is tapped again. The
// frames drawn on the game screen after its first second are timed from
// the end of one frame to the end of the next (glFinish, so that the
// renderer's work is the frame's own); the loop waits for the display as
// the program does (60 Hz).
//
//   bench_game_frames [SECONDS] [WIDTHxHEIGHT]     (default 30, 640x960)
//
// Settings (environment):
//   LF_BENCH_SCENE=menu   leaves the menu idle, untouched, and times its
//                         frames after its first 300 (the launch's uploads
//                         and the draw warm-up over) instead of a game's
//   LF_BENCH_FRAMES=N     ends after N timed frames instead of SECONDS
//   LF_BENCH_PACE=program no glFinish: each frame ends with the swap, as
//                         in the program's own loop, so a frame also pays
//                         for what the driver put off from earlier ones
//
// Prints the frame time p50, p99, max and the count of frames over 33, 50
// and 100 ms, and for the first tap on box 1: the time to the game
// screen alone (its cross-fade over), to its first frame (fading in), the
// slowest frame on the way and the time the frames on the way lost beyond
// the display's period. Most of that road is design, not waiting: the
// scrolling column hands a quick tap to the card 0.2 s after the release,
// the card's press plays for 0.12 s, then two cross-fades of 0.2 s lead
// through the loading screen. LF_BENCH_VERBOSE=1 prints the road frame by
// frame and the parts of each game frame over 33 ms. Headless:
// SDL_VIDEODRIVER=offscreen; set LF_BUNDLE_DIR, fresh XDG_DATA_HOME and
// XDG_CACHE_HOME (bench/game/run.sh does).
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "classes/LTApplication.h"
#include "classes/RootView.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#if __has_include("shell/linux/Shell.h")
#include "shell/linux/PlatformInputManager.h"
#include "shell/linux/Shell.h"
#else  // the shell's older place, for a comparison with an older build
#include "core/linux/PlatformInputManager.h"
#include "core/linux/Shell.h"
#endif
#ifndef LF_BENCH_NO_UPLOAD_COUNT
#include "gfx/DrawWarmUp.h"
#include "gfx/Texture2D.h"
#endif

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A press of the left button at a fraction of the window, released on
// the next frame.
struct Tapper {
    LF::Linux::Shell* shell;
    bool pendingUp = false;
    int x = 0, y = 0;

    void button(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(shell->window());
        SDL_PushEvent(&e);
    }
    void tap(float fx, float fy) {
        int w = 0, h = 0;
        SDL_GetWindowSize(shell->window(), &w, &h);
        x = int(fx * float(w));
        y = int(fy * float(h));
        button(SDL_MOUSEBUTTONDOWN);
        pendingUp = true;
    }
    void back() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.windowID = SDL_GetWindowID(shell->window());
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
    void frameDone() {
        if (pendingUp) button(SDL_MOUSEBUTTONUP);
        pendingUp = false;
    }
};

// Pictures waiting for their upload (-1: this build cannot tell).
int queuedUploads() {
#ifndef LF_BENCH_NO_UPLOAD_COUNT
    return Texture2D::queuedUploads();
#else
    return -1;
#endif
}

// Combinations the menu's draw warm-up has drawn so far (-1: this build
// cannot tell).
int warmedUp() {
#ifndef LF_BENCH_NO_UPLOAD_COUNT
    return draw_warmup::drawnCount();
#else
    return -1;
#endif
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    int width = 640, height = 960;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
    const char* sceneSetting = std::getenv("LF_BENCH_SCENE");
    const bool idleMenu = sceneSetting && std::string(sceneSetting) == "menu";
    const char* framesSetting = std::getenv("LF_BENCH_FRAMES");
    const size_t frameCount = framesSetting ? size_t(std::strtoul(framesSetting, nullptr, 10)) : 0;
    const char* paceSetting = std::getenv("LF_BENCH_PACE");
    const bool finishEachFrame = !(paceSetting && std::string(paceSetting) == "program");
    // Menu frames left out before the idle menu's are timed.
    constexpr int kMenuFramesSkipped = 300;

    prepareApplicationFacade();
    LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
    LF::Application::setFactory([]() -> LF::Application* { return new LTApplication; });
    LF::Linux::ShellOptions options;
    options.windowWidth = width;
    options.windowHeight = height;
    LF::Linux::Shell shell(options);
    if (!shell.start()) return 1;
    Tapper tapper{&shell};
    // Texture uploads during the timed frames: whole pictures and
    // rectangles, and the texels they sent.
    long wholeUploads = 0, rectUploads = 0, texels = 0, frameUploads = 0, frameTexels = 0;
    bool counting = false, onRoad = false;
    const bool verbose = std::getenv("LF_BENCH_VERBOSE") != nullptr;
#ifndef LF_BENCH_NO_UPLOAD_COUNT
    Texture2D::setUploadObserver([&](const Texture2D::UploadRecord& r) {
        ++frameUploads;
        frameTexels += long(r.width) * r.height;
        if (verbose && onRoad)
            std::fprintf(stderr, "  upload of texture %u: %s %d x %d\n", r.name, r.whole ? "whole" : "rectangle", r.width,
                         r.height);
        if (!counting) return;
        (r.whole ? wholeUploads : rectUploads) += 1;
        texels += long(r.width) * r.height;
    });
#endif

    const double period = 1.0 / 60.0;
    const double launched = now();
    std::vector<double> frames;  // game screen, after its first second
    double gameSince = -1.0, tapAt = -1.0, lastEnd = now(), lastTap = 0.0, menuAt = -1.0;
    double played = 0.0;
    double sleptUntil = now();  // when the last frame's wait should have ended
    int games = 0, step = 0, menuFrames = 0;
    std::vector<double> entries;  // tap on box 1 to the game screen's first frame
    // The first road from the tap to the game: when the game screen was
    // first drawn (fading in), its slowest frame and the time its frames
    // lost beyond the display's period; frame by frame with
    // LF_BENCH_VERBOSE. The road's length without lost time is the design:
    // the card's press, the cross-fades and the loading screen's frames.
    double loadingShownAt = -1.0, gameDrawnAt = -1.0, firstTapAt = -1.0, pathMax = 0.0, pathLost = 0.0;
    const auto done = [&] { return frameCount > 0 ? frames.size() >= frameCount : played >= seconds; };
    const double giveUpAfter = (frameCount > 0 ? double(frameCount + kMenuFramesSkipped) * period : seconds) * 4 + 120;
    while (!done() && now() - launched < giveUpAfter) {
        const double start = now();
        frameUploads = 0;
        frameTexels = 0;
        onRoad = tapAt >= 0.0 && games == 0;
        if (!shell.pumpEvents()) break;
        const double pumped = now();
        shell.renderFrame();
        const double rendered = now();
        if (finishEachFrame) glFinish();
        tapper.frameDone();
        const double end = now();
        const double frame = end - lastEnd;
        lastEnd = end;

        RootView* root = RootView::current();
        counting = gameSince >= 0.0 && end - gameSince > 1.0;
        const int view = root ? root->activeViewId() : -1;
        const bool settled = root && !root->transitionInProgress();
        if (verbose && menuAt >= 0.0 && tapAt < 0.0 && games == 0)
            std::fprintf(stderr, "menu %6.1f ms frame %5.1f ms (update and draw %.1f, finish %.1f) uploads %ld queued %d warmed up %d\n",
                         (end - menuAt) * 1e3, frame * 1e3, (rendered - pumped) * 1e3, (end - rendered) * 1e3,
                         frameUploads, queuedUploads(), warmedUp());
        if (tapAt >= 0.0 && games == 0) {
            const bool gameExists = root && root->getView(RootView::VIEW_GAME) != nullptr;
            if (view == RootView::VIEW_LOADING && loadingShownAt < 0.0) loadingShownAt = end;
            if (gameExists && gameDrawnAt < 0.0) gameDrawnAt = end;
            pathMax = std::max(pathMax, frame);
            pathLost += std::max(0.0, frame - period);
            if (verbose)
                std::fprintf(stderr,
                             "path %6.1f ms frame %5.1f ms (events %.1f, update and draw %.1f, finish %.1f; ends at "
                             "%.4f s monotonic) view %d%s game %d uploads %ld (%ld texels) queued %d warmed up %d\n",
                             (end - tapAt) * 1e3, frame * 1e3, (pumped - start) * 1e3, (rendered - pumped) * 1e3,
                             (end - rendered) * 1e3, end, view, settled ? "" : " fading", gameExists ? 1 : 0,
                             frameUploads, frameTexels, queuedUploads(), warmedUp());
        }
        View* game = view == RootView::VIEW_GAME ? root->getActiveView() : nullptr;
        if (game && game->getActiveView()) {
            // The revive or result screen over a lost run: back to the menu.
            gameSince = -1.0;
            if (end - lastTap > 1.0) {
                tapper.back();
                lastTap = end;
            }
        } else if (view == RootView::VIEW_GAME) {
            if (gameSince < 0.0) {
                gameSince = end;
                ++games;
                if (tapAt >= 0.0) entries.push_back(end - tapAt);
                tapAt = -1.0;
            }
            if (end - gameSince > 1.0) {
                frames.push_back(frame);
                played += frame;
                if (verbose && frame > 0.033)
                    std::fprintf(stderr,
                                 "slow frame at %.2f s of the game: %.1f ms: late start %.1f ms, events %.1f ms, update and draw %.1f ms, "
                                 "finish %.1f ms, %ld uploads\n",
                                 end - gameSince, frame * 1e3, (start - sleptUntil) * 1e3, (pumped - start) * 1e3,
                                 (rendered - pumped) * 1e3, (end - rendered) * 1e3, frameUploads);
            }
            if (settled && end - lastTap > 0.4) {
                // Across the lanes, low to high, as a player chasing bubbles.
                static const float xs[] = {0.5f, 0.3f, 0.7f, 0.4f, 0.6f};
                static const float ys[] = {0.85f, 0.7f, 0.55f, 0.4f};
                tapper.tap(xs[step % 5], ys[(step / 5) % 4]);
                ++step;
                lastTap = end;
            }
        } else {
            gameSince = -1.0;
            if (view == RootView::VIEW_MENU && settled && idleMenu) {
                if (++menuFrames > kMenuFramesSkipped) {
                    frames.push_back(frame);
                    played += frame;
                }
            } else if (view == RootView::VIEW_MENU && settled) {
                if (menuAt < 0.0) menuAt = end;
                // Box 1, once the menu has been up for a moment.
                if (tapAt < 0.0 && end - menuAt > 0.3) {
                    tapper.tap(0.5f, 0.51f);
                    tapAt = end;
                    if (firstTapAt < 0.0) firstTapAt = end;
                }
            } else {
                menuAt = -1.0;
            }
        }
        const double left = period - (now() - start);
        if (left > 0.0005) {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
            sleptUntil = start + period;
        } else {
            sleptUntil = now();
        }
    }
    shell.finish();

    int over33 = 0, over50 = 0, over100 = 0;
    for (double f : frames) {
        if (f > 0.033) ++over33;
        if (f > 0.050) ++over50;
        if (f > 0.100) ++over100;
    }
    const double max = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
    std::printf("size %dx%d %s games %d frames %zu p50 %.2f ms p99 %.2f ms max %.2f ms over33 %d over50 %d over100 %d",
                width, height, idleMenu ? "menu" : "game", games, frames.size(), percentile(frames, 0.5) * 1e3,
                percentile(frames, 0.99) * 1e3, max * 1e3, over33, over50, over100);
    std::printf(" box-to-game %.3f s (game drawn from %.3f s, slowest frame %.1f ms, lost %.3f s)",
                entries.empty() ? -1.0 : entries.front(), gameDrawnAt < 0.0 ? -1.0 : gameDrawnAt - firstTapAt,
                pathMax * 1e3, pathLost);
    if (verbose && loadingShownAt >= 0.0)
        std::fprintf(stderr, "first entry: loading screen alone at %.3f s\n", loadingShownAt - firstTapAt);
#ifndef LF_BENCH_NO_UPLOAD_COUNT
    std::printf(" uploads %ld whole %ld rect (%ld texels)", wholeUploads, rectUploads, texels);
#endif
    std::printf("\n");
    return frames.empty() ? 1 : 0;
}
