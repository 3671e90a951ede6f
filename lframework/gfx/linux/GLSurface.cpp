#include "gfx/linux/GLSurface.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <set>
#include <string>

#include "gfx/linux/DriverCache.h"

namespace LF::Linux {

namespace {

GLSurface gSurface;

bool fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
}

using LibrarySet = std::set<std::string>;

// The paths of the shared libraries mapped in the process now.
LibrarySet loadedLibraries() {
    LibrarySet out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<LibrarySet*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &out);
    return out;
}

// Keeps every library that making the context loaded (the GL driver and
// what it uses) mapped until the process ends, even after the driver is
// shut down. The driver keeps a few blocks of its own for the process in
// its globals; unmapped, those globals would no longer be seen and the
// blocks would look lost to a leak check, with no library to name them by.
void pinLibrariesLoadedSince(const LibrarySet& before) {
    for (const std::string& path : loadedLibraries()) {
        if (before.count(path)) continue;
        // RTLD_NOLOAD: only an already mapped library, whose count goes up
        // by one, never down again (RTLD_NODELETE).
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

void releaseProcessGLSurface() {
    if (!gSurface.window) return;
    SDL_GL_MakeCurrent(gSurface.window, nullptr);
    SDL_GL_DeleteContext(gSurface.context);
    // The last GL window gone, SDL unloads its GL library, which ends the
    // EGL display and with it the driver's threads.
    SDL_DestroyWindow(gSurface.window);
    gSurface = GLSurface{};
}

bool processGLSurface(const GLSurfaceRequest& request, GLSurface* out, std::string* error) {
    if (!gSurface.window) {
        // Before the driver loads (the shell has done it already, before
        // its threads started).
        driver_cache::prepare();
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
        const LibrarySet before = loadedLibraries();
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
        pinLibrariesLoadedSince(before);
        gSurface.window = window;
        gSurface.context = context;
        // An exit handler registered after the sanitizer runtime's runs
        // before its leak check: the driver's threads are over by then
        // (a check that walked them while they still ran has crashed).
        static const bool releaseRegistered = std::atexit(releaseProcessGLSurface) == 0;
        (void)releaseRegistered;
    }
    if (out) *out = gSurface;
    return true;
}

}  // namespace LF::Linux
