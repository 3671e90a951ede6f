#include "gfx/linux/GLSurface.h"

#include <SDL.h>

#include <cstdlib>

namespace LF::Linux {

namespace {

GLSurface gSurface;

bool fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
}

// The context lives until the process ends. It is deleted by an exit handler registered after
// the sanitizer runtime's, so the driver's rasteriser threads are joined before a leak check
// walks the threads at exit (walking them while they still ran has crashed that check). The
// window and the driver stay loaded: unloading the driver would hide where its own allocations
// come from.
void releaseAtExit() {
    if (!gSurface.context) return;
    SDL_GL_MakeCurrent(gSurface.window, nullptr);
    SDL_GL_DeleteContext(gSurface.context);
    gSurface.context = nullptr;
}

}  // namespace

bool processGLSurface(const GLSurfaceRequest& request, GLSurface* out, std::string* error) {
    if (!gSurface.window) {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error, "SDL_Init");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* window = SDL_CreateWindow(request.title ? request.title : "", SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, request.width, request.height,
                                              SDL_WINDOW_OPENGL | request.windowFlags);
        if (!window) return fail(error, "SDL_CreateWindow");
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            fail(error, "SDL_GL_CreateContext");
            SDL_DestroyWindow(window);
            return false;
        }
        gSurface.window = window;
        gSurface.context = context;
        static const bool releaseRegistered = std::atexit(releaseAtExit) == 0;
        (void)releaseRegistered;
    }
    if (out) *out = gSurface;
    return true;
}

}  // namespace LF::Linux
