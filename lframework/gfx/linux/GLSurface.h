#pragma once
// The process's window and OpenGL ES 2.0 context, over SDL2.
//
// Made by the first call and kept until the process exits, when an exit
// handler ends it (releaseProcessGLSurface) together with the GL driver's
// threads. The libraries the driver loaded stay mapped to the end: the
// driver keeps some blocks for the process in their globals. Everything in
// a process that draws (the shell, the headless GL test fixture, tests of
// the application) shares this one surface.

#include <string>

struct SDL_Window;

namespace LF::Linux {

struct GLSurfaceRequest {
    const char* title = "";
    // Window size in screen coordinates and SDL window flags (added to
    // SDL_WINDOW_OPENGL); used only when the window is made.
    int width = 64;
    int height = 64;
    unsigned windowFlags = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

struct GLSurface {
    SDL_Window* window = nullptr;
    void* context = nullptr;  // an SDL_GLContext
};

// Starts SDL's video subsystem when it is not running and, the first time,
// turns the driver's disk cache off when its folder cannot take it
// (DriverCache.h) and makes the window and an OpenGL ES 2.0 context with 8-bit RGBA, double
// buffering and the request's depth and stencil sizes. Later calls answer
// the surface made then (their request is not applied). The context is
// not made current. On failure nothing is kept (a later call tries again)
// and error, when given, says why.
bool processGLSurface(const GLSurfaceRequest& request, GLSurface* out, std::string* error = nullptr);

// Deletes the context and the window; SDL then unloads its GL library and
// the driver ends its threads. Run by an exit handler that the first
// processGLSurface registers; a later processGLSurface makes a new surface.
void releaseProcessGLSurface();

}  // namespace LF::Linux
