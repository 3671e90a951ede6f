// The process's surface at its end: releasing it ends the GL driver's threads
// (a leak check at exit walks every thread and has crashed on the driver's)
// and keeps the driver's libraries mapped (their globals hold blocks the
// driver keeps for the process, which a leak check must still see).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <dirent.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "gfx/linux/GLSurface.h"

namespace {

int threadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

std::set<std::string> loadedLibraries() {
    std::set<std::string> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &out);
    return out;
}

// Runs in a process of its own: makes the surface, draws, releases it.
// Exits 0 when the driver had started threads and all of them ended, and
// every library loaded for the context is still mapped; otherwise says what
// went wrong on stderr and exits 1.
[[noreturn]] void makeDrawAndRelease() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The software driver's rasteriser threads (more than none, so that
    // there are threads to end whatever the environment asks for).
    setenv("LP_NUM_THREADS", "2", 1);
    const int threadsBefore = threadCount();
    const std::set<std::string> librariesBefore = loadedLibraries();

    LF::Linux::GLSurfaceRequest request;
    request.windowFlags = SDL_WINDOW_HIDDEN;
    LF::Linux::GLSurface surface;
    std::string error;
    if (!LF::Linux::processGLSurface(request, &surface, &error) ||
        SDL_GL_MakeCurrent(surface.window, static_cast<SDL_GLContext>(surface.context)) != 0) {
        std::fprintf(stderr, "no surface: %s\n", error.c_str());
        std::exit(1);
    }
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    const int threadsDrawing = threadCount();
    std::set<std::string> driverLibraries;
    for (const std::string& lib : loadedLibraries())
        if (!librariesBefore.count(lib)) driverLibraries.insert(lib);

    LF::Linux::releaseProcessGLSurface();

    const int threadsAfter = threadCount();
    const std::set<std::string> librariesAfter = loadedLibraries();
    bool ok = true;
    if (px[0] != 255) {
        std::fprintf(stderr, "the clear did not reach the surface (red %d)\n", px[0]);
        ok = false;
    }
    if (threadsDrawing <= threadsBefore) {
        std::fprintf(stderr, "the driver started no threads (%d before, %d drawing)\n", threadsBefore, threadsDrawing);
        ok = false;
    }
    if (threadsAfter != threadsBefore) {
        std::fprintf(stderr, "%d threads after the release, %d before the surface\n", threadsAfter, threadsBefore);
        ok = false;
    }
    if (driverLibraries.empty()) {
        std::fprintf(stderr, "making the context loaded no library\n");
        ok = false;
    }
    for (const std::string& lib : driverLibraries)
        if (!librariesAfter.count(lib)) {
            std::fprintf(stderr, "%s was unloaded\n", lib.c_str());
            ok = false;
        }
    std::exit(ok ? 0 : 1);
}

TEST(GLSurfaceTest, ReleaseEndsTheDriversThreadsAndKeepsItsLibrariesMapped) {
    // A process of its own, started afresh: this one may already have a
    // surface, and a forked copy of a process with threads is unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(makeDrawAndRelease(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
