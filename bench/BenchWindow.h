#pragma once
// What every drawing benchmark sets up the same way: an SDL window with a
// current OpenGL ES 2.0 context (headless with SDL_VIDEODRIVER=offscreen,
// set when unset; buffer swaps not tied to the display), and the timed
// frame loop that reports frames per second.

#include <SDL.h>

#include <functional>

namespace bench {

class GlesWindow {
public:
    GlesWindow() = default;
    ~GlesWindow();
    GlesWindow(const GlesWindow&) = delete;
    GlesWindow& operator=(const GlesWindow&) = delete;

    // Starts SDL's video and opens the window with its context, current;
    // false (the reason on standard error) when either cannot be made.
    bool open(const char* title, int width, int height);
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdl_ = false;
};

// Starts SDL's video for a program that makes its own window (headless as
// above); false with the reason on standard error.
bool startVideo();

// Draws frames (events polled before each) until `seconds` have passed or
// the window is closed; the frames per second over the run.
double runFrames(double seconds, const std::function<void()>& drawFrame);

}  // namespace bench
