#include "gfx/linux/GLSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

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

// An exit handler registered after the sanitizer runtime's runs before its
// leak check: the driver's threads are over by then (a check that walked
// them while they still ran has crashed). Registered once the context is
// made, it runs before the driver's own exit handlers.
void releaseAtExit() {
    static const bool registered = std::atexit(releaseProcessGLSurface) == 0;
    (void)registered;
}

// The driver's shader compiler makes its own state the first time a
// process compiles a shader (tens of milliseconds on the software
// renderer), and keeps it while a context that compiled lives. A thread of
// its own compiles one small program in a context without a window on a
// display of its own while the main thread makes the window and the
// process's context, so that the program's first compile finds that state
// made. Its display and context go once the process's context has
// compiled (endShaderCompilerWarmUp), well before the end of the process:
// the driver's own exit handlers, registered as that display starts, must
// find them gone. Where the display kind or the context it needs is not
// offered, nothing is done.
struct CompilerWarmUp {
    std::mutex lock;  // guards done and ended, and the fields once done
    std::thread worker;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    bool compiled = false;
    bool done = false;   // the worker is over
    bool ended = false;  // its display and context are no longer wanted
};

CompilerWarmUp& warmUp() {
    // Never destroyed: a worker still running when the process ends is
    // not waited for by a static destructor.
    static CompilerWarmUp* warm = new CompilerWarmUp;
    return *warm;
}

// Under the lock, once the worker is over.
void letWarmDisplayGo(CompilerWarmUp& warm) {
    if (warm.context != EGL_NO_CONTEXT) eglDestroyContext(warm.display, warm.context);
    if (warm.display != EGL_NO_DISPLAY) eglTerminate(warm.display);
    warm.context = EGL_NO_CONTEXT;
    warm.display = EGL_NO_DISPLAY;
}

bool hasWord(const char* list, const char* word) {
    if (!list) return false;
    const size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

bool compileSmallProgram() {
    static const char* vertex =
        "#version 100\nattribute vec2 a_position;\nuniform mat3 u_transform;\n"
        "void main() { gl_Position = vec4(u_transform * vec3(a_position, 1.0), 1.0); }\n";
    static const char* fragment =
        "#version 100\nprecision mediump float;\nuniform vec4 u_color;\n"
        "void main() { gl_FragColor = u_color; }\n";
    GLuint program = glCreateProgram();
    GLint linked = 0;
    for (GLenum type : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
        GLuint shader = glCreateShader(type);
        const char* source = type == GL_VERTEX_SHADER ? vertex : fragment;
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteProgram(program);
    return linked == GL_TRUE;
}

void warmUpCompiler(CompilerWarmUp* warm, LibrarySet before) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay || !hasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) return;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return;
    warm->display = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    if (hasWord(extensions, "EGL_KHR_no_config_context") && hasWord(extensions, "EGL_KHR_surfaceless_context") &&
        eglBindAPI(EGL_OPENGL_ES_API))
        warm->context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (warm->context != EGL_NO_CONTEXT &&
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, warm->context)) {
        warm->compiled = compileSmallProgram();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglReleaseThread();
    // What this display loaded stays mapped like the process's driver.
    pinLibrariesLoadedSince(before);
    std::lock_guard<std::mutex> hold(warm->lock);
    warm->done = true;
    if (warm->ended) letWarmDisplayGo(*warm);
}

void startCompilerWarmUp(const LibrarySet& before) {
    CompilerWarmUp& warm = warmUp();
    if (warm.worker.joinable()) return;
    warm.compiled = warm.done = warm.ended = false;
    try {
        warm.worker = std::thread(warmUpCompiler, &warm, before);
    } catch (const std::system_error&) {
        // No thread: the first compile makes the compiler's state itself.
    }
}

// Ends the warm-up: at once when its worker is over (or wait waits for
// it), else the worker lets its display go as it ends.
void finishCompilerWarmUp(bool wait) {
    CompilerWarmUp& warm = warmUp();
    {
        std::lock_guard<std::mutex> hold(warm.lock);
        warm.ended = true;
        if (!warm.done && !wait) return;
    }
    if (warm.worker.joinable()) warm.worker.join();
    std::lock_guard<std::mutex> hold(warm.lock);
    letWarmDisplayGo(warm);
}

}  // namespace

bool shaderCompilerWarmedUp() {
    CompilerWarmUp& warm = warmUp();
    if (warm.worker.joinable()) warm.worker.join();
    std::lock_guard<std::mutex> hold(warm.lock);
    return warm.compiled;
}

void endShaderCompilerWarmUp() { finishCompilerWarmUp(false); }

void releaseProcessGLSurface() {
    if (!gSurface.window) {
        finishCompilerWarmUp(true);
        return;
    }
    SDL_GL_MakeCurrent(gSurface.window, nullptr);
    SDL_GL_DeleteContext(gSurface.context);
    // The last GL window gone, SDL unloads its GL library, which ends the
    // EGL display and with it the driver's threads.
    SDL_DestroyWindow(gSurface.window);
    gSurface = GLSurface{};
    finishCompilerWarmUp(true);
}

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
        const LibrarySet before = loadedLibraries();
        if (request.warmUpCompiler) startCompilerWarmUp(before);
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
        releaseAtExit();
    }
    if (out) *out = gSurface;
    return true;
}

}  // namespace LF::Linux
