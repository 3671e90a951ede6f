// The floor of a launch: a program that only opens an SDL2 window with an
// OpenGL ES 2.0 context, clears and presents one frame, and ends. The game's
// launch to an interactive menu is measured against it (bench/launch/run.sh).
// Like the game, it says on standard error when its frame is up, on the
// wall clock.
#include <GLES2/gl2.h>

#include <cstdio>
#include <ctime>

#include "../BenchWindow.h"

int main(int, char**) {
    bench::GlesWindow window;
    if (!window.open("launch floor", 640, 960)) return 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window.swap();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "presented at %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return 0;
}
