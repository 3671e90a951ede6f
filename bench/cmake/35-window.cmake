# The window with an OpenGL ES 2.0 context (the process's surface of
# lf_gfx, as the game makes it) and the timed frame loop that the drawing
# benchmarks and the launch floor share.
pkg_check_modules(LF_BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(bench_window STATIC ${CMAKE_CURRENT_LIST_DIR}/../BenchWindow.cpp)
target_include_directories(bench_window PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bench_window PUBLIC PkgConfig::LF_BENCH_SDL2 PRIVATE lf_gfx)
