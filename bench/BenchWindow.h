#pragma once
// What every drawing benchmark sets up the same way: the window with a
// current OpenGL ES 2.0 context that the game itself would make (headless
// with SDL_VIDEODRIVER=offscreen, set when unset; buffer swaps not tied to
// the display), and the timed frame loop that reports frames per second.

#include <SDL.h>

#include <functional>

namespace bench {

class GlesWindow {
public:
    // Makes the process's window and context (LF::Linux::processGLSurface,
    // as the game's shell does, at width x height) and makes the context
    // current with buffer swaps not tied to the display; false (the reason
    // on standard error) when they cannot be made. Window and context stay
    // until the process exits.
    bool open(const char* title, int width, int height);
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
};

// Starts SDL's video for a program that makes its own window (headless as
// above); false with the reason on standard error.
bool startVideo();

// Draws frames (events polled before each) until `seconds` have passed or
// the window is closed; the frames per second over the run.
double runFrames(double seconds, const std::function<void()>& drawFrame);

}  // namespace bench
