#include "BenchWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

bool startVideo() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool GlesWindow::open(const char* title, int width, int height) {
    if (!startVideo()) return false;
    sdl_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    return true;
}

GlesWindow::~GlesWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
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
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed > 0 ? double(frames) / elapsed : 0.0;
}

}  // namespace bench
