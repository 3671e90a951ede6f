/*
 * Starts SDL video, makes the benchmarks' OpenGL ES 2.0 window, and runs their timed frame loop.
 * open calls startVideo itself, then makes the surface current, and runFrames calls the caller's
 * draw function until time runs out.
 */
#include "BenchWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/linux/GLSurface.h"

namespace bench {

bool startVideo() {
    // A driver the caller already chose is kept; only an unset variable becomes offscreen.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool GlesWindow::open(const char* title, int width, int height) {
    if (!startVideo()) return false;
    LF::Linux::GLSurfaceRequest request;
    request.title = title;
    request.width = width;
    request.height = height;
    LF::Linux::GLSurface surface;
    std::string error;
    // Prints processGLSurface's error, or SDL's when that one is empty.
    if (!LF::Linux::processGLSurface(request, &surface, &error) ||
        SDL_GL_MakeCurrent(surface.window, static_cast<SDL_GLContext>(surface.context)) != 0) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", error.empty() ? SDL_GetError() : error.c_str());
        return false;
    }
    window_ = surface.window;
    // An interval of 0 keeps swaps from waiting for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    return true;
}

double runFrames(double seconds, const std::function<void()>& drawFrame) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long frames = 0;
    double elapsed = 0;
    bool quit = false;
    while (!quit && elapsed < seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        drawFrame();
        ++frames;
        // The time is checked after each frame, so the run can pass `seconds`; for example, 300
        // frames over 5.02 s gives about 59.8.
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Gives 0 when the loop never ran (seconds not above zero).
    return elapsed > 0 ? double(frames) / elapsed : 0.0;
}

}  // namespace bench
