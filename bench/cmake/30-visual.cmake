# Element tree: updating and drawing 2,000 animated elements per frame,
# headless (SDL2 offscreen driver, OpenGL ES 2.0 on Mesa).
pkg_check_modules(LF_BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(bench_element_tree ${CMAKE_CURRENT_LIST_DIR}/../ElementTreeBench.cpp)
target_link_libraries(bench_element_tree PRIVATE lf_visual PkgConfig::LF_BENCH_SDL2 benchmark::benchmark)
